// Orders and resets killed at any moment: log.mdb and config.ini are each the old or the new state.
#include "AppDir.h"
#include "Database.h"
#include "IniFile.h"
#include "MarkedChild.h"
#include "OrderDesk.h"
#include "OtherProgram.h"
#include "Settings.h"
#include "TemporaryAppDir.h"

#include <QtTest>

#include <cstdio>

using F = AccountField;

namespace {

const QString kUser = QStringLiteral("trader");

// What config.ini keeps of the account after each unit of work.
UserSettings settingsOf(const AccountModel& a) {
    UserSettings s;
    s.accountName = a.text(F::AccountName);
    s.cash = a.text(F::AvailableCash);
    s.position = a.text(F::SharesHeld);
    s.costPrice = a.text(F::CostPrice);
    s.stockCode = QStringLiteral("600000");
    s.tradeCount = a.counters().TradeCount;
    s.winCount = a.counters().WinCount;
    return s;
}

class Saver final : public SettingsSaver {
public:
    explicit Saver(const AccountModel& a) : m_account(a) {}
    bool save(const QString& unitGuid, QString* error) override {
        return m_file.saveUnit(kUser, settingsOf(m_account), unitGuid, error);
    }
    void restore() override { m_file.restore(); }
    void stored() override { m_file.unitStored(); }

private:
    const AccountModel& m_account;
    SettingsFile m_file;
};

// The child: a reset, then buys and closing sales, a reset every tenth turn, until it is killed.
// Each unit of work is marked on standard output before it with its kind ("R" a reset, "B" a buy,
// "S" a sale) and after it with "]".
[[noreturn]] void trade(const QString& folder) {
    setAppDir(folder);
    AccountModel a;
    a.setText(F::Commission, QStringLiteral("3"));
    a.setText(F::StampTax, QStringLiteral("1.5"));
    a.setText(F::OtherFees, QStringLiteral("5"));
    Saver saver(a);
    OrderDesk desk(a, Database::instance(), saver);
    const PictureWriter picture = [](const QString& path, QString*) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(20000, 'j')) == 20000;
    };
    OrderContext context;
    context.bar = TradedBar{1, 10, QStringLiteral("20240105")};
    context.stockCode = QStringLiteral("600000");
    context.reason = QStringLiteral("practice");
    for (int turn = 0;; ++turn) {
        context.now = QDateTime::currentDateTime();
        std::fputc(turn % 10 == 0 ? 'R' : turn % 2 ? 'B' : 'S', stdout);
        std::fflush(stdout);
        if (turn % 10 == 0) {
            if (!desk.reset({kUser, QStringLiteral("10000"), context.now, {}}, picture).stored())
                std::_Exit(2);
        } else {
            a.setText(F::CurrentPrice, turn % 2 ? QStringLiteral("10") : QStringLiteral("10.5"));
            a.setText(F::OrderQuantity, QStringLiteral("100"));
            if (!desk.placeOrder(turn % 2 ? OrderSide::Buy : OrderSide::Sell, context,
                                 {nullptr, nullptr, picture})
                     .stored())
                std::_Exit(3);
        }
        std::fputc(']', stdout);
        std::fflush(stdout);
    }
}

} // namespace

class TestKilledOrder : public QObject {
    Q_OBJECT

private slots:
    void killedOrderOrResetLeavesOldOrNew_data();
    void killedOrderOrResetLeavesOldOrNew();
};

void TestKilledOrder::killedOrderOrResetLeavesOldOrNew_data() {
    QTest::addColumn<QByteArray>("kind"); // the mark that opens the unit killed
    QTest::newRow("killed inside a reset") << QByteArray("R");
    QTest::newRow("killed inside a buy") << QByteArray("B");
    QTest::newRow("killed inside a closing sale") << QByteArray("S");
}

void TestKilledOrder::killedOrderOrResetLeavesOldOrNew() {
    QFETCH(QByteArray, kind);
    const TemporaryAppDir folder;
    QVERIFY(folder.isValid());
    // Each round's child starts over with a reset in the folder the rounds before left, works a few
    // units and is killed inside the next unit of the row's kind, a little further into it each time.
    int recoveries[4] = {};
    for (int round = 0; round < 4; ++round) {
        MarkedChild child;
        QVERIFY2(child.start({"--trade", folder.path()}, 1 + 2 * round), qPrintable(child.error()));
        QVERIFY2(child.killInside(kind, 300 * round), qPrintable(child.error()));

        // log.mdb is whole, and the journal and the snapshots agree: one snapshot for the reset
        // that began the stretch and one per closing sale.
        QVERIFY(OtherProgram(folder.filePath("log.mdb")).integrityOk());
        Database::instance().close();
        // The next login settles a unit cut in two, as the main window's settings load does.
        const Recovery recovery = recoverSettings(
            [](const QString& user, const QString& guid) -> std::optional<bool> {
                const DbResult<bool> found = Database::instance().unitStored(user, guid);
                return found ? std::optional<bool>(*found) : std::nullopt;
            },
            nullptr);
        QVERIFY(recovery != Recovery::Failed);
        ++recoveries[int(recovery)];
        QVERIFY(!QFile::exists(settingsUndoPath()));
        int sales = 0, snapshots = 0;
        QString lastCash, lastSide;
        QVERIFY(Database::instance().journalValues(kUser, {QStringLiteral("jyfx"), QStringLiteral("zjye")},
                                                   [&](std::span<const QByteArrayView> v) {
                                                       sales += v[0] == "Sell";
                                                       lastSide = QString::fromUtf8(v[0]);
                                                       lastCash = QString::fromUtf8(v[1]);
                                                   }));
        QVERIFY(
            Database::instance().equityValues(kUser, [&](std::span<const QByteArrayView>) { ++snapshots; }));
        QCOMPARE(snapshots, sales + 1);

        // config.ini is one whole file, and the account it holds is the journal's: the cash after the
        // last row (the capital after a reset) and shares only after a purchase.
        const IniFile ini(settingsPath());
        QVERIFY(ini.hasKey(kUser, QStringLiteral("当前行")));
        const UserSettings s = readUserSettings(ini, kUser, {});
        const QString journalCash = lastCash.isEmpty() ? QStringLiteral("10000") : lastCash;
        QVERIFY2(s.cash == journalCash,
                 qPrintable(
                     QStringLiteral("round %1: config %2, journal %3").arg(round).arg(s.cash, journalCash)));
        QCOMPARE(s.position != QLatin1String("0"), lastSide == QLatin1String("buy"));
        Database::instance().close();
    }
    qInfo("units settled at the next login: %d finished, %d undone", recoveries[int(Recovery::Finished)],
          recoveries[int(Recovery::Undone)]);
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--trade") == 0) {
        QCoreApplication app(argc, argv);
        trade(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestKilledOrder t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_killed_order.moc"
