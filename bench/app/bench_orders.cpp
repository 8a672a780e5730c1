// A buy and a closing sale as the user sees them (placeBuy / placeSell: the order, the chart
// picture, the journal row, the settings save and the journal refresh, as one unit of work) with 10,000
// journal rows of the user present, against the floor measured in the same run: the JPEG of that chart, one
// committed SQLite insert and one atomic config.ini write of the user's settings. Prints medians and the
// ratio.
#include "AccountTab.h"
#include "AppDir.h"
#include "BenchFigures.h"
#include "BenchWindow.h"
#include "CurrentUser.h"
#include "Database.h"
#include "Dialogs.h"
#include "JournalRows.h"
#include "MainWindow.h"
#include "NumberText.h"
#include "PlotWidget.h"
#include "ReasonViewer.h"
#include "Settings.h"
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kJournalRows = 10000;
constexpr int kRuns = 60;

// Milliseconds of `timed`, `kRuns` times, each after an untimed `prepare`.
double medianMs(const std::function<void()>& prepare, const std::function<void()>& timed) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        timed();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

bool fillJournal(const QString& user) {
    QList<JournalRow> rows;
    rows.reserve(kJournalRows);
    for (int i = 0; i < kJournalRows; ++i)
        rows.append(journaltest::buyRow(QString::asprintf("%.5d", i + 1), user));
    return journaltest::storeRows(rows).ok();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchFolder folder;
    {
        QFile quotes(folder.quotePath());
        quotes.open(QIODevice::WriteOnly);
        for (int i = 0; i < 400; ++i)
            quotes.write(QStringLiteral("%1,10.00,10.50,9.50,%2,1000,5000\r\n")
                             .arg(QDate(2010, 1, 1).addDays(i).toString("yyyyMMdd"))
                             .arg(10 + (i % 5) * 0.1, 0, 'f', 2)
                             .toLatin1());
    }
    const QString user = QStringLiteral("bench");
    BenchWindow bench;
    MainWindow& w = bench.w;
    RecordingDialogs& dialogs = bench.dialogs;
    if (!fillJournal(user)) {
        std::fprintf(stderr, "cannot fill the journal\n");
        return 1;
    }
    Ui::MainWindow& ui = w.ui();
    ui.tsAccount->ui().edtksh->setText("200");
    w.jumpToStartLine();
    for (int i = 0; i < 60; ++i)
        w.training()->nextStep();
    ui.tsTrade->ui().edtkyzj->setText("1000000000.00");
    ui.tsTrade->ui().Memo1->setPlainText("a reason");
    dialogs.clear();

    const double buy = medianMs([&] { ui.tsTrade->ui().edtmmsl->setValue(100); }, [&] { w.placeBuy(); });
    // Each closing sale sells what one untimed buy bought.
    const double sale = medianMs(
        [&] {
            ui.tsTrade->ui().edtmmsl->setValue(100);
            w.placeBuy();
            ui.tsTrade->ui().edtmmsl->setValue(readDouble(QStringView(ui.tsTrade->ui().edtcc->text()), 0));
        },
        [&] { w.placeSell(); });
    if (dialogs.entries.size() < 2 * kRuns) {
        std::fprintf(stderr, "orders were refused\n");
        return 1;
    }

    plot::PlotWidget* chart = w.training()->chart();
    JournalRow row;
    row.zhmc = user;
    row.jyfx = "buy";
    int n = 0;
    const double floor = medianMs(nullptr, [&] {
        QString error;
        chart->saveJpeg(folder.dir.filePath("log/floor.jpg"), &error);
        row.xh = QString::asprintf("%.5d", 900000 + n);
        row.guid = QStringLiteral("f%1").arg(n++);
        Database::instance().appendOrderRows(row, std::nullopt);
        SettingsFile file;
        UserSettings settings;
        settings.cash = QString::number(n);
        file.saveUser(user, settings, &error);
    });

    std::printf("journal rows of the user: %d, chart %dx%d, median of %d runs\n", kJournalRows,
                chart->width(), chart->height(), kRuns);
    std::printf("floor (JPEG + insert + config.ini): %8.2f ms\n", floor);
    std::printf("placeBuy:                        %8.2f ms  ratio %.2f\n", buy, buy / floor);
    std::printf("placeSell, closing:              %8.2f ms  ratio %.2f\n", sale, sale / floor);
    return 0;
}
