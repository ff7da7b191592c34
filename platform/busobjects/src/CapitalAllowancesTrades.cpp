// The trade side of the capital allowances object: moving an object to another trade and clearing the figures a
// business total is added up into.
#include "busobjects/CapitalAllowances.h"

void CCapitalAllowances::SetMultipleTradeID(long tradeId) {
    trade_ = static_cast<std::uint32_t>(tradeId > 0 ? tradeId : 0);
    read_ = false;
    populated_ = false;
}

void CCapitalAllowances::ResetFigures() {
    const double size = f_.CompanySize;
    f_ = CapitalAllowancesFigures{};
    f_.CompanySize = size;
}
