/*
 * Exercises OrderDesk, which carries out a buy, a sell or a reset as one unit. That unit covers
 * the account model's fields and counters, journal and equity rows in the Database singleton, a
 * chart mark, a picture file and a config.ini save. FakeChart and FakeSettings record each mark,
 * picture path and save event, so a test can see what was kept and what was undone. A good order
 * logs "saved" then "stored", while a commit failure after the save logs "saved" then "restored".
 * Any failure must leave fields, counters, marks, picture files and table row counts as they were,
 * and OtherProgram makes the database fail from outside.
 */
#include "AppDir.h"
#include "Database.h"
#include "JournalRows.h"
#include "OrderDesk.h"
#include "OtherProgram.h"
#include "TemporaryAppDir.h"
#include "TradingFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using F = AccountField;

namespace {

// The price chart as an order sees it: marks counted, pictures written as given bytes.
struct FakeChart {
    // Net count of chart marks: the mark seam raises it and the second seam lowers it, so zero
    // after a failed order means each mark that was added was taken away again.
    int marks = 0;
    // Each path the writer was asked for, recorded before the file is opened, so even a failing
    // write shows which file the desk must have removed afterwards.
    QStringList pictures;
    // The reason is reported only after the bytes are on disk, so a test can check that the desk
    // deletes a picture that was already written.
    QString failWith; // the writer fails with this reason
    // Runs once the file is written and closed, before failWith is checked; the tests use it to
    // act between a good write and the next step.
    std::function<void()> afterWrite;

    // Returns false without an error text when the file cannot be opened or not all bytes go out;
    // the default bytes are what contents() compares against after a good order.
    bool write(const QString& path, QString* error, const QByteArray& bytes = "jpeg") {
        pictures << path;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        if (afterWrite)
            afterWrite();
        if (!failWith.isEmpty()) {
            *error = failWith;
            return false;
        }
        return true;
    }
    // Hands the desk three callbacks: one counts a mark up, one counts it down, and one writes the
    // picture with the default bytes. They capture this, so the FakeChart must outlive the order
    // it is given to.
    OrderChart seams() {
        return {[this](const ChartMark&) { ++marks; }, [this] { --marks; },
                [this](const QString& p, QString* e) { return write(p, e); }};
    }
};

// config.ini as the unit of work stores it: "saved" until put back.
struct FakeSettings final : SettingsSaver {
    // Ordered log of the desk's calls: "saved" for a successful save, "restored" for restore() and
    // "stored" for stored().
    QStringList events;
    QString failWith;
    std::function<void()> afterSave;
    // A failing save returns before logging anything, which is why the expected event list for
    // that case is empty. A good save logs the event, then the unit guid, then runs afterSave.
    bool save(const QString& unitGuid, QString* error) override {
        if (!failWith.isEmpty()) {
            *error = failWith;
            return false;
        }
        events << QStringLiteral("saved");
        units << unitGuid;
        if (afterSave)
            afterSave();
        return true;
    }
    void restore() override { events << QStringLiteral("restored"); }
    void stored() override { events << QStringLiteral("stored"); }
    // The guid passed to each successful save, in call order, so a test can match it with the
    // journal row or the reset that formed that unit.
    QStringList units;
};

// A buy row for another account whose first value is n padded to five digits, e.g. 1 gives
// "00001".
JournalRow otherRow(const QString& account, int n) {
    return journaltest::buyRow(QString::asprintf("%.5d", n), account);
}

// Empty when the file cannot be opened, so a comparison with expected bytes also checks that the
// file exists.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestOrderDesk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aRoundTripIsStored();
    void pictureNamesNeverOverwrite();
    void failedOrderTakesEverythingBack_data();
    void failedOrderTakesEverythingBack();
    void refusedOrderChangesNothing();
    void resetKeepsOtherUsersRows();
    void failedResetChangesNothing_data();
    void failedResetChangesNothing();

private:
    // A fresh temporary application folder for each test function: init() makes it and cleanup()
    // drops it.
    std::unique_ptr<TemporaryAppDir> m_dir;
    Database& dm() { return Database::instance(); }
    // Reads the account's journal rows through its keys; a failed read shows as an empty list, so
    // size checks also catch read errors.
    QList<JournalRow> journalOf(const QString& account) {
        const auto keys = dm().journalKeys(account);
        QList<qint64> ids;
        const auto rows = dm().journalRows(*keys, &ids);
        return rows ? *rows : QList<JournalRow>();
    }
    // Each equity row of the user as its first two values joined by a space, e.g. "0001 10358.20".
    QStringList equityOf(const QString& user) {
        QStringList rows;
        dm().equityValues(user, [&](std::span<const QByteArrayView> v) {
            rows << QString::fromUtf8(v[0]) + u' ' + QString::fromUtf8(v[1]);
        });
        return rows;
    }
};

