#include "computation/capital_allowances/claims/ClaimsPages.h"

#include "screens/client/PageForms.h"
#include "winctl/boxes.h"

ClaimsPageBase::ClaimsPageBase(int dialogId, long pickerId, std::int32_t periodId, std::int32_t periodStart,
                               CTAPNo ctap)
    : fp_FORM(dialogId), picker_(pickerId, periodId, periodStart, false), ctap_(ctap) {
    picker_.setCTAPs(CTAPPeriodLines());
}

std::int32_t ClaimsPageBase::code() const {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
}

void ClaimsPageBase::SetCollection(ClaimsCollection claims) {
    claims_ = std::move(claims);
    picker_.setSelectedCTAP(static_cast<int>(ctap_), false);
    LoadCTAP();
}

CClaimsForCapitalAllowances& ClaimsPageBase::Claims() { return claims_->Get(static_cast<int>(ctap_)); }

bool ClaimsPageBase::RefusedOutOfRange(long field) {
    const fp_FIELD* f = find_field(field);
    if (f == nullptr || f->type() != FP_TYPE_MONEY) return false;
    if (static_cast<const fp_MONEY_FIELD*>(f)->get_null_money_value() <= FP_MONEY_MAX) return false;
    wp_messagebox("Error", "^eMoney value entered out of range");
    return true;
}
