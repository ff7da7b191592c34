// Which supplementary pages the current CTAP's return needs.
#include "outputs/ct600/CT600RequiredPages.h"

#include "busobjects/AboveTheLine.h"
#include "busobjects/Reconciliation.h"
#include "recordstore/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/ResearchAndDevelopmentRead.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/losses/InsuranceDataAccess.h"
#include "records/pages/losses/TaxAvoidanceDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"

namespace {

// The "no" code of each page's print choice, A to L.
constexpr std::int32_t kNeverCodes[12] = {2, 5, 8, 11, 14, 17, 20, 29, 37, 35, 39, 42};

}  // namespace

std::int32_t SupplementaryPageNeverCode(int page) { return page >= 0 && page < 12 ? kNeverCodes[page] : -1; }

bool CT600CHoldsGroupRelief(const CT600Struct& r) {
    // Page C holds the claims to group relief and what is surrendered. The surrender's consent names default to
    // the declarant's, which marks the block as holding data: it counts only when something is surrendered.
    return r.schedule_c_part_1.has_data == 1 ||
           (r.group_relief_surrendered.has_data == 1 && GroupReliefSurrenderedHasSurrenders(r.group_relief_surrendered));
}

int LoadCT600DataAndRequiredPages(bool force) {
    const std::int32_t code = g_CurrentCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0;
    const G_CURRENCY& client = g_CTaxCurrency;
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));

    // The readers' answers are not consulted: what counts is the data-present marks they leave in the record.
    const counted_ptr<CCorpLoan> loans = busobjects::GetCorpLoan(client.client_ref, client.period_id, ctapNo);
    (void)ReadControlledForeignCompanies(code, force);
    (void)ReadScheduleC1(code, force);
    (void)ReadSurrenderedGroupRelief(code);
    (void)ReadScheduleCPart3(code, force);
    (void)ReadEUFTSurrender(code, force);
    (void)ReadInsurance(code, force);
    (void)ReadCharityExemptions(code, force);
    (void)ReadCharityRepayments(code, force);
    (void)ReadCharityIncomeExpenditure(code, force);
    (void)ReadCharityAssets(code, force);
    (void)ReadTonnageTaxInfo(code, force);
    (void)ReadTonnageTaxProfits(code, force);
    (void)ReadRelevantShippingProfits(code, force);
    (void)ReadInvestmentRelief(code, force);
    (void)ReadReliefForLosses(code);
    (void)ReadDeferralRelief(code, force);
    (void)ReadNorthernIreland(code, force);
    (void)ReadCrossBorderRoyalties(code, force);
    (void)ReadRingFenceTrades(code, force);
    (void)ReadRestitutionTax(code, force);
    (void)CT600ReadResearchAndDevelopment(code, force);
    // The franked investment income and the associated companies as the computation last left them: box 620 and
    // the return state the FII the marginal relief took, not what the record held when it was loaded.
    (void)ReadTaxCalculation(code);

    CT600Summary& summary = r->summary;
    for (std::int16_t& flag : summary.supplementary_page_required) flag = 0;

    // What each page holds. Pages whose data have no store in this build (the EUFT parts of C) count as holding
    // none.
    bool present[12] = {};
    // Page K: restitution interest keyed for the CTAP, whose restitution tax goes in box 527.
    present[kPageK] = HasRestitutionInterest(r);
    present[kPageA] = loans != nullptr && loans->RequiredCT600A();
    present[kPageB] = r->controlled_foreign_companies.data_present == 1;
    present[kPageC] = CT600CHoldsGroupRelief(*r);
    // Page E from the April 2015 return: its content is filed only with the claim to exemption (its first part), as
    // its pages refuse it without; a page E of figures alone is not enclosed.
    {
        const CharityExemptionsBlock claim = CharityExemptionsOf(*r);
        present[kPageE] = HasCharityData(*r) &&
                          (!CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(GetCTAPStartDate(code)) ||
                           (claim.exemption_claimed == 1 && (claim.all_exempt == 1 || claim.some_not_exempt == 1)));
    }
    // Page F of the version-3 return holds the tonnage tax information only beside its relevant shipping profits or
    // its ships' profits (the information alone, as a bring forward leaves it, is not a page the return may carry).
    const bool tonnageFigures = r->tonnage_tax.profits.has_data != 0 || RelevantShippingProfitsOf(*r).has_data != 0;
    present[kPageF] = tonnageFigures || (TonnageTaxInfoOf(*r).has_data != 0 && CTAPStartsBeforeLegislationDate(code));
    present[kPageG] = r->investment_relief.has_data == 1 || r->relief_for_losses_on_shares.has_data == 1 ||
                      r->deferral_relief.has_data == 1 ||
                      (r->northern_ireland.has_data != 0 && r->company_information.ni_trading_activity == 1);
    present[kPageD] = InsuranceOf(*r).has_data != 0;
    present[kPageH] = r->cross_border_royalties.rows != nullptr;
    present[kPageI] = r->ring_fence_trades.data_present != 0;
    // Page L: an expenditure credit the CTAP claims, receives from the group or brings forward.
    const counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(client.client_ref, client.period_id, ctapNo, 0);
    // The page is enclosed only with the steps the return states (the credit the computation takes).
    present[kPageL] = atl->EnsurePopulated(false) && atl->GetShouldPrintReport() &&
                      ResearchAndDevelopmentReportInfoOf(code, r)->HasExpenditureCreditSteps();
    // An SME's payable R&D tax credit is claimed on the CT600L as well (its SME part): the return's payable credit
    // (box 875) is taken only with the page enclosed and equal to the page's balance payable.
    if (!present[kPageL]) {
        const counted_ptr<CReconciliation> reconciliation =
            busobjects::GetReconciliation(client.client_ref, client.period_id, ctapNo, 0, 0, 0);
        present[kPageL] = reconciliation != nullptr && reconciliation->EnsurePopulated(false) &&
                          kqdoubcmp(reconciliation->GetRAndDAndVaccTaxCreditPostLegislation(), 0.0) > 0;
    }

    for (int page = 0; page < 12; ++page) {
        if (page == kPageJ) continue;  // decided from the tax-avoidance schemes below
        const std::int32_t choice = summary.supplementary_page_included[page];
        if (choice != SupplementaryPageNeverCode(page) && present[page]) summary.supplementary_page_required[page] = 1;
    }
    // A claim to group relief is made, and a surrender consented to, only on the CT600C (FA 1998 Sch 18 paras 67,
    // 70): the return that carries box 310 or 312 or the surrender needs the page whatever its print choice, and
    // states it enclosed (box 105).
    if (present[kPageC]) summary.supplementary_page_required[kPageC] = 1;
    // Ring-fence profits make page I needed whatever its print choice.
    if (r->tax_calculation.ring_fence_fy1.profit != 0.0 || r->tax_calculation.ring_fence_fy2.profit != 0.0)
        summary.supplementary_page_required[kPageI] = 1;
    // Page J: a valid scheme of the period disclosed for this CTAP, unless the page is never to be printed.
    if (summary.supplementary_page_included[kPageJ] != SupplementaryPageNeverCode(kPageJ)) {
        const TaxAvoidanceContainerHold hold(client.client_ref, static_cast<long>(client.period_id));
        const CTAPNo ctap = static_cast<CTAPNo>(ctapNo);
        for (std::size_t i = 0; hold.get() != nullptr && i < hold.get()->Size(); ++i) {
            const TaxAvoidanceData_Corp* s = hold.get()->Scheme(i);
            if (s != nullptr && s->IsValid() && s->IsFor(ctap, client.period_id)) {
                summary.supplementary_page_required[kPageJ] = 1;
                break;
            }
        }
    }
    return 0;
}
