/*
 * Tests that placing an order or resetting an account stores journal rows, equity rows and chart
 * pictures through DM, and that a failure at any step leaves the model, the files and the database
 * as they were. init gives each test a fresh temporary app directory with a log folder, and
 * cleanup closes the DM singleton before that directory is deleted. FakeChart stands in for the
 * chart seams: it counts marks and records every picture path it writes, and can fail after
 * writing or run a hook. OtherConnection opens the same SQLite file, so a test can lock it or add
 * a refusing trigger. RecordingDialogs captures every message, so tests can check which
 * information or error texts were shown.
 */
#include "AccountReset.h"
#include "AppDir.h"
#include "DM.h"
#include "Dialogs.h"
#include "OrderStore.h"
#include "TradingFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using F = AccountField;

namespace {

// A second connection to log.mdb, as another program would hold it.
class OtherConnection {
public:
    // Registers a QSQLITE connection under the fixed name from name(), pointing at
    // DM::databasePath(), so statements here reach the same file DM writes.
    OtherConnection() {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(DM::databasePath());
        db.open();
    }
    // The handle from database() is a temporary that is released before removeDatabase runs, so
    // the connection is no longer in use when it is removed.
    ~OtherConnection() {
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    // Each call builds a fresh query on the named connection, passing open=false so a closed
    // connection is not reopened, and reports whether the statement succeeded.
    bool exec(const QString& text) { return QSqlQuery(QSqlDatabase::database(name(), false)).exec(text); }
    static QString name() { return QStringLiteral("other"); }
};

// The price chart as an order sees it: marks counted, pictures written as given bytes.
struct FakeChart {
    // Goes up on each mark call and down on each unmark, so 0 after a failed order means every
    // mark was taken back.
    int marks = 0;
    // Every path the writer was asked for, in call order, including writes that then report
    // failure.
    QStringList pictures;
    QString failWith; // the writer fails with this reason
    // Runs after the bytes are on disk but before success is reported, letting a test act between
    // the picture write and the database store.
    std::function<void()> afterWrite;

    // The file is written before the hook and before failWith is checked, so a failing case still
    // leaves a file that the code under test must remove. If the file cannot be opened or fully
    // written, it returns false without setting error.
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
    // All three lambdas capture this, so the FakeChart must outlive the seams it returns.
    OrderChart seams() {
        return {[this](const ChartMark&) { ++marks; }, [this] { --marks; },
                [this](const QString& p, QString* e) { return write(p, e); }};
    }
};

// Seeds a journal row for another account, with xh zero-padded to five digits, so n=1 gives
// "00001".
JournalRow otherRow(const QString& account, int n) {
    JournalRow r;
    r.xh = QString::asprintf("%.5d", n);
    r.zhmc = account;
    r.jyfx = QStringLiteral("buy");
    return r;
}

// Returns an empty array when the file cannot be opened, so comparisons against expected bytes
// fail rather than pass.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestOrderStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aRoundTripIsStored();
    void pictureNameWithoutTheLogFolder();
    void failedStoreTakesTheOrderBack_data();
    void failedStoreTakesTheOrderBack();
    void resetKeepsOtherUsersRows();
    void failedResetChangesNothing_data();
    void failedResetChangesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDialogs> m_rec;
    DM& dm() { return DM::instance(); }
    // Keeps the recorded dialog entries of one kind, in the order they were shown.
    QList<RecordingDialogs::Entry> entriesOf(RecordingDialogs::Kind kind) const {
        QList<RecordingDialogs::Entry> out;
        for (const auto& e : m_rec->entries)
            if (e.kind == kind)
                out << e;
        return out;
    }
};

void TestOrderStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    setAppDir(m_dir->path());
    // Pictures are stored under log/ relative to the app directory, so the folder is created up
    // front.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("log")));
    m_rec = std::make_unique<RecordingDialogs>();
}

void TestOrderStore::cleanup() {
    // DM is closed before the temporary directory is reset, so the database file is released
    // before its folder is removed.
    DM::instance().close();
    m_rec.reset();
    m_dir.reset();
}

