// Entering the review as the user waits for it, on a file of 100,000 bars: the click on "Review" after
// a closed trade (the 60 bars after the stretch, the exit's line and its extremes, the chart fitted
// and painted, the settings saved) until the event loop is idle. Prints the median against one frame
// at 60 Hz (16.7 ms).
#include "AccountTab.h"
#include "BenchFigures.h"
#include "BenchWindow.h"
#include "TradeTab.h"
#include "ui_AccountTab.h"
#include "ui_MainWindow.h"
#include "ui_TradeTab.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBars = 100000;
constexpr int kRuns = 25;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchFolder folder;
    {
        QFile quotes(folder.quotePath());
        quotes.open(QIODevice::WriteOnly);
        for (int i = 0; i < kBars; ++i) {
            const double close = 10 + (i % 13) * 0.1;
            quotes.write(QStringLiteral("%1,%2,%3,%4,%5,1000,5000\r\n")
                             .arg(QDate(1800, 1, 1).addDays(i).toString("yyyyMMdd"))
                             .arg(close - 0.05, 0, 'f', 2)
                             .arg(close + 0.2, 0, 'f', 2)
                             .arg(close - 0.2, 0, 'f', 2)
                             .arg(close, 0, 'f', 2)
                             .toLatin1());
        }
    }
    BenchWindow bench;
    MainWindow& w = bench.w;
    Ui::MainWindow& ui = w.ui();
    Ui::TradeTab& trade = ui.tsTrade->ui();
    plot::PlotWidget* chart = w.training()->chart();
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        // A new stretch far into the file, a trade closed on it.
        ui.tsAccount->ui().edtksh->setText(QString::number(50000 + run * 1000));
        w.jumpToStartLine();
        for (int i = 0; i < 30; ++i)
            w.training()->nextStep();
        trade.edtmmsl->setValue(100);
        w.placeBuy();
        for (int i = 0; i < 5; ++i)
            w.training()->nextStep();
        trade.edtmmsl->setValue(100);
        w.placeSell();
        bench.settle();
        ms.push_back(bench.ms([&] { trade.btnReview->click(); }));
        if (!w.isReviewing()) {
            std::fprintf(stderr, "the review did not open\n");
            return 1;
        }
    }
    const double m = median(ms);
    std::printf("%d bars, chart %dx%d, median of %d runs\n", kBars, chart->width(), chart->height(), kRuns);
    std::printf("entering the review: %8.2f ms  (one frame: 16.7 ms, ratio %.2f)\n", m, m / (1000.0 / 60));
    return 0;
}