void TestOrderDesk::init() {
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    // Order pictures go under log/, so each test starts with that folder; the tests that want
    // naming by row count remove it themselves.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("log")));
}

void TestOrderDesk::cleanup() {
    // The singleton is closed before the temporary folder is released, so the next init() does not
    // meet a database still open from this test.
    Database::instance().close();
    m_dir.reset();
}

void TestOrderDesk::aRoundTripIsStored() {
    // Another account's row goes in first; the trader's two rows then come out as "00002" and
    // "00003".
    QVERIFY(dm().appendOrderRows(otherRow(QStringLiteral("other"), 1), std::nullopt));
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setBuyFraction(3);
    a.setSellFraction(4);
    FakeChart chart;
    FakeSettings settings;
    OrderDesk desk(a, dm(), settings);
    OrderContext context = orderContext();
    context.newGuid = nullptr; // real guids: two orders, two pictures

    // Fractions 3 and 4 and price 10 give a buy of 400; the sale below sells all 400 at 11 and
    // closes the cycle.
    const DeskResult buy = desk.placeOrder(OrderSide::Buy, context, chart.seams());
    QVERIFY(buy.stored());
    QCOMPARE(buy.message, QStringLiteral(" Buy400 600000"));
    QVERIFY(!buy.cycleClosed);
    a.setText(F::CurrentPrice, QStringLiteral("11"));
    const DeskResult sale = desk.placeOrder(OrderSide::Sell, context, chart.seams());
    QVERIFY(sale.stored());
    QVERIFY(sale.cycleClosed);
    // The cash after the sale, 10358.20, is also the value the closing sale's equity row holds.
    QCOMPARE(sale.message, QStringLiteral(" Success to sell 400 600000 The profits is    362.00 $"));
    // Each order saves the settings and then marks them stored; nothing is restored when both
    // orders succeed.
    QCOMPARE(settings.events, (QStringList{"saved", "stored", "saved", "stored"}));

    QCOMPARE(chart.marks, 2);
    const QList<JournalRow> rows = journalOf(QStringLiteral("trader"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].xh, QStringLiteral("00002"));
    QCOMPARE(rows[1].xh, QStringLiteral("00003"));
    QCOMPARE(rows[1].yl, QStringLiteral("362.00"));
    QCOMPARE(chart.pictures.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The picture's relative name is log/ plus 31 upper-case hex digits and dashes, and the
        // file sits at that name under AppDir().
        QVERIFY(
            QRegularExpression(QStringLiteral("^log/[0-9A-F-]{31}\\.jpg$")).match(rows[i].tplj).hasMatch());
        QCOMPARE(AppDir() + rows[i].tplj, chart.pictures[i]);
        QVERIFY(QFile::exists(chart.pictures[i]));
    }
    // The 31 characters after "log/" are the picture's own guid, not the row's guid.
    QVERIFY(rows[0].guid != rows[0].tplj.mid(4, 31));
    QCOMPARE(settings.units, (QStringList{rows[0].guid, rows[1].guid})); // each row names its unit
    // Only the closing sale adds an equity row, so the trader has exactly one.
    QCOMPARE(equityOf(QStringLiteral("trader")), QStringList{QStringLiteral("0001 10358.20")});
}

void TestOrderDesk::pictureNamesNeverOverwrite() {
    // Without the log folder the name counts the journal rows; a name whose file exists (after
    // rows were deleted) is passed over, and the older picture stays.
    QVERIFY(dm().appendOrderRows(otherRow(QStringLiteral("other"), 1), std::nullopt));
    QVERIFY(dm().appendOrderRows(otherRow(QStringLiteral("other"), 2), std::nullopt));
    // With log/ gone, the picture name counts journal rows: the two other rows plus this order
    // give 3.
    QVERIFY(QDir(AppDir() + QStringLiteral("log")).removeRecursively());
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setText(F::OrderQuantity, QStringLiteral("100"));
    FakeChart chart;
    FakeSettings settings;
    OrderDesk desk(a, dm(), settings);

    QVERIFY(desk.placeOrder(OrderSide::Buy, orderContext(), chart.seams()).stored());
    const QString third = QStringLiteral("log/600000 The transaction log file 3.jpg");
    QCOMPARE(journalOf(QStringLiteral("trader")).first().tplj, third);
    QCOMPARE(contents(AppDir() + third), QByteArray("jpeg"));

    // Rows deleted meanwhile: the count gives 3 again, whose file exists and stays.
    OrderOutcome outcome;
    outcome.stockCode = QStringLiteral("600000");
    outcome.journalRows = 2;
    // Two rows give the count 3 again; that file exists, so the name moves on to 4 and the old
    // picture keeps its bytes.
    QCOMPARE(orderPictureName(outcome, false), QStringLiteral("log/600000 The transaction log file 4.jpg"));
    QCOMPARE(contents(AppDir() + third), QByteArray("jpeg"));
    // A code that cannot be part of a file name names no picture; so does a guid whose file exists.
    outcome.stockCode = QStringLiteral("../../etc/x");
    QCOMPARE(orderPictureName(outcome, false), QString());
    outcome.pictureGuid = QStringLiteral("600000 The transaction log file 3");
    // With the flag true the name comes from pictureGuid, and this guid names the file written
    // above.
    QCOMPARE(orderPictureName(outcome, true), QString());
}

