// The tax lines and the return record of a computed CTAP, as the module's face offers them.
#include <utility>

#include "bustax/btshfunctions.h"
#include "records/client/CTAPAccessors.h"
#include "computation/CTAPComputation.h"
#include "computation/capital_allowances/assets/AssetsHeldAtCessation.h"
#include "computation/capital_allowances/assets/FullExpensingDisposals.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "ctax/figures.h"
#include "records/pages/return/TaxPayable.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace ctax {

namespace {

// An amount to the penny (halves away from zero), never -0.
double Money(double amount) {
    // Adding 0 turns a rounded -0.00 into 0.00.
    return kqround(amount, 2, 2) + 0.0;
}

std::int32_t ReturnCode(const ctap_datastruct& r) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(static_cast<int>(r.ctap_no))));
}

}  // namespace

TaxLines ReadTaxLines(G_CURRENCY* client, const ctap_datastruct& r) {
    TaxLines t;
    const int ctapNo = static_cast<int>(r.ctap_no);
    const std::int32_t code = ReturnCode(r);
    const CorporationTaxChargeableLines lines = GetCorporationTaxChargeableLines(client, ctapNo);
    for (int k = 0; k < 2; ++k) {
        SliceTax& y = t.years[k];
        y.financial_year = k == 0 ? r.fy1_year : r.fy2_year;
        if (r.fy_slices == nullptr || r.fy_slices[k].days == 0 || y.financial_year == 0) continue;
        const FinancialYearSlice* slice = &r.fy_slices[k];
        y.present = true;
        y.profits = Money(slice->profits);
        y.taxed_profits = BTSHFunctions::round(slice->profits);
        const auto partOf = [](const SliceComponentTax& c) { return TaxedPart{c.profits, c.rate, Money(c.tax)}; };
        y.main_part = partOf(MainSliceComponent(slice, code));
        y.ring_fence_part = partOf(RingFenceSliceComponent(slice, code));
        y.northern_ireland_part = partOf(NorthernIrelandSliceComponent(slice, code));
        y.main = y.main_part.tax;
        y.ring_fence = y.ring_fence_part.tax;
        y.northern_ireland = y.northern_ireland_part.tax;
        // The rate the year's tax was worked at: the company's rate unless all its taxed profits are of one other
        // part (ring-fence or Northern Ireland profits).
        y.rate = GetSliceRateByCompanyType(slice, code);
        if (y.main_part.profits <= 0 && y.TaxedParts() == 1)
            y.rate = y.ring_fence_part.profits > 0 ? y.ring_fence_part.rate : y.northern_ireland_part.rate;
        y.tax = lines.year_tax[k];
    }
    t.corporation_tax = lines.corporation_tax;
    t.marginal_relief = lines.marginal_relief;
    t.ncd_tax_higher = lines.ncd_tax_higher;
    t.chargeable = lines.chargeable;

    // The reliefs in terms of tax down to the tax payable, worked out afresh from the computed figures.
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return t;
    record->deductions.loaded = 0;
    if (ReadDeductions(code) != 1) return t;
    const CT600Deductions& d = record->deductions;
    t.payable_known = true;
    t.reliefs = Money(d.TotalReliefsInTermsOfTax);
    t.community_investment_relief = Money(d.CommunityInvestmentRelief);
    t.double_taxation_relief = Money(d.DoubleTaxationRelief);
    t.group_relief = Money(record->deductions_and_reliefs.GroupRelief);
    t.group_relief_carried_forward = Money(record->deductions_and_reliefs.GroupReliefForCarriedForwardLosses);
    t.reliefs_limited = ReliefLimitWarnings(code);
    // A first-year tick on special rate plant kept from before the forms refused it is named, not dropped silently.
    if (client != nullptr)
        for (std::string& said : SpecialRateFirstYearTicksNotGiven(*client, r.ctap_start.GetDay(), r.ctap_end.GetDay()))
            t.reliefs_limited.push_back(std::move(said));
    // So is a disposal value taken as nil for plant still held when the trade ceased.
    if (client != nullptr)
        for (std::string& said : AssetsHeldAtCessation(*client, r)) t.reliefs_limited.push_back(std::move(said));
    t.net_liability = Money(d.NetCorporationTaxLiability);
    t.tax_chargeable = Money(d.TaxChargeable);
    t.income_tax_deducted = Money(d.IncomeTaxDeducted);
    t.tax_payable = Money(record->reconciliation.TaxPayable);
    t.income_tax_repayable = Money(d.IncomeTaxRepayable);
    CreditsAgainstTax credits;
    if (ReadCreditsAgainstTax(code, &credits)) {
        t.research_and_development_credit = Money(credits.research_and_development_credit);
        t.creatives_tax_credit = Money(credits.creatives_tax_credit);
        t.total_credits = Money(credits.total_credits);
        t.tax_outstanding = Money(credits.tax_outstanding);
        t.payable_rd_tax_credit = Money(credits.payable_rd_tax_credit);
        t.payable_rd_expenditure_credit = Money(credits.payable_rd_expenditure_credit);
        t.payable_creatives_tax_credit = Money(credits.payable_creatives_tax_credit);
        t.repayment_of_corporation_tax = Money(credits.repayment_of_corporation_tax);
    }
    return t;
}

const CT600Struct* ReturnRecordOf(const ctap_datastruct& r) { return GetCT600StructForCTAP(ReturnCode(r)); }

}  // namespace ctax
