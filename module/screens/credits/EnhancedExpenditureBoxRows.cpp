/*
 * Decides from the CT600 version, company size and trade view whether one box-number label is
 * shown, with the vaccine research row also depending on the CTAP's start.
 */
#include "screens/credits/EnhancedExpenditureBoxRows.h"

#include "busobjects/CapitalAllowances.h"
#include "taxdata/LegislationDates.h"

bool IsBoxNumberRowVisible(int kind, bool post2015, bool multi, long view, long size, std::int32_t ctapStart) {
    // These are not opposites: for several trades, a view that is neither 10 nor 20 makes both
    // false, so rows 675 and 680 can still show.
    const bool oneTradeShown = multi && view == kEnhancedExpenditureTradeView;
    const bool wholeBusiness = !multi || view == kEnhancedExpenditureBusinessTotalView;
    switch (kind) {
        case kBoxRow680:
            return size == kCompanySizeLarge && !oneTradeShown &&
                   CBusinessTaxLegislation::DoesVaccineResearchApply(ctapStart, static_cast<int>(size));
        case kBoxRow675:
            return (size == kCompanySizeSmall || size == kCompanySizeMedium) && !oneTradeShown;
        case kBoxRow665:
            return post2015 && wholeBusiness;
        case kBoxRow685:
            return wholeBusiness;
        case kBoxRow660:
            return post2015 && wholeBusiness;
        case kBoxRow670:
            return wholeBusiness;
        default:
            return false;
    }
}
