// The trade profit/loss calculator's items added back: fourteen amounts, some with their lines per account, the
// analysed accounts that gather the lines of the accounts the account analysis shows, and the additions total.

#include <cstring>
#include <string>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/UITF40Adjustment.h"
#include "busobjects/MultipleTradeUITF40Allocation.h"
#include "records/client/ClientRecord.h"
#include "records/client/UITF40Spread.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "forms/format.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation;

namespace {

double Round(double v) { return BTSHFunctions::round(v); }

// String-table ids for the message box in PostingLinesTotal: the first gives its title, the second
// the text that says why a posting was left out.
constexpr std::uint32_t kCaptionDisallowedPosting = 259;
constexpr std::uint32_t kCaptionAlreadyInAccounts = 432;

}  // namespace

// Reads one double at a byte offset into building_totals_. The block is a plain byte array, so the
// value is copied out with memcpy instead of through a cast pointer. The offset counts bytes, not
// elements, and must not exceed 232 in the 240-byte block.
double CorpTaxCalcTradeProfitLoss::BlockDouble(int offset) const {
    double v = 0;
    std::memcpy(&v, building_totals_ + offset, sizeof v);
    return v;
}

// Seeds the record with a zero entry for each selected totals row. AddAdjustmentLine adds only to
// accounts it finds here, so this has to run before CalculateAdditions. Running it again puts
// those entries back to 0, which keeps a second calculation from adding to the first. Without a
// source no entries are made.
void CorpTaxCalcTradeProfitLoss::FillAnalysedAccounts(TradeProfitLossFigures& record) {
    if (source_ == nullptr) return;
    for (const AccountsExpenseTotalsSource::TotalsRow& row : source_->selected_totals)
        record.analysed_accounts[row.first_key] =
            AnalysedAccountAdjustment{row.account_name, 0.0, row.first_key, 0, 0, -1};
}

// Sends an added-back amount to one of two places: the analysed account with the same account
// number if the record has one, else a new line in `lines`. The callers add the amount to their
// totals themselves, so a total can be larger than the sum of its lines.
void CorpTaxCalcTradeProfitLoss::AddAdjustmentLine(const POSTING& entry, double amount, TradeAdjustmentLines& lines,
                                                   TradeProfitLossFigures& record) {
    const auto it = record.analysed_accounts.find(entry.account.account);
    if (it != record.analysed_accounts.end()) {
        AnalysedAccountAdjustment& analysed = it->second;
        analysed.amount += amount;
        const auto type = static_cast<std::int32_t>(entry.account.word4);
        // The type settles on the first one seen and falls to 0 once two differ. Types 5, 5, 7
        // give 5, 5, 0, and a later 5 differs from 0 and so leaves it at 0.
        if (analysed.type == -1)
            analysed.type = type;
        else if (analysed.type != type)
            analysed.type = 0;
        return;
    }
    lines.push_back(TradeAdjustmentLine{entry.description, amount, entry.account});
}

// Depends on the source and block that SetBuildingAllowancesSource leaves in the calculator, so
// that method must have run for the same record first. With source 2, or without a result record,
// the charge is 0.
double CorpTaxCalcTradeProfitLoss::GetIndustrialBuildingsBalancingCharge() const {
    const ctap_datastruct* result = Result();
    if (result == nullptr) return 0;
    switch (building_allowance_source_) {
    case 1:
        // With source 1 the flag 'Y' still gives the result record precedence. Offset 40 is where
        // SetBuildingAllowancesSource puts the industrial charges; the two places must be changed
        // together.
        return result->building_allowances_flag == 'Y' ? result->iba_charges : BlockDouble(40);
    case 0:
        return result->iba_charges;
    default:
        return 0;
    }
}

// Works like GetIndustrialBuildingsBalancingCharge on the same source, but takes the result
// record's aba_charges or the block's figure at offset 120.
double CorpTaxCalcTradeProfitLoss::GetOtherBuildingsBalancingCharge() const {
    const ctap_datastruct* result = Result();
    if (result == nullptr) return 0;
    switch (building_allowance_source_) {
    case 1:
        return result->building_allowances_flag == 'Y' ? result->aba_charges : BlockDouble(120);
    case 0:
        return result->aba_charges;
    default:
        return 0;
    }
}

