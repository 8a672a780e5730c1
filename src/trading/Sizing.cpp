#include "Sizing.h"

#include "AccountModel.h"
#include "NumberText.h"

#include <cmath>
#include <limits>

qint64 sizeQuantity(double base, int fractionIndex) {
    // Divisor per item: the fraction's denominator in lots of 100 shares.
    static const int divisors[] = {1000, 500, 300, 200, 100};
    if (fractionIndex < 0 || fractionIndex > 4)
        return 0;
    const double lots = std::trunc(base / divisors[fractionIndex]);
    // Far beyond any cash a user types; kept inside 64 bits rather than overflowing.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 100);
    if (!(std::fabs(lots) < limit))
        return 0;
    return qint64(lots) * 100;
}

void cbb1Click(AccountModel& account) {
    const double base = account.read(AccountField::MaxAffordable, 0);
    account.setText(AccountField::OrderQuantity,
                    formatGeneral(double(sizeQuantity(base, account.buyFraction()))));
}

void cbb2Click(AccountModel& account) {
    const double base = account.read(AccountField::SharesHeld, 0);
    account.setText(AccountField::OrderQuantity,
                    formatGeneral(double(sizeQuantity(base, account.sellFraction()))));
}
