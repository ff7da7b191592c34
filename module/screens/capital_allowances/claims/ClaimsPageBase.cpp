/*
 * Common ground of the claims pages: the picker, the CTAP on show and the shared collection, with
 * two checks that derived pages call from field_exit. SetCollection must come before anything that
 * uses Claims(), since the constructor leaves the collection unset.
 */
#include "computation/capital_allowances/claims/ClaimsPages.h"

#include <string>

#include "records/client/CTAPAccessors.h"
#include "screens/client/PageForms.h"
#include "taxdata/daynumber.h"
#include "winctl/boxes.h"

ClaimsPageBase::ClaimsPageBase(int dialogId, long pickerId, std::int32_t periodId, std::int32_t periodStart,
                               CTAPNo ctap)
    : fp_FORM(dialogId), picker_(pickerId, periodId, periodStart, false), ctap_(ctap) {
    picker_.setCTAPs(CTAPPeriodLines());
}

std::int32_t ClaimsPageBase::code() const {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
}

// The picker is set back to ctap_ first because LoadCTAP takes its CTAP from the picker.
void ClaimsPageBase::SetCollection(ClaimsCollection claims) {
    claims_ = std::move(claims);
    picker_.setSelectedCTAP(static_cast<int>(ctap_), false);
    LoadCTAP();
}

CClaimsForCapitalAllowances& ClaimsPageBase::Claims() { return claims_->Get(static_cast<int>(ctap_)); }

bool ClaimsPageBase::RefusedOutOfRange(long field) {
    const fp_FIELD* f = find_field(field);
    if (f == nullptr || f->type() != FP_TYPE_MONEY) return false;
    // Only the upper bound is tested; the amount stays in the field and the caller reloads.
    if (static_cast<const fp_MONEY_FIELD*>(f)->get_null_money_value() <= FP_MONEY_MAX) return false;
    wp_messagebox("Error", "^eMoney value entered out of range");
    return true;
}

bool ClaimsPageBase::RefusedRenovationAfterItsEnd(long field, long allowance, long charge, const char* boxes) {
    if (field != allowance && field != charge) return false;
    auto* f = static_cast<fp_MONEY_FIELD*>(find_field(field));
    if (f == nullptr || f->type() != FP_TYPE_MONEY || f->get() == 0.0) return false;
    // A CTAP starting on 31 March 2017 may hold the amounts, one starting on 1 April 2017 may not.
    // Zero passes for either.
    if (GetCTAPStartDate(code()) < taxdata::DayNumber(2017, 4, 1)) return false;
    const std::string text = std::string("^eBusiness premises renovation allowances and charges (boxes ") + boxes +
                             ") are for periods starting before 1 April 2017, when the allowance ended: the return of "
                             "a period starting on or after that date cannot hold them.";
    wp_messagebox("Business premises renovation", text.c_str());
    f->set(0.0);
    return true;
}
