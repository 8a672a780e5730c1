/*
 * Stores a Buy or Sell and shows its messages directly. RunOrder reads the row counts, places the
 * order and adds the chart mark, then calls StoreOrder, which names and writes the picture and
 * appends the rows. On failure StoreOrder removes the picture and restores the account from
 * outcome.before; RunOrder then takes the mark off.
 */
#include "OrderStore.h"

#include "AppDir.h"
#include "DM.h"
#include "Dialogs.h"

#include <QDir>
#include <QFile>

QString orderPictureName(const OrderOutcome& outcome, bool logFolderExists) {
    // Neither branch looks at existing files; only the folder's existence picks the form.
    if (logFolderExists)
        return QStringLiteral("log/") + outcome.pictureGuid + QStringLiteral(".jpg");
    return QStringLiteral("log/") + outcome.stockCode + QStringLiteral(" The transaction log file ") +
           QString::number(outcome.journalRows + 1) + QStringLiteral(".jpg");
}

bool StoreOrder(AccountModel& account, OrderOutcome& outcome, const PictureWriter& writePicture, DM& dm) {
    // Returns false so each failure path can end with return undo(...); an empty path skips the
    // removal.
    const auto undo = [&](const QString& picture) {
        if (!picture.isEmpty())
            QFile::remove(picture);
        account.restore(outcome.before);
        // Leaves the outcome reading as not stored for the caller.
        outcome.accepted = false;
        return false;
    };

    const QString folder = AppDir() + QStringLiteral("log");
    const bool folderExists = QDir(folder).exists();
    if (!folderExists && !QDir().mkpath(folder)) {
        ShowError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return undo({});
    }
    const QString relative = orderPictureName(outcome, folderExists);
    const QString path = AppDir() + relative;
    QString error;
    // A missing writer counts as a failure, and undo(path) then removes whatever file is at that
    // path.
    if (!writePicture || !writePicture(path, &error)) {
        ShowError(
            QStringLiteral("Cannot save the picture %1: %2").arg(QDir::toNativeSeparators(path), error));
        return undo(path);
    }
    outcome.journal.tplj = relative;
    if (!dm.appendOrderRows(outcome.journal, outcome.equity)) // the database's error is shown
        return undo(path);
    ShowMessage(outcome.message);
    return true;
}

OrderOutcome RunOrder(OrderSide side, AccountModel& account, OrderContext context, const OrderChart& chart,
                      DM& dm) {
    const std::optional<int> journalRows = dm.journalRowCount();
    // The equity rows are counted only when the journal count succeeded; either failure returns
    // before the account is touched.
    const std::optional<int> equityRows = journalRows ? dm.equityRowCount() : std::nullopt;
    if (!journalRows || !equityRows)
        return {}; // the database's error is shown; nothing changed
    context.journalRows = *journalRows;
    context.equityRows = *equityRows;

    OrderOutcome outcome =
        side == OrderSide::Buy ? PlaceBuyOrder(account, context) : PlaceSellOrder(account, context);
    if (!outcome.accepted) {
        ShowMessage(outcome.message);
        return outcome;
    }
    if (chart.addMark)
        chart.addMark(outcome.mark);
    // The mark comes off only when storing failed and the chart supplies a way to remove it.
    if (!StoreOrder(account, outcome, chart.writePicture, dm) && chart.removeLastMark)
        chart.removeLastMark();
    return outcome;
}
