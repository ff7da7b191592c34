#include "computation/CorporationTaxComputation.h"

#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustax/ctaxlog.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "computation/TaxChargeableCalculation.h"
#include "pages/return/TaxCalculation.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

constexpr const char* kSource = "CorporationTaxComputation";

bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

std::int32_t CodeOf(int ctapNo) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
}

// The result record of CTAP number `ctapNo` along the client's chain; null when there is none.
ctap_datastruct* ResultOf(const G_CURRENCY* client, int ctapNo) {
    if (client == nullptr || ctapNo < 1) return nullptr;
    ctap_datastruct* r = client->ctap_data;
    for (int i = 1; r != nullptr && i < ctapNo; ++i) r = r->next;
    return r;
}

bool ReportNullSlice(const FinancialYearSlice* slice, int line) {
    if (slice != nullptr) return false;
    _BusTaxError(0, 373, 0, kSource, line);
    return true;
}

}  // namespace

bool CompanyIsCloseInvestmentHolding(int ctapNo) {
    const CT600Struct* r = GetCT600StructForCTAP(CodeOf(ctapNo));
    return r != nullptr && r->company_information.company_type == kCompanyTypeCloseInvestmentHolding;
}

double GetCTAPProfitsFigure(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr ? r->deductions_and_reliefs.profits : 0.0;
}

double GetSliceRateByCompanyType(const FinancialYearSlice* slice, std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || slice == nullptr) return 0.0;
    return r->company_information.company_kind == 1 ? slice->rate_a : slice->rate;
}

double CalculateCorporationTax(const FinancialYearSlice* slice, std::int32_t code) {
    CTaxLog log("CalculateCorporationTax");
    if (ReportNullSlice(slice, __LINE__)) return 0.0;
    const double separate = TaxCalculation(&g_CTaxCurrency, code).GetAmount(3);
    const double total = GetCTAPProfitsFigure(code);
    const double f = Above0(total) && Above0(separate) ? (total - separate) / total : 1.0;
    const double p = BTSHFunctions::round(BTSHFunctions::round(slice->profits) - (1.0 - f) * slice->profits);
    return BTSHFunctions::round2(GetSliceRateByCompanyType(slice, code) * p / 100.0);
}

double CalculateCorporationTaxAtProfitLimitRate(const FinancialYearSlice* slice, std::int32_t code) {
    if (ReportNullSlice(slice, __LINE__)) return 0.0;
    const double ringFence = TaxCalculation(&g_CTaxCurrency, code).GetAmount(1);
    const double total = GetCTAPProfitsFigure(code);
    const double rate = ProfitLimitRateSelector().SelectRate(slice->profits, slice->lower_limit, ringFence,
                                                             slice->rate_b, slice->rate_d, code);
    return TaxOnComponent(slice, ringFence, total, rate);
}

double CalculateCorporationTaxOnSecondComponent(const FinancialYearSlice* slice, std::int32_t code) {
    if (ReportNullSlice(slice, __LINE__)) return 0.0;
    const double ni = TaxCalculation(&g_CTaxCurrency, code).GetAmount(2);
    return TaxOnComponent(slice, ni, GetCTAPProfitsFigure(code), slice->rate_f);
}

double GetSliceTax(const FinancialYearSlice* slice, std::int32_t code) {
    return CalculateCorporationTax(slice, code) + CalculateCorporationTaxAtProfitLimitRate(slice, code) +
           CalculateCorporationTaxOnSecondComponent(slice, code);
}

double TaxOnComponent(const FinancialYearSlice* slice, double component, double total, double rate) {
    if (slice == nullptr || !Above0(component) || !Above0(slice->profits) || !Above0(rate) || !Above0(total))
        return 0.0;
    return TaxOnShareOfProfits(component, total, slice->profits, rate);
}

double TaxOnShareOfProfits(double component, double total, double profit, double rate) {
    return CalculateTaxAtRate(BTSHFunctions::round(profit * (component / total)), rate);
}

double GetCorporationTaxChargeable(G_CURRENCY* client, int ctapNo) {
    CTaxLog log("GetCorporationTaxChargeable");
    const ctap_datastruct* result = ResultOf(client, ctapNo);
    if (result == nullptr || result->fy_slices == nullptr) return 0.0;
    const std::int32_t code = CodeOf(ctapNo);
    double total = 0.0;
    // The non-corporate-distribution alternative of each year's tax is not available to this module: every slice
    // is charged at its own rates.
    for (int k = 0; k < 2; ++k) {
        const FinancialYearSlice* slice = &result->fy_slices[k];
        if (slice->days == 0) break;
        total += GetSliceTax(slice, code);
    }
    return total - result->marginal_relief;
}
