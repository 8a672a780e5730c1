/*
 * Runs a Buy, a Sell or an account reset as one unit of work that is either stored whole or
 * undone. placeOrder opens a log.mdb transaction and counts rows. It then lets PlaceBuyOrder or
 * PlaceSellOrder change the account, adds the chart mark, writes the picture, appends the rows and
 * calls saveAndCommit. reset edits the account and writes the equity picture, then opens the
 * transaction and calls saveAndCommit. An Undo on the stack records each side effect as it happens
 * and reverses them on destruction unless stored() was called.
 */
#include "OrderDesk.h"

#include "AccountModel.h"
#include "AppDir.h"
#include "Database.h"
#include "QuoteFile.h"
#include "ShortGuid.h"

#include <QDir>
#include <QFile>

namespace {

DeskResult failed(const QString& error) {
    return {DeskResult::Kind::Failed, error, false};
}

QString cannotSave(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot save the picture %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotCreate(const QString& folder) {
    return QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
}

// Undoes what a unit of work did so far, in reverse, unless it was stored.
class Undo {
public:
    // The snapshot is taken here, so the Undo must be made before anything touches the account.
    explicit Undo(AccountModel& account) : m_account(account), m_before(account.snapshot()) {}
    // Reverses in the opposite order of the work: settings file, picture, chart mark, and the
    // account last.
    ~Undo() {
        if (m_stored)
            return;
        if (m_settings)
            m_settings->restore();
        if (!m_picture.isEmpty())
            QFile::remove(m_picture);
        if (m_removeMark)
            m_removeMark();
        m_account.restore(m_before);
    }
    void picture(const QString& path) { m_picture = path; }
    void mark(std::function<void()> remove) { m_removeMark = std::move(remove); }
    void settingsSaved(SettingsSaver& s) { m_settings = &s; }
    void stored() { m_stored = true; }

private:
    AccountModel& m_account;
    AccountState m_before;
    QString m_picture;
    std::function<void()> m_removeMark;
    SettingsSaver* m_settings = nullptr; // set once the settings were saved
    bool m_stored = false;
};

// Saves the settings and commits; the commit failing puts config.ini back (through Undo).
DeskResult saveAndCommit(Database::Transaction& transaction, SettingsSaver& settings, const QString& unitGuid,
                         Undo& undo) {
    QString error;
    // The settings are written before the commit and name the unit's guid, so a start after a kill
    // between the two can tell whether the unit reached the database.
    if (!settings.save(unitGuid, &error))
        return failed(error);
    // Registered only after a successful save, so a failed save never restores a file it did not
    // write.
    undo.settingsSaved(settings);
    if (const DbStatus s = transaction.commit(); !s)
        return failed(s.error());
    // From here the Undo's destructor does nothing.
    undo.stored();
    settings.stored();
    return {DeskResult::Kind::Stored, QString(), false};
}

} // namespace

QString orderPictureName(const OrderOutcome& outcome, bool logFolderExists) {
    if (logFolderExists) {
        const QString name = QStringLiteral("log/") + outcome.pictureGuid + QStringLiteral(".jpg");
        // With the folder present the guid names the file; an existing file of that name gives an
        // empty result instead of being written over.
        return QFile::exists(AppDir() + name) ? QString() : name;
    }
    // Without the folder the stock code becomes part of the name, so a code that isSafeStockCode
    // rejects gives an empty name.
    if (!isSafeStockCode(outcome.stockCode))
        return {};
    const auto nameOf = [&](qint64 n) {
        return QStringLiteral("log/") + outcome.stockCode + QStringLiteral(" The transaction log file ") +
               QString::number(n) + QStringLiteral(".jpg");
    };
    // Starts at journal rows + 1 and skips taken numbers: with 41 rows it tries 42, then 43 if
    // that file exists.
    qint64 n = qint64(outcome.journalRows) + 1;
    while (QFile::exists(AppDir() + nameOf(n)))
        ++n;
    return nameOf(n);
}

QString equityPicturePath(const QDateTime& now) {
    const QString stem = AppDir() + QStringLiteral("pic/") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path = stem + QStringLiteral(".jpg");
    // A second reset within the same second gets stem-2.jpg, then stem-3.jpg.
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".jpg");
    return path;
}

OrderDesk::OrderDesk(AccountModel& account, Database& dm, SettingsSaver& settings)
    : m_account(account), m_dm(dm), m_settings(settings) {}

