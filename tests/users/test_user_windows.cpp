/*
 * Tests the login window and the account window against a fresh temporary application folder for
 * each test, holding config.ini and log.mdb. RecordingDialogs stands in for message boxes: it
 * records each one's kind, text and caption and answers confirmations from its answers list, so
 * tests compare exactly which messages appeared. Login tests check which keys of config.ini are
 * written, and when, and the order of the hand-over signals. Account tests add, change and delete
 * users through the window's buttons and read the outcome back from Database. The last test
 * injects database faults and checks that each failing action shows one error and changes nothing.
 */
#include "AccountsWindow.h"
#include "CodePage.h"
#include "CurrentUser.h"
#include "Database.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "JournalRows.h"
#include "LoginWindow.h"
#include "OtherProgram.h"
#include "PasswordDigest.h"
#include "Scramble.h"
#include "ShortGuid.h"
#include "TemporaryAppDir.h"
#include "UserName.h"
#include "WaterImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Section of config.ini holding the login window's keys: 名称 the name, 密码 the scrambled password,
// 记住密码 the tick. Each user's own values live in a section named after the user, as [Bob] below.
const QString kSection = QStringLiteral("系统设置");

// Compares the value of a read on log.mdb; a failed read fails the test with its error text.
#define COMPARE_READ(read, expected)                                                                         \
    do {                                                                                                     \
        const auto result_ = (read);                                                                         \
        QVERIFY2(result_.ok(), qPrintable(result_.error()));                                                 \
        QCOMPARE(*result_, expected);                                                                        \
    } while (false)

// Inserts straight through Database, bypassing the windows' name checks. QVERIFY here returns only
// from this helper; the calling test is marked failed but keeps running.
void addUser(const QString& name, const QString& password) {
    const DbStatus added =
        Database::instance().insertUser(name, PasswordDigest(password), ShortGuid(), QStringLiteral("10000"));
    QVERIFY2(added.ok(), qPrintable(added.error()));
}

// The user's rows in the journal and in the equity table.
QPair<int, int> rowsOf(const QString& name) {
    // Counts the user's rows in two tables: journal keys by list size, equity rows by one callback
    // call per row.
    const DbResult<QList<qint64>> journal = Database::instance().journalKeys(name);
    int equity = 0;
    const DbStatus read =
        Database::instance().equityValues(name, [&](std::span<const QByteArrayView>) { ++equity; });
    // Either failed read gives {-1, -1}, which matches no real count and so fails the caller's
    // comparison.
    if (!journal || !read)
        return {-1, -1};
    return {int(journal->size()), equity};
}

template <typename T> T* control(QWidget& window, const char* name) {
    // Finds the control by object name anywhere under the window.
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    // qFatal aborts the whole run, so callers never dereference a null control.
    if (!w)
        qFatal("no control %s", name);
    return w;
}

} // namespace

class TestUserWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsCarryTheirNames();

    void rememberedAtCreation_data();
    void rememberedAtCreation();
    void rememberOnEveryClick();
    void configWrittenOnlyWhenChanged_data();
    void configWrittenOnlyWhenChanged();
    void failedLogin_data();
    void failedLogin();
    void successfulLoginHandsOverInOrder_data();
    void successfulLoginHandsOverInOrder();
    void userListSortedKeepsTypedName();
    void loginWhenConfigCannotBeWritten_data();
    void loginWhenConfigCannotBeWritten();
    void passwordBoxesShowStars_data();
    void passwordBoxesShowStars();

    void addAccount_data();
    void addAccount();
    void refusedNameNeverReachesTheDatabase();
    void reloadButtons();
    void changePassword();
    void deleteAccount_data();
    void deleteAccount();
    void resetpassListRebuiltWhenShown();

    void databaseErrorShownOnce_data();
    void databaseErrorShownOnce();

private:
    // Builds a new IniFile on the test folder's config.ini each time it is called.
    IniFile ini() const { return IniFile(m_dir->path() + QStringLiteral("/config.ini")); }
    // Replaced in every init and released in cleanup.
    std::unique_ptr<TemporaryAppDir> m_dir;
    // Records every message box the windows show during one test.
    std::unique_ptr<RecordingDialogs> m_rec;
};

void TestUserWindows::init() {
    // Created first, so the database and config.ini the windows open belong to this test's folder.
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    // Clears the current user name, which outlives a single test.
    setUserName(QString());
    m_rec = std::make_unique<RecordingDialogs>();
}

void TestUserWindows::cleanup() {
    // Closes the database before the folder holding log.mdb is deleted.
    Database::instance().close();
    m_rec.reset();
    m_dir.reset();
}

