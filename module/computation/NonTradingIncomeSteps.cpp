// Steps 4 to 10 of a CTAP's computation: the income that is not trading income (loan relationships, investment
// income, Schedule D case VI, loan relationships taxed at source by financial year, the property business), the
// capital losses carried forward and the Schedule D case V total of the return.

#include <cmath>
#include <cstddef>
#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/FinancialYears.h"
#include "computation/LossFunctions.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxRatesDataAccess.h"

namespace {

constexpr std::int32_t kFirstCTAPCode = 6;

double Round(double v) { return BTSHFunctions::round(v); }

double Factor(const ctap_datastruct* result, int factorType) {
    return CTaxBusinessObjectBroker::GetFactorCalculation(result->row_factor, result->trading_days_fraction,
                                                          GetCTAPExchangeRate(GetCTAPCodeOfCTAPData(result)),
                                                          factorType)
        .CalculateFactor();
}

template <class Block>
double BlockDouble(const Block& block, std::size_t offset) {
    static_assert(sizeof(Block) >= 8);
    double v = 0.0;
    if (offset + sizeof v <= sizeof(Block))
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof v);
    return v;
}

// The Schedule D case VI section keeps its page record's image (ScheduleDVIRecord).
constexpr std::size_t kCaseVILossesBroughtForward = offsetof(ScheduleDVIRecord, brought_forward);

}  // namespace

double GrossUpAtRate(double amount, double rate) {
    const double left = 100.0 - rate;
    // A rate of 100 or more leaves nothing to gross up from.
    if (left <= 0.0) return 0.0;
    return amount * 100.0 / left;
}

void DoLoanRelationshipsTotal(G_CURRENCY* client, ctap_datastruct* result) {
    if (client == nullptr || result == nullptr || client->posting_master == nullptr) return;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    g_IsFirstCTAP = code == kFirstCTAPCode ? 1 : 0;
    CPostingMasterCTAX& master = *client->posting_master;
    double total = 0.0;
    for (const POSTING& posting : master.GetType8PostingsForCTAP(GetCTAPNumberOfCTAPCode(code)))
        total += Round(posting.amount);
    // Without any loan-relationship posting the accounts of the loan-relationship groups stand for them.
    if (master.GetPostingsForType(8).empty()) {
        const double f = Factor(result, CFactorCalculation::kTradingDaysShare);
        for (const POSTING& account : master.GetLoanRelationshipAccounts()) total += Round(account.amount * f);
    }
    result->loan_relationships = Round(total);
}

void DoPostingType15Total(G_CURRENCY* client, ctap_datastruct* result) {
    if (client == nullptr || result == nullptr || client->posting_master == nullptr) return;
    const double f = Factor(result, CFactorCalculation::kPeriodShare);
    double total = 0.0;
    for (const POSTING& posting : client->posting_master->GetPostingsForType(15)) total += Round(posting.amount * f);
    result->investment_income = total;
}

void DoScheduleDCaseVI(G_CURRENCY* client, ctap_datastruct* result) {
    CTaxLog log("DoScheduleDCaseVI", g_CTaxCurrency);
    if (client == nullptr || result == nullptr || client->posting_master == nullptr) return;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    const int n = GetCTAPNumberOfCTAPCode(code);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    double income = 0.0;
    for (const POSTING& posting : client->posting_master->GetType1PostingsForCTAP(n)) income += Round(posting.amount);
    if (r != nullptr) {
        // The section works out the losses brought forward (from the record, or the previous CTAP's carried forward).
        if (!IsScheduleDVILoaded(code)) static_cast<void>(ReadScheduleDVI(code));  // always 1
        const double lossesBroughtForward = BlockDouble(r->schedule_d_case_6, kCaseVILossesBroughtForward);
        if (lossesBroughtForward != 0.0) income -= lossesBroughtForward;
    }
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(client->client_ref, client->period_id, n);
    income += claims.GetBusinessManagementBalancingCharges() + claims.GetOtherNonTradingBalancingCharges();
    result->sch_d_case6 = income;
    // The other losses the CTAP carries forward are kept in its record, where the next CTAP and the next period's
    // bring forward take them from.
    if (!SaveScheduleDVIResults(code)) NoteComputationWriteFailed();
}

