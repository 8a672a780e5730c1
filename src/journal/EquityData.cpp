#include "EquityData.h"

#include "AppDir.h"
#include "Dialogs.h"
#include "JournalQueries.h"
#include "NumberText.h"

namespace journal {

std::optional<EquityPoints> loadEquity(const QString& userName) {
    EquityPoints points;
    QString error;
    const bool ok = sql::equityValues(
        userName,
        [&](std::span<const QByteArrayView> v) {
            points.labels.append(QString::fromUtf8(v[0]));
            points.values.push_back(readDouble(std::string_view(v[1].data(), size_t(v[1].size()))));
        },
        &error);
    if (!ok) {
        if (!error.isEmpty())
            ShowError(QStringLiteral("log.mdb: ") + error);
        return std::nullopt;
    }
    return points;
}

QString equityPicturePath(const QDateTime& now) {
    return AppDir() + QStringLiteral("pic/") + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".jpg");
}

} // namespace journal