// Every control listed must be found by object name, have an accessible name equal to it and a
// non-empty accessible description.
void TestUserWindows::controlsCarryTheirNames() {
    LoginWindow login;
    AccountsWindow add;
    const QList<QPair<QWidget*, QStringList>> windows = {
        {&login,
         {"wi1", "lbl1", "EditName", "lbl2", "edtPass", "ckName", "btnLogin", "btnClose", "btnAddUser",
          "Label2"}},
        {&add,
         {"EditName", "edtPass", "EdtPass2", "Button1", "Button2", "Edit1", "Edit2", "Edit3", "Button3",
          "Button4", "Button6"}}};
    for (const auto& [window, names] : windows) {
        for (const QString& name : names) {
            auto* w = window->findChild<QWidget*>(name);
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(w->accessibleName(), name);
            QVERIFY2(!w->accessibleDescription().isEmpty(), qPrintable(name));
        }
    }
    QCOMPARE(control<QPushButton>(add, "Button3")->accessibleDescription(), QStringLiteral("change Pass"));
    QCOMPARE(control<QLineEdit>(add, "Edit2")->accessibleDescription(), QStringLiteral("old Pass"));
    QCOMPARE(control<QCheckBox>(login, "ckName")->text(), QStringLiteral("RemberMe"));
    QVERIFY(control<QLabel>(login, "Label2")->text().contains(QStringLiteral("Version：")));
    // The login window is built at a fixed size.
    QCOMPARE(login.size(), QSize(622, 391));
    control<WaterImage>(login, "wi1")->addRipple(QPointF(100, 100));
    QVERIFY(!login.grab().isNull()); // the ripple paints over its background
    QCOMPARE(add.windowTitle(), QStringLiteral("account management"));
    QCOMPARE(control<QTabWidget>(add, "PageControl1")->tabText(1), QStringLiteral("Resetpass"));
    // The account window opens on its Resetpass tab, index 1.
    QCOMPARE(control<QTabWidget>(add, "PageControl1")->currentIndex(), 1);
}

void TestUserWindows::rememberedAtCreation_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("expectedPasswordBox");
    QTest::addColumn<QString>("expectedStored");
    // The password is stored scrambled; the box shows it unscrambled.
    QTest::newRow("ticked") << true << true << "pw 密" << ScrambleText(QStringLiteral("pw 密"));
    // The box is filled from the file whatever the tick says; the rule then empties the key.
    QTest::newRow("not ticked") << true << false << "pw 密"
                                << "";
    QTest::newRow("no file") << false << false << ""
                             << "";
}

// The file is written before the window is built, because the window reads it at construction.
void TestUserWindows::rememberedAtCreation() {
    QFETCH(bool, fileExists);
    QFETCH(bool, remember);
    QFETCH(QString, expectedPasswordBox);
    QFETCH(QString, expectedStored);
    if (fileExists) {
        IniFile f = ini();
        f.writeString(kSection, QStringLiteral("名称"), QStringLiteral("Bob"));
        f.writeString(kSection, QStringLiteral("密码"), ScrambleText(QStringLiteral("pw 密")));
        f.writeBool(kSection, QStringLiteral("记住密码"), remember);
        QVERIFY(f.save());
    }
    LoginWindow login;
    QCOMPARE(login.enteredUserName(), fileExists ? QStringLiteral("Bob") : QString());
    QCOMPARE(control<QLineEdit>(login, "edtPass")->text(), expectedPasswordBox);
    // The tick follows the file; with no file it stays clear.
    QCOMPARE(control<QCheckBox>(login, "ckName")->isChecked(), remember);

    // Empty boxes are what a missing file reads as: there is nothing to write.
    if (!fileExists) {
        QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/config.ini")));
        QVERIFY(m_rec->entries.isEmpty());
        return;
    }
    // Read after construction, when the window has applied its rule to the file it read.
    const IniFile after = ini();
    QVERIFY(after.hasKey(kSection, QStringLiteral("名称")));
    QCOMPARE(after.readString(kSection, QStringLiteral("名称"), QStringLiteral("?")), QStringLiteral("Bob"));
    QCOMPARE(after.readString(kSection, QStringLiteral("密码"), QStringLiteral("?")), expectedStored);
    QVERIFY(after.hasKey(kSection, QStringLiteral("记住密码")));
    QCOMPARE(after.readBool(kSection, QStringLiteral("记住密码"), !remember), remember);
    // Neither reading nor rewriting the file showed a message.
    QVERIFY(m_rec->entries.isEmpty());
}

// Each click on the tick writes the name typed, the password and the new tick state at once.
void TestUserWindows::rememberOnEveryClick() {
    LoginWindow login;
    login.show();
    control<QComboBox>(login, "EditName")->setEditText(QStringLiteral("carol"));
    control<QLineEdit>(login, "edtPass")->setText(QStringLiteral("secret"));
    auto* box = control<QCheckBox>(login, "ckName");

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QCOMPARE(ini().readString(kSection, QStringLiteral("名称"), {}), QStringLiteral("carol"));
    const QString stored = ini().readString(kSection, QStringLiteral("密码"), {});
    QCOMPARE(stored, ScrambleText(QStringLiteral("secret")));
    // Only the scrambled form reaches the file; the plain password must not appear in it.
    QVERIFY(!stored.contains(QStringLiteral("secret")));
    QCOMPARE(ini().readBool(kSection, QStringLiteral("记住密码"), false), true);

    // A changed name with the tick cleared: the name is still written, the password key is emptied
    // and the tick is stored false.
    control<QComboBox>(login, "EditName")->setEditText(QStringLiteral("dave"));
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QCOMPARE(ini().readString(kSection, QStringLiteral("名称"), {}), QStringLiteral("dave"));
    QCOMPARE(ini().readString(kSection, QStringLiteral("密码"), QStringLiteral("?")), QString());
    QCOMPARE(ini().readBool(kSection, QStringLiteral("记住密码"), true), false);
}

