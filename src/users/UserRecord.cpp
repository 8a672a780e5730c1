/*
 * Passes the four fields to the connection's insertUser in one call.
 */
#include "UserRecord.h"

#include "Database.h"

DbStatus UserRecord::InsertUser() const {
    return m_connection.insertUser(userName, password, guid, zzc);
}