// One row for another account is seeded first, so the trader's buy and sell become "00002" and
// "00003": numbering runs across accounts.
void TestOrderStore::aRoundTripIsStored() {
    QVERIFY(dm().appendJournalRow(otherRow(QStringLiteral("other"), 1)));
    AccountModel a;
    startAccount(a);
    a.setText(F::edtdqj, QStringLiteral("10"));
    a.setBuyFraction(3);
    a.setSellFraction(4);
    FakeChart chart;
    OrderContext context = orderContext();
    context.newGuid = nullptr; // real guids: two orders, two pictures

    QVERIFY(RunOrder(OrderSide::Buy, a, context, chart.seams(), dm()).accepted);
    a.setText(F::edtdqj, QStringLiteral("11"));
    const OrderOutcome sale = RunOrder(OrderSide::Sell, a, context, chart.seams(), dm());
    QVERIFY(sale.accepted);
    QVERIFY(sale.cycleClosed);

    QCOMPARE(m_rec->texts(),
             (QStringList{" Buy400 600000", " Success to sell 400 600000 The profits is    362.00 $"}));
    QCOMPARE(chart.marks, 2);
    const QList<JournalRow> rows = *dm().journalOf(QStringLiteral("trader"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].xh, QStringLiteral("00002"));
    QCOMPARE(rows[1].xh, QStringLiteral("00003"));
    QCOMPARE(rows[1].yl, QStringLiteral("362.00"));
    QCOMPARE(chart.pictures.size(), 2);
    // The stored tplj is relative ("log/" plus 31 hex-or-dash characters plus ".jpg"), while the
    // chart was given the absolute AppDir() + tplj.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(
            QRegularExpression(QStringLiteral("^log/[0-9A-F-]{31}\\.jpg$")).match(rows[i].tplj).hasMatch());
        QCOMPARE(AppDir() + rows[i].tplj, chart.pictures[i]);
        QVERIFY(QFile::exists(chart.pictures[i]));
    }
    // mid(4, 31) drops the 4-character "log/" prefix and takes the 31-character name, which must
    // differ from the row's guid.
    QVERIFY(rows[0].guid != rows[0].tplj.mid(4, 31));
    const QList<EquityRow> equity = *dm().equityOf(QStringLiteral("trader"));
    QCOMPARE(equity.size(), 1);
    QCOMPARE(equity[0].sNo, QStringLiteral("0001"));
    QCOMPARE(equity[0].sProperty, QStringLiteral("10358.20"));
}

// Two seeded rows make this buy row 3, matching the number in the expected picture name. With the
// log folder removed, the file still exists afterwards, so storing recreates the folder.
void TestOrderStore::pictureNameWithoutTheLogFolder() {
    QVERIFY(dm().appendJournalRow(otherRow(QStringLiteral("other"), 1)));
    QVERIFY(dm().appendJournalRow(otherRow(QStringLiteral("other"), 2)));
    QVERIFY(QDir(AppDir() + QStringLiteral("log")).removeRecursively());
    AccountModel a;
    startAccount(a);
    a.setText(F::edtdqj, QStringLiteral("10"));
    a.setText(F::edtmmsl, QStringLiteral("100"));
    FakeChart chart;

    QVERIFY(RunOrder(OrderSide::Buy, a, orderContext(), chart.seams(), dm()).accepted);
    const QString name = QStringLiteral("log/600000 The transaction log file 3.jpg");
    QCOMPARE(dm().journalOf(QStringLiteral("trader"))->first().tplj, name);
    QCOMPARE(contents(AppDir() + name), QByteArray("jpeg"));
}

// The three failure points are: the writer reports a reason; another connection takes an exclusive
// lock just after the picture is written; or a trigger aborts the equity insert, which only the
// closing sale reaches.
void TestOrderStore::failedStoreTakesTheOrderBack_data() {
    QTest::addColumn<bool>("closingSale");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");

    QTest::newRow("picture not written") << false << "picture"
                                         << "disk full";
    QTest::newRow("database locked by another program") << false << "lock"
                                                        << "locked";
    QTest::newRow("equity row refused after the journal row") << true << "equity"
                                                              << "equity refused";
}