void TestUserWindows::configWrittenOnlyWhenChanged_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");     // the name the file holds afterwards
    QTest::addColumn<QString>("password"); // the password it holds afterwards, unscrambled
    QTest::addColumn<bool>("written");
    // Written by hand, with LF line ends and a blank after "=": any save changes the bytes. The
    // comment and the user's section outlive a save.
    const QByteArray head = "; kept by hand\n[" + toGbk(kSection) + "]\n" + toGbk(QStringLiteral("名称")) +
                            "= Bob\n" + toGbk(QStringLiteral("密码")) + "=";
    const QByteArray tail = "\n[Bob]\n" + toGbk(QStringLiteral("可用资金")) + "=12345\n";
    const QByteArray remembered = head + ScrambleText(QStringLiteral("pw")).toLatin1() + "\n" +
                                  toGbk(QStringLiteral("记住密码")) + "=1" + tail;
    const QByteArray notRemembered = head + "\n" + toGbk(QStringLiteral("记住密码")) + "=0" + tail;
    const QByteArray kept = head + ScrambleText(QStringLiteral("pw")).toLatin1() + "\n" +
                            toGbk(QStringLiteral("记住密码")) + "=0" + tail;
    // A file with only the user's section: the window reads an empty name and has nothing to
    // write.
    const QByteArray noLoginKeys = "[Bob]\n" + toGbk(QStringLiteral("可用资金")) + "=12345\n";

    QTest::newRow("made, remembered") << remembered << "make"
                                      << "Bob"
                                      << "pw" << false;
    QTest::newRow("made, not remembered") << notRemembered << "make"
                                          << "Bob"
                                          << "" << false;
    QTest::newRow("made, no login keys") << noLoginKeys << "make"
                                         << ""
                                         << "" << false;
    // Logging in with the name the file already holds changes nothing in the file, even though the
    // login fails.
    QTest::newRow("login, same name") << remembered << "log in"
                                      << "Bob"
                                      << "pw" << false;
    // The rule forgets a password kept without the tick.
    QTest::newRow("made, password kept without the tick") << kept << "make"
                                                          << "Bob"
                                                          << "" << true;
    // A different name makes the window save; the remembered password and the tick stay.
    QTest::newRow("login, other name") << remembered << "log in as carol"
                                       << "carol"
                                       << "pw" << true;
}

void TestUserWindows::configWrittenOnlyWhenChanged() {
    QFETCH(QByteArray, file);
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, written);
    const QString path = m_dir->path() + QStringLiteral("/config.ini");
    // A fixed past time, so a save shows in the modification time as well as in the bytes.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1'000'000'000);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The whole buffer must be written, or the byte comparison later would be meaningless.
        QCOMPARE(f.write(file), file.size());
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    LoginWindow login;
    if (action.startsWith(QLatin1String("log in"))) {
        if (action.endsWith(QLatin1String("carol")))
            control<QComboBox>(login, "EditName")->setEditText(QStringLiteral("carol"));
        QTest::mouseClick(control<QPushButton>(login, "btnLogin"), Qt::LeftButton);
        // No user exists in log.mdb, so every login here fails with this one message; clearing it
        // lets the next check demand that nothing else was shown.
        QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("用户名或密码错误，重试！")});
        m_rec->clear();
    }

    QVERIFY(m_rec->entries.isEmpty());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The bytes differ exactly when the row expects a save.
    QCOMPARE(after.readAll() != file, written);
    QCOMPARE(QFileInfo(path).lastModified() != old, written);
    const IniFile read = ini();
    QCOMPARE(read.readString(kSection, QStringLiteral("名称"), {}), name);
    QCOMPARE(UnscrambleText(read.readString(kSection, QStringLiteral("密码"), {})), password);
    // The user's own section survives whether or not a save happened.
    QCOMPARE(read.readString(QStringLiteral("Bob"), QStringLiteral("可用资金"), {}), QStringLiteral("12345"));
}

void TestUserWindows::failedLogin_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("name");
    QTest::newRow("ticked, wrong password") << true << "bob";
    QTest::newRow("not ticked, wrong password") << false << "bob";
    QTest::newRow("unknown name") << false << "nobody";
    // A name that would change a query built by pasting text must fail like any unknown name.
    QTest::newRow("name holding SQL") << true << "bob\" or \"\"=\"";
}

// After a failed login both boxes are emptied, the window stays, neither signal fires and no user
// name is set; config.ini keeps the typed name and, only when ticked, the scrambled typed
// password.
void TestUserWindows::failedLogin() {
    QFETCH(bool, remember);
    QFETCH(QString, name);
    addUser(QStringLiteral("bob"), QStringLiteral("right"));
    LoginWindow login;
    login.show();
    control<QCheckBox>(login, "ckName")->setChecked(remember);
    control<QComboBox>(login, "EditName")->setEditText(name);
    control<QLineEdit>(login, "edtPass")->setText(QStringLiteral("wrong"));
    QSignalSpy requested(&login, &LoginWindow::mainWindowRequested);
    QSignalSpy loggedIn(&login, &LoginWindow::loggedIn);

    QTest::mouseClick(control<QPushButton>(login, "btnLogin"), Qt::LeftButton);

    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("用户名或密码错误，重试！")});
    QCOMPARE(login.enteredUserName(), QString());
    QCOMPARE(control<QLineEdit>(login, "edtPass")->text(), QString());
    QVERIFY(login.isVisible());
    QCOMPARE(requested.size(), 0);
    QCOMPARE(loggedIn.size(), 0);
    QCOMPARE(UserName(), QString());
    // The attempt stored what was typed before it failed.
    QCOMPARE(ini().readString(kSection, QStringLiteral("名称"), {}), name);
    QCOMPARE(ini().readString(kSection, QStringLiteral("密码"), {}),
             remember ? ScrambleText(QStringLiteral("wrong")) : QString());
}

