// The trade (or property business) computation of one CTAP, its additions and deductions lists, and the line
// printers they share.
#include "outputs/computation_report/printed/TradeComputation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "computation/UpdateCT600Values.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/FactorCalculation.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

using namespace basic;

// The text that the next adjustment line prints in its first column. Additions and deductions
// share it: a list sets "Add" or "Less: ", and the first line printed uses it up, whichever item
// that turns out to be.
char g_AdjustmentPrefix[kAdjustmentPrefixSize] = {};

namespace {

// As wide as "Less: ", so the later lines of a group keep the same first column.
constexpr const char* kSixBlanks = "      ";
constexpr std::uint32_t kCaptionLeasedCars = 260;
// The profit or the loss caption is joined with the "per accounts" caption to make the label of
// the opening line.
constexpr std::uint32_t kCaptionProfit = 261;
constexpr std::uint32_t kCaptionLoss = 262;
constexpr std::uint32_t kCaptionPerAccounts = 263;
constexpr std::uint32_t kCaptionAdd = 264;
constexpr std::uint32_t kCaptionGroup315 = 265;

// The buildings-allowance figures as doubles of BPRATotals and BPRAImprovements.
constexpr int kIndustrialAllowances = 2;  // with the next
constexpr int kIndustrialBalancingAllowances = 6;
constexpr int kAgriculturalAllowances = 12;  // with the next
constexpr int kAgriculturalBalancingAllowances = 16;
// These two index BPRAImprovements, while the ones above index BPRATotals. The 6 here and the 6 of
// the industrial balancing allowances are different figures.
constexpr int kRenovationImprovements = 6;
constexpr int kRenovationAllowance = 9;

// The width of the five-column set's text column (1001), where the adjustments' labels stand.
constexpr std::size_t kAdjustmentLabelWidth = 32;

// A longer text is cut to the buffer and still terminated; null empties the prefix.
void SetPrefix(const char* text) {
    std::snprintf(g_AdjustmentPrefix, sizeof g_AdjustmentPrefix, "%s", text != nullptr ? text : "");
}

void SelectMain() {
    if (!rp_setexists(g_MainSet)) MakeMainSet();
    rp_selectset(g_MainSet);
}

void SelectFive() {
    if (!rp_setexists(g_FiveColumnSet)) MakeFiveColumnSet();
    rp_selectset(g_FiveColumnSet);
}

// Bounds the label before wrapping it to the column, then blanks the prefix and goes back to the
// main set. Callers can therefore print in the main set straight after an adjustment line.
void AdjustmentLine(const char* label, double amount, const char* spec) {
    SelectFive();
    const std::string bounded = WrapToColumn(BoundedLabel(label != nullptr ? label : ""), kAdjustmentLabelWidth);
    rp_print("@%s@%s@%ulf\n", 1000, g_AdjustmentPrefix, 1001, bounded.c_str(), 1002, amount, spec);
    SetPrefix(kSixBlanks);
    SelectMain();
}

double SumOf(const PostingList& list, double factor) {
    double s = 0;
    for (const POSTING& e : list) s += e.amount * factor;
    return s;
}

bool IsPropertyCompany(const G_CURRENCY* client) { return client != nullptr && client->subtype == 1; }

}  // namespace

// The size counts a terminator, as for a C buffer, so at most size - 1 bytes are kept; a size of 0
// gives an empty text.
std::string BoundedLabel(const std::string& label, std::size_t size) {
    if (size == 0) return {};
    if (label.size() < size) return label;
    // In UTF-8 the pound sign takes two bytes. With "ab£cd" and size 4 the cut falls on its second
    // byte and steps back to 2, giving "ab"; with size 5 it falls behind the sign and gives "ab£".
    std::size_t cut = size - 1;
    // Never end inside a character: step back over continuation bytes to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) --cut;
    return label.substr(0, cut);
}

void PrintTradeAdditionLine(const char* label, double amount) { AdjustmentLine(label, amount, kBlankZeroSpec); }
void PrintTradeAdditionLineZeroShown(const char* label, double amount) { AdjustmentLine(label, amount, kZeroSpec); }

// A deduction that is the only one goes negative into the outer column, since no subtotal will
// follow it. Several stand positive in the inner column, and the caller prints their total as the
// negative figure.
void PrintTradeDeductionLine(const char* label, double amount, bool single) {
    SelectFive();
    const std::string bounded = WrapToColumn(BoundedLabel(label != nullptr ? label : ""), kAdjustmentLabelWidth);
    if (single)
        rp_print("@%s@%s@%ulf\n", 1000, g_AdjustmentPrefix, 1001, bounded.c_str(), 1003, -amount, kBlankZeroSpec);
    else
        rp_print("@%s@%s@%ulf\n", 1000, g_AdjustmentPrefix, 1001, bounded.c_str(), 1002, amount, kBlankZeroSpec);
    SetPrefix(kSixBlanks);
    SelectMain();
}

std::string ApportionmentNote(long days, long tradingDays, double netProfit) {
    char share[48];
    // For 90 days of 365 and a net profit of 36500 the note reads "  (90/365 of £36500.00)".
    std::snprintf(share, sizeof share, "%ld/%ld", days, tradingDays);
    char text[128];
    std::snprintf(text, sizeof text, "  (%s of \u00a3%.2f)", share, netProfit);
    return text;
}

// ---- Deductions ----

