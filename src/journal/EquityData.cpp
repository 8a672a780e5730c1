/*
 * Reads a user's equity points through the database and builds the time-stamped path where the
 * curve's picture is saved.
 */
#include "EquityData.h"

#include "AppDir.h"
#include "Database.h"
#include "NumberText.h"

namespace journal {

DbResult<EquityPoints> loadEquity(const QString& userName) {
    EquityPoints points;
    // Each row gives the label bytes in v[0] and the value text in v[1].
    const DbStatus read = Database::instance().equityValues(userName, [&](std::span<const QByteArrayView> v) {
        points.labels.append(QString::fromUtf8(v[0]));
        points.values.push_back(readDouble(std::string_view(v[1].data(), size_t(v[1].size()))));
    });
    // A failed read returns only its status, dropping any points already collected.
    if (!read)
        return read;
    return points;
}

QString equityPicturePath(const QDateTime& now) {
    return AppDir() + QStringLiteral("pic/") + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".jpg");
}

} // namespace journal
