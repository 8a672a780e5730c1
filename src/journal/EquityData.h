#pragma once

#include "DbResult.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The points of the equity curve: the user's snapshots in sTime order, one point
// each, labelled by its serial sNo and valued by its cash sProperty (text that is no number
// counts as 0).
namespace journal {

struct EquityPoints {
    QStringList labels;         // sNo of each snapshot
    std::vector<double> values; // sProperty of each snapshot
};

// The points read through the data module, or the database's error for the caller to show.
DbResult<EquityPoints> loadEquity(const QString& userName);

// Where the account reset keeps the curve as it stood: AppDir() + "pic/" + now as
// "yyyymmddhhnnss" + ".jpg".
QString equityPicturePath(const QDateTime& now);

} // namespace journal