std::vector<TradeDeductionLine> CollectTradeDeductionLines(G_CURRENCY* client, ctap_datastruct* result,
                                                           double profitOnDisposal, double remunerationNowPaid) {
    // The order in which lines are added below is the order on the page. The same list serves the
    // count and the print, so a deduction added here reaches both.
    std::vector<TradeDeductionLine> lines;
    if (client == nullptr || result == nullptr) return lines;
    // This changes the shared code and not just a copy, so whatever runs after this call works
    // with the normalised one.
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    const std::int32_t code = g_ComputeCTAPCode;
    const int n = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false));
    // The return record's capital-allowance figures are brought up to date before the enhanced deductions are read.
    if (GetCT600StructForCTAP(code) != nullptr) {
        const UpdateCT600Values update;
        update.UpdateCT600CapAllowancesFromBusinessObject(
            code, busobjects::GetCapitalAllowances(client->client_ref, client->period_id, n));
        update.UpdateCT600CapitalAllowances(code);
    }
    // Read again after the update. It may still be null, and then the land remediation and
    // enhanced deductions are left out.
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const bool version2 = client->version2 == 1;
    const double rate = GetCTAPExchangeRate();
    // Takes the CTAP's share of a posting and converts its currency in one step. With a fraction
    // of 0.5 and a rate of 1.25 the factor is 0.4, so a posting of 1,000 gives 400. A rate of zero
    // gives a factor of 0, which drops these lines instead of dividing by zero.
    const double f = rate != 0.0 ? result->trading_days_fraction / rate : 0.0;
    // A line carries two amounts: the one shown and the one that goes into the total. Mostly they
    // are equal, but the profit on disposals, for one, is shown as passed in and counted rounded.
    const auto add = [&lines](const std::string& label, double printed, double added) {
        lines.push_back(TradeDeductionLine{BoundedLabel(label), printed, added});
    };

    if (Above(profitOnDisposal)) add("Profit on disposal of assets", profitOnDisposal, Round(profitOnDisposal));
    CPostingMasterCTAX* master = client->posting_master;
    if (master != nullptr) {
        // Postings of types 4 and 16 are taken as they stand, without factor, rounding or zero
        // test, so even a zero posting makes a line and counts as one.
        for (const POSTING& p : master->GetType4PostingsForCTAP(n)) add(p.description, p.amount, p.amount);
        for (const POSTING& p : master->GetType16PostingsForCTAP(n)) add(p.description, p.amount, p.amount);
    }
    if (Above(remunerationNowPaid))
        add("Outstanding remuneration now paid", remunerationNowPaid, Round(remunerationNowPaid));
    if (master != nullptr) {
        // Groups 310 and 311 do not use the factor f above. Theirs comes from the factor
        // calculation, which also takes the result's row factor and a type.
        const auto factorOf = [&](int type) {
            return CTaxBusinessObjectBroker::GetFactorCalculation(result->row_factor, result->trading_days_fraction,
                                                                 rate, type)
                .CalculateFactor();
        };
        // Only amounts above zero are deducted here; the additions print lines of their own for
        // this group. Group 311 below takes either sign.
        for (const POSTING& e : master->GetAccountGroup310()) {
            const double a = e.amount * factorOf(CFactorCalculation::kTradingDaysShare);
            if (Above(a)) add(e.description, Round(a), Round(a));
        }
        for (const POSTING& e : master->GetAccountGroup311()) {
            const double a = e.amount * factorOf(0);
            if (NonZero(a)) add(e.description, Round(a), Round(a));
        }
        for (const POSTING& e : master->GetAccountGroup303()) {
            const double a = e.amount * f;
            if (NonZero(a)) add(e.description, Round(a), Round(a));
        }
        // The whole group becomes one line, so it is summed first and rounded once. The caption
        // depends on whether the CTAP starts before the legislation date.
        const double fii = SumOf(master->GetAccountGroup304(), f);
        if (NonZero(fii))
            add(CTAPStartsBeforeLegislationDate(code) ? "Franked investment income"
                                                      : "Franked investment income and Exempt ABGH distributions",
                Round(fii), Round(fii));
        if (version2) {
            const double shares = SumOf(master->GetAccountGroup314(), f);
            if (NonZero(shares)) add("Income from shares in group undertakings", Round(shares), Round(shares));
            const double writtenBack = SumOf(master->GetAccountGroup316(), f);
            if (NonZero(writtenBack))
                add("Amounts written back on investments", Round(writtenBack), Round(writtenBack));
            for (const POSTING& e : master->GetAccountGroup319()) {
                const double a = e.amount * f;
                if (NonZero(a)) add(e.description, Round(a), Round(a));
            }
        }
        if (!IsPropertyCompany(client)) {
            // The sum is rounded before the factor is applied and again after it, and the order
            // matters: 100.60 with a factor of 0.75 gives 101, then 75.75 and 76, while a single
            // rounding at the end would give 75.
            const double rent = Round(Round(SumOf(master->GetAccountGroup306(), 1.0)) * f);
            if (NonZero(rent)) add("Rent receivable", rent, rent);
        }
    }
    // A property company has its own land remediation figure, apart from the one at the end of the
    // enhanced deductions below.
    if (IsPropertyCompany(client) && r != nullptr) {
        const double land = r->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA;
        if (Above(land)) add("Land remediation enhanced expenditure", land, land);
    }
    // Of the three patent figures, the allowances join the capital allowances line and the
    // balancing allowances the balancing allowance line further down. The charges are not
    // deducted.
    double patentAllowances = 0, patentCharges = 0, patentBalancingAllowances = 0;
    CCapitalAllowancesShared::CalculateIndividualPatentAssets(client, n, &patentAllowances, &patentCharges,
                                                              &patentBalancingAllowances);
    const double allowances = result->motor_wda + result->wda + patentAllowances;
    if (Above(allowances)) add("Capital allowances", Round(allowances), Round(allowances));
    if (Above(result->sba_wda)) add("Structures and Buildings Allowance", result->sba_wda, result->sba_wda);
    if (master != nullptr) {
        // Each posting is rounded before it is summed, and those marked as not belonging to the
        // trade are passed over. Only a net negative sum is a deduction, shown with its sign
        // turned: -300.40 and 100.20 give -200 and print as 200. A positive property expense is
        // printed among the additions.
        double s = 0;
        for (const POSTING& p : master->GetType5PostingsForCTAP(n))
            if (p.not_trade == 0) s += Round(p.amount);
        if (Below(s)) add("Property Expense", -s, -Round(s));
    }
    if (r != nullptr) {
        const CT600EnhancedExpenditure& e = r->enhanced_expenditure;
        // The table's order is the order on the page. A new relief needs just a row here, and
        // figures of zero or below make no line.
        const std::pair<const char*, double> enhanced[] = {
            {"Research & Development enhanced deduction", e.RAndDEnhancedExpenditureAdjDI},
            {"Film tax enhanced deduction", e.Films.AdjDI},
            {"Drama enhanced deduction", e.Drama.AdjDI},
            {"Documentary enhanced deduction", e.Documentary.AdjDI},
            {"Animation enhanced deduction", e.Animation.AdjDI},
            {"Television enhanced deduction", e.Television.AdjDI},
            {"Children's programming enhanced deduction", e.ChildrensProgramming.AdjDI},
            {"Video Games enhanced deduction", e.VideoGames.AdjDI},
            {"Theatre (touring production) enhanced deduction", e.TheatreTouring.AdjDI},
            {"Theatre (main rate) enhanced deduction", e.TheatreMainRate.AdjDI},
            {"Orchestra enhanced deduction", e.Orchestra.AdjDI},
            {"Museums (touring) enhanced deduction", e.TouringMuseum.AdjDI},
            {"Museums (main rate) enhanced deduction", e.PermanentMuseum.AdjDI},
            {"Sub Contracted research enhanced deduction", e.SubconResearchExpenditureAdjDI},
            {"Vaccine research deduction", e.VaccineResearchDeductionAdjDI},
            {"Land remediation adjustment", e.LandRemEnhancedExpenditureAdjDI},
        };
        for (const auto& [label, v] : enhanced)
            if (Above(v)) add(label, Round(v), Round(v));
    }
    // Pool, motor and patent figures are added before rounding, so that the line is rounded once.
    const double balancing =
        Round(result->motor_balancing_allowances + result->balancing_allowances + patentBalancingAllowances);
    if (Above(balancing)) add("Balancing allowance", balancing, balancing);
    // The state decides which source is read: 1 takes the module's arrays, 0 the result record,
    // and 2 adds no buildings lines here. It must have been set for this same CTAP.
    if (BPRAState == 1) {
        const auto rounded = [&](const char* label, double v) {
            v = Round(v);
            if (NonZero(v)) add(label, v, v);
        };
        rounded("Industrial buildings allowances",
                BPRATotals[kIndustrialAllowances] + BPRATotals[kIndustrialAllowances + 1]);
        rounded("Industrial buildings balancing allowances", BPRATotals[kIndustrialBalancingAllowances]);
        // With the flag at 'Y' the agricultural figure comes from the result record even though
        // the other figures come from the module, and the module's agricultural balancing
        // allowances are then not listed.
        if (result->building_allowances_flag != 'Y') {
            rounded("Agricultural buildings allowances",
                    BPRATotals[kAgriculturalAllowances] + BPRATotals[kAgriculturalAllowances + 1]);
            rounded("Agricultural buildings balancing allowances", BPRATotals[kAgriculturalBalancingAllowances]);
        } else if (NonZero(result->aba_allowances)) {
            add("Agricultural buildings allowances", result->aba_allowances, result->aba_allowances);
        }
        rounded("Business premises renovation allowance",
                BPRAImprovements[kRenovationAllowance] + BPRAImprovements[kRenovationImprovements]);
    } else if (BPRAState == 0) {
        // The result record's own figures are shown and counted as they are held, without the
        // rounding that the module's figures get.
        if (NonZero(result->iba_allowances))
            add("Industrial buildings capital allowances", result->iba_allowances, result->iba_allowances);
        if (NonZero(result->aba_allowances))
            add("Agricultural buildings allowances", result->aba_allowances, result->aba_allowances);
    }
    if (result->ctap_start.GetDay() < CDatesDEvu::CA2008LTDStartDate) {
        // The difference may have either sign. 500 against 300 deducts 200; 300 against 500 makes
        // a line of -200, which raises the profit.
        const double longLife = Round(result->pre_date_adjustment_new - result->pre_date_adjustment_old);
        if (NonZero(longLife)) add("Long life assets allowances", longLife, longLife);
    }
    return lines;
}

