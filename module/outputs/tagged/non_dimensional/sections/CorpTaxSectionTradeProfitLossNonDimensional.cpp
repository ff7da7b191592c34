/*
 * Prints the trade profit or loss note: a computation per trade from the accounts' profit to the
 * adjusted result, followed by a summary over the trades. BuildContent sets data_, calculator_ and
 * table_, which the other methods depend on, and calls PrintTradeComputation for a trade's
 * figures, or once for the company's when no trade qualifies. That method prints the accounts'
 * profit, additions, deductions and charges in turn, then settles the result against losses.
 * Amounts come from the calculator; a tag code selects the element, and the trade id selects the
 * context in which it is stated.
 */
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionTradeProfitLossNonDimensional.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"

namespace {

using Section = CCorpTaxSectionTradeProfitLossNonDimensional;

// Captions of the shared string table: the leased cars add-back, the profit-per-accounts label (profit or loss, then
// its second part), the additions heading and the version-2 chart's add-back.
constexpr std::uint32_t kCaptionLeasedCars = 260;
constexpr std::uint32_t kCaptionProfit = 261;
constexpr std::uint32_t kCaptionLoss = 262;
constexpr std::uint32_t kCaptionPerAccounts = 263;
constexpr std::uint32_t kCaptionAdd = 264;
constexpr std::uint32_t kCaptionChartVersion2 = 265;

// The company-size code of a claim whose research and development deduction is the schedule 12 one.
constexpr std::int16_t kSchedule12CompanySize = 37;

// The tests for zero and sign go through kqdoubcmp in these three helpers, so a row and the rule
// or total that depends on it are decided by the same comparison.
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Above(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool Below(double v) { return kqdoubcmp(v, 0.0) < 0; }

std::string Caption(std::uint32_t id) { return std::string(CStringTableDEvu::GetString(id).c_str()); }

bool IsPropertyCompany(const CCorpTaxReportContextNonDimensional& report) { return report.ClientRecord.subtype == 1; }

// The apportionment line under the profit per accounts: "  (days/trading days of £profit)".
std::string ApportionmentText(long days, long tradingDays, double wholePeriodProfit) {
    // snprintf cuts the text at the size of the buffer instead of running past it. With 90 days,
    // 365 trading days and 10000 the result is "  (90/365 of £10000.00)".
    char text[160];
    std::snprintf(text, sizeof text, "  (%ld/%ld of \u00a3%.2f)", days, tradingDays, wholePeriodProfit);
    return text;
}

}  // namespace

// Looks for a year context of the trade's own and falls back to the CTAP's when the map, the entry
// or its context is absent. Figures without an entry of their own, such as a company without
// separate trades, are thus stated for the CTAP itself. The result is null when data_ is not set.
const CXBRLContext* Section::GetTradeContext(std::uint32_t tradeId) const {
    if (data_ != nullptr && data_->TradeYearContexts != nullptr) {
        const auto found = data_->TradeYearContexts->find(static_cast<std::int32_t>(tradeId));
        if (found != data_->TradeYearContexts->end() && found->second.YearContext != nullptr)
            return found->second.YearContext;
    }
    return data_ != nullptr ? data_->YearContext : nullptr;
}

// There is no fallback here: null means that the fact stands outside a tuple. Only the trade's
// name is tagged with it.
const CXBRLTuple* Section::GetTradeTuple(std::uint32_t tradeId) const {
    if (data_ == nullptr || data_->TradeTuples == nullptr) return nullptr;
    const auto found = data_->TradeTuples->find(static_cast<std::int32_t>(tradeId));
    return found != data_->TradeTuples->end() ? found->second : nullptr;
}

// Both parts are optional. An empty description leaves the label cell unfilled, which the
// unlabelled subtotal in PrintTradeCharges uses.
CXBRLTableRow* Section::AddRow(const std::string& description, const std::string& noteKey) {
    CXBRLTableRow* row = table_->CreateRow();
    if (!description.empty()) row->AddValue(kDescription, description);
    if (!noteKey.empty()) AddNoteRef(row, kNote, noteKey);
    return row;
}

// A code of 0 or more is looked up with GetTradeTagName; a negative one, written -1 by the
// callers, leaves the amount untagged. This differs from the adjustment codes in
// PrintAdjustmentItem, where 0 means no tag.
CXBRLDataValue* Section::AddAmountRow(CCorpTaxReportContextNonDimensional* report, const std::string& description,
                                      const std::string& noteKey, int column, double amount,
                                      const CXBRLUsingString& layout, int code, const CXBRLAttributes* attributes,
                                      std::uint32_t tradeId, bool flag) {
    CXBRLDataValue* value = AddAmount(AddRow(description, noteKey), column, amount, layout);
    if (code >= 0) value->SetTag(GetTradeTagName(code, *report), attributes, GetTradeContext(tradeId), nullptr, flag);
    return value;
}

void Section::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    // The checks run before StartNote, so a suppressed computation or a CTAP without a calculator
    // leaves no heading and no note behind.
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    data_ = &CTAPDataOf(report);
    calculator_ = data_->tradeProfitLoss;
    // A CTAP the report did not collect has no calculator and nothing to show.
    if (calculator_ == nullptr) return;