void TestUserWindows::successfulLoginHandsOverInOrder_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("typed");
    QTest::newRow("button") << false << "Bob";
    QTest::newRow("enter, other letter case") << true << "BOB";
}

// The hand-over order: mainWindowRequested fires while the login window is still visible and
// UserName is already set; loggedIn follows once the window is hidden.
void TestUserWindows::successfulLoginHandsOverInOrder() {
    QFETCH(bool, byEnter);
    QFETCH(QString, typed);
    addUser(QStringLiteral("Bob"), QStringLiteral("pw"));
    LoginWindow login;
    login.show();
    control<QComboBox>(login, "EditName")->setEditText(typed);
    auto* pass = control<QLineEdit>(login, "edtPass");
    pass->setText(QStringLiteral("pw"));

    QStringList steps;
    // The two-argument arg fills %2 and %3 in one step, so a name containing %3 cannot be
    // substituted twice.
    connect(&login, &LoginWindow::mainWindowRequested, this, [&] {
        steps << QStringLiteral("main shown; login visible=%1; UserName=%2; box=%3")
                     .arg(login.isVisible())
                     .arg(UserName(), login.enteredUserName());
    });
    connect(&login, &LoginWindow::loggedIn, this, [&](const QString& name) {
        steps << QStringLiteral("logged in %1; login visible=%2; UserName=%3")
                     .arg(name)
                     .arg(login.isVisible())
                     .arg(UserName());
    });
    // Return in the password box must do the same as the button.
    if (byEnter)
        QTest::keyClick(pass, Qt::Key_Return);
    else
        QTest::mouseClick(control<QPushButton>(login, "btnLogin"), Qt::LeftButton);

    // The match ignores letter case, yet UserName and the signal carry the text as typed: "BOB",
    // not the stored "Bob".
    QCOMPARE(steps,
             (QStringList{QStringLiteral("main shown; login visible=1; UserName=%1; box=%1").arg(typed),
                          QStringLiteral("logged in %1; login visible=0; UserName=%1").arg(typed)}));
    QCOMPARE(UserName(), typed);
    QVERIFY(m_rec->entries.isEmpty());
}

void TestUserWindows::userListSortedKeepsTypedName() {
    // Inserted out of order and in mixed case, so the sorted list proves a case-insensitive sort.
    for (const char* n : {"carol", "Alice", "bob"})
        addUser(QString::fromLatin1(n), QStringLiteral("p"));
    {
        IniFile f = ini();
        // A name not among the users: the box must keep it as its text rather than select a list
        // item.
        f.writeString(kSection, QStringLiteral("名称"), QStringLiteral("zed"));
        QVERIFY(f.save());
    }
    LoginWindow login;
    auto* box = control<QComboBox>(login, "EditName");
    QCOMPARE(box->count(), 0); // filled when shown, not when made
    login.show();
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // Sorted ignoring case: "Alice", "bob", "carol", unlike the insertion order carol, Alice, bob.
    QCOMPARE(items, (QStringList{QStringLiteral("Alice"), QStringLiteral("bob"), QStringLiteral("carol")}));
    QCOMPARE(login.enteredUserName(), QStringLiteral("zed"));
    // Every showing adds the rows again; the list is never cleared.
    login.hide();
    login.show();
    // The box stays sorted, so the second copy of each name lands beside the first: index 1 is the
    // second "Alice".
    QCOMPARE(box->count(), 6);
    QCOMPARE(box->itemText(1), QStringLiteral("Alice"));
}

void TestUserWindows::loginWhenConfigCannotBeWritten_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("writable, right password") << true << "pw" << true << QStringList();
    QTest::newRow("writable, wrong password")
        << true << "no" << false << QStringList{QStringLiteral("用户名或密码错误，重试！")};
    QTest::newRow("not writable, right password") << false << "pw" << false << QStringList();
    QTest::newRow("not writable, wrong password") << false << "no" << false << QStringList();
}

// When config.ini cannot be written, the attempt stops with that error before the password is
// checked: neither the hand-over nor the wrong-password message follows.
void TestUserWindows::loginWhenConfigCannotBeWritten() {
    QFETCH(bool, writable);
    QFETCH(QString, password);
    QFETCH(bool, handedOver);
    QFETCH(QStringList, messages);
    addUser(QStringLiteral("bob"), QStringLiteral("pw"));
    LoginWindow login;
    login.show();
    // A folder where the file should be: it reads as missing and cannot be written.
    if (!writable)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("config.ini")));
    control<QComboBox>(login, "EditName")->setEditText(QStringLiteral("bob"));
    control<QLineEdit>(login, "edtPass")->setText(password);
    QSignalSpy requested(&login, &LoginWindow::mainWindowRequested);
    // Drops anything recorded while showing, so only the login click's messages are compared.
    m_rec->clear();

    QTest::mouseClick(control<QPushButton>(login, "btnLogin"), Qt::LeftButton);

    // With a writable file a right password hands over once and sets the name.
    QCOMPARE(requested.size(), handedOver ? 1 : 0);
    QCOMPARE(UserName(), handedOver ? QStringLiteral("bob") : QString());
    if (writable) {
        QCOMPARE(m_rec->texts(), messages);
        return;
    }
    // The error alone ends the attempt; what was typed stays for another try.
    QCOMPARE(m_rec->entries.size(), 1);
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Error);
    QVERIFY2(m_rec->entries.first().text.startsWith(QStringLiteral("config.ini: ")),
             qPrintable(m_rec->entries.first().text));
    QVERIFY(login.isVisible());
    QCOMPARE(login.enteredUserName(), QStringLiteral("bob"));
    QCOMPARE(control<QLineEdit>(login, "edtPass")->text(), password);
}

