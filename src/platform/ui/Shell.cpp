/*
 * Text containing "://" opens as a URL, and any other text as a local file path.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

bool ShellOpen(const QString& target) {
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}

QString FileVersionText() {
    return QStringLiteral(TRAINER_VERSION);
}
