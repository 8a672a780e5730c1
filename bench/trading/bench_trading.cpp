// Figures of the trading core against a log.mdb in a temporary folder:
//  - BM_StoreBuy / BM_StoreClosingSale: RunOrder as the Buy and Sell buttons run it (row counts,
//    the order on the account, the picture written, the rows committed) with 10,000 journal rows
//    of the user and 10,000 of another user present. The picture is a fixed 300 KB of bytes: the
//    chart's JPEG encoding is the caller's and is measured with the plot component.
//  - BM_FloorInsert: the floor, one committed SQLite insert of a journal row.
//  - BM_FloorInsertAndPicture: the floor plus writing the same picture bytes.
//  - BM_Reset: ResetAccount with 10,000 journal rows of the user and 10,000 of another user (and
//    as many equity rows), picture included.
// Each reports median_ms over its iterations.
#include "AccountReset.h"
#include "AppDir.h"
#include "BenchFigures.h"
#include "DM.h"
#include "Dialogs.h"
#include "OrderStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using F = AccountField;

const QString kUser = QStringLiteral("trader");
const QString kOther = QStringLiteral("someone else");
constexpr int kRows = 10000;

QByteArray pictureBytes() {
    static const QByteArray bytes = [] {
        QByteArray b(300 * 1024, Qt::Uninitialized);
        quint32 seed = 7;
        for (char& c : b) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        return b;
    }();
    return bytes;
}

bool writePicture(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pictureBytes()) != pictureBytes().size()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

// Rows of one account in a single transaction (setting up, not measured).
void addRows(const QString& account, int journal, int equity) {
    QSqlDatabase db = DM::instance().connection();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into jyrz (xh, zhmc, jycs, jyfx, jyrq, gpdm, mmsl, cjjg, yl, ylb, sxf,"
                             " zjfse, zjye, jyjg, czsj, jyly, guid, tplj)"
                             " values (?, ?, '0001', 'buy', '20240102', '600000', '100', '10.5', '', '',"
                             " '8.15', '-1058.15', '8941.85', '3', '2024/1/2 10:00:00', 'a reason', ?, ?)"));
    for (int i = 0; i < journal; ++i) {
        q.addBindValue(QString::asprintf("%.5d", i + 1));
        q.addBindValue(account);
        q.addBindValue(QStringLiteral("G%1").arg(i));
        q.addBindValue(QStringLiteral("log/G%1.jpg").arg(i));
        q.exec();
    }
    q.prepare(QStringLiteral(
        "insert into property (SNo, sProperty, sTime, sGuid, sUsername) values (?, ?, ?, ?, ?)"));
    for (int i = 0; i < equity; ++i) {
        q.addBindValue(QString::asprintf("%.4d", i + 1));
        q.addBindValue(QStringLiteral("10000.00"));
        q.addBindValue(QStringLiteral("20240101000000"));
        q.addBindValue(QStringLiteral("E%1").arg(i));
        q.addBindValue(account);
        q.exec();
    }
    q.finish();
    db.commit();
}

// A program folder with log.mdb holding 10,000 rows of the user and 10,000 of another.
struct Folder {
    QTemporaryDir dir;
    RecordingDialogs dialogs; // success messages are recorded, not shown
    Folder() {
        setAppDir(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("log"));
        QDir(dir.path()).mkpath(QStringLiteral("pic"));
        addRows(kUser, kRows, 0);
        addRows(kOther, kRows, 0);
    }
    ~Folder() { DM::instance().close(); }
};

void account(AccountModel& a) {
    a.setText(F::edtyjl, QStringLiteral("3"));
    a.setText(F::edtyhsl, QStringLiteral("1.5"));
    a.setText(F::edtqtfy, QStringLiteral("5"));
    a.setText(F::edtzhmc, kUser);
    a.setText(F::edtkyzj, QStringLiteral("100000000"));
    a.setText(F::edtcc, QStringLiteral("0"));
    a.setText(F::edtdqj, QStringLiteral("10"));
}

OrderContext context() {
    OrderContext c;
    c.bar = TradedBar{100, 10.5, QStringLiteral("20240105")};
    c.stockCode = QStringLiteral("600000");
    c.reason = QStringLiteral("a reason of a few words");
    c.now = QDateTime::currentDateTime();
    return c;
}

template <typename Setup, typename Work> void measure(benchmark::State& state, Setup setup, Work work) {
    std::vector<double> ms;
    for (auto _ : state) {
        setup();
        QElapsedTimer t;
        t.start();
        work();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["median_ms"] = median(ms);
}

void BM_StoreBuy(benchmark::State& state) {
    Folder folder;
    AccountModel a;
    account(a);
    const OrderChart chart{[](const ChartMark&) {}, [] {}, writePicture};
    measure(
        state, [&] { a.setText(F::edtmmsl, QStringLiteral("100")); },
        [&] {
            if (!RunOrder(OrderSide::Buy, a, context(), chart, DM::instance()).accepted)
                state.SkipWithError("buy not stored");
        });
}
BENCHMARK(BM_StoreBuy)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StoreClosingSale(benchmark::State& state) {
    Folder folder;
    AccountModel a;
    account(a);
    a.setSellFraction(4);
    const OrderChart chart{[](const ChartMark&) {}, [] {}, writePicture};
    measure(
        state,
        [&] {
            a.setText(F::edtcc, QStringLiteral("100.00"));
            a.setText(F::edtcbj, QStringLiteral("9.50"));
        },
        [&] {
            const OrderOutcome out = RunOrder(OrderSide::Sell, a, context(), chart, DM::instance());
            if (!out.accepted || !out.cycleClosed)
                state.SkipWithError("sale not stored");
        });
}
BENCHMARK(BM_StoreClosingSale)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

JournalRow floorRow() {
    JournalRow r;
    r.xh = QStringLiteral("20001");
    r.zhmc = kUser;
    r.jyfx = QStringLiteral("buy");
    r.jyly = QStringLiteral("a reason of a few words");
    return r;
}

void BM_FloorInsert(benchmark::State& state) {
    Folder folder;
    const JournalRow row = floorRow();
    measure(
        state, [] {},
        [&] {
            if (!DM::instance().appendJournalRow(row))
                state.SkipWithError("insert failed");
        });
}
BENCHMARK(BM_FloorInsert)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FloorInsertAndPicture(benchmark::State& state) {
    Folder folder;
    const JournalRow row = floorRow();
    int n = 0;
    measure(
        state, [] {},
        [&] {
            QString error;
            if (!writePicture(AppDir() + QStringLiteral("log/floor%1.jpg").arg(++n), &error) ||
                !DM::instance().appendJournalRow(row))
                state.SkipWithError("insert failed");
        });
}
BENCHMARK(BM_FloorInsertAndPicture)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Reset(benchmark::State& state) {
    Folder folder;
    addRows(kOther, 0, kRows);
    AccountModel a;
    account(a);
    int n = 0;
    measure(
        state,
        [&] {
            // The user's history is back before every reset: 10,000 rows each.
            addRows(kUser, kRows, kRows);
            a.setText(F::edtcc, QStringLiteral("400.00"));
        },
        [&] {
            // A new second each time, as a user's resets are.
            const ResetInput input{
                kUser, QStringLiteral("10000"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(++n), {}};
            if (!ResetAccount(a, input, writePicture, DM::instance()))
                state.SkipWithError("reset failed");
        });
    state.counters["journal_rows_left"] = double(*DM::instance().journalRowCount());
}
BENCHMARK(BM_Reset)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