void TestOrderStore::failedStoreTakesTheOrderBack() {
    QFETCH(bool, closingSale);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QVERIFY(dm().appendJournalRow(otherRow(QStringLiteral("other"), 1)));
    AccountModel a;
    startAccount(a);
    a.setText(F::edtdqj, QStringLiteral("10"));
    a.setBuyFraction(3);
    a.setSellFraction(4);
    if (closingSale) {
        // For the closing case, a buy is placed through PlaceBuyOrder first, so the following sell
        // closes a cycle and must write an equity row.
        QVERIFY(PlaceBuyOrder(a, orderContext()).accepted);
        a.setText(F::edtdqj, QStringLiteral("11"));
    }
    // Set to a known value so the test can check that the failed order leaves it untouched.
    a.counters().TradeInterval = 5;
    const AccountState before = a.snapshot();

    OtherConnection other;
    FakeChart chart;
    if (failure == QLatin1String("picture"))
        chart.failWith = reason;
    else if (failure == QLatin1String("lock"))
        chart.afterWrite = [&] { QVERIFY(other.exec(QStringLiteral("begin exclusive"))); };
    else
        QVERIFY(other.exec(QStringLiteral("create trigger refuse before insert on property"
                                          " begin select raise(abort, 'equity refused'); end")));

    const OrderOutcome out =
        RunOrder(closingSale ? OrderSide::Sell : OrderSide::Buy, a, orderContext(), chart.seams(), dm());
    // Ends the exclusive transaction so the later count queries and cleanup can reach the file. In
    // the cases that opened none, its result is ignored.
    other.exec(QStringLiteral("rollback"));

    // Every effect must be undone: texts, colours, counters, marks and the picture file. Only the
    // seeded journal row remains, there are no equity rows, and exactly one error containing the
    // reason is shown, with no information dialog.
    QVERIFY(!out.accepted);
    QCOMPARE(a.snapshot().texts, before.texts);
    QVERIFY(a.snapshot().colours == before.colours);
    QCOMPARE(a.counters().TradeCount, before.counters.TradeCount);
    QCOMPARE(a.counters().WinCount, before.counters.WinCount);
    QCOMPARE(a.counters().TradeInterval, 5);
    QCOMPARE(chart.marks, 0);
    QCOMPARE(chart.pictures.size(), 1);
    QVERIFY(!QFile::exists(chart.pictures.first()));
    QVERIFY(entriesOf(RecordingDialogs::Kind::Information).isEmpty());
    const auto errors = entriesOf(RecordingDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().text.contains(reason), qPrintable(errors.first().text));
    QCOMPARE(dm().journalRowCount(), 1);
    QCOMPARE(dm().equityRowCount(), 0);
}

void TestOrderStore::resetKeepsOtherUsersRows() {
    // Rows 1 to 3 belong to ann and rows 4 to 5 to bob, so the reset must delete ann's three rows
    // and leave bob's two.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(dm().appendJournalRow(otherRow(i <= 3 ? QStringLiteral("ann") : QStringLiteral("bob"), i)));
    QVERIFY(dm().appendEquityRow({"0001", "9000.00", "20240101000000", "E1", "ann"}));
    QVERIFY(dm().appendEquityRow({"0002", "11000.00", "20240102000000", "E2", "bob"}));
    QVERIFY(dm().appendEquityRow({"0003", "9500.00", "20240103000000", "E3", "ANN"}));
    AccountModel a;
    startAccount(a);
    a.setText(F::edtzhmc, QStringLiteral("ann"));
    a.setText(F::edtdqj, QStringLiteral("10"));
    a.setText(F::edtcbj, QStringLiteral("9.00"));
    a.setText(F::edtcc, QStringLiteral("400.00"));
    a.setText(F::edtmmsl, QStringLiteral("100"));
    a.setText(F::RzLEDDisplay1, QStringLiteral("3"));
    // Counters in the order the later comparison lists them: TradeCount, WinCount, TradeInterval,
    // TrainingCycles.
    a.counters() = AccountCounters{3, 2, 7, 4};
    a.setText(F::edtjycs, QStringLiteral("3"));
    const QDateTime now(QDate(2024, 1, 5), QTime(14, 30, 5));
    ResetInput input{QStringLiteral("ann"), QStringLiteral("100000"), now,
                     [] { return QStringLiteral("R1"); }};
    FakeChart chart;
    // Builds a picture writer for the given bytes, so the files from the two resets can be told
    // apart by content.
    auto writer = [&](const QByteArray& bytes) {
        return [&chart, bytes](const QString& p, QString* e) { return chart.write(p, e, bytes); };
    };

    QVERIFY(ResetAccount(a, input, writer("curve 1"), dm()));
    for (F f : {F::edtkyzj, F::edtcszj, F::edtzzc})
        QCOMPARE(a.text(f), QStringLiteral("100000"));
    QCOMPARE(a.text(F::edtcc), QStringLiteral("0"));
    for (F f : {F::edtcbj, F::edtdqj, F::edtzdkm, F::edtzxsz, F::edtfdyl, F::edtylb, F::edtylcs, F::edtjycs,
                F::edtjycgl, F::edtmmsl, F::edtsxf, F::RzLEDDisplay1})
        QVERIFY2(a.text(f).isEmpty(), qPrintable(fieldName(f)));
    const AccountCounters& n = a.counters();
    QCOMPARE((QList<int>{n.TradeCount, n.WinCount, n.TradeInterval, n.TrainingCycles}),
             (QList<int>{1, 0, 0, 0}));

    QCOMPARE(dm().journalOf(QStringLiteral("ann"))->size(), 0);
    QCOMPARE(dm().journalOf(QStringLiteral("bob"))->size(), 2);
    QCOMPARE(dm().equityOf(QStringLiteral("bob"))->size(), 1);
    const QList<EquityRow> equity = *dm().equityOf(QStringLiteral("ann"));
    QCOMPARE(equity.size(), 1);
    QCOMPARE((QStringList{equity[0].sNo, equity[0].sProperty, equity[0].sTime, equity[0].sGuid,
                          equity[0].sUsername}),
             (QStringList{"0002", "100000", "20240105143005", "R1", "ann"}));
    // The picture name comes from the input time as year through seconds under pic/.
    const QString picture = AppDir() + QStringLiteral("pic/20240105143005.jpg");
    QCOMPARE(chart.pictures, QStringList{picture});

    // A second reset within the same second keeps the first picture.
    QVERIFY(ResetAccount(a, input, writer("curve 2"), dm()));
    // Because input keeps the same time, the second name gets a "-2" suffix instead of overwriting
    // the first file.
    QCOMPARE(chart.pictures.last(), AppDir() + QStringLiteral("pic/20240105143005-2.jpg"));
    QCOMPARE(contents(picture), QByteArray("curve 1"));
    QCOMPARE(contents(chart.pictures.last()), QByteArray("curve 2"));
    QCOMPARE(dm().equityOf(QStringLiteral("ann"))->size(), 1);
    QVERIFY(m_rec->entries.isEmpty());
}

