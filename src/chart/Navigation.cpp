/*
 * Turns the trade panel's navigation requests into an Outcome without touching widgets. Each one
 * first checks the shares held, then asks the file system or the ReplaySession. The message text
 * is returned for the window to show.
 */
#include "Navigation.h"

#include "AppDir.h"
#include "NumberText.h"
#include "QuoteFile.h"
#include "ReplaySession.h"

#include <QFile>

namespace navigation {

Outcome chooseStock(double position, const QString& code, bool typed) {
    // Any nonzero position refuses, including a negative one. jumpToLine refuses only above 0.
    if (position != 0)
        return {false, clearFirst};
    const QString path = QuoteFilePath(code);
    if (!path.isEmpty() && QFile::exists(path))
        return {true, typed ? QStringLiteral("Load sucess！") : QString()};
    // A code that may not name a file is reported with the path it would have had.
    const QString shown =
        path.isEmpty() ? AppDir() + QStringLiteral("Stock/") + code + QStringLiteral(".TXT") : path;
    return {false, QStringLiteral("file：") + shown +
                       (typed ? QStringLiteral("not Exist") : QStringLiteral("not exist"))};
}

Outcome jumpToLine(ReplaySession& session, double position, int row) {
    if (position > 0)
        return {false, clearFirst};
    // Both results proceed, so the window still empties the chart when the line is too big.
    if (session.jumpTo(row))
        return {true, QStringLiteral("jupm to: ") + QString::number(row)};
    return {true, QStringLiteral("start line is too big ！")};
}

Outcome findDate(ReplaySession& session, const QString& dateText) {
    // With no rows the default Outcome comes back: no drawing and no message.
    if (session.series().count <= 0)
        return {};
    if (!session.findDate(readDouble(QStringView(dateText), 0)))
        return {false, QStringLiteral("Not Find") + dateText};
    return {true, QStringLiteral("Find") + dateText};
}

} // namespace navigation
