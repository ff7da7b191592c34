/*
 * Fills the notes on a CTAP's income from the client's postings, the CTAP's computed result and
 * the return record. Each calculator checks its pointers, reads its sources and leaves the outcome
 * in public fields; a missing source leaves fields at their initial values. Several append lines
 * and add to totals without clearing them first, so an object is meant for a single Calculate
 * call. The land and buildings calculator must run before the property losses calculator, which
 * takes its net income before that is floored at zero.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"

#include <cstddef>
#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationSteps.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxRatesDataAccess.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

namespace {

// Tests against zero go through kqdoubcmp and not the built-in operators, so that the conditions
// in this code agree on what counts as zero.
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool Negative(double v) { return kqdoubcmp(v, 0.0) < 0; }
double Round(double v) { return BTSHFunctions::round(v); }

CPostingMasterCTAX* Master(const G_CURRENCY* client) { return client != nullptr ? client->posting_master : nullptr; }

std::int32_t CTAPNumber(const CCTAP* ctap) { return static_cast<std::int32_t>(ctap->GetCTAPNo()); }

// The CTAP's share of a period figure by the factor type, in sterling.
double Factor(const ctap_datastruct* result, int factorType) {
    // Without a computed result there is no share to apply; 0 makes the apportioned amounts 0 and
    // does not leave them at the full period figure.
    if (result == nullptr) return 0.0;
    return CTaxBusinessObjectBroker::GetFactorCalculation(result->row_factor, result->trading_days_fraction,
                                                          GetCTAPExchangeRate(GetCTAPCodeOfCTAPData(result)),
                                                          factorType)
        .CalculateFactor();
}

// The Schedule D case VI page image (ScheduleDVIRecord): losses brought forward, unavailable to carry forward,
// carried forward and utilised, and the flag that the utilised amount is given.
constexpr std::size_t kOtherLossesBroughtForward = offsetof(ScheduleDVIRecord, brought_forward),
                      kOtherLossesUnavailable = offsetof(ScheduleDVIRecord, unavailable),
                      kOtherLossesCarriedForward = offsetof(ScheduleDVIRecord, carried_forward),
                      kOtherLossesUtilised = offsetof(ScheduleDVIRecord, utilised),
                      kOtherLossesUtilisedGiven = offsetof(ScheduleDVIRecord, utilised_given);

template <std::size_t N>
double BlockDouble(const CT600Bytes<N>& block, std::size_t offset) {
    double v = 0.0;
    // A value that would run past the end of the block reads as 0. memcpy is needed because the
    // bytes may not be aligned for a double and must not be read through a cast pointer.
    if (offset + sizeof v <= N) std::memcpy(&v, block.data + offset, sizeof v);
    return v;
}

// One overseas trade or overseas property row: the profit or loss, the loss brought forward and what is left.
// Returns what the row adds to its list's total.
double TradeRow(const ScheduleDVTradeRow& source, OverseasIncomeRow& row) {
    // A profit of 100 with nothing brought forward stops at the first caption and adds 100. With a
    // loss of 30 brought forward the row shows 100 and -30 and adds 70. With a loss of 150 it also
    // shows -50 as carried forward and adds 0.
    const double a = source.profit_or_loss, b = source.loss_brought_forward;
    row.name = source.description;
    row.captions[0] = Negative(a) ? "Loss" : "Profit";
    row.amounts[0] = a;
    row.net = a - b;
    if (Positive(a) && !NonZero(b)) return a;
    row.captions[1] = "Loss b/f";
    // Negating a zero would give negative zero, which can print with a minus sign, hence the
    // explicit 0.0.
    row.amounts[1] = NonZero(b) ? -b : 0.0;
    if (kqdoubcmp(a - b, 0.0) >= 0) return a - b;
    row.captions[2] = "Loss c/f";
    row.amounts[2] = a - b;
    return 0.0;
}

}  // namespace

OtherLossesFigures ReadOtherLossesFigures(const CT600Struct& record) {
    const auto& block = record.schedule_d_case_6;
    OtherLossesFigures f;
    f.brought_forward = BlockDouble(block, kOtherLossesBroughtForward);
    f.unavailable = BlockDouble(block, kOtherLossesUnavailable);
    f.carried_forward = BlockDouble(block, kOtherLossesCarriedForward);
    f.utilised = BlockDouble(block, kOtherLossesUtilised);
    f.utilised_given = block.data[kOtherLossesUtilisedGiven] != 0;
    return f;
}

// ---- Intra-group income ----

void CorpTaxCalcIntraGroupIncome::Calculate() {
    if (return_record == nullptr) return;
    const double figure = return_record->income.a.IntraGroupIncome;
    intra_group_income = NonZero(figure) ? Round(figure) : 0.0;
}

// ---- Investment income ----

void CorpTaxCalcInvestmentIncome::Calculate() {
    CPostingMasterCTAX* master = Master(client_record);
    if (master == nullptr || ctap == nullptr) return;
    const double factor = Factor(ctap->GetCTAXResult(), CFactorCalculation::kPeriodShare);
    // This list covers the whole accounting period, so the CTAP's factor is applied to each
    // posting; the lists obtained per CTAP in the other calculators are used without it. Rounding
    // before adding keeps the total equal to the sum of the lines.
    for (const POSTING& p : master->GetPostingsForType(15)) {
        // A posting whose share rounds to nothing still has its line.
        const double amount = Round(p.amount * factor);
        lines.push_back({p.description, amount});
        total += amount;
    }
}

// ---- Income from which income tax has been deducted ----

void CorpTaxCalcUnfrankedIncome::Calculate() {
    CPostingMasterCTAX* master = Master(client_record);
    if (master == nullptr || ctap == nullptr || client_record == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    // With no positive taxed income the note stays empty, even when postings of this type exist.
    if (result == nullptr || !Positive(result->taxed_income)) return;
    const bool firstCTAP = ctap->GetCTAPNo() == CTAPNo_1;
    for (const POSTING& p : master->GetType13PostingsForCTAP(CTAPNumber(ctap))) {
        double amount = 0.0;
        switch (p.kind) {
            case kPostingKindSpecific:
                // Received net of tax. Each line is its own posting's gross amount: a later CTAP's line grosses up
                // the posting's second-year amount alone, never adding an earlier line's amount to it.
                if (NonZero(p.further_amounts[0]) || NonZero(p.further_amounts[1])) {
                    // Slot 0 belongs to the first CTAP and slot 1 to a later one. Either slot
                    // being filled selects this branch, so a CTAP whose own slot is zero does not
                    // fall back to the posting's whole amount.
                    amount = firstCTAP ? GrossUpAtSliceRate(result, 0, p.further_amounts[0])
                                       : GrossUpAtSliceRate(result, 1, p.further_amounts[1]);
                } else {
                    // With no split amounts the rate is looked up by the posting's own date.
                    const double rate = CTaxRatesDataAccess::get_tax_rate(static_cast<long>(p.date),
                                                                          client_record->period_end.GetDay());
                    amount = Round(GrossUpAtRate(p.amount, rate));
                }
                break;
            case kPostingKindLink:
                amount = Round(p.amount);
                break;
            case kPostingKindTotal:
                amount = p.amount;
                break;
            default:
                continue;  // no other kind of posting is kept under this posting type
        }
        lines.push_back({p.description, amount});
    }
    // Taken from the computation and not summed from the lines, which are worked out one by one
    // and may not add up to it.
    total = result->taxed_income;
}

// ---- Income from UK land and buildings ----

void CorpTaxCalcLandBuildingsIncome::Calculate() {
    if (ctap == nullptr || client_record == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    if (result == nullptr) return;
    CPostingMasterCTAX* master = Master(client_record);
    rent_receivable = result->rents;
    income_and_charges_subtotal = rent_receivable;

    if (master != nullptr && allocations != nullptr && !allocations->empty()) {
        for (const POSTING& account : master->GetAccountGroup306()) {
            std::vector<const CMultipleTradeAllocation*> matched;
            double sum = 0.0;
            // An account's rent is shared by the weight of its allocations, not by their amounts.
            // With a converted rent of 1,000 and allocations of 300 and 100, sum is 400 and the
            // trades get 750 and 250, so the whole rent is distributed even when the allocations
            // do not add up to it.
            for (const CMultipleTradeAllocation& a : *allocations)
                if (a.GetAccountNumber() == account.number && a.GetSubAccountNumber() == account.last_field &&
                    NonZero(a.GetAmount())) {
                    matched.push_back(&a);
                    sum += a.GetAmount();
                }
            // Covers an account with no allocation and one whose allocations cancel out; without
            // it the division below would be by zero.
            if (!NonZero(sum)) continue;
            const double converted = Round(Round(account.amount) * result->exchange_rate);
            for (const CMultipleTradeAllocation* a : matched)
                allocated_rent[a->GetMultipleTradeId()] += converted * (a->GetAmount() / sum);
        }
    }

    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        client_record->client_ref, client_record->period_id, static_cast<int>(ctap->GetCTAPNo()));
    annual_investment_allowance = claims.GetNonTradingAnnualInvestmentAllowance();
    capital_allowances = claims.GetUKLandAndBuildingsCA();
    balancing_charges = claims.GetUKLandAndBuildingsBC();
    business_premises_renovation_aia = 0.0;  // the claims keep no separate renovation AIA
    business_premises_renovation_allowance = claims.GetNonTradingBusinessPremisesRenovationCA();
    business_premises_renovation_charges = claims.GetNonTradingBusinessPremisesRenovationBC();
    enterprise_zones_allowance = claims.GetNonTradingEnterpriseZonesCA();
    enterprise_zones_charges = claims.GetNonTradingEnterpriseZonesBC();
    zero_emission_goods_vehicles_allowance = claims.GetNonTradingZeroEmissionsGoodsVehiclesCA();
    zero_emission_goods_vehicles_charges = claims.GetNonTradingZeroEmissionsGoodsVehiclesBC();
    income_and_charges_subtotal += balancing_charges + business_premises_renovation_charges +
                                   enterprise_zones_charges + zero_emission_goods_vehicles_charges;

    const PostingList* expenses =
        master != nullptr ? &master->GetType5PostingsForCTAP(CTAPNumber(ctap)) : nullptr;
    const double landRemediation =
        return_record != nullptr ? return_record->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA : 0.0;
    // Expenses or land remediation alone are enough to show the note, so a CTAP without rent still
    // reports its deductions. A null master only means that there are no expense lines.
    if (NonZero(rent_receivable) || (expenses != nullptr && !expenses->empty()) || Positive(landRemediation)) {
        has_figures = 1;
        if (expenses != nullptr)
            for (const POSTING& p : *expenses) {
                const double amount = Round(p.amount);
                expense_lines.push_back({p.description, amount});
                total_deductions += amount;
            }
        if (Positive(landRemediation)) {
            land_remediation_enhanced_expenditure = landRemediation;
            total_deductions += landRemediation;
        }
        if (trades != nullptr && !trades->empty()) {
            // The enhanced expenditure is kept for the company, not per trade: it goes with the first trade.
            land_remediation_adjustment.clear();
            const counted_ptr<CCapitalAllowances> allowances = busobjects::GetCapitalAllowances(
                client_record->client_ref, client_record->period_id, static_cast<int>(ctap->GetCTAPNo()));
            const double adjustment = allowances ? allowances->GetLandRemEnhancedExpenditureAdjSchA() : 0.0;
            if (Positive(adjustment)) land_remediation_adjustment[trades->front().GetMultipleTradeId()] = adjustment;
        }
    }
    // Only positive allowances are deducted; any other value stays in its field but changes
    // neither the total nor the flag.
    for (double allowance : {annual_investment_allowance, capital_allowances, business_premises_renovation_allowance,
                             enterprise_zones_allowance, zero_emission_goods_vehicles_allowance})
        if (Positive(allowance)) {
            total_deductions += allowance;
            has_figures = 1;
        }
    // With rent of 10,000, a balancing charge of 500 and expenses of 12,000 the unclamped figure
    // is -1,500 and net_income is 0. Both are kept because the property losses calculation needs
    // the loss itself.
    net_income_unclamped = income_and_charges_subtotal - total_deductions;
    net_income = kqdoubcmp(net_income_unclamped, 0.0) >= 0 ? net_income_unclamped : 0.0;
    // Reported beside the net income but not deducted from it.
    if (Positive(result->sch_a_losses_entered)) {
        losses_utilised = result->sch_a_losses_entered;
        has_figures = 1;
    }
}

// ---- Other income ----

bool CorpTaxCalcOtherIncome::HasOtherLosses() const {
    // Works on the fields that Calculate fills, so it gives a useful answer only after that call.
    return Negative(net_other_income) || NonZero(losses_brought_forward) ||
           NonZero(losses_utilised_against_other_profit) || NonZero(losses_unavailable_to_carry_forward) ||
           NonZero(losses_carried_forward);
}

void CorpTaxCalcOtherIncome::Calculate() {
    if (ctap == nullptr) return;
    CPostingMasterCTAX* master = Master(client_record);
    const PostingList* postings = master != nullptr ? &master->GetType1PostingsForCTAP(CTAPNumber(ctap)) : nullptr;
    posting_count = postings != nullptr ? static_cast<std::int32_t>(postings->size()) : 0;
    OtherLossesFigures losses;
    if (return_record != nullptr) {
        losses = ReadOtherLossesFigures(*return_record);
        losses_unavailable_to_carry_forward = losses.unavailable;
        losses_utilised_against_other_profit = losses.utilised;
        const double gains = return_record->non_trading_intangible_fixed_assets.gains;
        if (Positive(gains)) non_trading_gains_on_intangibles = gains;
        const double tonnage = return_record->income.a.TonnageTaxProfits;
        if (Positive(tonnage)) tonnage_tax_profits = tonnage;
        if (NonZero(losses.brought_forward)) losses_brought_forward = -losses.brought_forward;
        if (NonZero(losses.carried_forward)) losses_carried_forward = losses.carried_forward;
    }
    if (postings != nullptr)
        for (const POSTING& p : *postings) {
            const double amount = Round(p.amount);
            lines.push_back({p.description, amount});
            // net_other_income and posting_total receive the same amounts here; HasOtherLosses
            // tests the first and the fallback below tests the second.
            net_other_income += amount;
            posting_total += amount;
        }
    // The flag decides and not the value, so that a utilised amount given as zero is kept. Without
    // the flag a negative posting total takes its place: postings of 200 and -500 give -300.
    if (losses.utilised_given)
        losses_utilised_against_other_profit = losses.utilised;
    else if (Negative(posting_total))
        losses_utilised_against_other_profit = posting_total;
}

// ---- Overseas income ----

void CorpTaxCalcOverseasIncome::Calculate() {
    if (ctap == nullptr || return_record == nullptr) return;
    const std::int32_t code =
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()));
    // Must come before the heading check and the walk over the row lists, which depend on the page
    // having been read.
    static_cast<void>(ReadScheduleDVAll(code, false));  // answers 1: a list that cannot be read stays empty
    const bool tradesShown = CheckSchDVHeadingPrint(code) != 0;

    const CT600ScheduleDV& dv = return_record->schedule_d_case_5;
    // When the heading is not to be printed the trades are left out of the total as well as of the
    // list; overseas property has no such condition.
    if (tradesShown)
        for (const ScheduleDVTradeRow* r = dv.trade; r != nullptr; r = r->next) {
            OverseasIncomeRow row;
            row.source_total = TradeRow(*r, row);
            trades_total += row.source_total;
            trades.push_back(row);
        }
    for (const ScheduleDVDividendRow* r = dv.dividends; r != nullptr; r = r->next) {
        OverseasIncomeRow row;
        row.name = r->description;
        // The taxes are added back to reach the gross dividend: 80 net, 10 withheld and 10
        // underlying give 100.
        row.amounts[0] = r->net_dividend + r->withholding_tax + r->underlying_tax;
        row.source_total = row.amounts[0];
        dividends_total += row.amounts[0];
        dividends.push_back(row);
    }
    for (const ScheduleDVInterestRow* r = dv.interest_and_patents; r != nullptr; r = r->next) {
        OverseasIncomeRow row;
        row.name = r->description;
        row.amounts[0] = r->total_assessable;
        row.source_total = row.amounts[0];
        interest_total += row.amounts[0];
        interest_and_patents.push_back(row);
    }
    for (const ScheduleDVTradeRow* r = dv.overseas_property; r != nullptr; r = r->next) {
        OverseasIncomeRow row;
        row.source_total = TradeRow(*r, row);
        property_total += row.source_total;
        property.push_back(row);
    }
    // Trade and property rows with a net loss added 0 to their section, so trades of 100 and -40
    // give 100, not 60.
    total = trades_total + dividends_total + interest_total + property_total;
}
