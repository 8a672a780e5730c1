#pragma once

#include <QtGlobal>

class AccountModel;

// Position sizing: a fraction of a base quantity, rounded down to whole lots of 100 shares.
// fractionIndex is the item index of a fraction box: 0 "1/10", 1 "1/5", 2 "1/3", 3 "1/2", 4 "1".
// An index outside 0..4 (the box's text matches no item) gives 0, which the order then refuses.
qint64 sizeQuantity(double base, int fractionIndex);

// The buy box's sizing: a fraction of the biggest affordable quantity (edtzdkm, 0 when not a
// number) into edtmmsl as general number text.
void cbb1Click(AccountModel& account);
// The sell box's sizing: a fraction of the shares held (edtcc, 0 when not a number).
void cbb2Click(AccountModel& account);