// Posting types 10 and 3: the postings of the CTAP with their lines. On a version-2 chart a posting to an
// account of account group 313 is already in the accounts: in the first trading CTAP it is left out, and the
// person is told so.
double CorpTaxCalcTradeProfitLoss::PostingLinesTotal(TradeProfitLossFigures& record,
                                                     const std::vector<POSTING>& postings,
                                                     TradeAdjustmentLines& lines, bool roundFirst) {
    lines.clear();
    double total = 0;
    // Stays null when the client has no account period, and then no posting is treated as already
    // in the accounts.
    const CCTAP* firstTrading = client_->account_period != nullptr
                                    ? client_->account_period->GetCTAPCollection()->GetFirstTrading()
                                    : nullptr;
    for (const POSTING& posting : postings) {
        // Only the trade's share is applied here. The period factor and exchange rate used for the
        // account groups play no part, since these postings were fetched for this CTAP.
        double amount = GetTradeShare(posting, record.trade_id) * posting.amount;
        // With roundFirst the zero test below sees the rounded amount, so one that rounds to
        // nothing gets no line. Otherwise the test sees the unrounded product.
        if (roundFirst) amount = Round(amount);
        if (client_->version2 == 1 && firstTrading != nullptr &&
            firstTrading->GetCTAPNo() == ctap_->GetCTAPNo()) {
            for (const POSTING& entry : client_->posting_master->GetAccountGroup313()) {
                // Account number 0 is never matched, so a posting with that number is not dropped
                // merely because a group entry has 0 too.
                if (entry.account.account != posting.account.account || posting.account.account == 0) continue;
                amount = 0;
                const std::string text = "Account period ending " + fp::FormatDate(ctap_->GetEndDate()) + "\n\n" +
                                         CStringTableDEvu::GetString(kCaptionAlreadyInAccounts).c_str() +
                                         " (account " + std::to_string(posting.account.account) + ")";
                wp_messagebox(CStringTableDEvu::GetString(kCaptionDisallowedPosting).c_str(), text.c_str());
            }
        }
        // Drops both the postings in which the trade has no share and those set to 0 above, so
        // neither produces a line.
        if (kqdoubcmp(amount, 0.0) == 0) continue;
        amount = Round(amount);
        AddAdjustmentLine(posting, amount, lines, record);
        total += amount;
    }
    return total;
}

