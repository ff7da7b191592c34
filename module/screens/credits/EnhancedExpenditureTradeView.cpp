/*
 * Supplies helpers for the enhanced expenditure form: setting field appearance, filling its two
 * pickers and running the research and development overview. The overview is the main path: its
 * parameters are packed from the CTAP's context, and once it is confirmed the chosen trade's
 * figures go to the caller while the credits go to the business-wide reconciliation, which is
 * stored at once. A warning about an incomplete SME claim comes last and does not change the
 * result.
 */
#include "screens/credits/EnhancedExpenditureTradeView.h"

#include "busobjects/AboveTheLine.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/Reconciliation.h"
#include "bustax/writeaccess.h"
#include "bustaxdialogs/ResearchAndDevelopmentWrapper.h"
#include "computation/credits/EnhancedExpenditure.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"
#include "records/client/CTAPAccessors.h"
#include "screens/client/PageForms.h"
#include "screens/credits/ResearchAndDevelopmentEntry.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

#include <cstdio>
#include <string>

namespace W = Orba::Tax::Wrappers;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// Hiding wins over showing and greying over enabling when both bits are set; with neither bit of a
// pair, that state is left as it was. So 0x208 only enables a field and 0x104 only greys it, and
// neither touches visibility.
void SetFieldAppearance(fp_FIELD& field, unsigned flags) {
    if (flags & 0x2) field.show(false);
    else if (flags & 0x1) field.show(true);
    if (flags & 0x4) field.enable(false);
    else if (flags & 0x8) field.enable(true);
}

void FillCTAPPicker(fp_CTAPPICKER_FIELD& picker, CTAPNo ctap) {
    FillCTAPPeriodCombo(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)),
                        picker);
    // A CTAP whose numeric value is 0 selects nothing, leaving the picker as the fill left it.
    if (CCTAPEnumerationSupport::CTAPEnumToNumericValue(ctap, false) != 0) picker.setSelectedCTAP(static_cast<int>(ctap));
}

void FillTradePicker(fp_MULTIPLETRADEPICKER_FIELD& picker, const PMCO_INT_REF& client,
                     const EnhancedExpenditureTrades& trades, long ctapStart, long ctapEnd) {
    picker.Populate();
    // A single entry is not enough to count as a filled list, since the picker also carries its
    // "Not selected" choice.
    if (picker.count() > 1) return;  // the shared library gave the trades
    // Fallback that keeps only trades with figures: if trades 3 and 5 are read and the set holds
    // only 5, just trade 5 is added.
    for (const CMultipleTrade& t : CMultipleTrade::ReadTrades(client, ctapStart, ctapEnd))
        if (trades.Trades().count(t.GetMultipleTradeId()) != 0) picker.add_mapping(t.GetName(), t.GetMultipleTradeId());
}

// The two outputs are left untouched when the overview is cancelled or write access is lacking.
// The target is changed in memory and not stored here, unlike the reconciliation.
bool OpenEnhancedExpenditureRAndDOverview(CTAPNo ctap, long tradeId, CCapitalAllowances* target,
                                          std::int16_t companySize, bool figuresKeptInView, double* rAndDCT600,
                                          double* rAndDAdjustment) {
    const ResearchAndDevelopmentContext context = MakeResearchAndDevelopmentContext(ctap);
    CT600Struct* record = GetCT600StructForCTAP(context.code);
    // Trade id 0 here and for the reconciliation below, because the credits belong to the whole
    // business even when a single trade's figures are being edited.
    const counted_ptr<CAboveTheLine> aboveTheLine =
        busobjects::GetAboveTheLine(context.client, context.periodId, static_cast<int>(ctap), 0);
    static_cast<void>(aboveTheLine->EnsurePopulated(true));  // a CTAP without figures carries nothing forward
    W::ResearchAndDevelopmentWrapper wrapper(
        W::PackRAndDWrapperParameters(MakeWrapperParameters(context, record, *aboveTheLine)));
    // The credit limit and the display-only setting have to be in place before the overview opens.
    wrapper.LimitPayableCredit(PayableCreditLimitOf(context, record));
    if (!figuresKeptInView) wrapper.ShowTradeFiguresOnly();
    if (!wrapper.OpenOverviewTab()) return false;
    // Tested after the overview, so it can still be opened for reading without write access.
    if (!write_access()) return bustax::ReportNoWriteAccess("the research and development figures", __FILE__, __LINE__);
    const W::RAndDValues values = W::UnpackRAndDValues(wrapper.GetValues(static_cast<int>(tradeId)));
    *rAndDCT600 = RoundEnhancedExpenditure(values.RAndDEnhancedExpenditureCT600);
    *rAndDAdjustment = RoundEnhancedExpenditure(values.RAndDEnhancedExpenditureAdjDI);
    if (target != nullptr) {
        static_cast<void>(target->EnsurePopulated(true));  // figures held stay; a new object holds zeros
        target->SetRAndDEnhancedExpenditureCT600(*rAndDCT600);
        target->SetRAndDEnhancedExpenditureAdjDI(*rAndDAdjustment);
    }
    // The credits: the reconciliation is stored here, so they are kept even when the form is then cancelled.
    const counted_ptr<CReconciliation> reconciliation = busobjects::GetReconciliation(
        context.client, context.periodId, static_cast<int>(ctap), context.periodStart, context.periodEnd, 0);
    // Puts the credits into the reconciliation and the return record; it must succeed before the
    // reconciliation is stored.
    if (!UpdateReconciliationResearchAndDevelopmentCredit(context.client, context.periodId, ctap,
                                                          context.periodStart, context.periodEnd, values,
                                                          reconciliation, record, companySize))
        return false;
    if (!reconciliation->EnsurePersisted()) return false;
    const ctap_datastruct* result = GetCTAPDataForCTAP(context.code);
    // Uses the unrounded figures. Without CTAP data the start day is passed as 0, so the rule for
    // periods from 1 April 2023 does not apply.
    const std::string warning = SMEClaimWarning(companySize, values.PreApril2020QualifyingExpenditure,
                                                values.RAndDEnhancedExpenditureCT600,
                                                result != nullptr ? result->ctap_start.GetDay() : 0);
    if (!warning.empty()) wp_messagebox("Research and Development", warning.c_str());
    return true;
}

// A small company with 10,000 qualifying and 0 enhanced gets the first message, for £10000.00.
// With 0 qualifying and 8,600 enhanced it gets the second if the CTAP starts on 1 April 2023, but
// nothing if it starts on 31 March 2023. Both figures present, or both zero, give an empty string.
std::string SMEClaimWarning(std::int16_t companySize, double qualifying, double enhanced, std::int32_t ctapStart) {
    if (companySize != kCompanySizeSmall && companySize != kCompanySizeMedium) return {};
    char text[400];
    if (qualifying > 0.0 && enhanced <= 0.0) {
        std::snprintf(text, sizeof text,
                      "The R&D expenditure qualifying for SME relief (box 659) of £%.2f has no R&D enhanced "
                      "expenditure (box 660): no additional deduction is given. Key the enhanced expenditure "
                      "claimed on it.",
                      qualifying);
        return text;
    }
    if (enhanced > 0.0 && qualifying <= 0.0 && ctapStart >= taxdata::DayNumber(2023, 4, 1))
        return "The R&D enhanced expenditure (box 660) of a period from 1 April 2023 is filed with the R&D "
               "expenditure qualifying for SME relief (box 659), which is not keyed. Key the qualifying expenditure "
               "in the Research and Development overview.";
    return {};
}
