/*
 * Works out how one CTAP's trading losses arise, are used and are carried forward. Calculate makes
 * a record for each trade that overlaps the CTAP, or fills the company's record alone when there
 * are no trades. FillTradeLosses must come first: it reads the inputs and adds a trade's figures
 * to the company's sums. CalculateLossColumns then runs a balance through the uses of the loss,
 * down to the amount carried forward. The sums are added to without a reset here, so one object
 * serves one run of Calculate.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"

#include <algorithm>

#include "computation/ComputationSteps.h"
#include "computation/capital_allowances/claims/FirstYearTaxCredit.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/LossesCalculation.h"
#include "busobjects/Reconciliation.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

constexpr const char* kSource = "CorpTaxCalcTradingLosses";

// The result of kqdoubcmp is read by its sign: below, equal to or above zero.
bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

}  // namespace

// A trade has data if it made a loss or has losses brought forward. A result of 500 with nothing
// brought forward gives false, and CalculateLossColumns then leaves that record's columns alone.
bool TradingLossesFigures::HasData() const {
    return kqdoubcmp(trading_result, 0.0) < 0 || kqdoubcmp(losses_bf, 0.0) > 0;
}

CorpTaxCalcTradingLosses::CorpTaxCalcTradingLosses(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord,
                                                   const Trades* trades)
    : client_(client), ctap_(ctap), return_record_(returnRecord), trades_(trades) {}

// Gives null for an id with no record. Id 0 is not stored in this container, as the company's
// figures are held apart in company_.
TradingLossesFigures* CorpTaxCalcTradingLosses::FindTradeLosses(std::uint32_t tradeId) {
    const auto it = trade_losses_.find(tradeId);
    return it != trade_losses_.end() ? &it->second : nullptr;
}

bool CorpTaxCalcTradingLosses::HasTradingLosses() const {
    if (company_.HasData()) return true;
    // The trades are searched as well because the company's sums leave out the trading result: a
    // trade with only a current-year loss would not show in company_.
    return std::any_of(trade_losses_.begin(), trade_losses_.end(),
                       [](const auto& entry) { return entry.second.HasData(); });
}

void CorpTaxCalcTradingLosses::Calculate() {
    if (client_ == nullptr || ctap_ == nullptr || trades_ == nullptr) return;
    // FillTradeLosses dereferences this result without a test of its own, so the run stops here
    // when there is none.
    if (ctap_->GetCTAXResult() == nullptr) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return;
    }
    const int ctapNo = static_cast<int>(ctap_->GetCTAPNo());
    for (const CMultipleTrade& trade : *trades_) {
        const long start = trade.GetStartDate(), end = trade.GetEndDate();
        // Keeps trades that overlap the CTAP by at least a day; an end date of 0 means the trade
        // has not ended. With a CTAP from day 100 to day 200, a trade starting on day 200 is kept
        // and one that ended on day 99 is skipped.
        if (start > ctap_->GetEndDate() || (end != 0 && end < ctap_->GetStartDate())) continue;
        const auto id = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
        TradingLossesFigures& record = FindOrCreateTradeLosses(id);
        const CCorpTradingLosses losses(client_->client_ref, client_->period_id, ctapNo, trade.GetMultipleTradeId());
        FillTradeLosses(record, losses);
        CalculateLossColumns(record, losses);
    }
    // Tests the list itself, not how many trades were kept: if there are trades but none overlaps
    // the CTAP, the company's record is not filled.
    if (trades_->empty()) {
        const CCorpTradingLosses losses(client_->client_ref, client_->period_id, ctapNo, 0);
        FillTradeLosses(company_, losses);
        CalculateLossColumns(company_, losses);
    }
}

// Only a non-zero id found in the trades list gets its own record, created on first use. Other ids
// fall back to the company's record, whose address FillTradeLosses later compares to avoid adding
// it to itself.
TradingLossesFigures& CorpTaxCalcTradingLosses::FindOrCreateTradeLosses(std::uint32_t id) {
    if (id != 0 && std::any_of(trades_->begin(), trades_->end(), [&](const CMultipleTrade& t) {
            return static_cast<std::uint32_t>(t.GetMultipleTradeId()) == id;
        })) {
        TradingLossesFigures& record = trade_losses_[id];
        record.trade_id = id;
        return record;
    }
    return company_;
}

// Type 0 leaves out rows 4, 5 and 6, type 1 leaves out 5 and 6, and type 2 has all fifteen, with
// row 2 moved to follow row 7. Another type keeps the order already set.
void CorpTaxCalcTradingLosses::SetRowOrder(int type) {
    switch (type) {
        case 0:
            row_order_ = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14};
            break;
        case 1:
            row_order_ = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
            break;
        case 2:
            row_order_ = {0, 1, 3, 4, 5, 6, 7, 2, 8, 9, 10, 11, 12, 13, 14};
            break;
        default:
            break;
    }
}

void CorpTaxCalcTradingLosses::FillTradeLosses(TradingLossesFigures& record, const CCorpTradingLosses& losses) {
    const auto start = static_cast<std::int32_t>(ctap_->GetStartDate());
    const auto end = static_cast<std::int32_t>(ctap_->GetEndDate());
    // Type and fractions come from the CTAP's dates, not the trade's, so each trade of a run gets
    // the same values and setting the members again does no harm.
    const int type = CBusinessTaxLegislation::GetLossesLegislationType(start, end);
    if (type == 1) losses_reform_type1_ = 1;
    if (type == 1 || type == 2) losses_reform_applies_ = 1;
    SetRowOrder(type);
    CBusinessTaxLegislation::GetLossesLegislationCTAPFractions(type, start, end, &pre_2017_fraction_,
                                                               &post_2017_fraction_);
    record.pre_2017_fraction = pre_2017_fraction_;
    record.post_2017_fraction = post_2017_fraction_;

    // The Single case reads the CTAP's result and the return record and returns before the summing
    // below; otherwise the figures come from the losses object.
    if (Single()) {
        const ctap_datastruct& result = *ctap_->GetCTAXResult();
        record.trading_result = result.sch_d_case1;
        record.losses_bf = result.trading_losses_bf;
        record.losses_bf_pre = result.trading_losses_bf_pre;
        record.losses_bf_post = result.trading_losses_bf_post;
        record.loss_brought_back = result.losses_claimed_a;
        // The CTAP's own loss carried back, to earlier periods or to the earlier CTAPs of a long period, as the
        // computation relieves it.
        record.loss_carried_back = TradingLossCarriedBackOf(&result);
        // The computation keeps a loss it cannot carry forward as the loss kept for the cessation.
        record.unavailable_to_carry_forward = result.terminal_loss;
        record.losses_cf_pre = result.trading_losses_cf_pre;
        // When the computation skipped the split, the later part is not taken from the result, and
        // CalculateLossColumns derives it from the total.
        record.cf_post_given = result.losses_split_skipped == 0 ? 1 : 0;
        if (record.cf_post_given != 0) record.losses_cf_post = result.trading_losses_cf_post;
        // Without a return record the fields set in this block keep the values they had.
        if (return_record_ != nullptr) {
            const CT600TradingLossesRecord& page = return_record_->trading_losses.record;
            // The flag makes CalculateLossColumns use the two entered amounts in place of its own
            // limit.
            record.utilisation_overridden = page.used_entered == 1 ? 1 : 0;
            record.overridden_pre = page.used_pre;
            record.overridden_post = page.used_post;
            record.bf_used_elsewhere = page.set_against_interest;
            record.bf_used_elsewhere_pre = page.set_against_interest_pre;
            record.bf_used_elsewhere_post = page.set_against_interest_post;
            record.surrendered_to_group = page.surrendered_group_relief;
            record.bf_surrendered_to_group = page.cf_surrendered_group_relief;
            record.no_claim = page.utilised_overridden != 0 ? 1 : 0;
            record.overriding_current_year_claim = page.utilised_override;
            // The losses brought forward claimed against total profits, as the deductions take them.
            record.used_against_non_trading_income =
                return_record_->deductions_and_reliefs.TradingLossesCarriedForwardClaimed;
            record.loss_against_investment_income = return_record_->schedule_d_case_3.record.set_against_interest;
            const CT600Reconciliation& rc = return_record_->reconciliation;
            // Four parts make up the adjustment. The two credits are added together before the
            // land and remediation calculation, and the first-year credit is turned into the loss
            // surrendered for it using the CTAP's dates and number.
            record.tax_credit_adjustment =
                rc.SurrenderedTaxLoss + rc.TaxAdjustment +
                CReconciliationCalculations::CalculateLandAndRemediationTaxCreditAdjustment(rc.SchDITaxCredit +
                                                                                            rc.SchATaxCredit) +
                FirstYearTaxCreditLossSurrendered(rc.CapitalAllowancesTaxCredit,
                                                  static_cast<std::int32_t>(ctap_->GetStartDate()),
                                                  static_cast<std::int32_t>(ctap_->GetEndDate()),
                                                  static_cast<std::uint32_t>(ctap_->GetCTAPNo()));
        }
        return;
    }

    // A trade: its losses object.
    const double arising = losses.GetLossesArisingInTheCTAP();
    // The sign of this field picks the branch in CalculateLossColumns, so a loss must be negative:
    // 1000 arising is stored as -1000. With no loss arising, the amount used against trading
    // income is stored instead.
    record.trading_result = Positive(arising) ? -arising : losses.GetLessUtilizedAginstTradingIncome();
    record.losses_bf = losses.GetBroughtForward();
    record.loss_brought_back = losses.GetBroughtBack();
    record.loss_carried_back = losses.GetLossCarriedBack();
    record.unavailable_to_carry_forward = losses.GetLessUnavailableToCarryForward();
    record.trade_used_against_non_trading_income = losses.GetLessUtilizedAgainstNonTradeIncome();
    record.bf_used_against_other_trades = losses.GetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome();
    record.trade_bf_surrendered_to_group = losses.GetLessBfwdSurrenderedToGroup();
    record.used_against_other_trades = losses.GetLessUtilisedAgainstOtherMultipleTradesIncome();
    record.losses_arising_in_ctap = arising;
    // In this case the field holds the loss used against trading income, which
    // CalculateLossColumns takes off the losses brought forward. An overridden amount is the sum
    // of its two parts: 600 and 200 give 800.
    record.bf_used_elsewhere = losses.GetLessUtilizedAgainstTradingIncomeOverridden()
                                   ? losses.GetLessUtilizedAgainstTradingIncomePre2017() +
                                         losses.GetLessUtilizedAgainstTradingIncomePost2017()
                                   : losses.GetLessUtilizedAginstTradingIncome();
    record.loss_against_investment_income = losses.GetLessUtilizedAgainstInvestIncome();
    record.surrendered_to_group = losses.GetSurrenderedToGroup();
    record.bf_surrendered_to_group = losses.GetLessBfwdSurrenderedToGroup();
    record.no_claim = losses.GetNoS393AClaim() ? 1 : 0;
    record.used_against_non_trading_income = losses.GetLessUtilizedAgainstNonTradeIncome();
    // A record with no trade id takes its adjustment from the reconciliation. The credit rates for
    // the CTAP's dates are set before the total is asked for, and a missing reconciliation gives
    // 0.
    if (record.trade_id == 0) {
        const counted_ptr<CReconciliation> reconciliation = busobjects::GetReconciliation(
            client_->client_ref, client_->period_id, static_cast<int>(ctap_->GetCTAPNo()), ctap_->GetStartDate(),
            ctap_->GetEndDate(), 0);
        if (reconciliation)
            reconciliation->TakeLawsCreditRates(static_cast<std::int32_t>(ctap_->GetStartDate()),
                                                static_cast<std::int32_t>(ctap_->GetEndDate()));
        record.tax_credit_adjustment =
            reconciliation ? reconciliation->GetTotalTaxCreditAdjustment(FirstYearTaxCreditLossSurrendered(
                                 reconciliation->GetCapAllowTaxCredit(), static_cast<std::int32_t>(ctap_->GetStartDate()),
                                 static_cast<std::int32_t>(ctap_->GetEndDate()),
                                 static_cast<std::uint32_t>(ctap_->GetCTAPNo())))
                           : 0.0;
    } else if (!trades_->empty() &&
               static_cast<std::uint32_t>(trades_->front().GetMultipleTradeId()) == record.trade_id) {
        // The enhanced expenditure is kept for the company, not per trade: it goes with the first trade.
        const counted_ptr<CCapitalAllowances> allowances = busobjects::GetCapitalAllowances(
            client_->client_ref, client_->period_id, static_cast<int>(ctap_->GetCTAPNo()));
        // Giving it to one trade keeps the company's sum below from counting it once per trade.
        // Missing allowances give 0.
        record.tax_credit_adjustment = allowances ? allowances->GetRAndDEnhancedExpenditureCT600() : 0.0;
    }

    // The whole company holds the sums of its trades.
    if (&record == &company_) return;
    // The sums take the figures as read, before CalculateLossColumns changes the trade's record.
    // The trading result is not summed, and the carried-forward total is added at the end of that
    // method.
    company_.losses_bf += record.losses_bf;
    company_.loss_brought_back += record.loss_brought_back;
    company_.loss_carried_back += record.loss_carried_back;
    company_.surrendered_to_group += record.surrendered_to_group;
    company_.bf_surrendered_to_group += record.bf_surrendered_to_group;
    company_.used_against_other_trades += record.used_against_other_trades;
    company_.trade_used_against_non_trading_income += record.trade_used_against_non_trading_income;
    company_.trade_bf_surrendered_to_group += record.trade_bf_surrendered_to_group;
    company_.unavailable_to_carry_forward += record.unavailable_to_carry_forward;
    company_.losses_arising_in_ctap += record.losses_arising_in_ctap;
    company_.bf_used_elsewhere += record.bf_used_elsewhere;
    company_.loss_against_investment_income += record.loss_against_investment_income;
    company_.tax_credit_adjustment += record.tax_credit_adjustment;
    // Only negative amounts count, with the sign turned: -250 adds 250 to the company, while zero
    // or more adds nothing.
    if (kqdoubcmp(record.bf_used_against_other_trades, 0.0) < 0)
        company_.bf_used_against_other_trades += -record.bf_used_against_other_trades;
    // Used amounts are kept negative, in the company's record as in each trade's.
    company_.used_against_investment_income -= losses.GetLessUtilizedAgainstInvestIncome();
    // Amounts of 100 and 50 from two trades leave -150 here.
    company_.used_against_total_profits -= losses.GetLessUtilizedAgainstTotalProfits();
}

// The running balance starts from the year's loss, or from zero if there is none, and each use is
// taken off in turn. A result of -1000 with 200 surrendered, 300 claimed, 100 carried back and 250
// brought forward gives 800, 500, 400 and then 650 carried forward.
void CorpTaxCalcTradingLosses::CalculateLossColumns(TradingLossesFigures& record, const CCorpTradingLosses& losses) {
    if (!record.HasData()) return;
    double remaining = 0;
    if (kqdoubcmp(record.trading_result, 0.0) < 0) {
        record.loss_arising = -record.trading_result;
        remaining = record.loss_arising;
        // The subtotal after this step is stored only when the step applies, as with the step for
        // losses brought back below.
        if (NonZero(record.surrendered_to_group)) {
            remaining -= record.surrendered_to_group;
            record.loss_after_group_surrender = remaining;
        }
        if (Positive(record.loss_brought_back)) {
            remaining += record.loss_brought_back;
            record.loss_after_brought_back = remaining;
        }
        // The most that can be claimed against total profits: from the return's deductions in the
        // Single case, or nil without a return record, and otherwise from the trade's losses
        // object.
        const double cap = Single() ? (return_record_ != nullptr ? return_record_->deductions_and_reliefs.TradingLosses
                                                                 : 0.0)
                                    : losses.GetLessUtilizedAgainstTotalProfits();
        // The claim cannot exceed what is left: with 800 remaining and a cap of 1000 it is 800,
        // and with a cap of 300 it is 300. The column beside it holds the same amount negated.
        record.current_year_claim = std::min(remaining, cap);
        record.used_against_total_profits = -record.current_year_claim;
        remaining -= record.current_year_claim;
        if (Positive(record.loss_carried_back)) remaining -= record.loss_carried_back;
        if (Positive(record.tax_credit_adjustment)) remaining -= record.tax_credit_adjustment;
        // Taken before the losses brought forward join the balance, so it shows only what is left
        // of the current year's loss.
        record.loss_remaining = remaining;
        // The date the trade ended is looked up only when nothing is brought forward. It is found
        // by client reference alone, so each trade sees the same date.
        if (!Positive(record.losses_bf)) {
            bool found = false;
            const long ended = CDatesDataAccess::GetDateTradeEnded(client_->client_ref, &found);
            record.trade_ended_before_ctap = 0;
            if (found && ended != 0) {
                // A trade that ended on the CTAP's last day has nowhere to carry its loss, so the
                // whole balance replaces the unavailable amount read earlier and is taken off near
                // the end: 400 left becomes 400 unavailable.
                if (ended == ctap_->GetEndDate())
                    record.unavailable_to_carry_forward = remaining;
                else if (!ctap_->IsInPeriod(ended) && ctap_->GetEndDate() > ended)
                    record.trade_ended_before_ctap = 1;
            }
        } else {
            // Added only after the claim, so that the cap above limits the current year's loss and
            // not the losses brought forward.
            remaining += record.losses_bf;
            if (Positive(record.loss_against_investment_income)) {
                // The column holds the use as a negative, while the balance is reduced by the
                // positive amount.
                record.used_against_investment_income = -record.loss_against_investment_income;
                remaining -= record.loss_against_investment_income;
            }
            if (Positive(record.used_against_non_trading_income)) remaining -= record.used_against_non_trading_income;
        }
        // This step and the next apply whether or not the branch above added losses brought
        // forward.
        if (NonZero(record.bf_surrendered_to_group)) remaining -= record.bf_surrendered_to_group;
        if (Positive(record.bf_used_against_other_trades)) remaining -= record.bf_used_against_other_trades;
    } else {
        // With no loss in the year, HasData has already required losses brought forward, so the
        // balance here is made up of them alone.
        if (Positive(record.losses_bf)) {
            if (Single()) {
                remaining += record.losses_bf;
                // What was used elsewhere comes off first, and the floor stops an excess from
                // turning into a negative amount available.
                record.bf_available = std::max(0.0, record.losses_bf - record.bf_used_elsewhere);
                if (Positive(record.bf_available)) {
                    // Without an override, the use is limited by both the profit and the amount
                    // available: 500 brought forward, 100 used elsewhere and a profit of 300 give
                    // 400 available, 300 used and a balance of 200. An override is taken as
                    // entered, as the sum of its two parts.
                    record.bf_used_against_same_trade =
                        record.utilisation_overridden != 0 ? record.overridden_pre + record.overridden_post
                                                           : std::min(record.trading_result, record.bf_available);
                    record.bf_used_against_same_trade_signed = -record.bf_used_against_same_trade;
                    remaining -= record.bf_used_against_same_trade;
                }
            } else {
                // The losses object has already settled the use, so no limit is worked out: 500
                // brought forward with 300 used leaves 200.
                record.bf_used_against_same_trade_signed = record.bf_used_elsewhere;
                remaining += record.losses_bf - record.bf_used_against_same_trade_signed;
            }
        }
        if (NonZero(record.bf_surrendered_to_group)) remaining -= record.bf_surrendered_to_group;
        if (Positive(record.loss_against_investment_income)) {
            record.used_against_investment_income = -record.loss_against_investment_income;
            remaining -= record.loss_against_investment_income;
        }
        if (Positive(record.used_against_non_trading_income)) remaining -= record.used_against_non_trading_income;
        if (Positive(record.bf_used_against_other_trades)) remaining -= record.bf_used_against_other_trades;
    }
    // Comes after both branches because the loss branch may have just set this amount from the
    // date the trade ended.
    if (Positive(record.unavailable_to_carry_forward)) remaining -= record.unavailable_to_carry_forward;
    record.losses_cf = remaining;
    // When the later part was not given, it is the rest of the total: 650 carried forward with 250
    // in the earlier part leaves 400. The total must be set first.
    if (record.cf_post_given == 0) record.losses_cf_post = record.losses_cf - record.losses_cf_pre;
    // Added here because the balance does not yet exist when FillTradeLosses makes the other sums.
    // A trade without data has already returned and adds nothing.
    if (!Single()) company_.losses_cf += remaining;
}
