#include "EquityData.h"

#include "AppDir.h"
#include "DM.h"
#include "NumberText.h"

namespace journal {

std::optional<EquityPoints> loadEquity(const QString& userName) {
    std::optional<QList<EquityRow>> rows = DM::instance().equityOf(userName);
    if (!rows)
        return std::nullopt;
    EquityPoints points;
    points.labels.reserve(rows->size());
    points.values.reserve(static_cast<size_t>(rows->size()));
    for (const EquityRow& r : *rows) {
        points.labels.append(r.sNo);
        points.values.push_back(readDouble(r.sProperty));
    }
    return points;
}

QString equityPicturePath(const QDateTime& now) {
    return AppDir() + QStringLiteral("pic/") + now.toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(".jpg");
}

} // namespace journal
