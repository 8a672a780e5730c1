#pragma once

#include "DbResult.h"

#include <QString>

class Database;

// One new account row of TUser. The caller fills the fields and calls InsertUser once; the
// connection is the data module's and is not owned.
class UserRecord {
public:
    explicit UserRecord(Database& connection) : m_connection(connection) {}

    QString userName; // as typed, case kept
    QString password; // already PasswordDigest of the password, never the plain text
    QString guid;     // ShortGuid()
    QString zzc;      // "10000"

    // Writes the row. On failure nothing was written and the status carries the error to show,
    // "向表TUser新增数据时出错: " followed by the database's message; nothing is shown here.
    DbStatus InsertUser() const;

private:
    Database& m_connection;
};
