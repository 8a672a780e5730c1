// Figures of the trading core against a log.mdb in a temporary folder:
//  - BM_StoreBuy / BM_StoreClosingSale: OrderDesk::placeOrder as the Buy and Sell buttons run it
//    (row counts, the order on the account, the picture written, the rows committed; the settings
//    save is a stand-in that writes nothing, measured with the main window in bench/app) with 10,000 journal
//    rows of the user and 10,000 of another user present. The picture is a fixed 300 KB of bytes: the chart's
//    JPEG encoding is the caller's and is measured with the plot component.
//  - BM_FloorInsert: the floor, one committed SQLite insert of a journal row.
//  - BM_FloorInsertAndPicture: the floor plus writing the same picture bytes.
//  - BM_Reset: OrderDesk::reset with 10,000 journal rows of the user and 10,000 of another user (and
//    as many equity rows), picture included.
// Each reports median_ms over its iterations.
#include "AppDir.h"
#include "BenchFigures.h"
#include "Database.h"
#include "JournalRows.h"
#include "OrderDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// Rows of one account in a single transaction (setting up, not measured): `journal` journal rows,
// the first `equity` of them with an equity row.
void addRows(const QString& account, int journal, int equity) {
    QList<OrderRows> rows;
    rows.reserve(journal);
    for (int i = 0; i < journal; ++i) {
        const JournalRow r = journaltest::buyRow(QString::asprintf("%.5d", i + 1), account);
        std::optional<EquityRow> e;
        if (i < equity)
            e = EquityRow{QString::asprintf("%.4d", i + 1), QStringLiteral("10000.00"),
                          QStringLiteral("20240101000000"), QStringLiteral("E%1").arg(i), account};
        rows.append({r, e});
    }
    Database::instance().appendOrderRows(rows);
}

// The settings save of an order: nothing written here (the main window's benchmark has it).
struct NoSettings final : SettingsSaver {
    bool save(const QString&, QString*) override { return true; }
    void restore() override {}
    void stored() override {}
};

// A program folder with log.mdb holding 10,000 rows of the user and 10,000 of another.
struct Folder {
    QTemporaryDir dir;
    NoSettings settings;
    explicit Folder(int otherEquity = 0) {
        setAppDir(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("log"));
        QDir(dir.path()).mkpath(QStringLiteral("pic"));
        addRows(kUser, kRows, 0);
        addRows(kOther, kRows, otherEquity);
    }
    ~Folder() { Database::instance().close(); }
};

void account(AccountModel& a) {
    a.setText(F::Commission, QStringLiteral("3"));
    a.setText(F::StampTax, QStringLiteral("1.5"));
    a.setText(F::OtherFees, QStringLiteral("5"));
    a.setText(F::AccountName, kUser);
    a.setText(F::AvailableCash, QStringLiteral("100000000"));
    a.setText(F::SharesHeld, QStringLiteral("0"));
    a.setText(F::CurrentPrice, QStringLiteral("10"));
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
    OrderDesk desk(a, Database::instance(), folder.settings);
    measure(
        state, [&] { a.setText(F::OrderQuantity, QStringLiteral("100")); },
        [&] {
            if (!desk.placeOrder(OrderSide::Buy, context(), chart).stored())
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
    OrderDesk desk(a, Database::instance(), folder.settings);
    measure(
        state,
        [&] {
            a.setText(F::SharesHeld, QStringLiteral("100.00"));
            a.setText(F::CostPrice, QStringLiteral("9.50"));
        },
        [&] {
            const DeskResult out = desk.placeOrder(OrderSide::Sell, context(), chart);
            if (!out.stored() || !out.cycleClosed)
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
            if (!Database::instance().appendOrderRows(row, std::nullopt))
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
                !Database::instance().appendOrderRows(row, std::nullopt))
                state.SkipWithError("insert failed");
        });
}
BENCHMARK(BM_FloorInsertAndPicture)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Reset(benchmark::State& state) {
    Folder folder(kRows);
    AccountModel a;
    account(a);
    OrderDesk desk(a, Database::instance(), folder.settings);
    int n = 0;
    measure(
        state,
        [&] {
            // The user's history is back before every reset: 10,000 rows each.
            addRows(kUser, kRows, kRows);
            a.setText(F::SharesHeld, QStringLiteral("400.00"));
        },
        [&] {
            // A new second each time, as a user's resets are.
            const ResetInput input{
                kUser, QStringLiteral("10000"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(++n), {}};
            if (!desk.reset(input, writePicture).stored())
                state.SkipWithError("reset failed");
        });
    state.counters["journal_rows_left"] = double(*Database::instance().journalRowCount());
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
