#pragma once

#include "Orders.h"

#include <QString>

#include <functional>

class DM;

// Writes a chart's picture (JPEG) to an absolute path; false with the reason in *error on failure.
// The caller renders the chart: the order's mark must already be on it.
using PictureWriter = std::function<bool(const QString& absolutePath, QString* error)>;

// The picture of an order, relative to the program folder: "log/<guid>.jpg", or, while the log
// folder is missing, "log/<code> The transaction log file <journal rows + 1>.jpg" (the folder is
// made then).
QString orderPictureName(const OrderOutcome& outcome, bool logFolderExists);

// Stores an accepted order all or nothing: names and writes its picture, fills tplj, and stores
// the journal row (and the equity row of a closing sale) in one transaction. On success shows
// the order's message and returns true. On any failure removes the picture it wrote, puts the
// account back as it was before the order (fields, colours, counters, quantity), shows the
// error with its reason and returns false; the caller then takes the chart mark off again.
bool StoreOrder(AccountModel& account, OrderOutcome& outcome, const PictureWriter& writePicture, DM& dm);

// What an order borrows from the main window's price chart.
struct OrderChart {
    std::function<void(const ChartMark&)> addMark; // a point on the marks series
    std::function<void()> removeLastMark;          // takes that point off again
    PictureWriter writePicture;                    // the chart as shown, marks included
};

enum class OrderSide { Buy, Sell };

// An order as the Buy or Sell button runs it, up to the settings save and the journal refresh
// (which the caller runs next, whatever happened here):
//  1. counts the rows of both tables for the serials (context's counts are replaced); when the
//     database fails here its error is shown and nothing changes (accepted false, no message);
//  2. places the order on the account (PlaceBuyOrder / PlaceSellOrder); a refusal is shown with
//     its message and nothing changes;
//  3. puts the mark on the chart, then StoreOrder; on failure the mark is taken off.
// Returns the outcome; stored orders have accepted true. After a stored sale with cycleClosed,
// the caller sets the equity chart back to automatic axes and 200 points per page.
OrderOutcome RunOrder(OrderSide side, AccountModel& account, OrderContext context, const OrderChart& chart,
                      DM& dm);
