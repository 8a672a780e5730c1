/*
 * Exercises the data source window through its buttons and public slots against a fresh temporary
 * app folder, whose Stock folder init seeds with two empty quote files, one with a lower-case and
 * one with an upper-case extension. A RecordingDialogs object made inside each test captures the
 * message boxes shown while it lives and supplies the replies to confirm boxes, so checks compare
 * box kinds and texts, the memo's text and the bytes of datalist.txt. The import tests swap the
 * file picker and the code prompt for lambdas through setCsvPicker and setCodeAsker, so no real
 * dialog opens. Because the folder and the window are rebuilt before every test, no test depends
 * on another's files.
 */
#include "CodePage.h"
#include "CodePick.h"
#include "DataSourceWindow.h"
#include "Dialogs.h"
#include "FileSizeLimit.h"
#include "QuoteFile.h"
#include "TemporaryAppDir.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class TestDataSourceWindow final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
    void windowFlags();
    void scanThenSave();
    void showStartsEmpty();
    void failedSave();
    void importWritesQuoteFilesAndRebuildsTheList();
    void replacingAQuoteFileAsksFirst_data();
    void replacingAQuoteFileAsksFirst();
    void fullDiskShowsTheReasonAndKeepsTheFiles();
    void pickRandomCodeShowsTheNotice_data();
    void pickRandomCodeShowsTheNotice();

private:
    // Looks the memo up by its object name on every call, so no pointer is kept across tests;
    // callers dereference the result without a null check.
    QPlainTextEdit* memo() const { return m_form->findChild<QPlainTextEdit*>(QStringLiteral("mmo1")); }
    // Buttons are also found by object name, which controlsCarryTheirNames checks, so renaming a
    // button breaks both.
    QPushButton* button(const char* name) const {
        return m_form->findChild<QPushButton*>(QLatin1String(name));
    }
    // Returns the marker "<missing>" when the file cannot be opened, so a test can tell a file
    // that was never written from an empty one.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The code list lives at CodeListPath(), inside the temporary app folder while m_dir exists.
    QByteArray listFile() const { return readAll(CodeListPath()); }
    // Writes the CSV into the app folder itself, not into Stock, so folder scans in the tests
    // never see it; an empty path comes back when the open fails or the write is short.
    QString writeCsv(const QString& name, const QByteArray& bytes) const {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
    }
    // The codes of datalist.txt in sorted order (the scan lists the folder's order).
    QStringList listedCodes() const {
        // Saved lists end each line with CR LF, so splitting on it and skipping empty parts drops
        // the piece after the last break; Latin-1 is enough for the digit codes these tests
        // compare.
        QStringList codes = QString::fromLatin1(listFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        codes.sort();
        return codes;
    }

    // Declared before m_form, so on destruction the window goes first and the folder after it.
    std::unique_ptr<TemporaryAppDir> m_dir;
    std::unique_ptr<DataSourceWindow> m_form;
};

void TestDataSourceWindow::init() {
    m_dir.reset(); // the last test's folder goes first, and AppDir() with it
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkdir(QStringLiteral("Stock")));
    // One lower-case and one upper-case extension, so the scan must accept either case; both files
    // are empty.
    for (const char* name : {"600000.txt", "000001.TXT"}) {
        QFile f(root.filePath(QStringLiteral("Stock/")) + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The window is built only after the folder and its Stock folder exist.
    m_form = std::make_unique<DataSourceWindow>();
}

// Each row gives an object name and the caption expected on that control; the memo's caption is
// empty and goes unchecked because it is not a button.
void TestDataSourceWindow::controlsCarryTheirNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("mmo1") << "mmo1"
                          << "";
    QTest::newRow("btn1") << "btn1"
                          << "Gets a list of data";
    QTest::newRow("btn2") << "btn2"
                          << "Save list";
    QTest::newRow("btnImport") << "btnImport" << QStringLiteral("Import CSV…");
}

// Each control's accessible name must equal its object name, and a button's text and accessible
// description must both equal its caption.
void TestDataSourceWindow::controlsCarryTheirNames() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto* w = m_form->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->accessibleName(), name);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->accessibleDescription(), caption);
    }
}

