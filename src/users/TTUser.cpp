#include "TTUser.h"

#include "DM.h"

bool TTUser::InsertUser() const {
    return m_connection.insertUser(userName, password, guid, zzc);
}
