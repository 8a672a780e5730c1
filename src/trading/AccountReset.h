#pragma once

#include "OrderStore.h"

#include <QDateTime>
#include <QString>

#include <functional>

class AccountModel;
class DM;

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

// The equity picture of a reset: AppDir() + "pic/" + now as yyyymmddhhnnss + ".jpg", or, when
// that file exists (a second reset within the second), the same name with "-2", "-3" ... added.
QString equityPicturePath(const QDateTime& now);

// The account part of a reset, all or nothing. After the user confirmed (ResetText):
//  1. fields: edtkyzj and edtcszj the initial capital, edtzhmc the user name; edtcbj, edtdqj,
//     edtzdkm, edtzxsz emptied; edtzzc the cash; edtcc "0"; edtfdyl, edtylb, edtylcs, edtjycs,
//     edtjycgl, edtmmsl, edtsxf emptied (each write runs its handler);
//  2. counters: TradeInterval 0, TradeCount 1, WinCount 0, TrainingCycles 0; the LED emptied;
//  3. the equity chart's picture (of the rows about to go) through writeEquityPicture;
//  4. in one transaction: the account's journal rows and equity rows deleted, and a first equity
//     row with the new cash appended.
// Returns true when all of it is done. On any failure the picture written is removed, the
// account is put back as it was, the error is shown and false returned.
// Then the caller: edtgpdm a random code, edtksh "1", RandomStart, redraw the equity line and
// refresh the journal. A stock that fails to load there does not undo the reset.
bool ResetAccount(AccountModel& account, const ResetInput& input, const PictureWriter& writeEquityPicture,
                  DM& dm);