namespace {

// The loan relationships taxed at source of CTAP `n` grossed up (the figure the profits take) and the income tax
// deducted from them (each posting's gross less the net received). A posting keyed by financial year holds the net
// of the first CTAP in its first further amount, grossed up at the first year's rate, and the net of the others in
// its second, at the second year's.
struct TaxedAtSource {
    double gross = 0.0;
    double tax = 0.0;
};
TaxedAtSource TaxedIncomeOfCTAP(G_CURRENCY* client, int n, bool first, const TAX_RATES* fy1, const TAX_RATES* fy2) {
    TaxedAtSource t;
    const auto grossUp = [&t](double net, double rate) {
        const double gross = Round(GrossUpAtRate(net, rate));
        t.gross += gross;
        t.tax += gross - net;
    };
    for (const POSTING& posting : client->posting_master->GetType13PostingsForCTAP(n)) {
        switch (posting.kind) {
            case kPostingKindSpecific:
                if (posting.further_amounts[0] == 0.0 && posting.further_amounts[1] == 0.0) {
                    const double rate = CTaxRatesDataAccess::get_tax_rate(posting.date, client->period_end.GetDay());
                    grossUp(posting.amount, rate);
                } else if (first) {
                    grossUp(posting.further_amounts[0], fy1 != nullptr ? fy1->rate_a : 0.0);
                } else {
                    grossUp(posting.further_amounts[1], fy2 != nullptr ? fy2->rate_a : 0.0);
                }
                break;
            case kPostingKindLink:
            case kPostingKindTotal:
                t.gross += Round(posting.amount);
                break;
            default:
                break;
        }
    }
    t.tax = std::round(t.tax * 100.0) / 100.0;
    return t;
}

}  // namespace

void DoPostingsByFinancialYear(G_CURRENCY* client, CCTAP* ctap) {
    if (client == nullptr || ctap == nullptr || client->posting_master == nullptr) return;
    ctap_datastruct* result = ctap->GetCTAXResult();
    if (result == nullptr) return;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    const int n = GetCTAPNumberOfCTAPCode(code);
    SplitPeriodAtFinancialYear(ctap->GetStartDate(), ctap->GetEndDate());

    const TAX_RATES* fy1 = ctap->GetTaxRatesFY1();
    const TAX_RATES* fy2 = ctap->GetTaxRatesFY2();
    result->fy1_rate = GetRateByCompanyKind(fy1, code);
    result->fy2_rate = GetRateByCompanyKind(fy2, code);
    result->taxed_income = TaxedIncomeOfCTAP(client, n, g_IsFirstCTAP != 0, fy1, fy2).gross;
}

double IncomeTaxDeductedAtSource(const ctap_datastruct& result) {
    G_CURRENCY* client = &g_CTaxCurrency;
    if (client->posting_master == nullptr) return 0.0;
    const std::int32_t code = GetCTAPCodeOfCTAPData(&result);
    TAX_RATES fy1{}, fy2{};
    int fy1Year = 0, fy2Year = 0;
    const bool rates = GetTaxRatesForFinancialYears(result.ctap_start.GetDay(), result.ctap_end.GetDay(), &fy1, &fy2,
                                                    &fy1Year, &fy2Year);
    return TaxedIncomeOfCTAP(client, GetCTAPNumberOfCTAPCode(code), GetCTAPNumberOfCTAPCode(code) == 1, rates ? &fy1 : nullptr,
                             rates ? &fy2 : nullptr)
        .tax;
}

double IncomeTaxDeductedOf(const ctap_datastruct& result) {
    return IncomeTaxDeductedAtSource(result) + result.tax_calculation_figure;
}

double GetSAIncome(G_CURRENCY* client, int ctapNo) {
    CTaxLog log("GetSAIncome", g_CTaxCurrency);
    if (client == nullptr || client->posting_master == nullptr) return 0.0;
    double total = 0.0;
    for (const POSTING& posting : client->posting_master->GetType18PostingsForCTAP(ctapNo)) total += posting.amount;
    return total;
}

