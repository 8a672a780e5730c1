// Looks at the training view by eye: the main window's form on a copy of the sample data, a random
// start and a number of Next steps, grabbed to a PNG.
//   chart_demo <program folder with Stock/> <code> <steps> <out.png> [Month|60M]
#include "AppDir.h"
#include "MainMenus.h"
#include "PlotWidget.h"
#include "ReplaySession.h"
#include "SettingsTab.h"
#include "TrainingChartTab.h"
#include "TrainingView.h"
#include "ui_MainWindow.h"
#include "ui_SettingsTab.h"
#include "ui_TrainingChartTab.h"

#include <QApplication>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    setAppDir(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/'));
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    ui.tsSettings->ui().rgxz2Yes->setChecked(true);
    ui.tsTraining->ui().edtgpdm->setText(QString::fromLocal8Bit(argv[2]));
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    ReplaySession session(random);
    session.open();
    TrainingView view(trainingPartsOf(ui), trainingMenuOf(ui), session, &window);
    window.resize(972, 573);
    window.show();
    app.processEvents();
    view.PlaceCodeBox();
    view.RestoreTraining();
    view.FitWindow();
    view.RandomStart();
    view.FitWindow();
    app.processEvents();
    const int steps = QString::fromLocal8Bit(argv[3]).toInt();
    for (int i = 0; i < steps; ++i) {
        view.nextStep();
        app.processEvents();
    }
    if (argc > 5) {
        const QString period = QString::fromLocal8Bit(argv[5]);
        if (period == QLatin1String("Month"))
            view.NMonthClick();
        else if (period == QLatin1String("60M"))
            view.N60minClick();
        for (int i = 0; i < steps; ++i) {
            view.nextStep();
            app.processEvents();
        }
    }
    app.processEvents();
    window.grab().save(QString::fromLocal8Bit(argv[4]));
    return 0;
}
