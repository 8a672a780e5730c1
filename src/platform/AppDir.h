#pragma once

#include <QString>

// The folder of the running executable, with a trailing '/'. Every file the program reads or
// writes lies below it. Tests point it at a temporary folder with setAppDir().
QString AppDir();
void setAppDir(const QString& dir);