// Each row names the step that fails and text the result's message must contain. closingSale rows
// fail a sale that closes the position, which also writes an equity row.
void TestOrderDesk::failedOrderTakesEverythingBack_data() {
    QTest::addColumn<bool>("closingSale");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");

    QTest::newRow("picture not written") << false << "picture"
                                         << "disk full";
    QTest::newRow("database locked by another program") << false << "lock"
                                                        << "locked";
    QTest::newRow("equity row refused after the journal row") << true << "equity"
                                                              << "equity refused";
    QTest::newRow("settings not written") << false << "settings"
                                          << "Cannot write config.ini";
    QTest::newRow("commit fails after the settings were written") << true << "commit"
                                                                  << "locked";
    QTest::newRow("stock code that cannot name a file") << false << "code"
                                                        << "cannot be part of a file name";
}

// After each failure the fields, counters, marks, picture files, log folder, settings events and
// both tables must be as before the order.
void TestOrderDesk::failedOrderTakesEverythingBack() {
    QFETCH(bool, closingSale);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QVERIFY(dm().appendOrderRows(otherRow(QStringLiteral("other"), 1), std::nullopt));
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setBuyFraction(3);
    a.setSellFraction(4);
    if (closingSale) {
        // The opening buy goes straight through PlaceBuyOrder: it changes the model but adds no
        // journal row, so only otherRow's row is counted at the end.
        QVERIFY(PlaceBuyOrder(a, orderContext()).accepted);
        a.setText(F::CurrentPrice, QStringLiteral("11"));
    }
    // Set after the opening buy, so reading 5 afterwards shows the desk put the interval back
    // rather than leaving the order's reset of it.
    a.counters().TradeInterval = 5;
    const AccountState before = a.snapshot();

    OtherProgram other;
    FakeChart chart;
    FakeSettings settings;
    OrderContext context = orderContext();
    if (failure == QLatin1String("picture")) {
        chart.failWith = reason;
    } else if (failure == QLatin1String("lock")) {
        QVERIFY(other.lockAll());
    } else if (failure == QLatin1String("equity")) {
        QVERIFY(other.refuseInserts(QStringLiteral("property"), QStringLiteral("equity refused")));
    } else if (failure == QLatin1String("settings")) {
        settings.failWith = reason;
    } else if (failure == QLatin1String("commit")) {
        // A reader of another program holds the file: the commit cannot take it.
        settings.afterSave = [&] { QVERIFY(other.holdReading()); };
    } else {
        // Without log/ the name is built from the stock code, and "../x" cannot be part of a file
        // name.
        QVERIFY(QDir(AppDir() + QStringLiteral("log")).removeRecursively());
        context.stockCode = QStringLiteral("../x");
    }

    OrderDesk desk(a, dm(), settings);
    const DeskResult out =
        desk.placeOrder(closingSale ? OrderSide::Sell : OrderSide::Buy, context, chart.seams());
    // The other program's locks are released before the checks read the database.
    other.release();

    QCOMPARE(out.kind, DeskResult::Kind::Failed);
    QVERIFY2(out.message.contains(reason), qPrintable(out.message));
    QCOMPARE(a.snapshot().texts, before.texts);
    QVERIFY(a.snapshot().colours == before.colours);
    QCOMPARE(a.counters().TradeCount, before.counters.TradeCount);
    QCOMPARE(a.counters().WinCount, before.counters.WinCount);
    QCOMPARE(a.counters().TradeInterval, 5);
    QCOMPARE(chart.marks, 0);
    for (const QString& p : chart.pictures)
        QVERIFY(!QFile::exists(p));
    QCOMPARE(QDir(AppDir() + QStringLiteral("log")).entryList(QDir::Files), QStringList());
    // Only a commit failure comes after the save, so only it restores; every other failure stops
    // before any save is logged.
    const QStringList expected =
        failure == QLatin1String("commit") ? QStringList{"saved", "restored"} : QStringList();
    QCOMPARE(settings.events, expected);
    // Just the other account's row is left, because the failed order's journal row was taken back.
    QCOMPARE(*dm().journalRowCount(), 1);
    QCOMPARE(*dm().equityRowCount(), 0);
}