double GetPropertyExpenses(G_CURRENCY* client, int ctapNo) {
    if (client == nullptr || client->posting_master == nullptr) return 0.0;
    double total = 0.0;
    for (const POSTING& posting : client->posting_master->GetType5PostingsForCTAP(ctapNo)) total += Round(posting.amount);
    return total;
}

void do_sa(G_CURRENCY* client, ctap_datastruct* result) {
    CTaxLog log("do_sa", g_CTaxCurrency);
    if (client == nullptr || result == nullptr || client->posting_master == nullptr) return;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    CT600Struct* r = GetCT600StructForCTAP(code);
    const int n = GetCTAPNumberOfCTAPCode(code);

    double expenses = 0.0;
    if (client->subtype == 1) {
        // A property business: its trading figure is its property income. The property expenses posted were
        // added back to that figure with the trade's adjustments, and are deducted here as for any company.
        result->rents = result->sch_d_case1;
        result->sch_d_case1 = 0;
        expenses = GetPropertyExpenses(client, n);
    } else {
        if (client->posting_master->GetPostingsForType(18).empty())
            result->rents = result->property_income_accounts;
        else
            result->rents = Round(GetSAIncome(client, n));
        expenses = GetPropertyExpenses(client, n);
    }

    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(client->client_ref, client->period_id, n);
    const double charges = claims.GetUKLandAndBuildingsBC() + claims.GetNonTradingBusinessPremisesRenovationBC() +
                           claims.GetNonTradingEnterpriseZonesBC() +
                           claims.GetNonTradingZeroEmissionsGoodsVehiclesBC();
    const double aia = claims.GetNonTradingAnnualInvestmentAllowance();
    const double allowances = claims.GetUKLandAndBuildingsCA() + claims.GetNonTradingBusinessPremisesRenovationCA() +
                              claims.GetNonTradingEnterpriseZonesCA() +
                              claims.GetNonTradingZeroEmissionsGoodsVehiclesCA() + (aia >= 0 ? aia : 0.0);

    const double enteredBefore = Round(result->sch_a_losses_entered);
    if (r != nullptr) {
        (void)ReadScheduleALosses(code);  // always 1
        // The amount the user enters is the one kept as unavailable to carry forward.
        const CT600ScheduleALossesRecord& s = r->schedule_a_losses.record;
        result->sch_a_losses_bf = s.brought_forward;
        result->sch_a_losses_entered = s.unavailable;
        result->sch_a_losses_other = s.further;
        expenses += r->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA;
    }

    result->sch_a_net = result->rents + charges - expenses - allowances;
    result->property_expenses = expenses;
    result->property_allowances = allowances;
    result->property_charges = charges;
    result->sch_a_profit = result->sch_a_net > 0 ? result->sch_a_net : 0.0;
    result->sch_a_losses_entered_prev = enteredBefore;
    if (r != nullptr) {
        // The section's carried forward already counts the CTAP's own loss (as the last computation left it): the
        // figure is worked out again from this result rather than having the loss added a second time.
        const CT600ScheduleALossesRecord& s = r->schedule_a_losses.record;
        result->sch_a_losses_cf = CalculatePropertyLossesCarriedForward(code, s.brought_forward, s.surrendered,
                                                                        s.unavailable, s.bf_surrendered);
    } else if (kqdoubcmp(result->sch_a_net, 0.0) < 0) {
        result->sch_a_losses_cf += -result->sch_a_net;
    }
}

namespace {

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

// The capital-assets module's results for the CTAP, or null when no client's collection is loaded or it holds no
// figures for the CTAP.
const CAPASS_RESULTS* CollectedCapitalGains(std::uint32_t ctapNo) {
    if (g_CapAssDataCollection == nullptr || ctapNo < 1 || ctapNo > 4) return nullptr;
    const CCapAssCTAPData* data = g_CapAssDataCollection->GetCapAssCTAPData(static_cast<CTAPNo>(ctapNo));
    if (data == nullptr) return nullptr;
    const CAPASS_RESULTS& f = data->GetResults();
    const bool any = NonZero(f.gains) || NonZero(f.losses_of_period) || NonZero(f.losses_bf) || f.override_flag != 0;
    return any ? &f : nullptr;
}

}  // namespace

