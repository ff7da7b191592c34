// The trade profit/loss calculator's items deducted and allowances: income that is not trading income, capital
// allowances, the structures and buildings allowance, the enhanced deductions, the building allowances with their
// source, business premises renovation and long-life assets, and the deductions total.

#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationSteps.h"
#include "computation/UpdateCT600Values.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

double Round(double v) { return BTSHFunctions::round(v); }

// An index passed to the legislation dates table, not a date. The date it yields stops the other
// building figures as well as the renovation ones.
constexpr int kRenovationEndDate = 130;

// Where this system's buildings-allowances totals keep the figures the calculator reads.
constexpr int kIndustrialAllowances = 16;
// These are byte offsets into building_totals_, the calculator's own layout, and differ from the
// kBtbaTotals offsets that describe the buildings module's buffer. takeTotals translates from one
// to the other.
constexpr int kIndustrialBalancingAllowances = 48;
constexpr int kAgriculturalAllowances = 96;
constexpr int kAgriculturalBalancingAllowances = 128;

double NotNegative(double v) { return v < 0 ? 0.0 : v; }

}  // namespace

// Decides where one record's building figures come from and loads its renovation figures. The
// source and the block are members shared by all records, so this must run anew for each record
// before CalculateAdditions and CalculateDeductions read them.
void CorpTaxCalcTradeProfitLoss::SetBuildingAllowancesSource(TradeProfitLossFigures& record) {
    building_allowance_source_ = 0;
    // Clears what the previous record left. Without this, a trade that receives no totals below
    // would show the figures of the trade worked out before it.
    std::memset(building_totals_, 0, sizeof building_totals_);
    const ctap_datastruct* result = Result();
    // A CTAP ending on the date itself already counts as past it. With source 2 the balancing
    // charge methods return 0 and CalculateDeductions adds neither industrial nor renovation
    // allowances.
    if (ctap_->GetEndDate() >= CBusinessTaxLegislationDates::GetDate(kRenovationEndDate)) {
        building_allowance_source_ = 2;
        return;
    }
    // The result record's building figures are the record's trade's (its pool record holds them). A company with
    // several trades whose CTAP keeps the buildings allowances by trade gives each trade its own (the company the
    // sum); a CTAP that keeps them for the company alone gives them to the company and its first trade.
    const bool multiple = !trades_->empty();
    // True for the record that may take figures kept only for the company as a whole. Giving them
    // to each trade would count them several times across the trades.
    const bool owns = record.trade_id == 0 || IsFirstTrade(record.trade_id);
    // Copies four doubles from the module's layout to the block's. Both are byte buffers, so the
    // values pass through a local double by memcpy. Offsets 40 and 120 are the ones the two
    // balancing charge methods read.
    const auto takeTotals = [&](const unsigned char* totals) {
        double v = 0;
        std::memcpy(&v, totals + kBtbaTotalsIndustrialAllowances, 8);
        std::memcpy(building_totals_ + kIndustrialAllowances, &v, 8);
        std::memcpy(&v, totals + kBtbaTotalsIndustrialCharges, 8);
        std::memcpy(building_totals_ + 40, &v, 8);
        std::memcpy(&v, totals + kBtbaTotalsAgriculturalAllowances, 8);
        std::memcpy(building_totals_ + kAgriculturalAllowances, &v, 8);
        std::memcpy(&v, totals + kBtbaTotalsAgriculturalCharges, 8);
        std::memcpy(building_totals_ + 120, &v, 8);
    };
    // Remembers that the totals were found by trade; the renovation step uses it to keep the
    // company's renovation figures away from the first trade.
    bool byTrade = false;
    // When the result record already has building figures they win, the module is not asked for
    // its totals and the block stays at zero.
    if (result != nullptr && HasBuildingAllowanceFigures(result)) {
        building_allowance_source_ = 0;
    } else {
        building_allowance_source_ = 1;
        unsigned char totals[kBtbaTotalsSize];
        // A client without trades never reaches the call by trade, because `multiple` is tested
        // first. A return other than 1 means no totals by trade, and the company's totals are then
        // loaded, but only for the company or its first trade. A later trade keeps source 1 with a
        // block of zeros.
        if (multiple && btba010_get_multitrade_totals(client_->client_no, client_->period_id, client_->chart_code,
                                                      static_cast<int>(ctap_->GetCTAPNo()), totals,
                                                      record.trade_id) == 1) {
            byTrade = true;
            takeTotals(totals);
        } else if (owns) {
            btba010_get_totals(client_->client_no, client_->period_id, static_cast<int>(ctap_->GetCTAPNo()), totals);
            takeTotals(totals);
        }
    }

    record.renovation_allowances = 0;
    record.renovation_balancing_charge = 0;
    // Starts at zero, so a figure that the module does not write reads as 0.
    unsigned char renovation[kBtbaRenovationSize] = {};
    // A return of 1 settles the renovation allowance by trade and ends the method, with the
    // balancing charge left at 0 as set above.
    if (multiple && btba010_get_multitrade_BPRA_improvements(client_->client_no, client_->period_id,
                                                             client_->chart_code, static_cast<int>(ctap_->GetCTAPNo()),
                                                             renovation, record.trade_id) == 1) {
        std::memcpy(&record.renovation_allowances, renovation + kBtbaRenovationAllowance, 8);
        return;
    }
    // Decides who may take the company's renovation figures. The company always goes on, a later
    // trade never does, and the first trade does only if its building totals were not found by
    // trade.
    if (!owns || (byTrade && record.trade_id != 0)) return;
    btba010_get_BPRA_improvements(client_->client_no, client_->period_id, static_cast<int>(ctap_->GetCTAPNo()),
                                  renovation);
    double allowance = 0, improvements = 0;
    std::memcpy(&allowance, renovation + kBtbaRenovationAllowance, 8);
    std::memcpy(&improvements, renovation + kBtbaRenovationImprovements, 8);
    record.renovation_allowances = allowance + improvements;
    // The claimed balancing charge is used only when there is no positive allowance, so on this
    // path a record does not have both: allowance 0 with a claim of 900 gives a charge of 900,
    // while allowance 400 gives 0. CalculateAdditions later adds the charge to the profit.
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        client_->client_ref, client_->period_id, static_cast<int>(ctap_->GetCTAPNo()));
    if (claims.IsPopulated() && !(record.renovation_allowances > 0))
        record.renovation_balancing_charge = claims.GetBusinessPremisesRenovationBC();
}

