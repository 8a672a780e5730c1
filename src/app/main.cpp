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
#include "ProgramFolder.h"
#include "ReasonViewer.h"
#include "SingleInstance.h"
#include "WindowDrag.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // What a screen reader says of every window and message box is what a user reads there.
    installReadableNames();
    QApplication::setApplicationName(QStringLiteral("TradeTrainer"));
    QApplication::setApplicationVersion(QStringLiteral(TRAINER_VERSION));
    // The title the windows and message boxes show; the main window's caption says the same.
    QApplication::setApplicationDisplayName(QStringLiteral("Stock Trading Trainer"));
    // The taskbar finds the menu entry's name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tradetrainer.TradeTrainer"));
    // "--exit-after-show" (README): end once the login window has been shown and painted, so the
    // time to the first window can be measured from outside. It never waits for a box.
    const bool exitAfterShow = QCoreApplication::arguments().contains(QStringLiteral("--exit-after-show"));

    MessageBoxes boxes;
    // Where every file lives, chosen before any file is opened.
    const FolderChoice folder = chooseProgramFolder(currentFolderFacts(), makeWritableFolder);
    if (!folder.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(folder.error));
        if (!exitAfterShow)
            boxes.error(folder.error);
        return 1;
    }
    setAppDir(folder.folder);

    // One running copy per user: a second copy asks the first to come forward and ends.
    SingleInstance guard;
    if (!guard.claim())
        return 0;

    Dialogs::install(&boxes);
    // Only the running copy fills its folder, so two starts never copy at once.
    const SeedResult seeded = seedProgramFolder(folder.seedFrom, folder.folder);
    if (!seeded.error.isEmpty()) {
        const QString text = seeded.error + QStringLiteral(" The next start tries again.");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (!exitAfterShow)
            ShowError(text);
    }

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
    if (seeded.samplesCopied) {
        // Said once, on the start that made the folder; it does not hold the login window up.
        auto* notice = new QMessageBox(
            QMessageBox::Information, QApplication::applicationDisplayName(),
            QStringLiteral("The trainer keeps your files in %1.\n\nThe sample quote files and the code list "
                           "were copied there.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(folder.folder))),
            QMessageBox::Ok, &login);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->open();
    }
    if (exitAfterShow)
        QTimer::singleShot(0, &app, [&login] {
            login.repaint();
            QCoreApplication::quit();
        });
    return app.exec();
}