// Selling with nothing held is refused before any step runs: no mark, no picture, no save and no
// row.
void TestOrderDesk::refusedOrderChangesNothing() {
    AccountModel a;
    startAccount(a);
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    const AccountState before = a.snapshot();
    FakeChart chart;
    FakeSettings settings;
    OrderDesk desk(a, dm(), settings);
    const DeskResult out = desk.placeOrder(OrderSide::Sell, orderContext(), chart.seams());
    QCOMPARE(out.kind, DeskResult::Kind::Refused);
    QCOMPARE(out.message, OrderText::sellNoQuantity);
    QCOMPARE(a.snapshot().texts, before.texts);
    QCOMPARE(chart.marks, 0);
    QVERIFY(chart.pictures.isEmpty());
    QVERIFY(settings.events.isEmpty());
    QCOMPARE(*dm().journalRowCount(), 0);
}

// Five rows: 1 to 3 for ann and 4 and 5 for bob, with equity rows on two of ann's rows (one under
// "ANN") and on one of bob's.
void TestOrderDesk::resetKeepsOtherUsersRows() {
    QList<OrderRows> rows;
    for (int i = 1; i <= 5; ++i)
        rows.append({otherRow(i <= 3 ? QStringLiteral("ann") : QStringLiteral("bob"), i), std::nullopt});
    rows[0].equity = EquityRow{"0001", "9000.00", "20240101000000", "E1", "ann"};
    rows[3].equity = EquityRow{"0002", "11000.00", "20240102000000", "E2", "bob"};
    rows[1].equity = EquityRow{"0003", "9500.00", "20240103000000", "E3", "ANN"};
    QVERIFY(dm().appendOrderRows(rows));
    AccountModel a;
    startAccount(a);
    a.setText(F::AccountName, QStringLiteral("ann"));
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setText(F::CostPrice, QStringLiteral("9.00"));
    a.setText(F::SharesHeld, QStringLiteral("400.00"));
    a.setText(F::OrderQuantity, QStringLiteral("100"));
    a.setText(F::TradeCountLed, QStringLiteral("3"));
    // Values for TradeCount, WinCount, TradeInterval and TrainingCycles, in the order the checks
    // below read them.
    a.counters() = AccountCounters{3, 2, 7, 4};
    a.setText(F::TradeCountText, QStringLiteral("3"));
    const QDateTime now(QDate(2024, 1, 5), QTime(14, 30, 5));
    // The time gives the picture name 20240105143005.jpg, and the lambda gives "R1" as the unit
    // guid.
    ResetInput input{QStringLiteral("ann"), QStringLiteral("100000"), now,
                     [] { return QStringLiteral("R1"); }};
    FakeChart chart;
    FakeSettings settings;
    OrderDesk desk(a, dm(), settings);
    // Builds a writer that puts the given bytes into the file. The bytes are captured by value
    // because the argument is gone once writer() returns.
    auto writer = [&](const QByteArray& bytes) {
        return [&chart, bytes](const QString& p, QString* e) { return chart.write(p, e, bytes); };
    };

    const DeskResult done = desk.reset(input, writer("curve 1"));
    QVERIFY(done.stored());
    QVERIFY(done.message.isEmpty());
    QCOMPARE(settings.events, (QStringList{"saved", "stored"}));
    QCOMPARE(settings.units, QStringList{"R1"}); // the reset's snapshot names the unit
    for (F f : {F::AvailableCash, F::CycleStartCash, F::TotalAssets})
        QCOMPARE(a.text(f), QStringLiteral("100000"));
    QCOMPARE(a.text(F::SharesHeld), QStringLiteral("0"));
    for (F f :
         {F::CostPrice, F::CurrentPrice, F::MaxAffordable, F::MarketValue, F::FloatingProfit, F::ProfitRatio,
          F::WinCountText, F::TradeCountText, F::SuccessRate, F::OrderQuantity, F::LastFee, F::TradeCountLed})
        QVERIFY2(a.text(f).isEmpty(), qPrintable(fieldName(f)));
    const AccountCounters& n = a.counters();
    // After the reset TradeCount is 1 and the other three counters are 0.
    QCOMPARE((QList<int>{n.TradeCount, n.WinCount, n.TradeInterval, n.TrainingCycles}),
             (QList<int>{1, 0, 0, 0}));

    // ann's journal rows are deleted and bob's two stay.
    QCOMPARE(journalOf(QStringLiteral("ann")).size(), 0);
    QCOMPARE(journalOf(QStringLiteral("bob")).size(), 2);
    QCOMPARE(equityOf(QStringLiteral("bob")).size(), 1);
    // ann is left with only the reset's equity row, which holds the starting cash.
    QCOMPARE(equityOf(QStringLiteral("ann")), QStringList{QStringLiteral("0002 100000")});
    const QString picture = AppDir() + QStringLiteral("pic/20240105143005.jpg");
    QCOMPARE(chart.pictures, QStringList{picture});

    // A second reset within the same second keeps the first picture.
    QVERIFY(desk.reset(input, writer("curve 2")).stored());
    // The second name takes a "-2" suffix, so both pictures keep their own bytes.
    QCOMPARE(chart.pictures.last(), AppDir() + QStringLiteral("pic/20240105143005-2.jpg"));
    QCOMPARE(contents(picture), QByteArray("curve 1"));
    QCOMPARE(contents(chart.pictures.last()), QByteArray("curve 2"));
    // The second reset does not add a row: ann still has one equity row.
    QCOMPARE(equityOf(QStringLiteral("ann")).size(), 1);
}