// Counterpart of CalculateAdditions: it fills the record's deduction fields and sums them. It
// relies on the source, block and renovation allowance from SetBuildingAllowancesSource. Income
// has positive amounts in the account groups, so nothing is negated here. Its lines go directly
// into the record's lists and never into the analysed accounts.
void CorpTaxCalcTradeProfitLoss::CalculateDeductions(TradeProfitLossFigures& record) {
    const ctap_datastruct* result = Result();
    CPostingMasterCTAX* master = client_->posting_master;
    const int n = static_cast<int>(ctap_->GetCTAPNo());
    const std::uint32_t id = record.trade_id;
    const bool version2 = client_->version2 == 1;
    const bool owns = id == 0 || IsFirstTrade(id);
    double total = 0;
    // An empty list with static lifetime, so `group` can return a reference that stays valid when
    // there is no posting master.
    static const PostingList kNone;
    // Takes a pointer to one of the posting master's group getters and calls it. The loops below
    // can then run over the result without testing the master for null; a missing master simply
    // gives sums of 0.
    auto group = [&](PostingList& (CPostingMasterCTAX::*get)()) -> const PostingList& {
        return master != nullptr ? (master->*get)() : kNone;
    };
    // Returns the unrounded sum; the callers round once. positiveOnly looks at the entry's own
    // amount before share and factor are applied, which is how group 301 is split between profits
    // here and losses in CalculateAdditions.
    auto sumOf = [&](const PostingList& list, bool positiveOnly) {
        double s = 0;
        for (const POSTING& e : list)
            if (!positiveOnly || e.amount > 0) s += GetTradeShare(e, id) * e.amount * factor_over_rate_;
        return s;
    };

    // 1. Profit on disposal of assets.
    record.profit_on_disposal = Round(sumOf(group(&CPostingMasterCTAX::GetAccountGroup301), true));
    total += record.profit_on_disposal;

    // 2 and 3. Posting types 4 and 16.
    record.type4_lines.clear();
    record.type4_total = 0;
    record.type16_lines.clear();
    record.type16_total = 0;
    if (master != nullptr) {
        for (const POSTING& p : master->GetType4PostingsForCTAP(n)) {
            // Rounded before the zero test, so a posting whose share rounds to nothing gets no
            // line.
            const double amount = kqround(GetTradeShare(p, id) * p.amount, 0, 2);
            if (kqdoubcmp(amount, 0.0) == 0) continue;
            record.type4_lines.push_back(TradeAdjustmentLine{p.description, amount, p.account});
            record.type4_total += amount;
        }
        for (const POSTING& p : master->GetType16PostingsForCTAP(n)) {
            // Unlike type 4, the product is not rounded, neither in the line nor in the total.
            const double amount = GetTradeShare(p, id) * p.amount;
            if (kqdoubcmp(amount, 0.0) == 0) continue;
            record.type16_lines.push_back(TradeAdjustmentLine{p.description, amount, p.account});
            record.type16_total += amount;
        }
    }
    total += record.type4_total + record.type16_total;

    // 4. Outstanding remuneration now paid.
    record.remuneration_now_paid = 0;
    // Mirrors the remuneration item in CalculateAdditions over the same type 11 postings:
    // directors[1] is added back there, directors[4] is deducted here. Postings are matched to
    // trades by trade number, without shares.
    if (master != nullptr)
        for (const POSTING& p : master->GetPostingsForType(11))
            if (trades_->empty() || p.trade_no == id)
                record.remuneration_now_paid += Round(p.directors[4] * trading_period_factor_);
    total += record.remuneration_now_paid;

    // 5 to 7. Account groups 310 (deductions), 311 and 303.
    const double ctapFactor =
        result != nullptr ? CTaxBusinessObjectBroker::GetFactorCalculation(result->row_factor,
                                                                          result->trading_days_fraction,
                                                                          exchange_rate_,
                                                                          CFactorCalculation::kTradingDaysShare)
                                .CalculateFactor()
                          : 0.0;
    // Rebuilds a list and its sum together, rounding each amount first so that the sum equals the
    // lines. With positiveOnly the negative amounts are dropped; otherwise they stay and reduce
    // the sum: 250 and -100 at full share and a factor of 1 give 250 or 150.
    auto lines = [&](const PostingList& list, double factor, bool positiveOnly, TradeAdjustmentLines& out,
                     double& sum) {
        out.clear();
        sum = 0;
        for (const POSTING& e : list) {
            const double amount = Round(GetTradeShare(e, id) * e.amount * factor);
            if (positiveOnly ? !(amount > 0) : kqdoubcmp(amount, 0.0) == 0) continue;
            out.push_back(TradeAdjustmentLine{e.description, amount, e.account});
            sum += amount;
        }
    };
    // Only positive amounts are deducted, since CalculateAdditions adds back the negative ones of
    // this group. Without a result record ctapFactor is 0, and the lists of groups 310 and 311
    // come out empty.
    lines(group(&CPostingMasterCTAX::GetAccountGroup310), ctapFactor, true, record.group310_deduction_lines,
          record.group310_deduction_total);
    lines(group(&CPostingMasterCTAX::GetAccountGroup311), ctapFactor, false, record.group311_lines,
          record.group311_total);
    // Uses the general period factor instead of the CTAP's trading factor, so this group does not
    // depend on the result record.
    lines(group(&CPostingMasterCTAX::GetAccountGroup303), factor_over_rate_, false, record.group303_lines,
          record.group303_total);
    total += record.group310_deduction_total + record.group311_total + record.group303_total;

    // 8 to 10. Franked investment income, income from group undertakings, amounts written back.
    record.franked_investment_income = Round(sumOf(group(&CPostingMasterCTAX::GetAccountGroup304), false));
    record.group_undertakings_income =
        version2 ? Round(sumOf(group(&CPostingMasterCTAX::GetAccountGroup314), false)) : 0.0;
    record.written_back_on_investments =
        version2 ? Round(sumOf(group(&CPostingMasterCTAX::GetAccountGroup316), false)) : 0.0;
    total += record.franked_investment_income + record.group_undertakings_income + record.written_back_on_investments;

    // 11. Disallowed income (account group 319).
    record.disallowed_income_lines.clear();
    record.disallowed_income_total = 0;
    if (version2)
        for (const POSTING& e : group(&CPostingMasterCTAX::GetAccountGroup319)) {
            const double amount = Round(GetTradeShare(e, id) * e.amount * factor_over_rate_);
            if (kqdoubcmp(amount, 0.0) == 0) continue;
            record.disallowed_income_lines.push_back(TradeAdjustmentLine{e.description, amount, e.account});
            record.disallowed_income_total += amount;
            // Raised only by an entry that has an amount for this record. Like the expense flag,
            // it belongs to the calculator and not to the record, so one such entry in a single
            // trade is enough.
            if (e.account.word4 == 0) income_type_missing_ = 1;
        }
    total += record.disallowed_income_total;

    // 12 and 13. Rent receivable, or for a property business the land remediation enhanced expenditure.
    record.rent_receivable = 0;
    if (client_->subtype != 1) {
        double rents = 0;
        for (const POSTING& e : group(&CPostingMasterCTAX::GetAccountGroup306)) rents += GetTradeShare(e, id) * e.amount;
        // The rents are rounded before the factor is applied and the product is rounded again, so
        // the result can differ from rounding once at the end.
        record.rent_receivable = Round(Round(rents) * factor_over_rate_);
        total += record.rent_receivable;
    } else {
        // Only a positive adjustment on an existing return record is taken over, and it is copied
        // without rounding.
        if (return_record_ != nullptr && return_record_->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA > 0)
            record.land_remediation_property = return_record_->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA;
        total += record.land_remediation_property;
    }

    // 14. Capital allowances, from the pools and assets of the record's trade.
    record.capital_allowances = result != nullptr ? NotNegative(result->motor_wda + result->wda) : 0.0;
    // 15. The structures and buildings allowance is kept for the company, not per trade: it goes with the company
    // and its first trade.
    record.structures_allowance = 0;
    if (owns) {
        StructuresAndBuildingsAllowanceWrapper sba(client_->client_no, client_->period_id, version2,
                                                   client_->period_start.GetDay(), client_->period_end.GetDay());
        // The CTAP is selected before Populate, and the total is read after it. A negative total
        // counts as 0.
        sba.SetSelectedCtapNo(n);
        sba.Populate();
        record.structures_allowance = NotNegative(sba.GetWDATotal());
    }
    // The capital allowances were floored at 0 as a sum, so a negative motor figure first reduces
    // the other one: -100 and 300 give 200, while -300 and 100 give 0.
    total += record.capital_allowances + record.structures_allowance;

    // 16. The return record's capital-allowance figures brought up to date.
    const std::int32_t code = CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_->GetCTAPNo());
    // This step sets no field of the trade's figures and adds nothing to the total. It runs on
    // each call that has a return record, whichever record is being worked out.
    if (return_record_ != nullptr) {
        const UpdateCT600Values update;
        update.UpdateCT600CapAllowancesFromBusinessObject(
            code, busobjects::GetCapitalAllowances(client_->client_ref, client_->period_id, n));
        update.UpdateCT600CapitalAllowances(code);
    }

    // 17. The enhanced deductions of the return record.
    double* enhanced[] = {&record.rd_enhanced_deduction, &record.films, &record.drama, &record.documentary,
                          &record.animation, &record.childrens_programming, &record.video_games,
                          &record.theatre_touring, &record.theatre_main_rate, &record.orchestra,
                          &record.museums_touring, &record.museums_main_rate, &record.subcontracted_research,
                          &record.vaccine_research, &record.land_remediation_adjustment};
    // All are zeroed first, so a later trade, which skips the block below, holds 0 instead of
    // figures from an earlier run.
    for (double* d : enhanced) *d = 0;
    if (owns && return_record_ != nullptr) {
        const CT600EnhancedExpenditure& e = return_record_->enhanced_expenditure;
        // Paired with `enhanced` by position, fifteen entries in each. A new deduction must go
        // into the same place in both arrays; the loop is bounded by this one, so a figure without
        // a matching pointer would read past the end of the other.
        const double figures[] = {e.RAndDEnhancedExpenditureAdjDI, e.Films.AdjDI, e.Drama.AdjDI,
                                  e.Documentary.AdjDI, e.Animation.AdjDI, e.ChildrensProgramming.AdjDI,
                                  e.VideoGames.AdjDI, e.TheatreTouring.AdjDI, e.TheatreMainRate.AdjDI,
                                  e.Orchestra.AdjDI, e.TouringMuseum.AdjDI, e.PermanentMuseum.AdjDI,
                                  e.SubconResearchExpenditureAdjDI, e.VaccineResearchDeductionAdjDI,
                                  e.LandRemEnhancedExpenditureAdjDI};
        for (std::size_t i = 0; i < std::size(figures); ++i) {
            *enhanced[i] = figures[i] < 0 ? 0.0 : Round(figures[i]);
            total += *enhanced[i];
        }
    }

    // 18. Balancing allowance.
    record.balancing_allowance =
        result != nullptr ? NotNegative(Round(result->motor_balancing_allowances + result->balancing_allowances))
                          : 0.0;
    // Rounded and then floored as one sum, so it never reduces the deductions.
    total += record.balancing_allowance;

    // 19. Industrial buildings.
    const std::uint32_t source = building_allowance_source_;
    // Module figures and result record figures go into different fields, and the fields not in use
    // are set to 0. The sum below can therefore add all of them without counting an allowance
    // twice.
    if (source == 1) {
        record.industrial_buildings_allowances =
            Round(BlockDouble(kIndustrialAllowances) + BlockDouble(kIndustrialAllowances + 8));
        record.industrial_buildings_balancing_allowances = Round(BlockDouble(kIndustrialBalancingAllowances));
        record.industrial_buildings_result_allowances = 0;
    } else if (source == 0) {
        record.industrial_buildings_allowances = 0;
        record.industrial_buildings_balancing_allowances = 0;
        record.industrial_buildings_result_allowances = result != nullptr ? result->iba_allowances : 0.0;
    }
    // The renovation allowance joins the total here, for sources 0 and 1 alike. With source 2 none
    // of these fields is added.
    if (source == 0 || source == 1)
        total += record.industrial_buildings_allowances + record.industrial_buildings_balancing_allowances +
                 record.industrial_buildings_result_allowances + record.renovation_allowances;

    // 20. Agricultural buildings.
    if (source == 1 && result != nullptr && result->building_allowances_flag != 'Y') {
        // Adds the two neighbouring doubles at byte offsets 96 and 104; the + 8 is the size of one
        // double.
        record.agricultural_buildings_allowances =
            Round(BlockDouble(kAgriculturalAllowances) + BlockDouble(kAgriculturalAllowances + 8));
        record.agricultural_buildings_balancing_allowances = Round(BlockDouble(kAgriculturalBalancingAllowances));
        record.agricultural_buildings_result_allowances = 0;
    } else if (source == 0) {
        record.agricultural_buildings_allowances = 0;
        record.agricultural_buildings_balancing_allowances = 0;
        record.agricultural_buildings_result_allowances = result != nullptr ? result->aba_allowances : 0.0;
    }
    total += record.agricultural_buildings_allowances + record.agricultural_buildings_balancing_allowances +
             record.agricultural_buildings_result_allowances;

    // 21. Long-life assets: figures of the company's, not kept per trade, so with the company and its first trade.
    record.long_life_assets_allowances = 0;
    // Applies only to a CTAP that starts before the date; one starting on it gets 0.
    if (owns && result != nullptr && ctap_->GetStartDate() < CDatesDEvu::CA2008LTDStartDate) {
        // The allowance is the rise from the old adjustment to the new: 900 against 650 gives 250.
        // It is not floored, so a fall gives a negative figure that lowers the deductions.
        record.long_life_assets_allowances = Round(result->pre_date_adjustment_new - result->pre_date_adjustment_old);
        total += record.long_life_assets_allowances;
    }

    // Written once at the end, replacing the total of an earlier calculation.
    record.deductions_total = total;
}
