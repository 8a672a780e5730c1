/*
 * Returns the folder set by setAppDir, or the executable's folder while none is set, always ending
 * in '/'.
 */
#include "AppDir.h"

#include <QCoreApplication>

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
} // namespace

QString AppDir() {
    QString dir = overrideDir();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

void setAppDir(const QString& dir) {
    overrideDir() = dir;
}
