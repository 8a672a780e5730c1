#include "JournalExport.h"

#include "AppDir.h"
#include "CodePage.h"
#include "Dialogs.h"

#include <QDir>
#include <QSaveFile>

namespace journal {

QString exportHeader() {
    return QStringLiteral("serial number, account name, the number of transactions, trading, stock code, the "
                          "number of transactions, transaction prices, fees, turnover, profit, turnover");
}

QString exportLine(const JournalRow& r) {
    const QChar c = u',';
    return r.xh + c + r.zhmc + c + r.jycs + c + r.jyfx + c + r.gpdm + c + r.mmsl + c + r.cjjg + c + r.sxf +
           c + r.zjfse + c + r.zjye + c + r.yl + c + r.ylb + c + r.zjfse;
}

QByteArray exportText(const QList<JournalRow>& rows) {
    const QLatin1String crlf("\r\n");
    QString text;
    text.reserve((rows.size() + 1) * 96);
    text += exportHeader();
    text += crlf;
    for (const JournalRow& r : rows) {
        text += exportLine(r);
        text += crlf;
    }
    return toGbk(text);
}

QString exportPath(const QDateTime& now) {
    return AppDir() + QStringLiteral("tradeLog/") + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".txt");
}

ExportOutcome writeExport(const QList<JournalRow>& rows, const QDateTime& now, QString* path) {
    const QString file = exportPath(now);
    if (path)
        *path = file;
    if (rows.isEmpty())
        return ExportOutcome::NoRows;
    const QString shown = QDir::toNativeSeparators(file);
    auto fail = [&](const QString& reason) {
        ShowError(QStringLiteral("Cannot write %1: %2").arg(shown, reason));
        return ExportOutcome::Failed;
    };
    // A fresh installation has no tradeLog folder yet.
    const QString folder = AppDir() + QStringLiteral("tradeLog");
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    QSaveFile out(file);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    const QByteArray bytes = exportText(rows);
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(reason);
    }
    if (!out.commit())
        return fail(out.errorString());
    ShowMessage(QStringLiteral("data export success! Save to") + QChar(u'\r') + shown);
    return ExportOutcome::Written;
}

} // namespace journal