// The reset fails either at the picture write or at the first equity insert, after ann's old rows
// were deleted.
void TestOrderStore::failedResetChangesNothing_data() {
    QTest::addColumn<bool>("pictureFails");
    QTest::addColumn<QString>("reason");
    QTest::newRow("picture not written") << true << "disk full";
    QTest::newRow("first equity row refused after the deletes") << false << "equity refused";
}

void TestOrderStore::failedResetChangesNothing() {
    QFETCH(bool, pictureFails);
    QFETCH(QString, reason);
    QVERIFY(dm().appendJournalRow(otherRow(QStringLiteral("ann"), 1)));
    QVERIFY(dm().appendEquityRow({"0001", "9000.00", "20240101000000", "E1", "ann"}));
    AccountModel a;
    startAccount(a);
    a.setText(F::edtzhmc, QStringLiteral("ann"));
    a.setText(F::edtdqj, QStringLiteral("10"));
    a.setText(F::edtcc, QStringLiteral("400.00"));
    a.setText(F::edtcbj, QStringLiteral("9.00"));
    a.counters() = AccountCounters{3, 2, 7, 4};
    const AccountState before = a.snapshot();
    OtherConnection other;
    FakeChart chart;
    if (pictureFails)
        chart.failWith = reason;
    else
        QVERIFY(other.exec(QStringLiteral("create trigger refuse before insert on property"
                                          " begin select raise(abort, 'equity refused'); end")));

    const ResetInput input{QStringLiteral("ann"), QStringLiteral("100000"), QDateTime::currentDateTime(), {}};
    // A failed reset must restore everything: texts, colours and counters stay, the picture is
    // removed, exactly one dialog names the reason, and ann's journal and equity rows come back.
    QVERIFY(!ResetAccount(
        a, input, [&](const QString& p, QString* e) { return chart.write(p, e); }, dm()));
    QCOMPARE(a.snapshot().texts, before.texts);
    QVERIFY(a.snapshot().colours == before.colours);
    QCOMPARE(a.counters().TradeCount, 3);
    QCOMPARE(a.counters().TrainingCycles, 4);
    QCOMPARE(chart.pictures.size(), 1);
    QVERIFY(!QFile::exists(chart.pictures.first()));
    QCOMPARE(m_rec->entries.size(), 1);
    QVERIFY2(m_rec->entries.first().text.contains(reason), qPrintable(m_rec->entries.first().text));
    QCOMPARE(dm().journalRowCount(), 1);
    QCOMPARE(dm().equityOf(QStringLiteral("ann"))->size(), 1);
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TestOrderStore)
#include "test_orderstore.moc"
