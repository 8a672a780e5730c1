// Entering the review as the user waits for it, on a file of 100,000 bars: the click on "Review" after
// a closed trade (the 60 bars after the stretch, the exit's line and its extremes, the chart fitted
// and painted, the settings saved) until the event loop is idle. Prints the median against one frame
// at 60 Hz (16.7 ms).
#include "AccountTab.h"
#include "AppDir.h"
#include "BenchFigures.h"
#include "CurrentUser.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "PlotWidget.h"
#include "ReasonViewer.h"
#include "TradeTab.h"
#include "TrainingView.h"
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
    QTemporaryDir dir;
    setAppDir(dir.path());
    QDir(dir.path()).mkpath("Stock");
    {
        QFile list(dir.filePath("datalist.txt"));
        list.open(QIODevice::WriteOnly);
        list.write("600000\r\n");
        QFile quotes(dir.filePath("Stock/600000.TXT"));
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
    RecordingDialogs dialogs;
    MainWindow w;
    ReasonViewer viewer(&w);
    w.setReasonViewer(&viewer);
    w.resize(1280, 800);
    setUserName(QStringLiteral("bench"));
    w.show();
    QCoreApplication::processEvents();
    Ui::MainWindow& ui = w.ui();
    Ui::TradeTab& trade = ui.tsTrade->ui();
    plot::PlotWidget* chart = w.training()->chart();
    int paints = 0;
    QObject::connect(chart, &plot::PlotWidget::afterPaint, chart, [&] { ++paints; });
    const auto settle = [&] {
        int quiet = 0;
        while (quiet < 2) {
            const int before = paints;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            quiet = paints == before ? quiet + 1 : 0;
        }
    };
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
        settle();
        QElapsedTimer t;
        t.start();
        trade.btnReview->click();
        settle();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!w.isReviewing()) {
            std::fprintf(stderr, "the review did not open\n");
            return 1;
        }
    }
    const double m = median(ms);
    std::printf("%d bars, chart %dx%d, median of %d runs\n", kBars, chart->width(), chart->height(), kRuns);
    std::printf("entering the review: %8.2f ms  (one frame: 16.7 ms, ratio %.2f)\n", m, m / (1000.0 / 60));
    w.hide();
    return 0;
}
