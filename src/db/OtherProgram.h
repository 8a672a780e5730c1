#pragma once

#include "Sqlite.h"

#include <QList>
#include <QString>
#include <QStringList>

// log.mdb as another program holds it, for the tests of everything above the database layer: a
// second connection that locks the file, reads beside it, breaks its tables and checks it. Every
// statement of these tests lives here, with the program's own. Table names are the tests' fixed
// ones. Each returns false (or -1) when the statement failed.
class OtherProgram {
public:
    // The log.mdb of the program folder (AppDir()) unless another path is given.
    explicit OtherProgram(const QString& path = QString());

    // An exclusive lock: neither our reads nor our writes get through until release().
    bool lockAll();
    // A writer of its own (a row of TUser "writing" not yet committed): our writes wait and fail,
    // our reads pass.
    bool beginWriting();
    // A reader in the middle of a read: our commit cannot take the file.
    bool holdReading();
    // Ends what the three above began.
    void release();

    // Every insert into `table` fails with `message` until allowInserts().
    bool refuseInserts(const QString& table, const QString& message);
    bool allowInserts(const QString& table);
    bool dropTable(const QString& table);
    bool dropIndexes();

    int tableCount();
    int indexCount();
    // The rows of `table` (every column as text), and whether each value is stored as text.
    QList<QStringList> rows(const QString& table);
    bool allText(const QString& table);
    // The xh of the account's journal rows as SQLite orders them by `orderBy` ("cjjg desc, xh"): what
    // the program's own orders are held against.
    QStringList serialsOrderedBy(const QString& account, const QString& orderBy);
    // SQLite's own check of the file.
    bool integrityOk();

private:
    int number(const QString& query);
    sqlite::Connection m_db;
};
