#include "ShortGuid.h"

#include <QUuid>

QString ShortGuid() {
    // Registry form is 38 characters "{XXXXXXXX-...}"; characters 2 to 32 (1-based) are kept.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().mid(1, 31);
}
