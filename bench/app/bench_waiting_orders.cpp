// The waiting orders as the user waits for them, in one run of the main window on a 10,000-bar file:
//  - Next with four orders waiting (drawn as lines on the chart, checked against every new bar) against
//    Next with none, the steps alternating so that both see the same bars and the same machine;
//  - a Next whose new bar fills a waiting buy (the step, the order's unit of work with its picture,
//    journal row and settings save, the message) against a manual Buy of the same quantity.
// Every figure is measured until the event loop is idle and the chart's posted paints are done.
// Prints medians and the ratios.
#include "AccountTab.h"
#include "AppDir.h"
#include "BenchFigures.h"
#include "BenchWindow.h"
#include "NumberText.h"
#include "TradeTab.h"
#include "WaitingOrderBook.h"
#include "ui_AccountTab.h"
#include "ui_MainWindow.h"
#include "ui_TradeTab.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kBars = 10000;
constexpr int kRuns = 60;

// Bars between 10.00 and 11.00 that never reach the waiting orders of the first measure.
void writeQuotes(const QString& path) {
    QFile quotes(path);
    if (!quotes.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (int i = 0; i < kBars; ++i) {
        const double close = 10.2 + (i % 7) * 0.1;
        quotes.write(QStringLiteral("%1,%2,11.00,10.00,%3,1000,5000\r\n")
                         .arg(QDate(1990, 1, 1).addDays(i).toString("yyyyMMdd"))
                         .arg(close - 0.05, 0, 'f', 2)
                         .arg(close, 0, 'f', 2)
                         .toLatin1());
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchFolder folder;
    writeQuotes(folder.quotePath());
    BenchWindow bench;
    MainWindow& w = bench.w;
    Ui::MainWindow& ui = w.ui();
    Ui::TradeTab& trade = ui.tsTrade->ui();
    ui.tsAccount->ui().edtksh->setText("200");
    w.jumpToStartLine();
    for (int i = 0; i < 60; ++i)
        w.training()->nextStep();
    bench.settle();
    trade.edtkyzj->setText("1000000000.00");
    trade.Memo1->setPlainText("a reason");
    trade.edtmmsl->setValue(100);

    // 1. Next with four orders against Next with none. Nothing is held, so the stop-loss and the
    // take-profit inside the bars' range wait; the buys lie just outside it.
    const auto setOrders = [&](bool on) {
        trade.edtStopLoss->setText(on ? "10.05" : "");
        trade.edtTakeProfit->setText(on ? "10.95" : "");
        trade.edtBuyLimit->setText(on ? "9.99" : "");
        trade.edtBuyStop->setText(on ? "11.01" : "");
        trade.btnSetOrders->click();
        bench.settle();
    };
    // The closes lie between 10.2 and 10.8, so the stop-loss and the take-profit are always on the right
    // side of the current price.
    std::vector<double> none, four;
    for (int i = 0; i < kRuns; ++i) {
        setOrders(false);
        none.push_back(bench.ms([&] { trade.btnNext->click(); }));
        setOrders(true);
        four.push_back(bench.ms([&] { trade.btnNext->click(); }));
    }
    const qsizetype waiting = ui.tsTrade->ui().edtStopLoss->text().isEmpty() ? 0 : 4;
    setOrders(false);

    // 2. A fill against a manual Buy: each fill is a buy stop just above the current price, which the
    // next bar's high (11.00) reaches.
    std::vector<double> fills, buys;
    for (int i = 0; i < kRuns; ++i) {
        buys.push_back(bench.ms([&] { trade.btnBuy->click(); }));
        trade.edtmmsl->setValue(100);
        trade.edtBuyStop->setText("10.99");
        trade.btnSetOrders->click();
        bench.settle();
        fills.push_back(bench.ms([&] { trade.btnNext->click(); }));
        trade.edtmmsl->setValue(100);
    }
    const double n = median(none), f4 = median(four), fill = median(fills), buy = median(buys);
    std::printf("%d bars, chart %dx%d, median of %d runs, %lld orders waiting in the second column\n", kBars,
                w.training()->chart()->width(), w.training()->chart()->height(), kRuns, qlonglong(waiting));
    std::printf("Next, no order waiting:   %8.3f ms\n", n);
    std::printf("Next, four orders:        %8.3f ms  ratio %.3f\n", f4, f4 / n);
    std::printf("manual Buy:               %8.3f ms\n", buy);
    std::printf("Next that fills a buy:    %8.3f ms  ratio %.3f\n", fill, fill / buy);
    std::printf("shares held at the end: %s (each run bought 200)\n", qPrintable(trade.edtcc->text()));
    return 0;
}
