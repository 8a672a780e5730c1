#include "FileSizeLimit.h"
#include "IniFile.h"
#include "MarkedChild.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "TemporaryAppDir.h"

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class TestSettings final : public QObject {
    Q_OBJECT
private slots:
    void defaultsOnEmptyFile();
    void roundTripTwoUsers();
    void savedPositionMeaning();
    void accountNameGoesToSharedSection();
    void textInIntegerKeysGivesDefault();
    void randomCodeDrawnAtEveryLoad();
    void unreadableFileGivesDefaults();
    void killedSaveLeavesOldOrNew();
    void unitCutInTwoIsSettled_data();
    void unitCutInTwoIsSettled();
    void unitNotPutBackIsSettledAtLogin();
    void singleInstance_data();
    void singleInstance();
};

void TestSettings::defaultsOnEmptyFile() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("config.ini"));
    const UserSettings s = readUserSettings(ini, "new", [] { return QStringLiteral("600000"); });
    QCOMPARE(s.cash, QString("10000"));
    QCOMPARE(s.initialCapital, QString("10000"));
    QCOMPARE(s.position, QString("0"));
    QCOMPARE(s.costPrice, QString("0"));
    QCOMPARE(s.ma, (std::array<QString, 7>{"5", "10", "20", "60", "120", "250", "999"}));
    QCOMPARE(s.macd, (std::array<QString, 3>{"26", "12", "9"}));
    QCOMPARE(s.commission, QString("3"));
    QCOMPARE(s.stampTax, QString("1.5"));
    QCOMPARE(s.otherFees, QString("5"));
    QCOMPARE(s.skin, 1);
    QCOMPARE(s.drawingTools, true);
    QCOMPARE(s.showDate, 0);
    QCOMPARE(s.dateFormat, QString("yyyymmdd"));
    QCOMPARE(s.tradeCount, 1);
    QCOMPARE(s.winCount, 0);
    QCOMPARE(s.tradeInterval, 0);
    QCOMPARE(s.trainingCycles, 1);
    QCOMPARE(s.startRow, 3);
    QCOMPARE(s.endRow, 3);
    QCOMPARE(s.startLineText, QString("1"));
    QCOMPARE(s.stockCode, QString("600000"));
    QCOMPARE(s.accountName, QStringLiteral("账户一"));
}

void TestSettings::roundTripTwoUsers() {
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    UserSettings a;
    a.cash = "8765.43";
    a.stockCode = "000001";
    a.position = "300";
    a.costPrice = "10.25";
    a.ma[6] = "30";
    a.macd[0] = "20";
    a.skin = 2;
    a.drawingTools = false;
    a.tradeCount = 4;
    a.winCount = 2;
    a.tradeInterval = 17;
    a.trainingCycles = 3;
    a.startRow = 100;
    a.endRow = 249;
    a.sellFraction = 2;
    a.buyFraction = 4;
    a.showDate = 1;
    a.dateFormat = "yyyy-mm-dd";
    UserSettings b;
    b.stockCode = "600000";
    b.cash = "5000";
    {
        IniFile ini(path);
        writeUserSettings(ini, "alice", a);
        writeUserSettings(ini, "Bob's \"x\"", b);
        QVERIFY(ini.save());
    }
    IniFile ini(path);
    const UserSettings ra = readUserSettings(ini, "ALICE", [] { return QString("zzz"); });
    QCOMPARE(ra.cash, a.cash);
    QCOMPARE(ra.stockCode, a.stockCode);
    QCOMPARE(ra.position, a.position);
    QCOMPARE(ra.costPrice, a.costPrice);
    QCOMPARE(ra.ma, a.ma);
    QCOMPARE(ra.macd, a.macd);
    QCOMPARE(ra.skin, 2);
    QCOMPARE(ra.drawingTools, false);
    QCOMPARE(ra.tradeCount, 4);
    QCOMPARE(ra.winCount, 2);
    QCOMPARE(ra.tradeInterval, 17);
    QCOMPARE(ra.trainingCycles, 3);
    QCOMPARE(ra.sellFraction, 2);
    QCOMPARE(ra.buyFraction, 4);
    QCOMPARE(ra.showDate, 1);
    QCOMPARE(ra.initialCapital, a.initialCapital);
    // The date format is shared: the last writer's value holds for everybody.
    const UserSettings rb = readUserSettings(ini, "Bob's \"x\"", [] { return QString("zzz"); });
    QCOMPARE(rb.cash, QString("5000"));
    QCOMPARE(rb.stockCode, QString("600000"));
    QCOMPARE(rb.dateFormat, QString("yyyymmdd"));
    QCOMPARE(rb.startRow, 3);
}