void TakeCapitalGainsFigures(ctap_datastruct* result) {
    if (result == nullptr) return;
    const ctap_datastruct* previous = result->previous;
    // A later CTAP brings forward what the one before it carries forward; the first CTAP what the period record
    // holds (keyed, or brought forward from the previous period), to which the module's own brought forward adds.
    // The period record keeps that part whichever way the gains were taken (see GatherCTAPDataIntoPeriodData).
    const double carried = previous != nullptr              ? previous->capital_losses_cf
                           : result->capital_gains_collected ? g_PeriodData.field_42
                                                             : result->capital_losses_bf;
    // Totals recorded with "Record totals only" stand even when nil.
    const bool keyed = result->capital_gains_collected == 0 &&
                       (result->gains_totals_only != 0 || NonZero(result->gains_for_period) ||
                        NonZero(result->capital_loss_for_period));
    if (keyed) {
        if (previous != nullptr) result->capital_losses_bf = carried;
        return;
    }
    const CAPASS_RESULTS* f = CollectedCapitalGains(result->ctap_no);
    if (f == nullptr) {
        result->gains_for_period = 0;
        result->capital_loss_for_period = 0;
        result->capital_losses_bf = carried;
        result->capital_gains_collected = 0;
        return;
    }
    result->gains_for_period = f->gains;
    if (f->override_flag != 0) {
        // The module's override fixes the losses allowed against the CTAP's gains, its own brought forward with them.
        result->capital_loss_for_period = f->overridden_allowable_losses;
        result->capital_losses_bf = carried;
    } else {
        result->capital_loss_for_period = f->losses_of_period;
        result->capital_losses_bf = carried + f->losses_bf;
    }
    result->capital_gains_collected = 1;
}

void DoLossCarriedForward(ctap_datastruct* result) {
    if (result == nullptr) return;
    TakeCapitalGainsFigures(result);
    result->capital_losses_cf =
        CalculateLossToCarryForward(result->capital_losses_bf, result->capital_loss_for_period, result->gains_for_period);
}

double ScheduleDCaseVTotal(const std::vector<ScheduleDVRow>& trades, const std::vector<ScheduleDVRow>& dividends,
                           const std::vector<ScheduleDVRow>& interest, const std::vector<ScheduleDVRow>& property) {
    double total = 0.0;
    for (const ScheduleDVRow& row : trades) {
        total = total + row.amount - row.losses_bf;
        if (total < 0) total = 0.0;
    }
    for (const ScheduleDVRow& row : dividends) total += row.amount + row.second + row.third;
    for (const ScheduleDVRow& row : interest) total += row.amount;
    for (const ScheduleDVRow& row : property) {
        const double net = row.amount - row.losses_bf;
        if (net > 0) total += net;
    }
    return total;
}

void DoScheduleDCaseVTotal(std::int32_t ctapCode) {
    const std::int32_t code = NormaliseCTAPCode(ctapCode);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    ReadScheduleDVTrade(code, 0);
    ReadScheduleDVDividend(code);
    ReadScheduleDVInterestAndPatents(code);
    ReadScheduleDVOverseasProperty(code, 0);
    const CT600ScheduleDV& block = r->schedule_d_case_5;
    std::vector<ScheduleDVRow> trades, dividends, interest, property;
    for (const ScheduleDVTradeRow* row = block.trade; row != nullptr; row = row->next)
        trades.push_back({row->profit_or_loss, row->loss_brought_forward, 0, 0});
    for (const ScheduleDVDividendRow* row = block.dividends; row != nullptr; row = row->next)
        dividends.push_back({row->net_dividend, 0, row->withholding_tax, row->underlying_tax});
    for (const ScheduleDVInterestRow* row = block.interest_and_patents; row != nullptr; row = row->next)
        interest.push_back({row->total_assessable, 0, 0, 0});
    for (const ScheduleDVTradeRow* row = block.overseas_property; row != nullptr; row = row->next)
        property.push_back({row->profit_or_loss, row->loss_brought_forward, 0, 0});
    r->schedule_d_case_5.total = ScheduleDCaseVTotal(trades, dividends, interest, property);
}
