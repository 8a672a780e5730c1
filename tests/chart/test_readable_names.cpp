/*
 * Checks what a screen reader is told for each of the program's windows once installReadableNames
 * is in place. readingOf lists a window's readable name and those of its visible parts, each
 * paired with its object name, and readingFor looks one up. Each window is built, read and
 * compared with a table. The test also checks that no part is read by its object name, and that
 * the window reads the same after it is hidden, changed and shown again. A message box is read
 * from a zero-delay timer while the box waits for its answer. initTestCase must run first, because
 * it sets up the temporary folder, the display name and the names.
 */
#include "AccessibleNames.h"
#include "AccountsWindow.h"
#include "DataSourceWindow.h"
#include "Database.h"
#include "LoginWindow.h"
#include "MessageBoxes.h"
#include "ReasonViewer.h"
#include "TemporaryAppDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Reading = QList<QPair<QString, QString>>; // internal name (or "" for the window), readable name

// What a screen reader says for each part of `window`, the window itself first.
Reading readingOf(QWidget* window) {
    // The window's own entry has an empty internal name and always comes first, so a lookup with
    // "" finds the window.
    Reading r{{QString(), readableName(window)}};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window))
            r.append({w->objectName(), readableName(w)});
    return r;
}

QString readingFor(const Reading& r, const QString& name) {
    for (const auto& [n, text] : r)
        if (n == name)
            return text;
    // An absent part gives a marker naming it, so a failed comparison shows which part was missing
    // rather than an empty string.
    return QStringLiteral("<no %1>").arg(name);
}

// Shows a message box through the program's boxes and reads it while it waits for an answer.
Reading readMessageBox(const QString& text) {
    Reading r;
    // With zero delay the timer fires inside the event loop the modal box runs, so the box is read
    // while it is up, and closing it lets information() return; with no modal widget r stays
    // empty, which the callers catch.
    QTimer::singleShot(0, [&r] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        r = readingOf(box);
        box->close();
    });
    MessageBoxes().information(text);
    return r;
}

} // namespace

// Every window, shown with the application's filter in place, reads what a person sees.
class TestReadableNames final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWindowReadsWhatItShows_data();
    void everyWindowReadsWhatItShows();
    void messageBoxReadsItsTitleTextAndButtons();

private:
    std::unique_ptr<TemporaryAppDir> m_dir;
};

void TestReadableNames::initTestCase() {
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    QApplication::setApplicationDisplayName(QStringLiteral("Stock Trading Trainer"));
    installReadableNames();
    installReadableNames(); // a second call adds nothing
}

void TestReadableNames::cleanupTestCase() {
    Database::instance().close();
    m_dir.reset();
}

void TestReadableNames::everyWindowReadsWhatItShows_data() {
    QTest::addColumn<std::function<QWidget*()>>("make");
    QTest::addColumn<Reading>("expected"); // "" names the window

    QTest::newRow("login") << std::function<QWidget*()>([] {
        return new LoginWindow;
    }) << Reading{{"", "Login"},         {"lbl1", "UserName"},      {"EditName", "UserName"},
                  {"lbl2", "PassWord"},  {"edtPass", "PassWord"},   {"ckName", "RemberMe"},
                  {"btnLogin", "Login"}, {"btnAddUser", "AddUser"}, {"btnClose", "Exit"},
                  {"wi1", "background"}};
    QTest::newRow("accounts") << std::function<QWidget*()>([] {
        return new AccountsWindow;
    }) << Reading{{"", "account management"}, {"Edit2", "old Pass"}, {"Button3", "change Pass"}};
    QTest::newRow("data source") << std::function<QWidget*()>([] { return new DataSourceWindow; })
                                 << Reading{{"", "Data source"},
                                            {"mmo1", "Stock codes, one per line"},
                                            {"btn1", "Gets a list of data"}};
    QTest::newRow("reason viewer") << std::function<QWidget*()>([] {
        return new ReasonViewer;
    }) << Reading{{"", "reason"}, {"img1", "chart picture of the trade"}, {"mmo1", "reason"}};
}

void TestReadableNames::everyWindowReadsWhatItShows() {
    QFETCH(std::function<QWidget*()>, make);
    QFETCH(Reading, expected);
    // The window is owned here, so each row deletes it even when a failed check returns early.
    const std::unique_ptr<QWidget> window(make());
    window->show();
    const Reading first = readingOf(window.get());
    for (const auto& [name, text] : expected)
        QCOMPARE(name + u'=' + readingFor(first, name), name + u'=' + text);
    // No part is read by its internal name, and each keeps that name as its description.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Parts with no object name, or with Qt's own "qt_" names, are not the program's to name
        // and are skipped.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisibleTo(window.get()))
            continue;
        QVERIFY2(readableName(w) != name, qPrintable(name));
        QCOMPARE(w->accessibleDescription(), name);
    }
    // A later showing, here with a picture in the reason viewer, reads the same.
    window->hide();
    // Only the reason viewer is changed between the two showings; the other windows are simply
    // shown again.
    if (auto* viewer = qobject_cast<ReasonViewer*>(window.get())) {
        QPixmap picture(20, 10);
        picture.fill(Qt::red);
        viewer->img1()->setPixmap(picture);
    }
    window->show();
    // The whole reading is compared, order included, so a part that appears, vanishes or is
    // renamed on the second showing fails.
    QCOMPARE(readingOf(window.get()), first);
}

void TestReadableNames::messageBoxReadsItsTitleTextAndButtons() {
    const Reading r = readMessageBox(QStringLiteral("Saved."));
    QVERIFY(!r.isEmpty());
    // The first entry is the window itself, whose name is the display name set in initTestCase.
    QCOMPARE(r.first().second, QStringLiteral("Stock Trading Trainer"));
    QCOMPARE(readingFor(r, QStringLiteral("qt_msgbox_label")), QStringLiteral("Saved."));
    // The button has no object name, so it shows up under an empty internal name with the text
    // "OK".
    QVERIFY(r.contains({QString(), QStringLiteral("OK")}));
    // No readable text may start with "qt_", so none of Qt's internal names reaches the reader.
    for (const auto& [name, text] : r)
        QVERIFY2(!text.startsWith(QLatin1String("qt_")), qPrintable(name));
}

// QTEST_MAIN creates the QApplication that every widget here needs.
QTEST_MAIN(TestReadableNames)
#include "test_readable_names.moc"
