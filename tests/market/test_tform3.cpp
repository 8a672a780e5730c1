/*
 * Drives the TForm3 window through Qt Test against a fresh temporary application folder whose
 * Stock subfolder holds two empty quote files. init runs before each test function and builds a
 * new folder and a new window. It points the application folder at the temporary one before the
 * window is constructed. Controls are looked up by object name, and a RecordingDialogs that lives
 * for one test function captures the messages. The saved list is read back from CodeListPath so
 * its exact bytes can be checked.
 */
#include "AppDir.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "QuoteFile.h"
#include "TForm3.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestTForm3 final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
    void windowFlags();
    void scanThenSave();
    void showStartsEmpty();
    void failedSave();

private:
    QPlainTextEdit* memo() const { return m_form->findChild<QPlainTextEdit*>(QStringLiteral("mmo1")); }
    QPushButton* button(const char* name) const {
        return m_form->findChild<QPushButton*>(QLatin1String(name));
    }
    QByteArray listFile() const {
        QFile f(CodeListPath());
        // A missing file yields a marker, so it never compares equal to an expected list, not even
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm3> m_form;
};

void TestTForm3::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkdir(QStringLiteral("Stock")));
    // One lower-case and one upper-case extension: the scan test expects both codes back, so
    // either case of extension must count.
    for (const char* name : {"600000.txt", "000001.TXT"}) {
        QFile f(root.filePath(QStringLiteral("Stock/")) + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Set before the window is constructed, so the form never starts with the real application
    // folder.
    setAppDir(m_dir->path());
    m_form = std::make_unique<TForm3>();
}

void TestTForm3::controlsCarryTheirNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The memo has no caption; the caption column is compared only for push buttons.
    QTest::newRow("mmo1") << "mmo1"
                          << "";
    QTest::newRow("btn1") << "btn1"
                          << "Gets a list of data";
    QTest::newRow("btn2") << "btn2"
                          << "Save list";
}

void TestTForm3::controlsCarryTheirNames() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto* w = m_form->findChild<QWidget*>(name);
    QVERIFY(w);
    // Each control's accessible name must equal its object name; buttons also repeat their caption
    // as the accessible description.
    QCOMPARE(w->accessibleName(), name);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->accessibleDescription(), caption);
    }
}

void TestTForm3::windowFlags() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Data source"));
    const Qt::WindowFlags f = m_form->windowFlags();
    QVERIFY(f & Qt::WindowStaysOnTopHint);
    QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestTForm3::scanThenSave() {
    RecordingDialogs rec;
    m_form->show();
    QTest::mouseClick(button("btn1"), Qt::LeftButton);
    // The scan button disables itself once clicked, and the later checks expect it enabled again
    // after a save or a fresh show.
    QVERIFY(!button("btn1")->isEnabled());
    const QStringList scanned = splitLines(memo()->toPlainText());
    // The two codes in the order the folder lists their files.
    const QStringList files =
        QDir(m_dir->path() + QStringLiteral("/Stock")).entryList(QDir::Files, QDir::Unsorted);
    // The folder's unsorted listing order decides the expected order, since the window lists codes
    // in the order the files come.
    const QStringList expected = files.first() == QStringLiteral("600000.txt")
                                     ? QStringList{"600000", "000001"}
                                     : QStringList{"000001", "600000"};
    QCOMPARE(scanned, expected);
    // The user may edit the list before saving.
    memo()->appendPlainText(QStringLiteral("浦发"));
    QTest::mouseClick(button("btn2"), Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("The list of files, saved successfully！")});
    // Each line ends in CR LF; the digits compare as Latin-1, while the typed Chinese line must
    // come out in GBK.
    QCOMPARE(listFile(),
             (expected.join("\r\n") + "\r\n").toLatin1() + toGbk(QStringLiteral("浦发")) + "\r\n");
    // A successful save hides the window and re-enables the scan button.
    QVERIFY(!m_form->isVisible());
    QVERIFY(button("btn1")->isEnabled());
}

void TestTForm3::showStartsEmpty() {
    RecordingDialogs rec;
    m_form->show();
    m_form->btn1Click();
    QVERIFY(!memo()->toPlainText().isEmpty());
    m_form->hide();
    m_form->show();
    // Showing again clears the memo left by the previous scan and re-enables the scan button.
    QVERIFY(memo()->toPlainText().isEmpty());
    QVERIFY(button("btn1")->isEnabled());
    // An empty list saves an empty file.
    m_form->btn2Click();
    // An empty byte array, not the missing-file marker: the file exists but holds nothing.
    QCOMPARE(listFile(), QByteArray());
}

void TestTForm3::failedSave() {
    RecordingDialogs rec;
    // A folder with the list file's name makes the save fail.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("datalist.txt"))); // a folder in the way
    m_form->show();
    m_form->btn1Click();
    m_form->btn2Click();
    // Exactly one message, an error naming the file; the window still hides and re-enables the
    // scan button, as after a success.
    QCOMPARE(rec.entries.size(), 1);
    QCOMPARE(rec.entries[0].kind, RecordingDialogs::Kind::Error);
    QVERIFY(rec.entries[0].text.contains(QStringLiteral("datalist.txt")));
    QVERIFY(!m_form->isVisible());
    QVERIFY(button("btn1")->isEnabled());
}

QTEST_MAIN(TestTForm3)
#include "test_tform3.moc"
