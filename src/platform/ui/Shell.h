#pragma once

#include <QString>

// Hands a document, folder or web address to the desktop (default browser, file manager,
// help viewer). Returns false when nothing could open it.
bool ShellOpen(const QString& target);

// The program's version text, "1.0.0".
QString FileVersionText();