// Works out each item, stores it in the record and adds it to a running total.
// SetBuildingAllowancesSource must come first, because item 13 uses its source, its block and the
// record's renovation charge. Costs appear in the account groups as negative amounts, which is why
// the sums are negated: -5,000 of depreciation becomes an addition of 5,000.
void CorpTaxCalcTradeProfitLoss::CalculateAdditions(TradeProfitLossFigures& record) {
    const ctap_datastruct* result = Result();
    CPostingMasterCTAX* master = client_->posting_master;
    const int n = static_cast<int>(ctap_->GetCTAPNo());
    const std::uint32_t id = record.trade_id;
    const bool version2 = client_->version2 == 1;
    double total = 0;

    // 1. Leased cars: each car belongs to the trade its trade id resolves to (a car without one, to the first).
    record.leased_cars_disallowed = 0;
    // The disallowance is worked out from the car's own lease dates, so when the period has more
    // than one CTAP only this CTAP's share is taken: 1,200 with a period share of 0.25 gives 300.
    const bool severalCTAPs = client_->account_period != nullptr &&
                              client_->account_period->GetCTAPCollection()->GetNumberOfCTAPs() > 1;
    if (OpenLeasedCarsFile()) {
        // A failed read only raises the flag; the loop still goes over whatever the list holds and
        // the calculation carries on. Callers learn of it through AreLeasedCarsUnread.
        if (ReadLeasedCars() < 0) leased_cars_unread_ = 1;
        for (const LeasedCarRecord* car = GetLeasedCarList()->cars; car != nullptr; car = car->next) {
            // A negative trade id is turned into 0 before the cast, as it would otherwise become a
            // very large unsigned number.
            if (ResolveTrade(static_cast<std::uint32_t>(car->trade_id > 0 ? car->trade_id : 0)) != id) continue;
            if (!LeasedCarCountsForPeriod(car->lease_start, car->lease_end)) continue;
            double amount = CalculateLeasedCarDisallowance(car->lease_start, car->lease_end, car->retail_price,
                                                           car->rental, car->co2);
            if (severalCTAPs && result != nullptr) amount *= result->period_share;
            record.leased_cars_disallowed += amount;
        }
        CloseLeasedCarsFile();
    } else {
        leased_cars_unread_ = 1;
    }
    // The record keeps the unrounded sum of the cars; rounding happens once, on the way into the
    // total.
    total += Round(record.leased_cars_disallowed);

    // 2. Depreciation.
    double sum = 0;
    if (master != nullptr)
        for (const POSTING& e : master->GetAccountGroup305()) sum += GetTradeShare(e, id) * e.amount * factor_over_rate_;
    record.depreciation = Round(-sum);
    total += record.depreciation;

    // 3. The research and development expenditure credit taken above the line (the company's, so with the
    // company and its first trade).
    record.rd_expenditure_credit_addback = 0;
    if (id == 0 || IsFirstTrade(id)) {
        const counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(client_->client_ref, client_->period_id, n, 0);
        if (atl->EnsurePopulated(false)) record.rd_expenditure_credit_addback = atl->GetAdditionalAddBackToProfits();
    }
    total += record.rd_expenditure_credit_addback;

    // 4. Loss on disposal of assets.
    sum = 0;
    // Each entry is tested by its own sign. CalculateDeductions takes the positive entries of the
    // same group 301, so with full share and a factor of 1, entries of 700 and -200 give a profit
    // of 700 there and a loss of 200 here, not a net 500.
    if (master != nullptr)
        for (const POSTING& e : master->GetAccountGroup301())
            if (kqdoubcmp(e.amount, 0.0) < 0) sum += GetTradeShare(e, id) * e.amount * factor_over_rate_;
    record.loss_on_disposal = Round(-sum);
    total += record.loss_on_disposal;

    // 5. UITF40 adjustment: a trade's is the part of the CTAP's adjustment allocated to it; the company's comes
    // from the spread.
    record.uitf40_adjustment = 0;
    if (id != 0) {
        // The first allocation with the trade's id is used and later ones are ignored. A trade
        // without one keeps 0.
        for (const CMultipleTradeUITF40Allocation& a : uitf40_allocations_)
            if (static_cast<std::uint32_t>(a.GetMultipleTradeId()) == id) {
                record.uitf40_adjustment = a.GetAmount();
                break;
            }
    } else {
        // The spread and Compute come before the lookup, which finds the CTAP by period id and its
        // enumeration value, not by its plain number. If nothing is found the adjustment stays 0.
        CUITF40AdjustmentCTax uitf40(client_->client_ref, 0.0);
        uitf40.SetReference(client_->client_ref);
        UITF40AdjustmentHelper(uitf40).SpreadUITF40Adjustment();
        uitf40.Populate();
        uitf40.Compute();
        const std::int32_t code = CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_->GetCTAPNo());
        if (const CUITF40AdjustmentCTAP* c = uitf40.GetCTAP(static_cast<std::int32_t>(client_->period_id), code))
            record.uitf40_adjustment = c->GetAdjustment();
    }
    total += Round(record.uitf40_adjustment);

    // 6. Disallowed expenses (account group 313).
    record.disallowed_expense_lines.clear();
    record.disallowed_expense_total = 0;
    if (version2 && master != nullptr)
        for (const POSTING& e : master->GetAccountGroup313()) {
            // Each entry is rounded by itself, so the total equals the sum of the lines shown.
            // These lines go straight into the record's list and do not pass through the analysed
            // accounts.
            const double amount = Round(-e.amount * GetTradeShare(e, id) * factor_over_rate_);
            if (kqdoubcmp(amount, 0.0) == 0) continue;
            record.disallowed_expense_total += amount;
            record.disallowed_expense_lines.push_back(TradeAdjustmentLine{e.description, amount, e.account});
            // An entry without a type raises the flag only if it has an amount for this record, as
            // zero amounts were skipped above. Nothing here lowers the flag again.
            if (e.account.word4 == 0) expense_type_missing_ = 1;
        }
    total += record.disallowed_expense_total;

    // 7. Account group 315.
    record.group315_total = 0;
    if (version2 && master != nullptr) {
        sum = 0;
        for (const POSTING& e : master->GetAccountGroup315()) sum += GetTradeShare(e, id) * e.amount;
        // The whole group is summed first and rounded once, unlike groups 313 and 320, which are
        // rounded entry by entry for their lines.
        record.group315_total = Round(-sum * factor_over_rate_);
    }
    total += record.group315_total;

    // 8. Account group 320.
    record.group320_lines.clear();
    record.group320_total = 0;
    if (version2 && master != nullptr)
        for (const POSTING& e : master->GetAccountGroup320()) {
            const double amount = Round(-e.amount * GetTradeShare(e, id) * factor_over_rate_);
            if (kqdoubcmp(amount, 0.0) == 0) continue;
            record.group320_total += amount;
            AddAdjustmentLine(e, amount, record.group320_lines, record);
        }
    total += record.group320_total;

    // 9 and 10. Posting types 10 and 3.
    record.type10_total =
        master != nullptr ? PostingLinesTotal(record, master->GetType10PostingsForCTAP(n), record.type10_lines, false)
                          : 0.0;
    total += record.type10_total;
    record.type3_total =
        master != nullptr ? PostingLinesTotal(record, master->GetType3PostingsForCTAP(n), record.type3_lines, true)
                          : 0.0;
    total += record.type3_total;

    // 11. Directors' remuneration not paid.
    record.directors_remuneration_not_paid = 0;
    // A posting goes in full to the record whose id equals its trade number; it is not shared out.
    // For a client without trades, all type 11 postings count. The list is not limited to the
    // CTAP, hence the trading period factor: 2,000 at 0.5 gives 1,000.
    if (master != nullptr)
        for (const POSTING& p : master->GetPostingsForType(11))
            if (trades_->empty() || p.trade_no == id)
                record.directors_remuneration_not_paid += Round(p.directors[1] * trading_period_factor_);
    total += record.directors_remuneration_not_paid;

    // 12. Account group 310 add-backs, by the CTAP's trading factor.
    record.group310_addback_lines.clear();
    record.group310_addback_total = 0;
    if (master != nullptr && result != nullptr) {
        const double ctapFactor = CTaxBusinessObjectBroker::GetFactorCalculation(
                                      result->row_factor, result->trading_days_fraction, exchange_rate_,
                                      CFactorCalculation::kTradingDaysShare)
                                      .CalculateFactor();
        for (const POSTING& e : master->GetAccountGroup310()) {
            double amount = GetTradeShare(e, id) * e.amount * ctapFactor;
            // Only negative products are added back. CalculateDeductions deducts the positive ones
            // of group 310, so an entry lands on one side: -300 at a share of 0.5 and a factor of
            // 1 adds back 150.
            if (!(amount < 0)) continue;
            amount = Round(-amount);
            AddAdjustmentLine(e, amount, record.group310_addback_lines, record);
            record.group310_addback_total += amount;
        }
    }
    total += record.group310_addback_total;

    // 13. Balancing charges, from the pools and assets of the record's trade (the result record holds them while
    // the record is worked out). The buildings module's figures are only in the block for the company and its
    // first trade.
    record.balancing_charges =
        result != nullptr ? Round(result->motor_balancing_charges + result->balancing_charges) : 0.0;
    record.industrial_buildings_balancing_charges = GetIndustrialBuildingsBalancingCharge();
    record.other_buildings_balancing_charges = GetOtherBuildingsBalancingCharge();
    // The renovation charge is not worked out in this method; SetBuildingAllowancesSource stored
    // it in the record.
    total += record.balancing_charges + record.industrial_buildings_balancing_charges +
             record.other_buildings_balancing_charges + record.renovation_balancing_charge;

    // 14. Property expense.
    record.property_expense = 0;
    // The factor serves only as a switch here: at 0 there is no property expense, otherwise the
    // amounts are taken without being multiplied by it.
    if (kqdoubcmp(trading_period_factor_, 0.0) != 0 && master != nullptr)
        for (const POSTING& p : master->GetType5PostingsForCTAP(n))
            if (p.not_trade == 0) record.property_expense += Round(GetTradeShare(p, id) * p.amount);
    total += record.property_expense;

    // Assigned, not added to, so calculating the record again replaces the earlier total.
    record.additions_total = total;
}
