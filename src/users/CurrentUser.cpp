/*
 * Keeps the login name in one function-local static, which setUserName replaces and
 * HoldsDeleteRight compares with "admin".
 */
#include "CurrentUser.h"

namespace {
QString& current() {
    static QString name;
    return name;
}
} // namespace

const QString& UserName() {
    return current();
}

void setUserName(const QString& name) {
    current() = name;
}

bool HoldsDeleteRight() {
    return current() == QLatin1String("admin");
}