double PrintTradeAdjustmentsDeducted(G_CURRENCY* client, int count, double profitOnDisposals,
                                     double remunerationNowPaid) {
    // Returns before the prefix is touched, so a CTAP without deductions leaves no stray "Less: "
    // for a later line.
    if (count <= 0) return 0.0;
    SetPrefix("Less: ");
    const bool single = count == 1;
    double total = 0;
    // The list is collected afresh. The count agrees with it only if it was made from the same
    // result and the same two amounts.
    for (const TradeDeductionLine& line :
         CollectTradeDeductionLines(client, &g_CurrentCTAPData, profitOnDisposals, remunerationNowPaid)) {
        PrintTradeDeductionLine(line.label.c_str(), line.printed, single);
        // The total takes the amounts to be counted and not the printed ones, so it can differ by
        // pence from the figures on the page.
        total += line.added;
    }
    return total;
}

// ---- Additions ----

double PrintTradeAdjustments(G_CURRENCY* client, double profit, double netProfit, double /*lossOnDisposals*/,
                             double /*remunerationNotPaid*/, AccountsExpenseTotalsSource* source) {
    if (client == nullptr || client->account_period == nullptr) return 0.0;
    const std::int32_t code = g_ComputeCTAPCode;
    CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    CCTAP* ctap = ctaps->Get(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false));
    // A profit of exactly zero takes the profit caption, since only an amount below zero counts as
    // a loss.
    const std::string label =
        std::string(CStringTableDEvu::GetString(Below(profit) ? kCaptionLoss : kCaptionProfit).c_str()) +
        CStringTableDEvu::GetString(kCaptionPerAccounts).c_str();
    MakeMainSet();
    MakeHeadingSet();
    MakeWrappedSet();
    MakeSecondMainSet();
    MakeFiveColumnSet();
    rp_selectset(g_MainSet);

    bool profitLine = false;
    if (NonZero(profit)) {
        rp_print("@%s@%ulf\n", 1000, label.c_str(), 1002, profit, kBlankZeroSpec);
        profitLine = true;
    } else if (ctap != nullptr && ctap->GetIsTrading()) {
        rp_print("@%s@%c\n", 1000, label.c_str(), 1002, '-');
        profitLine = true;
    }
    // The note explains a profit that is just a share of the year's. It is left out when the CTAP
    // covers the whole account period, and it quotes the net profit before the share was taken.
    if (profitLine && ctap != nullptr && IsCorporationTaxBusinessType(client->business_type) &&
        (ctap->GetStartDate() != client->account_period->GetStartDate() ||
         ctap->GetEndDate() != client->account_period->GetEndDate())) {
        const std::string note = ApportionmentNote(ctap->GetDays(), client->account_period->GetTradingDays(), netProfit);
        rp_print("@%s\n", 1000, note.c_str());
    }
    SetPrefix(CStringTableDEvu::GetString(kCaptionAdd).c_str());
    // By now the profit line is printed and the prefix is set. Without a CTAP there is nothing to
    // calculate from, so no addition follows.
    if (ctap == nullptr) return 0.0;

    // The items come from the trade profit calculator, which works them out for the computation too.
    const auto trades = Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client->client_ref);
    const auto allocations = Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation::ReadTradeAllocationList(
        client->client_ref, client->posting_entry_no);
    // The calculator is given the addresses of both lists, so they must stay alive as long as it
    // is in use.
    CorpTaxCalcTradeProfitLoss calculator(client, ctap, GetCT600StructForCTAP(code), source, &trades, &allocations);
    calculator.Calculate();
    const TradeProfitLossFigures& t = calculator.GetCompanyFigures();

    double total = 0;
    // Prints and totals in one step, so a figure cannot appear without being counted. The amount
    // is added as handed over, which is why the UITF40 adjustment is rounded in the call. Zero
    // prints nothing and leaves the prefix for the next item.
    const auto line = [&total](const char* text, double amount, bool counted = true) {
        if (!NonZero(amount)) return;
        PrintTradeAdditionLine(text, amount);
        if (counted) total += amount;
    };
    const auto lines = [&line](const TradeAdjustmentLines& list) {
        for (const TradeAdjustmentLine& l : list) line(l.description.c_str(), l.amount);
    };
    // Comes first and so usually takes the "Add" prefix. It is printed with the format that shows
    // a zero, for an amount that is not zero but may round to it.
    if (NonZero(t.leased_cars_disallowed)) {
        PrintTradeAdditionLineZeroShown(CStringTableDEvu::GetString(kCaptionLeasedCars).c_str(),
                                        t.leased_cars_disallowed);
        total += t.leased_cars_disallowed;
    }
    line("Depreciation", t.depreciation);
    if (Above(t.loss_on_disposal)) line("Loss on disposal of assets", t.loss_on_disposal);
    if (Above(t.uitf40_adjustment)) line("UITF40 Adjustment", Round(t.uitf40_adjustment));
    lines(t.disallowed_expense_lines);
    line(CStringTableDEvu::GetString(kCaptionGroup315).c_str(), t.group315_total);
    lines(t.group320_lines);
    lines(t.type10_lines);
    lines(t.type3_lines);
    if (Above(t.directors_remuneration_not_paid))
        line("Directors' remuneration not paid", t.directors_remuneration_not_paid);
    lines(t.group310_addback_lines);
    if (Above(t.balancing_charges)) line("Balancing charge", t.balancing_charges);
    // Passing the prefix buffer as the label keeps the rule of one prefix per group: a printed
    // line empties it, while a zero amount leaves it for the next item and adds 0 to the total.
    total += BasicCorporationTaxReport::PrintAdjustmentLine(g_AdjustmentPrefix, "Industrial buildings balancing charges",
                                                            1002, t.industrial_buildings_balancing_charges);
    total += BasicCorporationTaxReport::PrintAdjustmentLine(g_AdjustmentPrefix, "Other balancing charges", 1002,
                                                            t.other_buildings_balancing_charges);
    line("Research and Development Expenditure credit", t.rd_expenditure_credit_addback);
    // Only an expense above zero is added back; a negative one is listed among the deductions, so
    // it is never counted twice.
    if (Above(t.property_expense)) line("Property Expense", t.property_expense);
    for (const auto& [account, analysed] : t.analysed_accounts) line(analysed.description.c_str(), analysed.amount);
    SelectMain();
    // Additions that cancel out, such as 200 and -200, get no rule and no total line.
    if (NonZero(total)) {
        SingleRule(1001);
        rp_print("@%ulf\n\n", 1002, total, kBlankZeroSpec);
    }
    return total;
}