    const bool property = IsPropertyCompany(*report);
    StartNote(report, SectionKey::NetTradingProfit,
              property ? " INCOME FROM UK LAND AND BUILDINGS" : " TRADE PROFIT (LOSS)",
              property ? " - Income from UK Land and Buildings" : " - Trading Profit (Loss)");

    table_ = CreateTable();
    // Columns are created in the order of their indexes. kM1 takes the single adjustments, kM2 the
    // subtotals, kM3 the final profit or the loss of one trade among several, and kM4 the summary
    // over the trades.
    columns_[kDescription] = AddDescriptionColumn(table_);
    columns_[kNote] = AddNoteColumn(table_);
    columns_[kM1] = AddInnerMoneyColumn(table_);
    columns_[kM2] = AddTotalMoneyColumn(table_);
    columns_[kM3] = AddTotalMoneyColumn(table_);
    columns_[kM4] = AddInnerMoneyColumn(table_);

    // Without a period object the end is 0, so a trade whose start date is 0 or later fails the
    // test below and the company's figures are printed instead.
    const long ctapEnd = data_->ctap != nullptr ? data_->ctap->GetEndDate() : 0;
    int printed = 0;
    for (const auto& trade : report->Trades) {
        const TradeProfitLossFigures* figures =
            calculator_->FindTradeFigures(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        // A trade needs figures from the calculator and a start strictly before the CTAP's end;
        // later trades belong to a following period.
        if (figures == nullptr || !(trade.GetStartDate() < ctapEnd)) continue;
        // A blank row separates one trade from the next; counting the printed trades, not the
        // loop's turns, avoids a gap for skipped ones.
        if (printed > 0) table_->CreateRow();
        PrintTradeComputation(report, *figures);
        ++printed;
    }

    // The currency note gets a table of its own in a local variable. table_ still points to the
    // main table, so the rows added after this block continue there.
    if (!report->OptionsModel.getSuppressExchangeRateNote()) {
        CXBRLTable* note = CreateTable();
        note->CreateColumn(80, 17);
        const CT600Struct* record = data_->returnRecord;
        note->CreateRow()->AddValue(0, record != nullptr ? std::string(record->exchange_rate.functional_currency_note)
                                                         : std::string());
        note->CreateRow();
    }

    // No trade qualified, so the company's figures are printed as one computation. The summary is
    // left out, since there are no separate trades to bring together.
    if (printed == 0) {
        PrintTradeComputation(report, calculator_->GetCompanyFigures());
        return;
    }
    AddSingleLineRow(table_, kM3);
    table_->CreateRow()->AddValue(kDescription, "Summary")->SetBold();
    const double profit = calculator_->GetMultipleTradesProfit();
    CXBRLDataValue* net = AddAmount(AddRow("Net trading profit"), kM4, profit, Layout16D0Zero);
    // The net profit over all trades is stated in the CTAP's year context, not in a trade's. A
    // figure below zero still prints but is not tagged as a profit.
    if (!Below(profit))
        net->SetTag(GetTradeTagName(kNetTradingProfit, *report), report->MoneyAttributes.get(), data_->YearContext,
                    nullptr, true);
    AddAmount(AddRow("Losses arising in the CTAP"), kM4, calculator_->GetMultipleTradesLoss(), Layout16D0Zero);
    AddDoubleLineRow(table_, kM4);
}

void Section::PrintTradeComputation(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f) {
    const std::uint32_t id = f.trade_id;
    // An id of 0 marks figures that belong to no particular trade. It drops the name heading,
    // selects the "Net" labels and closes the computation with a double rule, which with several
    // trades comes only after the summary.
    const bool multiple = id != 0;
    const bool property = IsPropertyCompany(*report);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    if (multiple) {
        if (const auto* trade = report->FindTrade(static_cast<long>(id))) {
            CXBRLStringValue* name = table_->CreateRow()->AddValue(kDescription, trade->GetName());
            name->SetBold();
            // The name is the one fact here placed in the trade's tuple, and it takes no money
            // attributes because it is text.
            name->SetTag(GetTradeTagName(kTradeName, *report), nullptr, GetTradeContext(id), GetTradeTuple(id), true);
            table_->CreateRow();
        }
    }
    PrintProfitPerAccounts(report, f);
    PrintAdditions(report, f);
    PrintDeductions(report, f);
    PrintTradeCharges(report, f);
    // Draws the rule under the adjustments. Without additions or deductions nothing has been added
    // up in the column, so there is none.
    if (NonZero(f.additions_total) || NonZero(f.deductions_total)) AddSingleLineRow(table_, kM2);

    const double result = f.adjusted_result;
    // The sign tells the direction: above zero, profits of other trades absorb this trade's loss;
    // below zero, losses of other trades reduce this trade's profit.
    const double others = f.utilised_against_other_trades;
    if (Below(result)) {
        // Both figures are shown before they are combined: a loss of -1,000 with 400 of other
        // trades' profits prints -1,000 and 400, and the row after the rule shows -600.
        if (Above(others)) {
            AddAmountRow(report, "Trading losses", {}, kM2, result, Layout16D0Blank, -1, nullptr, id);
            AddAmountRow(report, "Less: Other multiple trading profits", SectionKey::TradingLosses, kM2, others,
                         Layout16D0Blank, -1, nullptr, id);
            AddSingleLineRow(table_, kM2);
        }
        const std::string label = multiple ? (property ? "Adjusted property losses" : "Adjusted trading losses")
                                           : (property ? "Property losses" : "Trading losses");
        AddAmountRow(report, label, {}, multiple ? kM3 : kM2, result + others, Layout16D0Blank, -1, nullptr, id);
        if (!multiple) AddDoubleLineRow(table_, kM2);
        // A trade of several with a loss ends on its loss.
        if (multiple) return;
    } else if (!Above(f.losses_bf_used)) {
        // Reached when there is no loss and no brought-forward loss in use. With a result of 5,000
        // and others of -1,200 the rows show 5,000 and 1,200, the latter turned positive because
        // its label already says "Less".
        if (Below(others)) {
            AddAmountRow(report, "Trading profit", {}, kM2, result, Layout16D0Blank, -1, nullptr, id);
            AddAmountRow(report, "Less: Other multiple trading losses", SectionKey::TradingLosses, kM2, -others,
                         Layout16D0Blank, -1, nullptr, id);
            AddSingleLineRow(table_, kM2);
        }
    } else {
        if (NonZero(f.additions_total) || NonZero(f.deductions_total))
            AddAmountRow(report, "Trading Profit", {}, kM2, result, Layout16D0Zero, kTradeProfit,
                         report->PlusSignAttributes.get(), id, true);
        // Brought-forward losses come before those of other trades. This row carries the note
        // reference for both, so the row below it has none.
        AddAmountRow(report, "Less: Trading losses brought forward", SectionKey::TradingLosses, kM2, f.losses_bf_used,
                     Layout16D0Blank, kLossesBroughtForwardUsed, money, id, true);
        if (Below(others))
            AddAmountRow(report, "         Other multiple trading losses", {}, kM2, -others, Layout16D0Blank, -1,
                         nullptr, id);
        AddSingleLineRow(table_, kM2);
    }
    const std::string label = multiple ? (property ? "Adjusted property profit" : "Adjusted trading profit")
                                       : (property ? "Net property profit" : "Net trading profit");
    // The losses brought forward are already off profit_after_losses, but the other trades' share
    // is not and is added with its sign: 3,000 with -500 gives 2,500. A single computation that
    // made a loss also reaches this row, after its loss row.
    AddAmountRow(report, label, {}, kM3, f.profit_after_losses + others, Layout16D0Zero, kNetTradingProfit, money, id,
                 true);
    if (!multiple) AddDoubleLineRow(table_, kM3);
}

void Section::PrintProfitPerAccounts(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f) {
    // The CTAP's share of the accounts' profit, not the whole period's; the latter appears in the
    // apportionment line below.
    const double profit = f.ctap_profit_per_accounts;
    const std::string label = Caption(Below(profit) ? kCaptionLoss : kCaptionProfit) + Caption(kCaptionPerAccounts);
    const std::string element = GetTradeTagName(kProfitPerAccounts, *report);
    const CXBRLContext* context = GetTradeContext(f.trade_id);
    if (NonZero(profit)) {
        AddAmount(AddRow(label), kM2, profit, Layout16D0Blank)
            ->SetTag(element, report->MoneyAttributes.get(), context, nullptr, false);
    } else if (data_->ctap != nullptr && data_->ctap->GetIsTrading()) {
        // A trading company with a nil profit shows a dash and still states the fact. One that is
        // not trading gets no row, and the return below skips the apportionment line with it.
        CXBRLDataValue* dash = AddRow(label)->AddValue(kM2, "-");
        dash->SetUsingString(Layout16D0Blank);
        dash->SetTag(element, report->MoneyAttributes.get(), context, nullptr, false);
    } else {
        return;
    }

    // The share of the accounting period's profit that the CTAP takes, when the CTAP is only part of the period.
    const G_CURRENCY& client = report->ClientRecord;
    if (!IsCorporationTaxBusinessType(client.business_type)) return;
    // A factor of exactly 1.0 means that the whole profit falls in the CTAP, so there is no share
    // to explain.
    if (f.apportionment_factor == 1.0) return;
    const ctap_datastruct* result = data_->ctap != nullptr ? data_->ctap->GetCTAXResult() : nullptr;
    if (result == nullptr) return;
    if (result->ctap_start.GetDay() == result->period_start.GetDay() &&
        result->ctap_end.GetDay() == result->period_end.GetDay())
        return;
    // The calculator's day count is preferred, and 0 means that it set none; the accounting
    // period's trading days then serve as the divisor shown. The cast drops a fraction of a day.
    long tradingDays = static_cast<long>(f.apportionment_days);
    if (tradingDays == 0 && client.account_period != nullptr) tradingDays = client.account_period->GetTradingDays();
    AddRow(ApportionmentText(data_->ctap->GetDays(), tradingDays, f.profit_per_accounts));
}

// The code here is an adjustment code looked up with GetAdditionTagName, and 0 leaves the row
// untagged. Amounts of zero print nothing.
void Section::PrintAdjustmentItem(CCorpTaxReportContextNonDimensional* report, const std::string& description,
                                  double amount, std::int32_t code, std::uint32_t tradeId) {
    if (!NonZero(amount)) return;
    CXBRLDataValue* value = AddAmount(AddRow(description), kM1, amount, Layout16D0Blank);
    if (code != 0)
        value->SetTag(GetAdditionTagName(code, *report), report->MoneyAttributes.get(), GetTradeContext(tradeId),
                      nullptr, false);
}

void Section::PrintAdditions(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f) {
    // The total decides for the whole block, so at zero the heading and the items are all left
    // out.
    if (!NonZero(f.additions_total)) return;
    const std::uint32_t id = f.trade_id;
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // Two helpers for two kinds of code: item takes this section's own tag codes, with -1 for
    // none, while items reads the adjustment code stored in word4 of each line's account.
    const auto item = [&](const std::string& label, const std::string& note, double amount, int code) {
        if (NonZero(amount)) AddAmountRow(report, label, note, kM1, amount, Layout16D0Blank, code, money, id);
    };
    const auto items = [&](const TradeAdjustmentLines& lines) {
        for (const TradeAdjustmentLine& line : lines)
            PrintAdjustmentItem(report, line.description, line.amount, static_cast<std::int32_t>(line.account.word4),
                                id);
    };
    AddRow(Caption(kCaptionAdd));
    item(Caption(kCaptionLeasedCars), SectionKey::ExpensiveLeasedCars, f.leased_cars_disallowed, kLeasedCars);
    item("Depreciation", {}, f.depreciation, kDepreciation);
    item("Loss on disposal of assets", {}, f.loss_on_disposal, kLossOrProfitOnDisposal);
    item("UITF40 Adjustment", {}, f.uitf40_adjustment, -1);
    // The research and development expenditure credit taken above the line is added back with the company's figures.
    item("Research and Development Expenditure credit", {}, f.rd_expenditure_credit_addback, -1);
    items(f.disallowed_expense_lines);
    item(Caption(kCaptionChartVersion2), {}, f.group315_total, -1);
    items(f.group320_lines);
    items(f.type10_lines);
    items(f.type3_lines);
    item("Directors' remuneration not paid", SectionKey::DirectorsRemuneration, f.directors_remuneration_not_paid,
         kRemunerationNotPaid);
    // These lines share one element whatever their account. They do not go through item, so a line
    // of zero prints too.
    for (const TradeAdjustmentLine& line : f.group310_addback_lines)
        AddAmountRow(report, line.description, {}, kM1, line.amount, Layout16D0Blank, kLoanRelationshipDebits, money,
                     id);
    item("Balancing charge", SectionKey::CapitalAllowances, f.balancing_charges, kCapitalAllowances);
    item("Industrial buildings balancing charges", SectionKey::BuildingAllowances,
         f.industrial_buildings_balancing_charges, -1);
    item("Other balancing charges", SectionKey::BuildingAllowances, f.other_buildings_balancing_charges, -1);
    item("Business Premises Renovation Charges", {}, f.renovation_balancing_charge, -1);
    // The property expense can go either way: above zero it is added here, below zero
    // PrintDeductions takes it.
    if (Above(f.property_expense)) item("Property Expense", {}, f.property_expense, -1);
    for (const auto& [account, analysed] : f.analysed_accounts)
        PrintAdjustmentItem(report, analysed.description, analysed.amount, analysed.type, id);
    // The rule and the total share a row, the rule under the items and the total one column to the
    // right. The total is the calculator's, not a sum of the rows above, so a new item has to be
    // counted in additions_total as well or the column will not add up.
    CXBRLTableRow* total = table_->CreateRow();
    total->AddValue(kM1, new CXBRLSingleLine());
    AddAmount(total, kM2, f.additions_total, Layout16D0Blank);
}

void Section::PrintDeductionItem(const TradeAdjustmentLine& line, const std::string& element,
                                 const CXBRLAttributes* attributes, std::uint32_t tradeId) {
    CXBRLDataValue* value = AddAmount(AddRow(line.description), kM1, line.amount, Layout16D0Blank);
    if (!element.empty()) value->SetTag(element, attributes, GetTradeContext(tradeId), nullptr, false);
}

void Section::PrintDeductions(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f) {
    // Works like PrintAdditions: a total of zero leaves out the heading and the items.
    if (!NonZero(f.deductions_total)) return;
    const std::uint32_t id = f.trade_id;
    const bool property = IsPropertyCompany(*report);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const auto item = [&](const std::string& label, const std::string& note, double amount, int code,
                          const CXBRLAttributes* attributes) {
        if (NonZero(amount)) AddAmountRow(report, label, note, kM1, amount, Layout16D0Blank, code, attributes, id);
    };
    // Items with an income type or adjustment code are tagged by it; items without one stay untagged.
    const auto coded = [&](const TradeAdjustmentLines& lines, bool added, const CXBRLAttributes* attributes) {
        // The added flag selects the list of elements the code is looked up in. The type16 lines
        // use the additions' elements with the minus sign attributes, so a deduction is stated as
        // a negative addition.
        for (const TradeAdjustmentLine& line : lines) {
            const auto code = static_cast<std::int32_t>(line.account.word4);
            std::string element;
            if (code != 0) element = added ? GetAdditionTagName(code, *report) : GetDeductionTagName(code, *report);
            PrintDeductionItem(line, element, attributes, id);
        }
    };
    const auto byRow = [&](const TradeAdjustmentLines& lines, int code) {
        // One element serves the whole group and is looked up once. A code of -1 gives an empty
        // element, which PrintDeductionItem takes as untagged.
        const std::string element = code >= 0 ? GetTradeTagName(code, *report) : std::string();
        for (const TradeAdjustmentLine& line : lines) PrintDeductionItem(line, element, money, id);
    };

    AddRow("Less: ");
    // Shares its element with the loss on disposal in PrintAdditions; the minus sign attributes
    // are what tell a profit from a loss.
    item("Profit on disposal of assets", {}, f.profit_on_disposal, kLossOrProfitOnDisposal,
         report->MinusSignAttributes.get());
    coded(f.type4_lines, false, money);
    coded(f.type16_lines, true, report->MinusSignAttributes.get());
    item("Outstanding remuneration now paid", SectionKey::DirectorsRemuneration, f.remuneration_now_paid,
         kRemunerationNowPaid, money);
    byRow(f.group310_deduction_lines, kLoanRelationshipCredits);
    byRow(f.group311_lines, -1);
    byRow(f.group303_lines, kLoanRelationshipDebits);
    // The reference leads to the corporation tax chargeable note, where the franked investment
    // income is set out for the marginal relief test.
    item("Franked investment income", SectionKey::CorporationTaxChargeable, f.franked_investment_income,
         kFrankedInvestmentIncome, money);
    item("Income from shares in group undertakings", {}, f.group_undertakings_income, -1, money);
    item("Amounts written back on investments", {}, f.written_back_on_investments, -1, money);
    coded(f.disallowed_income_lines, false, money);
    item("Rent receivable", {}, f.rent_receivable, kRentReceivable, money);
    if (property)
        item("Land remediation enhanced expenditure", {}, f.land_remediation_property, kLandRemediationEnhanced, money);
    item(property ? "Property capital allowances" : "Capital allowances", SectionKey::CapitalAllowances,
         f.capital_allowances, kCapitalAllowances, money);
    item("Structures and Buildings Allowance", {}, f.structures_allowance, -1, money);
    if (Below(f.property_expense)) item("Property Expense", {}, f.property_expense, -1, money);
    // A CTAP without a return record has no company size and is treated as not schedule 12.
    const bool schedule12 = data_->returnRecord != nullptr &&
                            data_->returnRecord->enhanced_expenditure.CompanySize == kSchedule12CompanySize;
    // The research deduction is one concept: when its own research and the research it sub-contracted both print,
    // the rows stay untagged and their sum, as printed, is stated once out of sight.
    const bool researchRowsSplit = !schedule12 && NonZero(f.rd_enhanced_deduction) && NonZero(f.subcontracted_research);
    // Three cases: under schedule 12 this row takes the element for that size and the
    // sub-contracted row none; with both amounts present neither row is tagged; with only one of
    // them, that row takes the common element.
    item("Research & Development enhanced deduction", {}, f.rd_enhanced_deduction,
         schedule12 ? kResearchDeductionSize37 : researchRowsSplit ? -1 : kResearchDeduction, money);
    item("Film tax enhanced deduction", {}, f.films, -1, money);
    item("Drama industry enhanced deduction", {}, f.drama, -1, money);
    // The later creative-industry deductions have no element in this taxonomy; they print untagged.
    item("Documentary enhanced deduction", {}, f.documentary, -1, money);
    item("Animation enhanced deduction", {}, f.animation, -1, money);
    item("Children's programming enhanced deduction", {}, f.childrens_programming, -1, money);
    item("Video Games enhanced deduction", {}, f.video_games, -1, money);
    item("Theatre (touring production) enhanced deduction", {}, f.theatre_touring, -1, money);
    item("Theatre (main rate) enhanced deduction", {}, f.theatre_main_rate, -1, money);
    item("Orchestra enhanced deduction", {}, f.orchestra, -1, money);
    item("Museums (touring) enhanced deduction", {}, f.museums_touring, -1, money);
    item("Museums (main rate) enhanced deduction", {}, f.museums_main_rate, -1, money);
    item("Sub Contracted research enhanced deduction", {}, f.subcontracted_research,
         schedule12 || researchRowsSplit ? -1 : kResearchDeduction, money);
    // Each amount is rounded before adding, to match the printed rows: 100.50 and 200.50 print as
    // 101 and 201, so 302 is stated, where rounding the sum would give 301. Nothing is stated when
    // there is no element for the research deduction.
    if (const std::string research = GetTradeTagName(kResearchDeduction, *report); researchRowsSplit && !research.empty())
        report->CreateHiddenTag(
            std::to_string(std::llround(f.rd_enhanced_deduction) + std::llround(f.subcontracted_research)), research,
            money, GetTradeContext(id), nullptr);
    item("Vaccine research deduction", {}, f.vaccine_research, kVaccineResearch, money);
    item("Land remediation adjustment", {}, f.land_remediation_adjustment, kLandRemediationAdjustment, money);
    item("Balancing allowance", SectionKey::CapitalAllowances, f.balancing_allowance, kCapitalAllowances, money);
    item("Industrial buildings allowances", SectionKey::BuildingAllowances, f.industrial_buildings_allowances, -1,
         money);
    item("Industrial buildings balancing allowances", SectionKey::BuildingAllowances,
         f.industrial_buildings_balancing_allowances, -1, money);
    item("Industrial buildings capital allowances", SectionKey::BuildingAllowances,
         f.industrial_buildings_result_allowances, -1, money);
    item("Agricultural buildings allowances", SectionKey::BuildingAllowances, f.agricultural_buildings_allowances, -1,
         money);
    item("Agricultural buildings balancing allowances", SectionKey::BuildingAllowances,
         f.agricultural_buildings_balancing_allowances, -1, money);
    item("Agricultural buildings allowances", SectionKey::BuildingAllowances,
         f.agricultural_buildings_result_allowances, -1, money);
    item("Business Premises Renovation Allowances", {}, f.renovation_allowances, -1, money);
    item("Long life assets allowances", {}, f.long_life_assets_allowances, -1, money);
    CXBRLTableRow* total = table_->CreateRow();
    total->AddValue(kM1, new CXBRLSingleLine());
    // The items print with their stored sign under "Less:", and the total is turned negative for
    // the subtotal column: deductions of 1,500 show as -1,500. As with the additions, the
    // calculator's total has to cover each item printed.
    AddAmount(total, kM2, -f.deductions_total, Layout16D0Blank);
}

void Section::PrintTradeCharges(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f) {
    // With charges the column first shows an unlabelled subtotal and then the deduction: 8,000
    // before charges and charges of 500 print 8,000 and -500. The result after them is left to
    // PrintTradeComputation.
    if (!NonZero(f.trading_charges)) return;
    AddSingleLineRow(table_, kM2);
    AddAmountRow(report, {}, {}, kM2, f.adjusted_profit_before_charges, Layout16D0Blank, -1, nullptr, f.trade_id);
    // The charges' note reference is the chargeable gains note's.
    AddAmountRow(report, "Less: Trading charges", SectionKey::ChargeableGains, kM2, -f.trading_charges,
                 Layout16D0Blank, -1, nullptr, f.trade_id);
}
