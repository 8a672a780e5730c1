#include "MenuCommands.h"

#include "AppDir.h"
#include "Shell.h"

#include <QWidget>

void ShowAccountWindow(QWidget& accountWindow) {
    accountWindow.show();
    accountWindow.raise();
    accountWindow.activateWindow();
}

// The shell reports nothing when no program opens the target; neither do these.
void OpenProgramFolder() {
    ShellOpen(AppDir());
}

void OpenHelpFile() {
    ShellOpen(AppDir() + QStringLiteral("help.chm"));
}

QString MakerPagePath() {
    return AppDir() + QStringLiteral("about.html");
}

void OpenMakerPage() {
    ShellOpen(MakerPagePath());
}