// ---- A company with several trades ----

namespace {

// The items one trade adds back, as the trade profit calculator gives them: (label, amount), none of them 0.
std::vector<std::pair<std::string, double>> TradeAdditionItems(const TradeProfitLossFigures& f) {
    // Tests and keeps the rounded amount, so 0.40 makes no line and what remains is in whole
    // pounds. The totals built from this list therefore agree with the lines as printed.
    std::vector<std::pair<std::string, double>> items;
    const auto item = [&items](const std::string& label, double amount) {
        if (NonZero(Round(amount))) items.emplace_back(label, Round(amount));
    };
    const auto list = [&item](const TradeAdjustmentLines& lines) {
        for (const TradeAdjustmentLine& l : lines) item(l.description, l.amount);
    };
    item(CStringTableDEvu::GetString(kCaptionLeasedCars).c_str(), f.leased_cars_disallowed);
    item("Depreciation", f.depreciation);
    item("Research and Development Expenditure credit", f.rd_expenditure_credit_addback);
    item("Loss on disposal of assets", f.loss_on_disposal);
    item("UITF40 Adjustment", f.uitf40_adjustment);
    list(f.disallowed_expense_lines);
    item(CStringTableDEvu::GetString(kCaptionGroup315).c_str(), f.group315_total);
    list(f.group320_lines);
    list(f.type10_lines);
    list(f.type3_lines);
    item("Directors' remuneration not paid", f.directors_remuneration_not_paid);
    list(f.group310_addback_lines);
    item("Balancing charge", f.balancing_charges);
    item("Industrial buildings balancing charges", f.industrial_buildings_balancing_charges);
    item("Other balancing charges", f.other_buildings_balancing_charges);
    item("Business Premises Renovation Charges", f.renovation_balancing_charge);
    // Mirrored in the deductions below, which take the expense with its sign turned when it is
    // negative. One trade thus shows it on one side only.
    if (Above(f.property_expense)) item("Property Expense", f.property_expense);
    for (const auto& [account, analysed] : f.analysed_accounts) item(analysed.description, analysed.amount);
    return items;
}

// The items one trade deducts, its allowances among them: (label, amount), none of them 0.
std::vector<std::pair<std::string, double>> TradeDeductionItems(const TradeProfitLossFigures& f, bool property) {
    std::vector<std::pair<std::string, double>> items;
    const auto item = [&items](const std::string& label, double amount) {
        // The same rule as for the additions: what rounds to nothing is dropped, and the rest is
        // kept as positive or negative whole pounds.
        if (NonZero(Round(amount))) items.emplace_back(label, Round(amount));
    };
    const auto list = [&item](const TradeAdjustmentLines& lines) {
        for (const TradeAdjustmentLine& l : lines) item(l.description, l.amount);
    };
    item("Profit on disposal of assets", f.profit_on_disposal);
    list(f.type4_lines);
    list(f.type16_lines);
    item("Outstanding remuneration now paid", f.remuneration_now_paid);
    list(f.group310_deduction_lines);
    list(f.group311_lines);
    list(f.group303_lines);
    item("Franked investment income", f.franked_investment_income);
    item("Income from shares in group undertakings", f.group_undertakings_income);
    item("Amounts written back on investments", f.written_back_on_investments);
    list(f.disallowed_income_lines);
    item("Rent receivable", f.rent_receivable);
    if (property) item("Land remediation enhanced expenditure", f.land_remediation_property);
    // For a property business the same figure gets another caption; the amount does not change.
    item(property ? "Property capital allowances" : "Capital allowances", f.capital_allowances);
    item("Structures and Buildings Allowance", f.structures_allowance);
    if (Below(f.property_expense)) item("Property Expense", -f.property_expense);
    item("Research & Development enhanced deduction", f.rd_enhanced_deduction);
    for (const auto& e : CreativeEnhancedDeductions(f)) item(e.label, e.amount);
    item("Sub Contracted research enhanced deduction", f.subcontracted_research);
    item("Vaccine research deduction", f.vaccine_research);
    item("Land remediation adjustment", f.land_remediation_adjustment);
    item("Balancing allowance", f.balancing_allowance);
    // The buildings allowances can come from different fields, each with its own caption. All are
    // offered here, and those at zero make no line.
    item("Industrial buildings allowances", f.industrial_buildings_allowances);
    item("Industrial buildings balancing allowances", f.industrial_buildings_balancing_allowances);
    item("Industrial buildings capital allowances", f.industrial_buildings_result_allowances);
    item("Agricultural buildings allowances", f.agricultural_buildings_allowances);
    item("Agricultural buildings balancing allowances", f.agricultural_buildings_balancing_allowances);
    item("Agricultural buildings capital allowances", f.agricultural_buildings_result_allowances);
    item("Business premises renovation allowance", f.renovation_allowances);
    item("Long life assets allowances", f.long_life_assets_allowances);
    return items;
}

// One trade's computation: its profit per accounts, the items added back and deducted with their totals, its trading
// charges, and its result, which answers. Each total is the sum of the lines printed above it.
double PrintOneTradeComputation(const std::string& name, const TradeProfitLossFigures& f, bool property) {
    SelectMain();
    rp_print("%a@%s - %s\n", kHeadingAttribute, 1000, property ? "PROPERTY COMPUTATION" : "TRADE COMPUTATION",
             BoundedLabel(name, 100).c_str());
    // Works in whole pounds from here on. A profit of 10,000 with 2,500 added, 4,000 deducted and
    // 500 of charges shows 8,500 before the charges and answers 8,000.
    double profit = Round(f.ctap_profit_per_accounts);
    const std::string label = std::string(CStringTableDEvu::GetString(Below(profit) ? kCaptionLoss : kCaptionProfit).c_str()) +
                              CStringTableDEvu::GetString(kCaptionPerAccounts).c_str();
    rp_print("@%s@%ulf\n", 1000, label.c_str(), 1003, profit, kZeroSpec);

    double added = 0;
    SetPrefix(CStringTableDEvu::GetString(kCaptionAdd).c_str());
    const auto additions = TradeAdditionItems(f);
    for (const auto& [text, amount] : additions) {
        PrintTradeAdditionLine(text.c_str(), amount);
        added += amount;
    }
    // Depends on whether there were lines and not on their sum, so items that cancel out still get
    // a total of 0.
    if (!additions.empty()) {
        SingleRule(1002);
        rp_print("@%ulf\n", 1003, added, kZeroSpec);
    }
    double deducted = 0;
    SetPrefix("Less: ");
    const auto deductions = TradeDeductionItems(f, property);
    for (const auto& [text, amount] : deductions) {
        // The deductions always stand in the inner column here, even a single one, because their
        // negative total is printed below in either case.
        PrintTradeDeductionLine(text.c_str(), amount, false);
        deducted += amount;
    }
    if (!deductions.empty()) {
        SingleRule(1002);
        rp_print("@%ulf\n", 1003, -deducted, kZeroSpec);
    }
    profit += added - deducted;
    const double charges = Round(f.trading_charges);
    // The profit before charges is printed only when charges follow; otherwise it would just
    // repeat the closing line.
    if (NonZero(charges)) {
        SingleRule(1003);
        rp_print("@%ulf\n", 1003, profit, kZeroSpec);
        rp_print("@Less: Trading charges@%ulf\n", 1000, 1003, -charges, kBlankZeroSpec);
        profit -= charges;
    }
    SingleRule(1003);
    NewLine();
    rp_print(Below(profit) ? "@Adjusted trading loss@%ulf\n\n" : "@Adjusted trading profit@%ulf\n\n", 1000, 1003,
             profit, kZeroSpec);
    // Signed, with a loss below zero; the summary of the trades sorts the results by that sign.
    return profit;
}

}  // namespace