void TestSettings::savedPositionMeaning() {
    // The last row on the chart is saved as 当前行, the first replayed row as 开始行.
    IniFile ini(QString{});
    UserSettings s;
    s.startRow = 100;
    s.endRow = 250 - 1;
    writeUserSettings(ini, "u", s);
    QCOMPARE(ini.readString("u", "当前行", ""), QString("249"));
    QCOMPARE(ini.readString("u", "开始行", ""), QString("100"));
    const UserSettings back = readUserSettings(ini, "u", {});
    QCOMPARE(back.endRow, 249);
    QCOMPARE(back.startLineText, QString("249"));
}

void TestSettings::accountNameGoesToSharedSection() {
    IniFile ini(QString{});
    UserSettings s;
    s.accountName = "alice";
    writeUserSettings(ini, "alice", s);
    QCOMPARE(ini.readString("系统设置", "账户名称", ""), QString("alice"));
    QCOMPARE(readUserSettings(ini, "alice", {}).accountName, QStringLiteral("账户一"));
}

void TestSettings::textInIntegerKeysGivesDefault() {
    IniFile gbk(QString{});
    gbk.writeString("u", "开始行", "abc");
    gbk.writeString("u", "皮肤", "x");
    gbk.writeString("u", "划线工具", "no");
    gbk.writeString("u", "当前行", "7");
    const UserSettings s = readUserSettings(gbk, "u", {});
    QCOMPARE(s.startRow, 3);
    QCOMPARE(s.skin, 1);
    QCOMPARE(s.drawingTools, true);
    QCOMPARE(s.endRow, 7);
    QCOMPARE(s.startLineText, QString("7"));
}

void TestSettings::randomCodeDrawnAtEveryLoad() {
    IniFile ini(QString{});
    UserSettings s;
    s.stockCode = "000001";
    writeUserSettings(ini, "u", s);
    int draws = 0;
    const UserSettings back = readUserSettings(ini, "u", [&] {
        ++draws;
        return QString("600000");
    });
    QCOMPARE(draws, 1);
    QCOMPARE(back.stockCode, QString("000001"));
}

void TestSettings::unreadableFileGivesDefaults() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("config.ini")); // a folder where the file should be
    IniFile ini(dir.filePath("config.ini"));
    const UserSettings s = readUserSettings(ini, "u", {});
    QCOMPARE(s.cash, QString("10000"));
    QCOMPARE(s.startRow, 3);
    QString error;
    QVERIFY(!ini.save(&error));
}

namespace {
UserSettings version(int v) {
    UserSettings s;
    s.cash = QString::number(v) + QStringLiteral(".00");
    s.stockCode = QStringLiteral("600000");
    s.startRow = v;
    s.endRow = v + 1;
    return s;
}
// Fifty users' sections of one version: a file large enough that a torn write would show.
void writeVersion(IniFile& ini, int v) {
    for (int u = 0; u < 50; ++u)
        writeUserSettings(ini, QStringLiteral("user%1").arg(u), version(v));
}
QByteArray serialized(int v) {
    IniFile ini(QString{});
    writeVersion(ini, v);
    return ini.serialize();
}
} // namespace

void TestSettings::killedSaveLeavesOldOrNew() {
    // A child saves two versions of a large file in turn and marks each save with "[" before and "]"
    // after it. Ten children are each killed inside a save, at a point a little further into it each
    // time; every one leaves one of the two whole files.
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    const QByteArray a = serialized(1), b = serialized(2);
    for (int round = 0; round < 10; ++round) {
        MarkedChild saver;
        QVERIFY2(saver.start({"--saver", path}, 1), qPrintable(saver.error()));
        QVERIFY2(saver.killInside("[", 200 * round), qPrintable(saver.error()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes == a || bytes == b,
                 qPrintable(QString("round %1: %2 bytes").arg(round).arg(bytes.size())));
    }
}

void TestSettings::unitCutInTwoIsSettled_data() {
    QTest::addColumn<bool>("copyLeft");    // an order or a reset left config.ini.undo behind
    QTest::addColumn<QString>("unit");     // the guid config.ini names; empty: none
    QTest::addColumn<int>("inDatabase");   // 1 the unit's row is stored, 0 it is not, -1 the read fails
    QTest::addColumn<int>("recovery");     // Recovery
    QTest::addColumn<QByteArray>("after"); // config.ini afterwards: "new" or "old"
    QTest::newRow("nothing left") << false << "G2" << 0 << int(Recovery::Nothing) << QByteArray("new");
    QTest::newRow("killed after the commit")
        << true << "G2" << 1 << int(Recovery::Finished) << QByteArray("new");
    QTest::newRow("killed before the commit")
        << true << "G2" << 0 << int(Recovery::Undone) << QByteArray("old");
    QTest::newRow("killed before the settings")
        << true << "" << 0 << int(Recovery::Finished) << QByteArray("new");
    QTest::newRow("database unreadable") << true << "G2" << -1 << int(Recovery::Failed) << QByteArray("new");
}

void TestSettings::unitCutInTwoIsSettled() {
    QFETCH(bool, copyLeft);
    QFETCH(QString, unit);
    QFETCH(int, inDatabase);
    QFETCH(int, recovery);
    QFETCH(QByteArray, after);
    const TemporaryAppDir folder;
    QVERIFY(folder.isValid());
    IniFile old(settingsPath());
    UserSettings s;
    s.cash = "10000";
    writeUserSettings(old, "ann", s);
    IniFile now(settingsPath());
    s.cash = "5983.00";
    writeUserSettings(now, "ann", s);
    if (!unit.isEmpty()) {
        writeSystemText(now, SystemKey::PendingUser, "ann");
        writeSystemText(now, SystemKey::PendingUnit, unit);
    }
    QVERIFY(now.save());
    if (copyLeft) {
        QFile copy(settingsUndoPath());
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(old.serialize());
    }
    QStringList asked;
    const Recovery r = recoverSettings(
        [&](const QString& user, const QString& guid) -> std::optional<bool> {
            asked << user + u'/' + guid;
            return inDatabase < 0 ? std::nullopt : std::optional<bool>(inDatabase == 1);
        },
        nullptr);
    QCOMPARE(int(r), recovery);
    QFile f(settingsPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), after == "new" ? now.serialize() : old.serialize());
    QCOMPARE(QFile::exists(settingsUndoPath()), r == Recovery::Failed);
    QCOMPARE(asked, copyLeft && !unit.isEmpty() ? QStringList{"ann/" + unit} : QStringList());
}