void TestUserWindows::passwordBoxesShowStars_data() {
    QTest::addColumn<bool>("accountWindow");
    QTest::addColumn<QString>("box");
    QTest::newRow("login edtPass") << false << "edtPass";
    QTest::newRow("account edtPass") << true << "edtPass";
    QTest::newRow("account EdtPass2") << true << "EdtPass2";
    QTest::newRow("account Edit2 (old)") << true << "Edit2";
    QTest::newRow("account Edit3 (new)") << true << "Edit3";
}

// Both windows are built in every row; the row only picks which one the box is taken from.
void TestUserWindows::passwordBoxesShowStars() {
    QFETCH(bool, accountWindow);
    QFETCH(QString, box);
    LoginWindow login;
    AccountsWindow add;
    QWidget& window = accountWindow ? static_cast<QWidget&>(add) : login;
    auto* edit = control<QLineEdit>(window, qPrintable(box));
    edit->setText(QStringLiteral("a密 1"));
    QCOMPARE(edit->text(), QStringLiteral("a密 1"));
    // Four characters, including a Chinese one and a blank, show as four stars; text() still
    // returns what was set.
    QCOMPARE(edit->displayText(), QStringLiteral("****"));
}

void TestUserWindows::addAccount_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pass1");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("passwordsCleared");
    QTest::addColumn<bool>("added");
    const QString taken = QStringLiteral("用户名已存在，请重新输入！");
    const QString confirm = QStringLiteral("请确认两次输入密码一致且不为空！");
    const QString ok = QStringLiteral("添加账户成功！");
    // An empty name is refused without any message and nothing is cleared.
    QTest::newRow("empty name") << ""
                                << "a"
                                << "a" << QStringList() << false << false;
    // "BOB" collides with the existing "bob": names are compared ignoring case.
    QTest::newRow("taken, other case") << "BOB"
                                       << "a"
                                       << "a" << QStringList{taken} << false << false;
    // Only the failed password check empties the two password boxes; every other outcome leaves
    // them as typed.
    QTest::newRow("passwords differ") << "amy"
                                      << "a"
                                      << "b" << QStringList{confirm} << true << false;
    QTest::newRow("password empty") << "amy"
                                    << ""
                                    << "" << QStringList{confirm} << true << false;
    QTest::newRow("added") << "Amy"
                           << "a"
                           << "a" << QStringList{ok} << false << true;
    // Quotes and a comment marker must be stored as the literal name.
    QTest::newRow("name with quotes") << "a\"my' --"
                                      << "a"
                                      << "a" << QStringList{ok} << false << true;
    QTest::newRow("chinese name") << "交易员一号"
                                  << "a"
                                  << "a" << QStringList{ok} << false << true;
    // Refused before the passwords are looked at.
    QTest::newRow("name config.ini cannot hold")
        << "a]b"
        << "a"
        << "b" << QStringList{userNameProblem(QStringLiteral("a]b"))} << false << false;
    // The blank at the end is refused before the case-insensitive clash with "bob" is ever looked
    // at.
    QTest::newRow("name taken in other case, ending in a blank")
        << "BOB "
        << "a"
        << "a" << QStringList{userNameProblem(QStringLiteral("BOB "))} << false << false;
}

void TestUserWindows::addAccount() {
    QFETCH(QString, name);
    QFETCH(QString, pass1);
    QFETCH(QString, pass2);
    QFETCH(QStringList, messages);
    QFETCH(bool, passwordsCleared);
    QFETCH(bool, added);
    // Present in every row, so "taken" and "added" can be told apart by the list of names.
    addUser(QStringLiteral("bob"), QStringLiteral("p"));
    AccountsWindow add;
    control<QLineEdit>(add, "EditName")->setText(name);
    control<QLineEdit>(add, "edtPass")->setText(pass1);
    control<QLineEdit>(add, "EdtPass2")->setText(pass2);
    QTest::mouseClick(control<QPushButton>(add, "Button1"), Qt::LeftButton);

    QCOMPARE(m_rec->texts(), messages);
    // The name box is never cleared, whatever the outcome.
    QCOMPARE(control<QLineEdit>(add, "EditName")->text(), name);
    QCOMPARE(control<QLineEdit>(add, "edtPass")->text(), passwordsCleared ? QString() : pass1);
    QCOMPARE(control<QLineEdit>(add, "EdtPass2")->text(), passwordsCleared ? QString() : pass2);
    const QStringList expectedNames =
        added ? QStringList{QStringLiteral("bob"), name} : QStringList{QStringLiteral("bob")};
    COMPARE_READ(Database::instance().userNames(), expectedNames);
    if (added)
        COMPARE_READ(Database::instance().credentialsMatch(name, PasswordDigest(pass1)), true);
}