void PrintMultipleTradeComputation(G_CURRENCY* client, AccountsExpenseTotalsSource* source) {
    if (client == nullptr || client->account_period == nullptr) return;
    const std::int32_t code = g_ComputeCTAPCode;
    CCTAP* ctap = client->account_period->GetCTAPCollection()->Get(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false));
    if (ctap == nullptr) return;
    const auto trades = Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client->client_ref);
    const auto allocations = Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation::ReadTradeAllocationList(
        client->client_ref, client->posting_entry_no);
    CorpTaxCalcTradeProfitLoss calculator(client, ctap, GetCT600StructForCTAP(code), source, &trades, &allocations);
    calculator.Calculate();
    const bool property = IsPropertyCompany(client);

    // Each trade's computation, then the company's trading profits: the trades' results, of which the losses are
    // set off below.
    std::vector<std::pair<std::string, double>> results;
    // Filling the list also prints: each trade's computation is produced while its entry is being
    // built. The names and results are kept, because the summary can start only after the last
    // trade has been printed.
    for (const auto& [id, figures] : calculator.GetTradeFigures())
        results.emplace_back(MultipleTradesHelper::GetMultipleTradeName(client->client_ref, static_cast<long>(id)),
                             PrintOneTradeComputation(
                                 MultipleTradesHelper::GetMultipleTradeName(client->client_ref, static_cast<long>(id)),
                                 figures, property));
    SelectMain();
    rp_print("%a@%s\n", kHeadingAttribute, 1000, property ? "PROPERTY PROFITS OF THE TRADES" : "TRADING PROFITS OF THE TRADES");
    double profits = 0, losses = 0;
    for (const auto& [name, result] : results) {
        rp_print("@%s@%ulf\n", 1000, BoundedLabel(name, 100).c_str(), 1002, result, kZeroSpec);
        // Losses are collected as a positive figure. Results of 10,000 and -3,000 give profits of
        // 10,000 and losses of 3,000, so the column reads 10,000 - 3,000 + 3,000 and ends at the
        // profits of 10,000.
        if (Above(result)) profits += result;
        else losses -= result;
    }
    // The trades' losses are added back, so that the trades' results add up to the trading profits: set off below
    // against the total profits when claimed, else left to the summary of trading losses (carried forward or
    // surrendered).
    const ctap_datastruct* figures = GetCTAPDataForCTAP(code);
    // Without result figures for the CTAP the losses are captioned as not set off.
    const bool setOff = figures != nullptr && Above(figures->loss_against_total_profits);
    if (Above(losses))
        rp_print("@%s@%ulf\n", 1000,
                 setOff ? "Add: Losses of the trades, set off below" : "Add: Losses of the trades, not set off",
                 1002, losses, kZeroSpec);
    SingleRule(1002);
    NewLine();
    rp_print(property ? "@Property profits@%ulf\n" : "@Trading profits@%ulf\n", 1000, 1003, profits, kZeroSpec);
    const double used = Round(GetMultipleTradeLossesBroughtForwardUsed(&g_CurrentCTAPData));
    if (Above(used)) {
        rp_print("@%s@%ulf\n", 1000, "Less: Trading losses b/fwd utilised\n      against the same trades", 1003, -used,
                 kBlankZeroSpec);
        SingleRule(1003);
        NewLine();
    }
    // The net profit is held at zero, so losses used beyond the profits do not turn it into a
    // loss.
    rp_print(property ? "@Net property profit@%ulf\n" : "@Net trading profit@%ulf\n", 1000, 1003,
             Above(profits - used) ? profits - used : 0.0, kZeroSpec);
    CReportingHelper::Blanklines(1);
}

