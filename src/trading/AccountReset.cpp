/*
 * Resets the account all or nothing. ResetAccount snapshots the model, rewrites fields and
 * counters, then saves an equity picture and resets the stored rows. On any failure it removes the
 * picture and restores the snapshot. equityPicturePath picks a timestamped file name not already
 * taken.
 */
#include "AccountReset.h"

#include "AccountModel.h"
#include "AppDir.h"
#include "DM.h"
#include "Dialogs.h"
#include "ShortGuid.h"

#include <QDir>
#include <QFile>

QString equityPicturePath(const QDateTime& now) {
    const QString stem = AppDir() + QStringLiteral("pic/") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path = stem + QStringLiteral(".jpg");
    // If stem.jpg exists, this tries stem-2.jpg, stem-3.jpg and so on, returning the first free
    // name.
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".jpg");
    return path;
}

bool ResetAccount(AccountModel& account, const ResetInput& input, const PictureWriter& writeEquityPicture,
                  DM& dm) {
    using F = AccountField;
    // The snapshot is taken before any write, so undo also brings back the counters and fraction
    // indexes.
    const AccountState before = account.snapshot();

    account.setText(F::edtkyzj, input.initialCapital);
    account.setText(F::edtcszj, input.initialCapital);
    account.setText(F::edtzhmc, input.userName);
    for (F f : {F::edtcbj, F::edtdqj, F::edtzdkm, F::edtzxsz})
        account.setText(f, QString());
    // This reads edtkyzj back after its own write and handlers, copying the text as now held.
    account.setText(F::edtzzc, account.text(F::edtkyzj));
    account.setText(F::edtcc, QStringLiteral("0"));
    for (F f : {F::edtfdyl, F::edtylb, F::edtylcs, F::edtjycs, F::edtjycgl, F::edtmmsl, F::edtsxf})
        account.setText(f, QString());
    // The counters are assigned directly, so no handler runs for them.
    AccountCounters& n = account.counters();
    n.TradeInterval = 0;
    n.TradeCount = 1;
    n.WinCount = 0;
    n.TrainingCycles = 0;
    account.setText(F::RzLEDDisplay1, QString());

    const auto undo = [&](const QString& picture) {
        // An empty path means no picture was attempted yet, as when the folder could not be made.
        if (!picture.isEmpty())
            QFile::remove(picture);
        account.restore(before);
        return false;
    };

    const QString folder = AppDir() + QStringLiteral("pic");
    if (!QDir().mkpath(folder)) {
        ShowError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return undo({});
    }
    const QString path = equityPicturePath(input.now);
    QString error;
    // A missing writer counts as a failed write.
    if (!writeEquityPicture || !writeEquityPicture(path, &error)) {
        ShowError(
            QStringLiteral("Cannot save the picture %1: %2").arg(QDir::toNativeSeparators(path), error));
        return undo(path);
    }
    const EquityRow first{QString(), account.text(F::edtkyzj),
                          input.now.toString(QStringLiteral("yyyyMMddhhmmss")),
                          input.newGuid ? input.newGuid() : ShortGuid(), account.text(F::edtzhmc)};
    // The data module reports its own error, so nothing is shown here before undoing.
    if (!dm.resetAccount(account.text(F::edtzhmc), first)) // the database's error is shown
        return undo(path);
    return true;
}
