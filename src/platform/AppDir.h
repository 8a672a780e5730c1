#pragma once

#include <QString>

// The program folder, with a trailing '/'. Every file the program reads or writes lies below it.
// main() chooses it at start (ProgramFolder.h) and sets it here; until then it is the folder of
// the running executable. Tests point it at a temporary folder with setAppDir().
QString AppDir();
void setAppDir(const QString& dir);