// The window must stay on top with no close, minimize or maximize buttons, and the memo must
// always show a vertical scroll bar.
void TestDataSourceWindow::windowFlags() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Data source"));
    const Qt::WindowFlags f = m_form->windowFlags();
    QVERIFY(f & Qt::WindowStaysOnTopHint);
    QVERIFY(!(f & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestDataSourceWindow::scanThenSave() {
    RecordingDialogs rec;
    m_form->show();
    // Clicking btn1 scans Stock into the memo and leaves btn1 disabled until a save or a new show
    // enables it again.
    QTest::mouseClick(button("btn1"), Qt::LeftButton);
    QVERIFY(!button("btn1")->isEnabled());
    const QStringList scanned = splitLines(memo()->toPlainText());
    // The two codes in the order the folder lists their files.
    const QStringList files =
        QDir(m_dir->path() + QStringLiteral("/Stock")).entryList(QDir::Files, QDir::Unsorted);
    const QStringList expected = files.first() == QStringLiteral("600000.txt")
                                     ? QStringList{"600000", "000001"}
                                     : QStringList{"000001", "600000"};
    QCOMPARE(scanned, expected);
    // The user may edit the list before saving.
    memo()->appendPlainText(QStringLiteral("浦发"));
    QTest::mouseClick(button("btn2"), Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("The list of files, saved successfully！")});
    // Expected bytes: each scanned code as Latin-1 followed by CR LF, then the added name's GBK
    // bytes and a final CR LF.
    QCOMPARE(listFile(),
             (expected.join("\r\n") + "\r\n").toLatin1() + toGbk(QStringLiteral("浦发")) + "\r\n");
    // A successful save hides the window after its one message box and enables btn1 again.
    QVERIFY(!m_form->isVisible());
    QVERIFY(button("btn1")->isEnabled());
}

// Hiding and showing again must clear the memo and re-enable btn1, even after a scan filled it.
void TestDataSourceWindow::showStartsEmpty() {
    RecordingDialogs rec;
    m_form->show();
    m_form->scanStockFolder();
    QVERIFY(!memo()->toPlainText().isEmpty());
    m_form->hide();
    m_form->show();
    QVERIFY(memo()->toPlainText().isEmpty());
    QVERIFY(button("btn1")->isEnabled());
    // An empty list saves an empty file.
    m_form->saveCodeList();
    QCOMPARE(listFile(), QByteArray());
}

// A folder named datalist.txt makes the write fail; exactly one error box naming the list file is
// expected, and the window still hides with btn1 enabled.
void TestDataSourceWindow::failedSave() {
    RecordingDialogs rec;
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("datalist.txt"))); // a folder in the way
    m_form->show();
    m_form->scanStockFolder();
    m_form->saveCodeList();
    QCOMPARE(rec.entries.size(), 1);
    QCOMPARE(rec.entries[0].kind, RecordingDialogs::Kind::Error);
    QVERIFY(rec.entries[0].text.contains(QStringLiteral("datalist.txt")));
    QVERIFY(!m_form->isVisible());
    QVERIFY(button("btn1")->isEnabled());
}

// Columns in another order, dates with slashes and one digit, newest first, and two rows that
// cannot be read (a day that does not exist, a price that is no number).
const QByteArray kBarsCsv = "Volume,Date,Close,Open,Low,High\r\n"
                            "1500,2024/3/4,10.9,10.6,10.5,11\r\n"
                            "1300,2024/2/30,10.6,10.4,10.3,10.7\r\n"
                            "1200,2024/3/1,10.6,10.4,10.3,x\r\n"
                            "1000,2024/2/29,10.4,10,9.9,10.5\r\n";
// The expected quote lines, oldest first: date as yyyymmdd, then open, high, low, close, volume
// and a trailing 0, with the two unreadable rows left out; the CSV row
// 1000,2024/2/29,10.4,10,9.9,10.5 becomes 20240229,10,10.5,9.9,10.4,1000,0.
const QByteArray kBarsQuote = "20240229,10,10.5,9.9,10.4,1000,0\r\n"
                              "20240304,10.6,11,10.5,10.9,1500,0\r\n";

