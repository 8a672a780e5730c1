#pragma once

#include <QString>

class QWidget;

// Commands of the main window's menu that lie outside the trading work, and the login window's
// version label. The main window wires its menu items to these.

// "account management" (and the login window's "AddUser"): shows the account window without
// blocking its opener and brings it to the front.
void ShowAccountWindow(QWidget& accountWindow);
// "AppPath": the file manager on the program folder.
void OpenProgramFolder();
// "instructions": help.chm in the program folder (not in the current directory).
void OpenHelpFile();
// The maker's page the program ships in its folder (the login window's version label).
QString MakerPagePath();
void OpenMakerPage();
