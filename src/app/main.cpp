#include "AccessibleNames.h"
#include "AccountsWindow.h"
#include "AppDir.h"
#include "DataSourceWindow.h"
#include "Database.h"
#include "Dialogs.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "ReasonViewer.h"
#include "SingleInstance.h"
#include "WindowDrag.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // What a screen reader says of every window and message box is what a user reads there.
    installReadableNames();
    QApplication::setApplicationName(QStringLiteral("TradeTrainer"));
    QApplication::setApplicationVersion(QStringLiteral(TRAINER_VERSION));
    // The title the windows and message boxes show; the main window's caption says the same.
    QApplication::setApplicationDisplayName(QStringLiteral("Stock Trading Trainer"));

    // One running copy per user: a second copy asks the first to come forward and ends.
    SingleInstance guard;
    if (!guard.claim())
        return 0;

    MessageBoxes boxes;
    Dialogs::install(&boxes);

    // Created in this order and kept until the process ends.
    Database::instance();
    LoginWindow login;
    WindowDrag loginDrag(&login); // the frameless login window moves by its background
    MainWindow mainWindow;
    DataSourceWindow dataSource;
    ReasonViewer reasonViewer(&mainWindow);
    mainWindow.setReasonViewer(&reasonViewer);
    AccountsWindow accountWindow;
    boxes.setParentWindow(&mainWindow);

    QObject::connect(&login, &LoginWindow::accountWindowRequested, &accountWindow,
                     [&accountWindow] { ShowAccountWindow(accountWindow); });
    QObject::connect(&login, &LoginWindow::makerPageRequested, &login, [] { OpenMakerPage(); });
    mainWindow.setDataSourceWindow(&dataSource);
    mainWindow.setAccountWindow(&accountWindow);
    QObject::connect(&login, &LoginWindow::mainWindowRequested, &mainWindow,
                     [&mainWindow] { mainWindow.show(); });
    QObject::connect(&login, &LoginWindow::loggedIn, &mainWindow,
                     [&mainWindow](const QString& name) { mainWindow.setAccountName(name); });
    QObject::connect(&guard, &SingleInstance::activationRequested, &mainWindow, [&] {
        QWidget* w = mainWindow.isVisible() ? static_cast<QWidget*>(&mainWindow) : &login;
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
    });

    mainWindow.hide();
    login.show();
    // "--exit-after-show" (README): end once the login window has been shown and painted, so the
    // time to the first window can be measured from outside.
    if (QCoreApplication::arguments().contains(QStringLiteral("--exit-after-show")))
        QTimer::singleShot(0, &app, [&login] {
            login.repaint();
            QCoreApplication::quit();
        });
    return app.exec();
}