// Three picked files cover three outcomes: bars.csv imports, broken.csv lacks a Volume column and
// is refused, and skipped.csv is declined at the code prompt.
void TestDataSourceWindow::importWritesQuoteFilesAndRebuildsTheList() {
    RecordingDialogs rec;
    const QString bars = writeCsv(QStringLiteral("bars.csv"), kBarsCsv);
    const QString broken =
        writeCsv(QStringLiteral("broken.csv"), "Date,Open,High,Low,Close\r\n20240229,1,1,1,1\r\n");
    const QString skipped = writeCsv(QStringLiteral("skipped.csv"), kBarsCsv);
    m_form->setCsvPicker([&] { return QStringList{bars, broken, skipped}; });
    QStringList proposals;
    // Records each proposed code, which is the file's base name; bars gets " 300001 " with blanks
    // to show the entered code is trimmed, skipped gets no code, and broken keeps its proposal.
    m_form->setCodeAsker([&](const QString& path, const QString& proposed) -> std::optional<QString> {
        proposals << proposed;
        if (path == skipped)
            return std::nullopt;
        return proposed == QStringLiteral("bars") ? QStringLiteral(" 300001 ") : proposed;
    });
    m_form->show();
    QTest::mouseClick(button("btnImport"), Qt::LeftButton);

    // The prompt comes for each picked file, the broken one too, in the order the picker returned
    // them.
    QCOMPARE(proposals, (QStringList{"bars", "broken", "skipped"}));
    QCOMPARE(readAll(QuoteFilePath(QStringLiteral("300001"))), kBarsQuote);
    // The file without a volume column is refused with its reason; nothing is written for it.
    QCOMPARE(rec.entries.size(), 2);
    QCOMPARE(rec.entries[0].kind, RecordingDialogs::Kind::Error);
    QVERIFY2(rec.entries[0].text.startsWith(
                 QStringLiteral("Cannot import \"%1\"").arg(QDir::toNativeSeparators(broken))),
             qPrintable(rec.entries[0].text));
    QCOMPARE(rec.entries[1].kind, RecordingDialogs::Kind::Information);
    QCOMPARE(rec.entries[1].text,
             QStringLiteral("2 bars written to the quote file of 300001. 2 rows could not be "
                            "read: lines 3, 4.\nThe list of files, saved successfully！"));
    // Stock now holds the two seeded files plus the new quote file of 300001.
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/Stock")).entryList(QDir::Files).size(), 3);
    // The list is the scan with the new code, in the window and in datalist.txt.
    QCOMPARE(listedCodes(), (QStringList{"000001", "300001", "600000"}));
    QCOMPARE(splitLines(memo()->toPlainText()).size(), 3);
    // Unlike a plain save, an import leaves the window shown.
    QVERIFY(m_form->isVisible());
}

// Whether the confirm box for replacing an existing quote file is answered yes or no.
void TestDataSourceWindow::replacingAQuoteFileAsksFirst_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("refused") << false;
    QTest::newRow("accepted") << true;
}

void TestDataSourceWindow::replacingAQuoteFileAsksFirst() {
    QFETCH(bool, accept);
    RecordingDialogs rec;
    // The one reply queued for the confirm box.
    rec.answers = {accept};
    const QString bars = writeCsv(QStringLiteral("bars.csv"), kBarsCsv);
    m_form->setCsvPicker([&] { return QStringList{bars}; });
    // The file there is 600000.txt in small letters: that file is replaced, no 600000.TXT is added.
    m_form->setCodeAsker(
        [](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("600000")); });
    // Runs the import directly, without showing the window.
    m_form->importCsv();

    // Two boxes either way: the confirm, then the summary or the note that the file was kept.
    QCOMPARE(rec.entries.size(), 2);
    QCOMPARE(rec.entries[0].kind, RecordingDialogs::Kind::Confirm);
    QCOMPARE(rec.entries[0].text,
             QStringLiteral("The quote file of 600000 exists. Replace it with the bars of \"%1\"?")
                 .arg(QDir::toNativeSeparators(bars)));
    const QString existing = m_dir->filePath(QStringLiteral("Stock/600000.txt"));
    if (accept) {
        QCOMPARE(readAll(existing), kBarsQuote);
        QVERIFY(
            rec.entries[1].text.startsWith(QStringLiteral("2 bars written to the quote file of 600000.")));
        // Accepting rebuilds the list from the scan, which still has the same two codes.
        QCOMPARE(listedCodes(), (QStringList{"000001", "600000"}));
    } else {
        // Refusing leaves the file as empty as init made it.
        QCOMPARE(readAll(existing), QByteArray());
        QCOMPARE(rec.entries[1].text,
                 QStringLiteral("%1 was not imported: the quote file of 600000 was kept.")
                     .arg(QDir::toNativeSeparators(bars)));
        QCOMPARE(listFile(), QByteArray("<missing>")); // nothing was written, so no rebuild
    }
    // Either way Stock holds the same two files.
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/Stock")).entryList(QDir::Files).size(), 2);
}

