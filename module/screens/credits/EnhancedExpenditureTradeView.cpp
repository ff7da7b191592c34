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

namespace W = Orba::Tax::Wrappers;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

void SetFieldAppearance(fp_FIELD& field, unsigned flags) {
    if (flags & 0x2) field.show(false);
    else if (flags & 0x1) field.show(true);
    if (flags & 0x4) field.enable(false);
    else if (flags & 0x8) field.enable(true);
}

void FillCTAPPicker(fp_CTAPPICKER_FIELD& picker, CTAPNo ctap) {
    FillCTAPPeriodCombo(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)),
                        picker);
    if (CCTAPEnumerationSupport::CTAPEnumToNumericValue(ctap, false) != 0) picker.setSelectedCTAP(static_cast<int>(ctap));
}

void FillTradePicker(fp_MULTIPLETRADEPICKER_FIELD& picker, const PMCO_INT_REF& client,
                     const EnhancedExpenditureTrades& trades, long ctapStart, long ctapEnd) {
    picker.Populate();
    if (picker.count() > 1) return;  // the shared library gave the trades
    for (const CMultipleTrade& t : CMultipleTrade::ReadTrades(client, ctapStart, ctapEnd))
        if (trades.Trades().count(t.GetMultipleTradeId()) != 0) picker.add_mapping(t.GetName(), t.GetMultipleTradeId());
}

bool OpenEnhancedExpenditureRAndDOverview(CTAPNo ctap, long tradeId, CCapitalAllowances* target,
                                          double* rAndDCT600, double* rAndDAdjustment) {
    const ResearchAndDevelopmentContext context = MakeResearchAndDevelopmentContext(ctap);
    CT600Struct* record = GetCT600StructForCTAP(context.code);
    const counted_ptr<CAboveTheLine> aboveTheLine =
        busobjects::GetAboveTheLine(context.client, context.periodId, static_cast<int>(ctap), 0);
    static_cast<void>(aboveTheLine->EnsurePopulated(true));  // a CTAP without figures carries nothing forward
    W::ResearchAndDevelopmentWrapper wrapper(
        W::PackRAndDWrapperParameters(MakeWrapperParameters(context, record, *aboveTheLine)));
    if (!wrapper.OpenOverviewTab()) return false;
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
    if (!UpdateReconciliationResearchAndDevelopmentCredit(context.client, context.periodId, ctap,
                                                          context.periodStart, context.periodEnd, values,
                                                          reconciliation, record))
        return false;
    return reconciliation->EnsurePersisted();
}