// Each failing step of a reset and the text its message must contain. The equity failure comes
// after ann's rows were deleted, so those deletes must be undone too.
void TestOrderDesk::failedResetChangesNothing_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("picture not written") << "picture"
                                         << "disk full";
    QTest::newRow("first equity row refused after the deletes") << "equity"
                                                                << "equity refused";
    QTest::newRow("settings not written") << "settings"
                                          << "Cannot write config.ini";
    QTest::newRow("commit fails after the settings were written") << "commit"
                                                                  << "locked";
}

// ann starts with one journal row and one equity row. Any failing reset must leave both rows, the
// fields, the counters and the settings untouched, and delete the picture it wrote.
void TestOrderDesk::failedResetChangesNothing() {
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QVERIFY(dm().appendOrderRows(otherRow(QStringLiteral("ann"), 1),
                                 EquityRow{"0001", "9000.00", "20240101000000", "E1", "ann"}));
    AccountModel a;
    startAccount(a);
    a.setText(F::AccountName, QStringLiteral("ann"));
    a.setText(F::CurrentPrice, QStringLiteral("10"));
    a.setText(F::SharesHeld, QStringLiteral("400.00"));
    a.setText(F::CostPrice, QStringLiteral("9.00"));
    a.counters() = AccountCounters{3, 2, 7, 4};
    const AccountState before = a.snapshot();
    OtherProgram other;
    FakeChart chart;
    FakeSettings settings;
    if (failure == QLatin1String("picture"))
        chart.failWith = reason;
    else if (failure == QLatin1String("equity"))
        QVERIFY(other.refuseInserts(QStringLiteral("property"), QStringLiteral("equity refused")));
    else if (failure == QLatin1String("settings"))
        settings.failWith = reason;
    else
        settings.afterSave = [&] { QVERIFY(other.holdReading()); };

    OrderDesk desk(a, dm(), settings);
    const ResetInput input{QStringLiteral("ann"), QStringLiteral("100000"), QDateTime::currentDateTime(), {}};
    const DeskResult out = desk.reset(input, [&](const QString& p, QString* e) { return chart.write(p, e); });
    other.release();
    QCOMPARE(out.kind, DeskResult::Kind::Failed);
    QVERIFY2(out.message.contains(reason), qPrintable(out.message));
    QCOMPARE(a.snapshot().texts, before.texts);
    QVERIFY(a.snapshot().colours == before.colours);
    QCOMPARE(a.counters().TradeCount, 3);
    QCOMPARE(a.counters().TrainingCycles, 4);
    // The picture is written before each failing step, so one path is recorded and its file must
    // be gone.
    QCOMPARE(chart.pictures.size(), 1);
    QVERIFY(!QFile::exists(chart.pictures.first()));
    const QStringList expected =
        failure == QLatin1String("commit") ? QStringList{"saved", "restored"} : QStringList();
    // As with orders, only the commit failure gets as far as a save and then restores it.
    QCOMPARE(settings.events, expected);
    QCOMPARE(*dm().journalRowCount(), 1);
    QCOMPARE(equityOf(QStringLiteral("ann")).size(), 1);
}

QTEST_GUILESS_MAIN(TestOrderDesk)
#include "test_orderdesk.moc"