void TestDataSourceWindow::fullDiskShowsTheReasonAndKeepsTheFiles() {
    RecordingDialogs rec;
    // Agrees to replace the quote file of 600000, so the write is attempted.
    rec.answers = {true};
    const QString quote = m_dir->filePath(QStringLiteral("Stock/600000.txt"));
    const QByteArray oldQuote = kBarsQuote.left(kBarsQuote.indexOf('\n') + 1); // one bar of the two
    {
        QFile f(quote);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(oldQuote) == oldQuote.size());
    }
    // A list is saved first so the failed import can be shown to leave it as it was.
    QVERIFY(SaveCodeList({QStringLiteral("600000"), QStringLiteral("000001")}));
    const QByteArray oldList = listFile();
    const QString bars = writeCsv(QStringLiteral("bars.csv"), kBarsCsv);
    m_form->setCsvPicker([&] { return QStringList{bars}; });
    m_form->setCodeAsker(
        [](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("600000")); });
    m_form->show();

    // The import: its reason, no bars counted as written, the quote file and the list as they were.
    {
        // The limit lets a file grow to one byte more than the one-bar quote, so the old quote
        // would fit but the two-bar replacement cannot be written.
        FileSizeLimit limit(oldQuote.size() + 1);
        QVERIFY(limit.active());
        m_form->importCsv();
    }
    // The first box is the replace confirm; the second reports the write error with the limit's
    // reason.
    QCOMPARE(rec.entries.size(), 2);
    QCOMPARE(rec.entries[1].kind, RecordingDialogs::Kind::Error);
    QCOMPARE(rec.entries[1].text, QStringLiteral("Cannot write the quote file \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(quote), FileSizeLimit::reason()));
    // The old bytes survive the failed replacement.
    QCOMPARE(readAll(quote), oldQuote);
    // The import stopped before rebuilding the list, so it is unchanged.
    QCOMPARE(listFile(), oldList);

    // Saving the list: its reason, no "saved successfully".
    rec.clear();
    m_form->scanStockFolder();
    // The rescan gives the same two codes as the old list, so the added GBK name is what makes the
    // new list too long for a limit of the old size plus one.
    memo()->appendPlainText(QStringLiteral("浦发"));
    {
        FileSizeLimit limit(oldList.size() + 1);
        QVERIFY(limit.active());
        m_form->saveCodeList();
    }
    QCOMPARE(rec.entries.size(), 1);
    QCOMPARE(rec.entries[0].kind, RecordingDialogs::Kind::Error);
    QCOMPARE(rec.entries[0].text,
             QStringLiteral("Cannot write %1: %2")
                 .arg(QDir::toNativeSeparators(CodeListPath()), FileSizeLimit::reason()));
    QCOMPARE(listFile(), oldList);
    // Hidden files included, the app folder holds only the CSV and the list, so a failed save
    // leaves no extra file behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"bars.csv", "datalist.txt"}));
    // Stock likewise holds only its two quote files.
    QCOMPARE(QDir(m_dir->path() + QStringLiteral("/Stock")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestDataSourceWindow::pickRandomCodeShowsTheNotice_data() {
    QTest::addColumn<QString>("list"); // "missing", "folder" (cannot be read) or a code
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind"); // of the one box; -1: none
    // A list of one code yields that code without a box; a missing list yields an information box
    // and an unreadable one an error box, both with an empty code.
    QTest::newRow("one code") << "600000"
                              << "600000" << -1;
    QTest::newRow("missing") << "missing"
                             << "" << int(RecordingDialogs::Kind::Information);
    QTest::newRow("unreadable") << "folder"
                                << "" << int(RecordingDialogs::Kind::Error);
}

void TestDataSourceWindow::pickRandomCodeShowsTheNotice() {
    QFETCH(QString, list);
    QFETCH(int, kind);
    if (list == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("datalist.txt")));
    else if (list != QLatin1String("missing"))
        QVERIFY(SaveCodeList({list}));
    // The recorder is made after the list is set up, so it sees only boxes from the pick.
    RecordingDialogs rec;
    // QTEST compares the pick with the row's code column.
    QTEST(PickRandomCode(), "code");
    if (kind < 0) {
        QVERIFY(rec.entries.isEmpty());
        return;
    }
    QCOMPARE(rec.entries.size(), 1);
    QCOMPARE(int(rec.entries[0].kind), kind);
    const QString path = QDir::toNativeSeparators(CodeListPath());
    if (kind == int(RecordingDialogs::Kind::Information))
        QCOMPARE(rec.entries[0].text, QStringLiteral("File ") + path + QStringLiteral("Not exists!"));
    else
        QVERIFY2(
            rec.entries[0].text.startsWith(QStringLiteral("Cannot read the list of stocks ") + path + ": "),
            qPrintable(rec.entries[0].text));
}

// A widget test needs a full application object, which QTEST_MAIN creates.
QTEST_MAIN(TestDataSourceWindow)
#include "test_data_source_window.moc"