void TestUserWindows::refusedNameNeverReachesTheDatabase() {
    // log.mdb holds junk: any statement would fail and show its error.
    const QByteArray junk(200, 'x');
    {
        QFile f(Database::databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    AccountsWindow add;
    // A leading blank is refused by the name check alone.
    control<QLineEdit>(add, "EditName")->setText(QStringLiteral(" amy"));
    control<QLineEdit>(add, "edtPass")->setText(QStringLiteral("a"));
    control<QLineEdit>(add, "EdtPass2")->setText(QStringLiteral("a"));
    QTest::mouseClick(control<QPushButton>(add, "Button1"), Qt::LeftButton);

    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("A user name may not begin or end with a blank.")});
    // The refusal is information, not an error box.
    QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Information);
    QFile f(Database::databasePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes are unchanged, so nothing was ever written to the database.
    QCOMPARE(f.readAll(), junk);
}

void TestUserWindows::reloadButtons() {
    AccountsWindow add;
    add.show();
    for (const char* n : {"EditName", "edtPass", "EdtPass2", "Edit2", "Edit3"})
        control<QLineEdit>(add, n)->setText(QStringLiteral("x"));
    control<QComboBox>(add, "Edit1")->setEditText(QStringLiteral("who"));
    // Clears only the two password boxes of the Resetpass page; the chosen user stays.
    add.reloadPasswordPage();
    QCOMPARE(control<QLineEdit>(add, "Edit2")->text(), QString());
    QCOMPARE(control<QLineEdit>(add, "Edit3")->text(), QString());
    QCOMPARE(control<QComboBox>(add, "Edit1")->currentText(), QStringLiteral("who"));
    // Clears the add page's three boxes.
    add.reloadAddPage();
    for (const char* n : {"EditName", "edtPass", "EdtPass2"})
        QCOMPARE(control<QLineEdit>(add, n)->text(), QString());
    // Neither reload shows a message.
    QVERIFY(m_rec->entries.isEmpty());
}

void TestUserWindows::changePassword() {
    addUser(QStringLiteral("Bob"), QStringLiteral("old"));
    AccountsWindow add;
    add.show();
    auto* user = control<QComboBox>(add, "Edit1");
    auto* oldPass = control<QLineEdit>(add, "Edit2");
    auto* newPass = control<QLineEdit>(add, "Edit3");
    auto* button = control<QPushButton>(add, "Button3");

    // The user is looked up ignoring case: "bob" finds "Bob".
    user->setEditText(QStringLiteral("bob"));
    oldPass->setText(QStringLiteral("wrong"));
    newPass->setText(QStringLiteral("new"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("原密码不对！")});
    // A wrong old password leaves the stored one unchanged.
    COMPARE_READ(
        Database::instance().credentialsMatch(QStringLiteral("Bob"), PasswordDigest(QStringLiteral("old"))),
        true);

    m_rec->clear();
    oldPass->setText(QStringLiteral("old"));
    newPass->setText(QStringLiteral("n3w-secret"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("密码已修改")});
    COMPARE_READ(Database::instance().credentialsMatch(QStringLiteral("Bob"),
                                                       PasswordDigest(QStringLiteral("n3w-secret"))),
                 true);

    // The new password may be empty; the user then logs in with an empty password.
    m_rec->clear();
    oldPass->setText(QStringLiteral("n3w-secret"));
    // An empty new password is accepted and stored as the digest of the empty string.
    newPass->clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("密码已修改")});
    COMPARE_READ(Database::instance().credentialsMatch(QStringLiteral("Bob"), PasswordDigest(QString())),
                 true);

    m_rec->clear();
    // An unknown user gets the same message as a wrong old password.
    user->setEditText(QStringLiteral("nobody"));
    oldPass->clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_rec->texts(), QStringList{QStringLiteral("原密码不对！")});
}

void TestUserWindows::deleteAccount_data() {
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    const QString denied = QStringLiteral("权限不够！");
    const QString ask = QStringLiteral("确认删除？");
    // Only a user named exactly "admin" may delete, and "admin" itself cannot be deleted.
    QTest::newRow("nobody logged in") << ""
                                      << "bob" << true << QStringList{denied} << false;
    QTest::newRow("admin in other case") << "Admin"
                                         << "bob" << true << QStringList{denied} << false;
    QTest::newRow("deleting admin") << "admin"
                                    << "admin" << true << QStringList{denied} << false;
    QTest::newRow("cancelled") << "admin"
                               << "bob" << false << QStringList{ask} << false;
    // The target is matched ignoring case; a confirmed delete shows the question and then the
    // success message.
    QTest::newRow("deleted, other case")
        << "admin"
        << "BOB" << true << QStringList{ask, QStringLiteral("成功删除！")} << true;
}

