#pragma once

#include "Orders.h"

#include <QDateTime>
#include <QString>

#include <functional>

class AccountModel;
class Database;

// Writes a chart's picture (JPEG) to an absolute path; false with the reason in *error on failure.
// The caller renders the chart: an order's mark must already be on it.
using PictureWriter = std::function<bool(const QString& absolutePath, QString* error)>;

// What an order borrows from the price chart.
struct OrderChart {
    std::function<void(const ChartMark&)> addMark; // a point on the marks series
    std::function<void()> removeLastMark;          // takes that point off again
    PictureWriter writePicture;                    // the chart as shown, marks included
};

// The settings file as an order or a reset stores it: its last step, inside the database's
// transaction, so that config.ini and log.mdb tell the same account.
class SettingsSaver {
public:
    virtual ~SettingsSaver() = default;
    // Writes the settings as they are now, replacing the file atomically and naming the unit of work
    // (the guid of its journal row, or of a reset's first snapshot), so that a start after a kill
    // before the commit can tell whether the unit is in the database; false with the reason.
    virtual bool save(const QString& unitGuid, QString* error) = 0;
    // Puts the file back as it was before the last save (the commit after it failed).
    virtual void restore() = 0;
    // The commit after the save succeeded.
    virtual void stored() = 0;
};

enum class OrderSide { Buy, Sell };

// What an order or a reset came to, for the window to show once everything has ended.
struct DeskResult {
    enum class Kind {
        Stored,  // all of it stored; `message` is the success text (empty for a reset)
        Refused, // the order was refused; `message` says why; nothing changed
        Failed,  // a file or the database failed; `message` is the error; nothing changed
    };
    Kind kind = Kind::Failed;
    QString message;
    bool cycleClosed = false; // a stored sale that emptied the position
    bool stored() const { return kind == Kind::Stored; }
};

namespace ResetText {
// The warning box (OK and Cancel) the reset asks first; the caller shows it.
inline const QString caption = QStringLiteral("prompt");
inline const QString question = QStringLiteral("Account initialization will delete all the cash record! ");
} // namespace ResetText

struct ResetInput {
    QString userName;                                 // the login name: the account's new name
    QString initialCapital = QStringLiteral("10000"); // the user's "初始资金" setting
    QDateTime now;
    std::function<QString()> newGuid; // ShortGuid when empty
};

// The picture of an order, relative to the program folder: "log/<guid>.jpg", or, while the log
// folder is missing, "log/<code> The transaction log file <n>.jpg" with n the journal rows + 1, or
// the next number whose file does not exist yet. Never the name of an existing file: empty when
// the guid's picture exists or the code cannot be part of a file name.
QString orderPictureName(const OrderOutcome& outcome, bool logFolderExists);

// The equity picture of a reset: AppDir() + "pic/" + now as yyyymmddhhnnss + ".jpg", or, when that
// file exists (a second reset within the second), the same name with "-2", "-3" ... added.
QString equityPicturePath(const QDateTime& now);

// Orders and the account reset, each one unit of work: all of it is stored (account fields,
// counters, chart mark, picture, journal and equity rows, config.ini) or none of it. Talks to the
// charts through OrderChart and PictureWriter, to log.mdb through Database, to config.ini through the
// SettingsSaver; shows nothing.
class OrderDesk {
public:
    OrderDesk(AccountModel& account, Database& dm, SettingsSaver& settings);

    // A Buy or Sell:
    //  1. in one transaction of log.mdb: counts the rows of both tables for the serials;
    //  2. places the order on the account (PlaceBuyOrder / PlaceSellOrder); a refusal changes nothing;
    //  3. puts the mark on the chart, writes the picture (a new file, never over an existing one),
    //     appends the journal row (and the equity row of a closing sale), saves the settings, commits.
    // On any failure the picture written is removed, the mark taken off, the account (fields,
    // colours, counters, quantity) and config.ini put back as before.
    // `alsoStore`, when given, writes what else the order ends (the waiting orders it fills or
    // cancels) inside the same transaction, after the rows and before the settings; its failure
    // undoes the order as any other does.
    using AlsoStore = std::function<DbStatus(const OrderOutcome& outcome)>;
    DeskResult placeOrder(OrderSide side, OrderContext context, const OrderChart& chart,
                          const AlsoStore& alsoStore = {});

    // The account reset, after the user confirmed (ResetText):
    //  1. fields: edtkyzj and edtcszj the initial capital, edtzhmc the user name; edtcbj, edtdqj,
    //     edtzdkm, edtzxsz emptied; edtzzc the cash; edtcc "0"; edtfdyl, edtylb, edtylcs, edtjycs,
    //     edtjycgl, edtmmsl, edtsxf emptied (each write runs its handler);
    //  2. counters: TradeInterval 0, TradeCount 1, WinCount 0, TrainingCycles 0; the LED emptied;
    //  3. the equity chart's picture (of the rows about to go) through writeEquityPicture;
    //  4. in one transaction: the account's journal rows and equity rows deleted, a first equity
    //     row with the new cash appended, the settings saved, then the commit.
    // On any failure all of it is undone as for an order. Then the caller picks a new stock.
    DeskResult reset(const ResetInput& input, const PictureWriter& writeEquityPicture);

private:
    AccountModel& m_account;
    Database& m_dm;
    SettingsSaver& m_settings;
};