void TestSettings::unitNotPutBackIsSettledAtLogin() {
    // The commit failed and the old settings cannot be written back at once (the disk is full): the
    // copy stays, and the next login puts it back.
    const TemporaryAppDir folder;
    QVERIFY(folder.isValid());
    UserSettings s;
    SettingsFile file;
    QVERIFY(file.saveUser("ann", s, nullptr));
    const QByteArray old = IniFile(settingsPath()).serialize();
    s.cash = "5983.00";
    QVERIFY(file.saveUnit("ann", s, "G1", nullptr));
    {
        const FileSizeLimit full(8);
        QVERIFY(full.active());
        file.restore();
    }
    QCOMPARE(readUserSettings(IniFile(settingsPath()), "ann", {}).cash, QString("5983.00"));
    QVERIFY(QFile::exists(settingsUndoPath()));
    const Recovery r =
        recoverSettings([](const QString&, const QString&) { return std::optional<bool>(false); }, nullptr);
    QCOMPARE(int(r), int(Recovery::Undone));
    QCOMPARE(IniFile(settingsPath()).serialize(), old);
}

void TestSettings::singleInstance_data() {
    QTest::addColumn<bool>("crashed");
    QTest::newRow("a second copy hands over and ends") << false;
    QTest::newRow("a copy that died leaves nothing that blocks") << true;
}

// One running copy per user, with another process as the other copy.
void TestSettings::singleInstance() {
    QFETCH(bool, crashed);
    const QString key =
        QStringLiteral("trainer-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(crashed);
    if (crashed) {
        // A copy that dies without cleaning up leaves its lock and socket behind.
        QProcess dead;
        dead.start(QCoreApplication::applicationFilePath(), {"--crash-copy", key});
        QVERIFY(dead.waitForFinished(10000));
    }
    SingleInstance first(key);
    QVERIFY(first.claim(1000));
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    // A second copy must end at once with "not the running copy" and bring the first forward.
    QProcess second;
    second.start(QCoreApplication::applicationFilePath(), {"--second-copy", key});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitCode(), 0); // 0: it found the running copy
    QTRY_COMPARE(raised.count(), 1);
}

// The test binary doubles as the second copy of the hand-over tests.
int main(int argc, char** argv) {
    if (argc == 3 && (qstrcmp(argv[1], "--second-copy") == 0 || qstrcmp(argv[1], "--crash-copy") == 0)) {
        QCoreApplication app(argc, argv);
        SingleInstance guard(QString::fromLocal8Bit(argv[2]));
        const bool running = guard.claim(5000);
        if (qstrcmp(argv[1], "--crash-copy") == 0)
            std::_Exit(running ? 0 : 3); // no destructors: lock file and socket stay behind
        return running ? 1 : 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--saver") == 0) {
        QCoreApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[2]);
        // Both versions are made once (over the same keys, so each serialises as its own version),
        // and the loop does nothing but save: a stop at any moment almost always finds it inside a
        // save, also in a slow sanitized build where making a version costs far more than saving it.
        IniFile one(path), two(path);
        writeVersion(one, 1);
        writeVersion(two, 2);
        for (int i = 0;; ++i) {
            std::fputc('[', stdout);
            std::fflush(stdout);
            (i % 2 ? two : one).save();
            std::fputc(']', stdout);
            std::fflush(stdout);
        }
    }
    QCoreApplication app(argc, argv);
    TestSettings t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_settings.moc"