void TestUserWindows::deleteAccount() {
    QFETCH(QString, loggedIn);
    QFETCH(QString, target);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    Database& dm = Database::instance();
    // Each user gets one journal row and one equity row, so a delete shows as 3 rows dropping to 2
    // in each table.
    for (const char* n : {"admin", "bob", "carol"}) {
        const QString name = QString::fromLatin1(n);
        addUser(name, QStringLiteral("p"));
        const DbStatus appended =
            dm.appendOrderRows(journaltest::buyRow(QStringLiteral("00001"), name),
                               EquityRow{QStringLiteral("0001"), QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("g"), name});
        QVERIFY2(appended.ok(), qPrintable(appended.error()));
    }
    // Set before the window is built, because the delete button checks the current user.
    setUserName(loggedIn);
    // The answer RecordingDialogs gives the confirmation question.
    m_rec->answers = {answer};
    AccountsWindow add;
    add.show();
    control<QComboBox>(add, "Edit1")->setEditText(target);
    QTest::mouseClick(control<QPushButton>(add, "Button6"), Qt::LeftButton);

    QCOMPARE(m_rec->texts(), messages);
    // Checked only in rows where the confirmation appeared: a question box with its caption, not a
    // warning.
    if (messages.size() > 0 && messages.first() == QStringLiteral("确认删除？")) {
        QCOMPARE(m_rec->entries.first().kind, RecordingDialogs::Kind::Confirm);
        QCOMPARE(m_rec->entries.first().caption, QStringLiteral("提示"));
        QVERIFY(!m_rec->entries.first().warning); // a question
    }
    COMPARE_READ(dm.userExists(QStringLiteral("bob")), !deleted);
    // Deleting removes the user's journal and equity rows along with the account; carol's rows
    // stay.
    QCOMPARE(rowsOf(QStringLiteral("bob")), deleted ? qMakePair(0, 0) : qMakePair(1, 1));
    QCOMPARE(rowsOf(QStringLiteral("carol")), qMakePair(1, 1));
    COMPARE_READ(dm.journalRowCount(), deleted ? 2 : 3);
    COMPARE_READ(dm.equityRowCount(), deleted ? 2 : 3);
    COMPARE_READ(dm.userNames(), deleted ? (QStringList{QStringLiteral("admin"), QStringLiteral("carol")})
                                         : (QStringList{QStringLiteral("admin"), QStringLiteral("bob"),
                                                        QStringLiteral("carol")}));
    // Cleared here as well as in init, so a leftover "admin" cannot grant the next test deletion
    // rights.
    setUserName(QString());
}

void TestUserWindows::resetpassListRebuiltWhenShown() {
    addUser(QStringLiteral("zed"), QStringLiteral("p"));
    addUser(QStringLiteral("amy"), QStringLiteral("p"));
    AccountsWindow add;
    auto* list = control<QComboBox>(add, "Edit1");
    auto* pages = control<QTabWidget>(add, "PageControl1");
    // Shown with the Resetpass tab current, which fills the list.
    add.show();
    QCOMPARE(list->count(), 2);
    // Listed in table order: "zed" was inserted first.
    QCOMPARE(list->itemText(0), QStringLiteral("zed")); // table order, not sorted
    QCOMPARE(list->currentText(), QStringLiteral("zed"));

    // Typing in the box clears both password boxes.
    control<QLineEdit>(add, "Edit2")->setText(QStringLiteral("x"));
    control<QLineEdit>(add, "Edit3")->setText(QStringLiteral("y"));
    // Typing in the combo's line edit empties both password boxes.
    QTest::keyClicks(list->lineEdit(), QStringLiteral("a"));
    QCOMPARE(control<QLineEdit>(add, "Edit2")->text(), QString());
    QCOMPARE(control<QLineEdit>(add, "Edit3")->text(), QString());

    addUser(QStringLiteral("bo"), QStringLiteral("p"));
    // Leaving the tab leaves the list as it was; coming back rebuilds it with the new user.
    pages->setCurrentIndex(0);
    QCOMPARE(list->count(), 2);
    pages->setCurrentIndex(1);
    QCOMPARE(list->count(), 3);
    // The rebuild keeps the first entry, "zed", as current text.
    QCOMPARE(list->currentText(), QStringLiteral("zed"));

    // Showing the window again with the tab selected rebuilds the list too.
    addUser(QStringLiteral("cy"), QStringLiteral("p"));
    add.hide();
    // Showing the window again while the tab is current rebuilds the list too: 4 users now.
    add.show();
    QCOMPARE(list->count(), 4);
    QVERIFY(m_rec->entries.isEmpty());
}

void TestUserWindows::databaseErrorShownOnce_data() {
    QTest::addColumn<QString>("action");
    // "not a database": log.mdb holds junk, so every statement fails. "locked": a second program
    // holds the write lock, so reads pass and writes fail. "refused": the table rejects inserts.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("before"); // what the action shows ahead of the error
    const QString junk = QStringLiteral("log.mdb: file is not a database");
    const QString locked = QStringLiteral("log.mdb: database is locked");
    // An insert failure shows this prefix followed by the database's own message.
    const QString insert = QStringLiteral("向表TUser新增数据时出错: ");
    QTest::newRow("login list") << "show login"
                                << "not a database" << junk << QStringList();
    QTest::newRow("login check") << "log in"
                                 << "not a database" << junk << QStringList();
    QTest::newRow("account: name check") << "add account"
                                         << "not a database" << junk << QStringList();
    QTest::newRow("account: insert, locked")
        << "add account"
        << "locked" << insert + QStringLiteral("database is locked") << QStringList();
    QTest::newRow("account: insert, refused")
        << "add account"
        << "refused" << insert + QStringLiteral("disk is full") << QStringList();
    QTest::newRow("resetpass list") << "show account window"
                                    << "not a database" << junk << QStringList();
    QTest::newRow("old password check") << "change password"
                                        << "not a database" << junk << QStringList();
    // Reads pass under the lock, so the old password checks out and only storing the new one
    // fails.
    QTest::newRow("new password stored") << "change password"
                                         << "locked" << locked << QStringList();
    // The delete asks first; the error follows the confirmation.
    QTest::newRow("delete") << "delete account"
                            << "locked" << locked << QStringList{QStringLiteral("确认删除？")};
}