// ---- The section ----

void BasicCorporationTaxReport::PrintTradeComputation(G_CURRENCY* client, AccountsExpenseTotalsSource* expenses) {
    if (client == nullptr || client->account_period == nullptr) return;
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    const std::int32_t code = g_ComputeCTAPCode;
    const CTAPNo number = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false);
    CCTAP* ctap = client->account_period->GetCTAPCollection()->Get(number);
    // The CTAP or its result may be missing. The places below that need figures then fall back to
    // g_CurrentCTAPData.
    ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    const CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    const bool property = IsPropertyCompany(client);

    const double factor = ctap != nullptr ? ctap->GetTradingPeriodFactor() : 0.0;
    const double rate = GetCTAPExchangeRate();
    // The profit of the whole account period after the tax dividend, converted by the rate.
    // 120,000 less 20,000 at a rate of 1.25 gives 80,000, and a trading period factor of 0.25 then
    // leaves 20,000 for this CTAP. A zero rate gives 0 instead of a division by zero.
    const double netProfit = rate != 0.0 ? GetNetProfit() / rate - GetTaxDividend() / rate : 0.0;
    const double profitPerAccounts = Round(netProfit * factor);
    const double profitOnDisposals = rate != 0.0 ? Round(GetProfitOnDisposals(factor / rate)) : 0.0;
    const double lossOnDisposals = rate != 0.0 ? Round(GetLossOnDisposals(factor / rate)) : 0.0;
    const double remunerationNowPaid = GetPostingType11FirstTotal(client, factor);
    const double remunerationNotPaid = GetPostingType11SecondTotal(client, factor);

    // Must come before the count in the next line, because the buildings lines counted there
    // depend on this state and on the arrays it fills.
    BPRAState = PrintBPRALines(client, result != nullptr ? result : &g_CurrentCTAPData);
    // The count decides the layout: a single deduction goes straight to the outer column, while
    // several get a subtotal.
    const int count = PrintCapitalAllowancesLines(client, &g_CurrentCTAPData, profitOnDisposals, remunerationNowPaid);
    // Before the losses reform a single trade's charges come off the total profits, after the trading losses
    // brought forward have taken the trade's profit (ICTA 1988 ss.338 and 393(1)): the charges paid below show them.
    const double charges = ChargesComeOffTotalProfits(g_CurrentCTAPData) ? 0.0 : g_CurrentCTAPData.trade_charges;

    MakeMainSet();
    MakeFiveColumnSet();
    rp_selectset(g_MainSet);
    {
        // Looked at only after the state and the return record have been brought up to date above,
        // so both are current even when the detail is left out.
        const CCorpTaxComputationOptionsModel options(client->client_no, client->account_period->GetPeriodRecNo(), 0);
        if (options.getSuppressTradeComputation()) {
            // The option leaves out the trade's detailed computation, not its result: the trading profits the
            // computation charges (after the losses brought forward the trade's own profits took) stay, so that
            // the sums below add up.
            const ctap_datastruct* figures = result != nullptr ? result : &g_CurrentCTAPData;
            // The charged trading profit less the losses used against it; the line below shows 0
            // when nothing is left.
            const double net = figures->sch_d_case1 - GetUtilisedAgainstTradingIncome(figures, returnRecord);
            rp_columnheadingon();
            rp_print("%a@\u00a3@\u00a3@\u00a3\n", kHeadingAttribute, 1001, 1002, 1003);
            rp_columnheadingoff();
            rp_print(property ? "@Net property profit@%ulf\n" : "@Net trading profit@%ulf\n", 1000, 1003,
                     Above(net) ? Round(net) : 0.0, kZeroSpec);
            CReportingHelper::Blanklines(1);
            return;
        }
    }
    rp_columnheadingon();
    rp_print("%a@\u00a3@\u00a3@\u00a3\n", kHeadingAttribute, 1001, 1002, 1003);
    rp_columnheadingoff();
    // Several trades have a summary of their own, including the losses brought forward, so nothing
    // below applies to them.
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) {
        PrintMultipleTradeComputation(client, expenses);
        return;
    }
    rp_print(property ? "%a@PROPERTY COMPUTATION\n" : "%a@TRADE COMPUTATION\n", kHeadingAttribute, 1000);

    double profit = profitPerAccounts;
    const double additions =
        PrintTradeAdjustments(client, profit, netProfit, lossOnDisposals, remunerationNotPaid, expenses);
    const double deductions = PrintTradeAdjustmentsDeducted(client, count, profitOnDisposals, remunerationNowPaid);
    // A profit of 20,000 with 3,000 added and 5,000 deducted gives 18,000. Both totals are
    // positive figures, so the sign is applied here and nowhere else.
    profit = profit + additions - deductions;
    SelectMain();
    const bool adjusted = NonZero(additions) || NonZero(deductions);
    if (adjusted) {
        // A single deduction already stands in the outer column as a negative figure, and a
        // subtotal would print it twice.
        if (count > 1) {
            SingleRule(1001);
            rp_print("@%ulf\n", 1002, -deductions, kBlankZeroSpec);
        }
        SingleRule(1002);
        NewLine();
    }
    if (NonZero(charges)) {
        // The profit is shown before the charges so that the reader can follow the subtraction; a
        // zero is not worth a line.
        if (NonZero(profit)) rp_print("@%ulf\n", 1002, profit, kZeroSpec);
        rp_print("@Less: Trading charges@%ulf\n", 1000, 1002, -charges, kBlankZeroSpec);
        profit -= charges;
        SingleRule(1002);
        NewLine();
    }
    // A loss closes its own column, and the net profit is then stated as 0. No losses brought
    // forward are used, as there is no profit for them to reduce.
    if (Below(profit)) {
        rp_print(property ? "@Property losses@%ulf\n" : "@Trading losses@%ulf\n", 1000, 1002, profit, kBlankZeroSpec);
        DoubleRule(1002);
        rp_print(property ? "\n@Net property profit@%ulf\n\n" : "\n@Net trading profit@%ulf\n\n", 1000, 1003, 0.0,
                 kZeroSpec);
    } else {
        double available = result != nullptr ? result->trading_losses_bf : g_CurrentCTAPData.trading_losses_bf;
        // The trade's own profits take the losses brought forward before a claim against total profits.
        if (returnRecord != nullptr) available -= returnRecord->trading_losses.record.set_against_interest;
        // Losses are used up to the profit or up to what is available, whichever is less. With a
        // profit of 18,000, 25,000 brought forward and 10,000 of that set against interest, 15,000
        // is available and used, which leaves 3,000.
        double used = std::min(profit, available);
        if (ctap != nullptr && returnRecord != nullptr) {
            const int type = CBusinessTaxLegislation::GetLossesLegislationType(
                static_cast<std::int32_t>(ctap->GetStartDate()), static_cast<std::int32_t>(ctap->GetEndDate()));
            const CT600TradingLossesRecord& page = returnRecord->trading_losses.record;
            // For these two legislation types a figure entered on the return page replaces the one
            // worked out above; it is the sum of the page's pre and post parts.
            if ((type == 1 || type == 2) && page.used_entered == 1) used = page.used_pre + page.used_post;
        }
        // What is available can fall below zero once the amount set against interest is taken off.
        // Without this line a negative use would raise the profit.
        if (!Above(used)) used = 0.0;
        if (Above(used)) {
            // Without additions or deductions this line is left out.
            if (adjusted) rp_print("@Trading profit@%ulf\n", 1000, 1002, profit, kZeroSpec);
            // The caption is wider than its column: its second half stands on a line of its own under it.
            rp_print("@%s@%ulf\n", 1000, "Less: Trading losses b/fwd utilised\n      against same trade", 1002, used,
                     kBlankZeroSpec);
            SingleRule(1002);
            NewLine();
            // The profit is reduced by whole pounds, so that the net figure does not pick up pence
            // from the losses.
            profit -= Round(used);
        }
        SelectMain();
        rp_print(property ? "@Net property profit@%ulf\n" : "@Net trading profit@%ulf\n", 1000, 1003, profit,
                 kZeroSpec);
    }
    CReportingHelper::Blanklines(1);

    const CCorpTaxComputationOptionsModel options(client->client_no, client->account_period->GetPeriodRecNo(), 0);
    // The note is meant for accounts kept in a posting currency; 0 means there is none. The option
    // can leave it out as well.
    if (CAccountTotalHelper::GetPostingCurrency() != 0 && !options.getSuppressExchangeRateNote()) {
        // The rate is written into the return record first, because the note printed below is read
        // from that record.
        UpdateCT600Values().UpdateCT600ExchangeRateFromBusinessObject(
            code, std::make_shared<CExchangeRate>(CTaxBusinessObjectBroker::GetExchangeRate(
                      client->client_ref, client->period_id, static_cast<std::uint32_t>(number))));
        if (const CT600Struct* r = GetCT600StructForCTAP(code); r != nullptr) {
            // The note needs one wide column. The set in use is remembered, selected again after
            // printing, and only then is the temporary set destroyed, so the current set is never
            // the one being removed.
            const std::uint16_t previous = rp_currentset();
            const RP_COLUMN_ROW rows[2] = {{1000, 80, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}};
            const std::uint16_t note = rp_columnset(0, rows, 0, 0, 2);
            rp_selectset(note);
            rp_print("\n%s", r->exchange_rate.functional_currency_note);
            rp_print("\n");
            rp_selectset(previous);
            rp_destroyset(note, 1);
        }
    }
    CReportingHelper::Blanklines(1);
}
