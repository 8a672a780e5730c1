#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSqlError;
class QSqlQuery;
class QSqlQueryModel;

// One row of the trade journal `jyrz`; every value is text, as stored.
struct JournalRow {
    QString xh;    // serial "%.5d": rows of the whole table + 1
    QString zhmc;  // account name
    QString jycs;  // trade cycle "%.4d"
    QString jyfx;  // "buy" or "Sell"
    QString jyrq;  // bar date as in the quote file
    QString gpdm;  // stock code
    QString mmsl;  // quantity
    QString cjjg;  // execution price
    QString yl;    // profit of a sale, empty on a buy
    QString ylb;   // profit ratio, empty on a buy
    QString sxf;   // fees
    QString zjfse; // cash moved (negative for a buy)
    QString zjye;  // cash after the order
    QString jyjg;  // holding interval in bars
    QString czsj;  // wall-clock time the row was written
    QString jyly;  // the reason the user typed
    QString guid;  // ShortGuid of the row
    QString tplj;  // path of the chart picture, relative to the program folder
};

// One equity snapshot of `property`.
struct EquityRow {
    QString sNo;       // serial "%.4d": rows of the whole table + 1
    QString sProperty; // cash at that moment
    QString sTime;     // "yyyyMMddhhmmss"
    QString sGuid;     // ShortGuid of the row
    QString sUsername; // account name
};

// The data module: the one connection to AppDir() + "log.mdb" (SQLite through Qt SQL) and every
// statement the program issues on it, but for the journal's bulk reads (journal/JournalQueries),
// which run on this connection.
//
// Reach it through DM::instance(). The connection opens on the first statement and follows
// AppDir(): when the program folder changes (tests call setAppDir), the next statement closes the
// old file and opens the one in the new folder. A missing log.mdb is created with its three
// tables; an existing file is opened as it is.
//
// Errors: every function that touches the database shows a failure itself through ShowError
// (the database's own message) and then returns false or an empty optional; the caller just
// stops its action. Writes run in a transaction, so a failed action changes nothing.
// Values are always bound as parameters: a name holding quotes or SQL text stays one literal.
// Text compares ignore letter case (every column is COLLATE NOCASE), as do identifiers.
class DM final {
public:
    static DM& instance();

    DM(const DM&) = delete;
    DM& operator=(const DM&) = delete;
    ~DM();

    // The open connection (opened on demand); an invalid database after an error was shown.
    // Meant for tests and for table models; statements belong in this module.
    QSqlDatabase connection();
    // Closes the file (it is reopened by the next statement).
    void close();
    // The file behind the connection: AppDir() + "log.mdb".
    static QString databasePath();

    // --- TUser ---
    // Adds one account row. On failure the message is "向表TUser新增数据时出错: " followed by the
    // database's message.
    bool insertUser(const QString& userName, const QString& passwordDigest, const QString& guid,
                    const QString& zzc);
    // Every user name, in the order of the table.
    std::optional<QStringList> userNames();
    // Whether a row with this name exists (names compare without case).
    std::optional<bool> userExists(const QString& userName);
    // Whether name and password digest match a row: the login check and the old-password check.
    std::optional<bool> credentialsMatch(const QString& userName, const QString& passwordDigest);
    // Stores a new password digest for the user (no row: nothing changes, still true).
    bool setPassword(const QString& userName, const QString& passwordDigest);
    // Deletes the user's row, then the user's journal rows, then the user's equity rows, all or
    // nothing.
    bool deleteUser(const QString& userName);

    // --- jyrz and property ---
    // Deletes the account's journal rows and then its equity rows, all or nothing (account reset).
    bool deleteJournalAndEquity(const QString& accountName);
    // Row counts of the whole tables (all accounts): the serials are counted from them.
    std::optional<int> journalRowCount();
    std::optional<int> equityRowCount();
    // Appends one row each; the caller fills every value.
    bool appendJournalRow(const JournalRow& row);
    bool appendEquityRow(const EquityRow& row);
    // An order's rows in one transaction: its journal row and, for a sale that closed the trade
    // cycle, the equity row. Either both are stored or neither.
    bool appendOrderRows(const JournalRow& journal, const std::optional<EquityRow>& equity);
    // The database part of an account reset in one transaction: deletes the account's journal
    // rows, then its equity rows, then appends `first` with SNo counted after the deletes (rows
    // of the whole table + 1, "%.4d"). Returns the row as stored; nothing changes on failure.
    std::optional<EquityRow> resetAccount(const QString& accountName, EquityRow first);
    // The account's journal in serial order (text order of xh).
    std::optional<QList<JournalRow>> journalOf(const QString& accountName);
    // The same statement into a model for the journal grid (columns named as in the table).
    bool selectJournal(QSqlQueryModel& model, const QString& accountName);
    // The user's equity snapshots in time order; those of one second in the order stored.
    std::optional<QList<EquityRow>> equityOf(const QString& userName);

private:
    DM() = default;

    bool ensureOpen(QString* error);
    bool createDatabase(const QString& path, QString* error);
    // Prepares and runs text with values bound in order; shows the error with prefix on failure.
    bool run(QSqlQuery& query, const QString& text, const QStringList& values,
             const QString& errorPrefix = {});
    // Runs the statements in one transaction; shows the error and rolls back on failure.
    bool runInTransaction(const QList<QPair<QString, QStringList>>& statements,
                          const QString& errorPrefix = {});
    // Runs body inside one transaction and commits when it returns true; rolls back otherwise.
    // body reports its own statement errors (run() does); the transaction's are shown here.
    bool transact(const std::function<bool(QSqlQuery&)>& body, const QString& errorPrefix = {});
    std::optional<bool> anyRow(const QString& text, const QStringList& values);
    std::optional<int> countRows(const QString& table);

    QString m_openPath;
};