// Sets up one fault, runs one action through the windows, then demands exactly one error box after
// any expected prompts, and checks that the data is unchanged.
void TestUserWindows::databaseErrorShownOnce() {
    QFETCH(QString, action);
    QFETCH(QString, fault);
    QFETCH(QString, error);
    QFETCH(QStringList, before);
    std::optional<OtherProgram> other; // a second program on the same file
    if (fault == QLatin1String("not a database")) {
        QFile f(Database::databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Every read fails, including the ones that fill lists and check names.
        f.write(QByteArray(200, 'x'));
    } else {
        // Users are added before the second program starts, so these writes still succeed.
        addUser(QStringLiteral("admin"), QStringLiteral("p"));
        addUser(QStringLiteral("bob"), QStringLiteral("old"));
        other.emplace();
        // Either holds the write lock or makes inserts into TUser fail with the given text.
        QVERIFY(fault == QLatin1String("locked")
                    ? other->beginWriting()
                    : other->refuseInserts(QStringLiteral("TUser"), QStringLiteral("disk is full")));
    }

    if (action == QLatin1String("show login") || action == QLatin1String("log in")) {
        LoginWindow login;
        login.show();
        if (action == QLatin1String("show login")) {
            // A failed read leaves the list empty.
            QCOMPARE(control<QComboBox>(login, "EditName")->count(), 0);
        } else {
            // Drops anything recorded while showing, so only the click's messages are compared.
            m_rec->clear();
            control<QComboBox>(login, "EditName")->setEditText(QStringLiteral("bob"));
            control<QLineEdit>(login, "edtPass")->setText(QStringLiteral("old"));
            QSignalSpy requested(&login, &LoginWindow::mainWindowRequested);
            QTest::mouseClick(control<QPushButton>(login, "btnLogin"), Qt::LeftButton);
            // No hand-over; what was typed stays for another try.
            QCOMPARE(requested.size(), 0);
            QVERIFY(login.isVisible());
            QCOMPARE(UserName(), QString());
            QCOMPARE(login.enteredUserName(), QStringLiteral("bob"));
            QCOMPARE(control<QLineEdit>(login, "edtPass")->text(), QStringLiteral("old"));
        }
    } else {
        AccountsWindow add;
        if (action == QLatin1String("show account window")) {
            // Showing fills the Resetpass list, whose read is the one that fails.
            add.show(); // the Resetpass tab is the current one
            QCOMPARE(control<QComboBox>(add, "Edit1")->count(), 0);
        } else if (action == QLatin1String("add account")) {
            control<QLineEdit>(add, "EditName")->setText(QStringLiteral("amy"));
            control<QLineEdit>(add, "edtPass")->setText(QStringLiteral("a"));
            control<QLineEdit>(add, "EdtPass2")->setText(QStringLiteral("a"));
            QTest::mouseClick(control<QPushButton>(add, "Button1"), Qt::LeftButton);
            // A failed add keeps the typed name.
            QCOMPARE(control<QLineEdit>(add, "EditName")->text(), QStringLiteral("amy"));
        } else {
            control<QComboBox>(add, "Edit1")->setEditText(QStringLiteral("bob"));
            control<QLineEdit>(add, "Edit2")->setText(QStringLiteral("old"));
            control<QLineEdit>(add, "Edit3")->setText(QStringLiteral("new"));
            const bool deleting = action == QLatin1String("delete account");
            // Only "admin" passes the rights check, so the delete reaches the confirmation and the
            // failing write.
            if (deleting)
                setUserName(QStringLiteral("admin"));
            // Confirms the delete; the change-password button never asks.
            m_rec->answers = {true};
            const char* button = deleting ? "Button6" : "Button3";
            QTest::mouseClick(control<QPushButton>(add, button), Qt::LeftButton);
        }
    }

    // One box with the whole text, after what came before it, and no word of success.
    QCOMPARE(m_rec->texts(), before + QStringList{error});
    // The last box is an error, never an information box saying the action succeeded.
    QCOMPARE(m_rec->entries.last().kind, RecordingDialogs::Kind::Error);

    // The failed action changed nothing.
    other.reset();
    // With a junk file nothing can be read back, so that row only checks the messages.
    if (fault != QLatin1String("not a database")) {
        COMPARE_READ(Database::instance().userNames(),
                     (QStringList{QStringLiteral("admin"), QStringLiteral("bob")}));
        COMPARE_READ(Database::instance().credentialsMatch(QStringLiteral("bob"),
                                                           PasswordDigest(QStringLiteral("old"))),
                     true);
    }
    // Clears the user name set for the delete row.
    setUserName(QString());
}

QTEST_MAIN(TestUserWindows)
#include "test_user_windows.moc"
