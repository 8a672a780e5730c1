#pragma once

#include <QString>

// The logged-in user's name exactly as typed at login; empty until a successful login. It names
// the user's section of config.ini and the account in the journal, and only the name "admin",
// letter case included, may delete accounts.
const QString& UserName();
void setUserName(const QString& name);

// The delete right of the account window.
bool HoldsDeleteRight();
