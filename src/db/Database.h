#pragma once

#include "DbResult.h"
#include "Sqlite.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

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

// An order's rows: its journal row and, for a sale that closed the trade cycle, the equity row.
struct OrderRows {
    JournalRow journal;
    std::optional<EquityRow> equity;
};

// One order waiting for a price, as log.mdb keeps it in the table `WaitingOrders`; every value is text.
struct WaitingOrderRow {
    QString guid;     // ShortGuid of the order
    QString zhmc;     // account name
    QString gpdm;     // stock code the order was set on
    QString kind;     // "StopLoss", "TakeProfit", "BuyLimit" or "BuyStop"
    QString price;    // general number text
    QString quantity; // shares of a waiting buy; "0" for a stop-loss or take-profit
    QString reason;   // the reason typed when the order was set
    QString setAt;    // "yyyyMMddhhmmss" when it was set
};

// The data module: the one connection to AppDir() + "log.mdb" (SQLite through our own thin layer,
// Sqlite.h) and every statement the program issues on it.
//
// Reach it through Database::instance(). The connection opens on the first statement and follows
// AppDir(): when the program folder changes (tests call setAppDir), the next statement closes the
// old file and opens the one in the new folder. A missing log.mdb is created with its four
// tables; an existing file is opened as it is, except that a file from before the waiting orders
// gets their table (its other tables are left as they are).
//
// Errors are returned, never shown: a DbStatus or DbResult carries "log.mdb: " and SQLite's message
// (the user insert: its own prefix). Every write runs in a transaction (a savepoint inside an open
// Transaction), so a failed write changes nothing, and the error reaches the caller after the
// rollback. Values are always bound as parameters: a name holding quotes or SQL text stays one
// literal. Text compares ignore letter case (every column is COLLATE NOCASE), as do identifiers.
class Database final {
public:
    static Database& instance();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Closes the file (it is reopened by the next statement).
    void close();
    // The file behind the connection: AppDir() + "log.mdb".
    static QString databasePath();
    // Opens the file now (creating it when missing): what the program checks at start.
    DbStatus open();

    // One unit of work over several statements: begun by begin(), stored by commit(), rolled back
    // when it ends without a commit. The writes below run inside it while it is open.
    class Transaction {
    public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        Transaction(const Transaction&) = delete;
        ~Transaction();
        // Whether the transaction began; status() says why not.
        const DbStatus& status() const { return m_status; }
        explicit operator bool() const { return m_status.ok() && m_open; }
        DbStatus commit();
        void rollback();

    private:
        friend class Database;
        explicit Transaction(Database* dm);
        Database* m_dm;
        bool m_open = false;
        DbStatus m_status;
    };
    // Begins a write transaction at once (waiting for a writer of another program as a write does).
    Transaction begin();

    // --- TUser ---
    // Adds one account row. On failure the message is "向表TUser新增数据时出错: " followed by the
    // database's message.
    DbStatus insertUser(const QString& userName, const QString& passwordDigest, const QString& guid,
                        const QString& zzc);
    // Every user name, in the order of the table.
    DbResult<QStringList> userNames();
    // Whether a row with this name exists (names compare without case).
    DbResult<bool> userExists(const QString& userName);
    // Whether name and password digest match a row: the login check and the old-password check.
    DbResult<bool> credentialsMatch(const QString& userName, const QString& passwordDigest);
    // Stores a new password digest for the user (no row: nothing changes, still done).
    DbStatus setPassword(const QString& userName, const QString& passwordDigest);
    // Deletes the user's row, then the user's journal rows, equity rows and waiting orders, all or
    // nothing.
    DbStatus deleteUser(const QString& userName);

    // --- jyrz and property: writes ---
    // Row counts of the whole tables (all accounts): the serials are counted from them.
    DbResult<int> journalRowCount();
    DbResult<int> equityRowCount();
    // Orders' rows, all or nothing: each journal row and its equity row when it has one.
    DbStatus appendOrderRows(std::span<const OrderRows> orders);
    DbStatus appendOrderRows(const JournalRow& journal, const std::optional<EquityRow>& equity);
    // The database part of an account reset, all or nothing: deletes the account's journal rows,
    // equity rows and waiting orders, then appends `first` with SNo counted after the deletes (rows of the
    // whole table + 1, "%.4d"). Returns the row as stored.
    DbResult<EquityRow> resetAccount(const QString& accountName, EquityRow first);