DeskResult OrderDesk::placeOrder(OrderSide side, OrderContext context, const OrderChart& chart,
                                 const AlsoStore& alsoStore) {
    // The rows are counted inside the same transaction that later appends this order's rows.
    Database::Transaction transaction = m_dm.begin();
    if (!transaction)
        return failed(transaction.status().error());
    const DbResult<int> journalRows = m_dm.journalRowCount();
    if (!journalRows)
        return failed(journalRows.error());
    const DbResult<int> equityRows = m_dm.equityRowCount();
    if (!equityRows)
        return failed(equityRows.error());
    context.journalRows = *journalRows;
    context.equityRows = *equityRows;

    // Made after the counts, because a failure there has not yet touched the account.
    Undo undo(m_account);
    OrderOutcome outcome =
        side == OrderSide::Buy ? PlaceBuyOrder(m_account, context) : PlaceSellOrder(m_account, context);
    if (!outcome.accepted) {
        undo.stored(); // a refusal touched nothing: nothing to put back
        return {DeskResult::Kind::Refused, outcome.message, false};
    }
    if (chart.addMark) {
        chart.addMark(outcome.mark);
        // Registered only after the mark was added, so the destructor takes off exactly that
        // point.
        undo.mark(chart.removeLastMark);
    }

    const QString folder = AppDir() + QStringLiteral("log");
    // Read before mkpath, since the naming rule depends on whether the folder existed before this
    // order.
    const bool folderExists = QDir(folder).exists();
    if (!folderExists && !QDir().mkpath(folder))
        return failed(cannotCreate(folder));
    const QString relative = orderPictureName(outcome, folderExists);
    if (relative.isEmpty()) {
        const QString reason = folderExists
                                   ? QStringLiteral("the file exists")
                                   : QStringLiteral("the stock code \"%1\" cannot be part of a file name")
                                         .arg(outcome.stockCode);
        return failed(cannotSave(folder + u'/' + outcome.pictureGuid + QStringLiteral(".jpg"), reason));
    }
    const QString path = AppDir() + relative;
    QString error;
    // A missing writer counts as a failed write.
    const bool written = chart.writePicture && chart.writePicture(path, &error);
    // Registered whenever the file exists, even after a failed write, so a partly written picture
    // is removed too.
    if (QFile::exists(path))
        undo.picture(path);
    if (!written)
        return failed(cannotSave(path, error));
    outcome.journal.tplj = relative;
    if (const DbStatus s = m_dm.appendOrderRows(outcome.journal, outcome.equity); !s)
        return failed(s.error());
    if (alsoStore)
        if (const DbStatus s = alsoStore(outcome); !s)
            return failed(s.error());
    // Only on success is the empty message replaced by the order's text and cycleClosed carried
    // over; a failure keeps its error.
    DeskResult result = saveAndCommit(transaction, m_settings, outcome.journal.guid, undo);
    if (result.stored()) {
        result.message = outcome.message;
        result.cycleClosed = outcome.cycleClosed;
    }
    return result;
}

DeskResult OrderDesk::reset(const ResetInput& input, const PictureWriter& writeEquityPicture) {
    using F = AccountField;
    // The snapshot precedes every field write, so any later failure restores the whole account.
    Undo undo(m_account);
    AccountModel& account = m_account;
    account.setText(F::AvailableCash, input.initialCapital);
    account.setText(F::CycleStartCash, input.initialCapital);
    account.setText(F::AccountName, input.userName);
    for (F f : {F::CostPrice, F::CurrentPrice, F::MaxAffordable, F::MarketValue})
        account.setText(f, QString());
    // Reads the cash back as the field now holds it, so total assets show the same text.
    account.setText(F::TotalAssets, account.text(F::AvailableCash));
    account.setText(F::SharesHeld, QStringLiteral("0"));
    for (F f : {F::FloatingProfit, F::ProfitRatio, F::WinCountText, F::TradeCountText, F::SuccessRate,
                F::OrderQuantity, F::LastFee})
        account.setText(f, QString());
    AccountCounters& n = account.counters();
    n.TradeInterval = 0;
    // TradeCount restarts at 1 while the other counters start at 0.
    n.TradeCount = 1;
    n.WinCount = 0;
    n.TrainingCycles = 0;
    account.setText(F::TradeCountLed, QString());

    const QString folder = AppDir() + QStringLiteral("pic");
    if (!QDir().mkpath(folder))
        return failed(cannotCreate(folder));
    const QString path = equityPicturePath(input.now);
    QString error;
    // The picture is written before the transaction opens; a failed write returns with the account
    // restored and no database work begun.
    const bool written = writeEquityPicture && writeEquityPicture(path, &error);
    if (QFile::exists(path))
        undo.picture(path);
    if (!written)
        return failed(cannotSave(path, error));

    Database::Transaction transaction = m_dm.begin();
    if (!transaction)
        return failed(transaction.status().error());
    // The first equity row's serial is empty; its guid comes from input.newGuid when set,
    // otherwise ShortGuid, and also names the unit in the settings file.
    const EquityRow first{QString(), account.text(F::AvailableCash),
                          input.now.toString(QStringLiteral("yyyyMMddhhmmss")),
                          input.newGuid ? input.newGuid() : ShortGuid(), account.text(F::AccountName)};
    if (const DbResult<EquityRow> stored = m_dm.resetAccount(account.text(F::AccountName), first); !stored)
        return failed(stored.error());
    return saveAndCommit(transaction, m_settings, first.sGuid, undo);
}
