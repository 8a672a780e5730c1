/*
 * Writes the fields' account row through the connection's insertUser.
 */
#include "TTUser.h"

#include "DM.h"

DbStatus TTUser::InsertUser() const {
    return m_connection.insertUser(userName, password, guid, zzc);
}