    // Whether the user's journal holds a row with this guid, or the user's snapshots one with this
    // sGuid: whether the order or reset of that guid was committed.
    DbResult<bool> unitStored(const QString& userName, const QString& guid);

    // --- jyrz and property: reads ---
    // Called with each row's values as UTF-8 bytes (a missing value: empty), in result order. The
    // views hold only during the call. Values are read as bytes straight from SQLite, without a Qt
    // value per column: for a few thousand rows that copying costs several times SQLite's own work.
    using RowVisitor = std::function<void(std::span<const QByteArrayView> values)>;
    using KeyedRowVisitor = std::function<void(qint64 id, std::span<const QByteArrayView> values)>;

    // The column names of jyrz, in table order: the only names the reads below take.
    static const QStringList& journalColumns();

    // The row ids of the account's journal rows in xh order.
    DbResult<QList<qint64>> journalKeys(const QString& accountName);
    // Every column of the rows with these ids, in any order; a row that is gone is missing from
    // the result. `ids` receives the row id of each returned row.
    DbResult<QList<JournalRow>> journalRows(std::span<const qint64> keys, QList<qint64>* ids);
    // One column of the account's rows in xh order, with their ids.
    DbResult<QStringList> journalColumn(const QString& accountName, const QString& column,
                                        QList<qint64>* ids);
    // The account's rows in xh order, each with its row id and the values of `columns` (names of
    // journalColumns(); a name may repeat).
    DbStatus exportValues(const QString& accountName, const QStringList& columns,
                          const KeyedRowVisitor& visit);
    // The values of `columns` of the account's first `limit` rows in xh order (every row when
    // limit is below 0).
    DbStatus journalValues(const QString& accountName, const QStringList& columns, const RowVisitor& visit,
                           qint64 limit = -1);
    // sNo and sProperty of the user's snapshots in sTime order (those of one second as stored).
    DbStatus equityValues(const QString& userName, const RowVisitor& visit);

    // --- WaitingOrders ---
    // The account's waiting orders, in the order they were set (setAt, then insertion). A file that
    // has no table for them yet (read only since before they came) holds none.
    DbResult<QList<WaitingOrderRow>> waitingOrders(const QString& accountName);
    // Sets the account's order of row.kind: the one waiting of that kind for that account, if any, is
    // replaced; all or nothing.
    DbStatus setWaitingOrder(const WaitingOrderRow& row);
    // Deletes the account's orders with these guids; guids that are not there are ignored.
    DbStatus deleteWaitingOrders(const QString& accountName, const QStringList& guids);
    // Deletes every waiting order of the account.
    DbStatus clearWaitingOrders(const QString& accountName);

private:
    Database() = default;

    DbStatus ensureOpen();
    void closeAfterFailedWrite();
    // Runs body inside a savepoint (a transaction of its own when none is open): released when
    // body returns done, rolled back otherwise. `prefix` heads every error.
    DbStatus write(const std::function<bool(QString* error)>& body, const QString& prefix = {});
    // Runs a kept statement with values; false with *error.
    bool run(const QString& sql, const QStringList& values, QString* error);
    DbResult<bool> anyRow(const QString& sql, const QStringList& values);
    DbResult<int> countRows(const QString& table);
    bool countRows(const QString& table, int* count, QString* error);
    DbStatus visit(const QString& sql, const std::function<void(sqlite::Statement&)>& bind, int columns,
                   bool withId, const KeyedRowVisitor& visit);
    DbStatus failure(const QString& message) const;
    // Inside a write: makes the waiting orders' table when the file could not take it at opening.
    bool haveWaitingTable(QString* error);

    sqlite::Connection m_db;
    QString m_openPath;
    int m_transactions = 0; // open Transaction objects (0 or 1)
    // The waiting orders' table was there, or was made, when the file was opened.
    bool m_waitingTable = false;
};
