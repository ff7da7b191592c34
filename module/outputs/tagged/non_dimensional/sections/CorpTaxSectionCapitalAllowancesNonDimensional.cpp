/*
 * Prints the capital allowances note of a CTAP from the figures of its capital allowances
 * calculator. BuildContent stores the CTAP's record and the calculator in members, prints one pool
 * summary for each trade with figures, or the single-trade summary when no trade qualifies, and
 * then adds a summary across trades, the AIA limit and the note text. The print methods share
 * table_, which refers to the table created last, so the order of calls decides where a row lands.
 * Tags are found by pool code and given the trade's own contexts where it has them.
 */
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCapitalAllowancesNonDimensional.h"

#include <iterator>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/AIALimitCalculation.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/TaggedTableRows.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

using Section = CCorpTaxSectionCapitalAllowancesNonDimensional;

// Negative figures count as non-zero here but not in Above, so the two are not interchangeable.
// Both compare through kqdoubcmp instead of the built-in operators.
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Above(double v) { return kqdoubcmp(v, 0.0) > 0; }

// Pool codes 0 to 14: the element for any other client, then for a property company (null: none).
struct PoolNames {
    const char* trade;
    const char* property;
};
// The index is the code, so entries may not be reordered. Code 0 is the trade's name, 1 to 6 the
// general pool and 7 to 12 the special rate pool, each running from brought forward through
// disposals, balancing charge, balancing allowance and writing down allowance to carried forward;
// 13 and 14 are the total charges and total allowances.
constexpr PoolNames kPoolNames[] = {
    {"TradingProfitsIndividualTradeDescriptionOfTrade", nullptr},
    {"TradingProfitsIndividualTradePMAGeneralPoolWDVBF", "IncomeFromUKLandBuildingsPMAGeneralPoolWDVBF"},
    {"TradingProfitsIndividualTradePMAGeneralPoolTotalDisposalReceipts",
     "IncomeFromUKLandBuildingsPMAGeneralPoolTotalDisposalReceipts"},
    {"TradingProfitsIndividualTradePMAGeneralPoolBalancingCharge", "IncomeFromUKLandBuildingsPMAGeneralPoolBalancingCharge"},
    {"TradingProfitsIndividualTradePMAGeneralPoolBalancingAllowances",
     "IncomeFromUKLandBuildingsPMAGeneralPoolBalancingAllowances"},
    {"TradingProfitsIndividualTradePMAGeneralPoolWritingDownAllowances",
     "IncomeFromUKLandBuildingsPMAGeneralPoolWritingDownAllowances"},
    {"TradingProfitsIndividualTradePMAGeneralPoolWDVCF", "IncomeFromUKLandBuildingsPMAGeneralPoolWDVCF"},
    {"TradingProfitsIndividualTradeSpecialRatePoolWDVBF", "IncomeFromUKLandBuildingsSpecialRatePoolWDVBF"},
    {"TradingProfitsIndividualTradeSpecialRatePoolTotalDisposalReceipts",
     "IncomeFromUKLandBuildingsSpecialRatePoolTotalDisposalReceipts"},
    {"TradingProfitsIndividualTradeSpecialRatePoolBalancingCharge",
     "IncomeFromUKLandBuildingsSpecialRatePoolBalancingCharge"},
    {"TradingProfitsIndividualTradeSpecialRatePoolBalancingAllowance",
     "IncomeFromUKLandBuildingsSpecialRatePoolBalancingAllowance"},
    {"TradingProfitsIndividualTradeSpecialRatePoolWritingDownAllowance",
     "IncomeFromUKLandBuildingsSpecialRatePoolTotalAllowances"},
    {"TradingProfitsIndividualTradeSpecialRatePoolWDVCF", "IncomeFromUKLandBuildingsSpecialRatePoolWDVCF"},
    {"TradingProfitsIndividualTradeCapitalAllowancesSummaryTotalCharges", "IncomeFromUKLandBuildingsBalancingCharges"},
    {"TradingProfitsIndividualTradeCapitalAllowancesSummaryTotalAllowances",
     "IncomeFromUKLandBuildingsCapitalAllowancesTotalAllowances"},
};

// Which cell of the pool row a code's context is: brought forward, year or carried forward.
enum class PoolCellContext { BroughtForward, Year, CarriedForward };
// Indexed like the amounts in AddPoolRow: only the first and last cells are balances at a point in
// time, and the five between them are movements of the year.
constexpr PoolCellContext kCellContexts[7] = {PoolCellContext::BroughtForward, PoolCellContext::Year,
                                              PoolCellContext::Year,           PoolCellContext::Year,
                                              PoolCellContext::Year,           PoolCellContext::Year,
                                              PoolCellContext::CarriedForward};


// The label names a row in the summary of a single trade; the heading is the same text broken with
// \r to fit a narrow column in the summary across trades.
struct SummaryFigureText {
    const char* label;
    const char* heading;
};
// The order must match summary_figures and the calculator's summary_totals, which are read with
// the same index.
constexpr SummaryFigureText kSummaryFigures[7] = {
    {"Balancing charge", "Balancing\rcharge"},
    {"Balancing allowance", "Balancing\rallowance"},
    {"First year allowances", "First year\rallowances"},
    {"Writing down allowances", "Writing down\rallowances"},
    {"Annual investment allowances", "Annual\rinvestment\rallowances"},
    {"Special rate pool writing down allowances", "Special rate\rpool writing\rdown allowances"},
    {"Write off of small pool", "Write off\rof small\rpool"},
};

}  // namespace

// A code outside the table, or one without an element for this kind of client, gives an empty
// string, which the pool tables take to mean untagged.
std::string Section::GetPoolTagName(int code, bool propertyCompany) {
    if (code < 0 || code >= static_cast<int>(std::size(kPoolNames))) return {};
    const char* name = propertyCompany ? kPoolNames[code].property : kPoolNames[code].trade;
    return name != nullptr ? name : std::string();
}

// Subtype 1 is what this section treats as a property company; BuildContent makes the same test
// for the headings, so the two must stay alike.
std::string Section::GetPoolTagName(int code, const CCorpTaxReportContextNonDimensional& report) {
    return GetPoolTagName(code, report.ClientRecord.subtype == 1);
}

// Looks for the trade's own contexts and falls back to the CTAP's. The fallback also serves id 0
// when the map has no entry for it. Needs data_, so it may be called only after BuildContent has
// set it.
YearContextsNonDimensional Section::GetTradeContexts(std::int32_t tradeId) const {
    if (data_->TradeYearContexts != nullptr) {
        const auto found = data_->TradeYearContexts->find(tradeId);
        if (found != data_->TradeYearContexts->end()) return found->second;
    }
    return YearContextsNonDimensional{data_->BroughtForwardContext, data_->CarriedForwardContext, data_->YearContext};
}

// Null means that the trade has no tuple, whether the map or just the entry is missing.
const CXBRLTuple* Section::GetTradeTuple(std::int32_t tradeId) const {
    if (data_->TradeTuples == nullptr) return nullptr;
    const auto found = data_->TradeTuples->find(tradeId);
    return found != data_->TradeTuples->end() ? found->second : nullptr;
}

void Section::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    // Set before anything is printed, since the print methods and the context lookups read data_
    // and calculator_ without testing them.
    data_ = &CTAPDataOf(report);
    calculator_ = data_->capitalAllowances;
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    if (calculator_ == nullptr || !calculator_->HasAllowances()) return;

    // Kept in a member but used here only for the wording of the heading and title.
    property_ = report->ClientRecord.subtype == 1;
    StartNote(report, SectionKey::CapitalAllowances, property_ ? " PROPERTY CAPITAL ALLOWANCES" : " CAPITAL ALLOWANCES",
              property_ ? " - Property Capital Allowances" : " - Capital Allowances");

    const auto trades = report->GetTradesInCTAP(GetCTAPNo());
    // Without a CTAP the end is 0, so no trade with a positive start date passes the test below
    // and the single-trade summary is used.
    const long ctapEnd = data_->ctap != nullptr ? data_->ctap->GetEndDate() : 0;
    bool hasTrades = false;
    for (const auto& trade : trades) {
        // A trade that starts on the end date itself, or later, is left out.
        if (!(trade.GetStartDate() < ctapEnd)) continue;
        // Set before the summary is looked up: a trade that falls in the period but has no figures
        // still keeps the single-trade summary from being printed.
        hasTrades = true;
        const CapitalAllowancesPoolSummary* summary =
            calculator_->FindTradeSummary(static_cast<int>(trade.GetMultipleTradeId()));
        if (summary != nullptr && summary->HasData()) PrintPoolSummary(report, *summary);
    }
    if (!hasTrades && calculator_->single_trade_summary.HasData())
        PrintPoolSummary(report, calculator_->single_trade_summary);
    // Counts all trades of the CTAP, including those the start date test left out.
    if (trades.size() > 1) PrintTradesSummary(report);
    PrintAIALimit();
    PrintNoteText();
}

// A trade number of 0 marks the single-trade summary. Any other number gets the trade's name as a
// heading, if the report can find the trade, and has its figures by type and its net allowances
// shown in the summary across trades instead of here.
void Section::PrintPoolSummary(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s) {
    const std::int32_t id = s.GetTradeNumber();
    if (id != 0) {
        if (const auto* trade = report->FindTrade(id)) {
            CreateSubHeading("");
            // The name is tagged as text: no money attributes, the trade's year as context and the
            // trade's tuple as parent.
            CreateSubHeading(trade->GetName())
                ->SetTag(GetPoolTagName(0, *report), nullptr, GetTradeContexts(id).YearContext, GetTradeTuple(id),
                         true);
        }
    }
    PrintPoolTable(report, s);
    PrintScrappedAndFirstYear(report, s);
    PrintHybridRate(s);
    // The order matters to the reader: the allowances by type, less private use, lead down to the
    // net figure.
    if (id == 0) {
        PrintAllowanceSummary(s);
        PrintPrivateUse(s);
        PrintNetAllowances(report, s);
    }
}

// Prints one pool across the seven money columns. codes[i] is the pool code of cell i, where 0
// means untagged; code 0 of the table, the trade's name, can therefore never be asked for through
// this method.
void Section::AddPoolRow(CCorpTaxReportContextNonDimensional* report, const std::string& name,
                         const CapitalAllowancesPoolRow& pool, const int (&codes)[7],
                         const YearContextsNonDimensional& c) {
    // Must keep the order of the headings in PrintPoolTable, of codes and of kCellContexts, since
    // all four are read by the same index.
    const double amounts[7] = {pool.wdv_bf,           pool.additions,          pool.disposals, pool.balancing_charge,
                               pool.balancing_allowance, pool.capital_allowances, pool.wdv_cf};
    CXBRLTableRow* row = table_->CreateRow();
    row->AddValue(0, name);
    for (int i = 0; i < 7; ++i) {
        const CXBRLContext* context = kCellContexts[i] == PoolCellContext::BroughtForward   ? c.BroughtForwardContext
                                      : kCellContexts[i] == PoolCellContext::CarriedForward ? c.CarriedForwardContext
                                                                                            : c.YearContext;
        // The element can be empty for two reasons, a zero code or a code without a name for this
        // client. In both cases the context is withheld too, so that no context is attached to an
        // untagged value.
        const std::string element = codes[i] != 0 ? GetPoolTagName(codes[i], *report) : std::string();
        row->AddValue(i + 1, report->CreateMoneyValue(amounts[i], element, element.empty() ? nullptr : context, nullptr,
                                                      false));
    }
}

void Section::PrintPoolTable(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s) {
    // With no rows at all the table is dropped, totals included.
    if (s.asset_rows.empty() && s.car_pool_present == 0 && s.general_pool_present == 0 && s.special_pool_present == 0)
        return;
    const YearContextsNonDimensional contexts = GetTradeContexts(s.GetTradeNumber());
    table_ = CreateTable();
    table_->CreateColumn(20, 17);
    const char* headings[7] = {"WDV b/f", "ADDITIONS", "DISPOSALS", "B/CHARGE", "B/ALLOW", "CAP ALLOW", "WDV c/f"};
    for (const char* heading : headings) {
        CXBRLTableColumn* column = table_->CreateColumn(10, 4);
        column->AddToHeading(heading);
        column->AddToHeading(kPoundSign);
    }

    // All zeros, so the individual assets and the car pool print without tags.
    constexpr int kUntagged[7] = {};
    for (const CapitalAllowancesPoolRow& pool : s.asset_rows) AddPoolRow(report, pool.name, pool, kUntagged, contexts);
    if (s.car_pool_present != 0) AddPoolRow(report, "Car Pool", s.car_pool, kUntagged, contexts);
    if (s.general_pool_present != 0) {
        // Additions are never tagged. The allowances cell loses its code when the pool holds other
        // allowances as well, because code 5 stands for writing down allowances alone and the cell
        // would then show more than that. The special pool below follows the same rule with code
        // 11.
        const int codes[7] = {1, 0, 2, 3, 4, s.general_pool_other_allowances != 0 ? 0 : 5, 6};
        AddPoolRow(report, "General Pool", s.general_pool, codes, contexts);
    }
    if (s.special_pool_present != 0) {
        const int codes[7] = {7, 0, 8, 9, 10, s.special_pool_other_allowances != 0 ? 0 : 11, 12};
        AddPoolRow(report, "Special Pool", s.special_pool, codes, contexts);
    }
    tagged::AddRuleRow(table_, 1, 7, false);

    // The totals: the balancing charges always tagged; the total allowances on the balancing allowances or on the
    // allowances, whichever alone is non-zero (neither when both are).
    const double balancingAllowances = s.GetBalancingAllowances();
    const double allowances = s.GetCapitalAllowances();
    int allowancesCell = 0;
    // Balancing allowances of 0 and allowances of 500 put the tag on cell 6; 200 and 0 put it on
    // cell 5; with both nil it stays on cell 6. With 200 and 500 neither cell is the total by
    // itself, so allowancesCell stays 0, which matches no column because the loop starts at 1.
    if (!(NonZero(balancingAllowances) && NonZero(allowances))) allowancesCell = NonZero(balancingAllowances) ? 5 : 6;
    const double totals[7] = {s.GetWDVBroughtForward(), s.GetAdditions(),  s.GetDisposals(),
                              s.GetBalancingCharges(),  balancingAllowances, allowances,
                              s.GetWDVCarriedForward()};
    CXBRLTableRow* row = table_->CreateRow();
    for (int c = 1; c <= 7; ++c) {
        std::string element;
        // The totals are tagged in the year context only; the brought forward and carried forward
        // totals carry no element.
        if (c == 4) element = GetPoolTagName(13, *report);
        else if (c == allowancesCell) element = GetPoolTagName(14, *report);
        row->AddValue(c, report->CreatePoundMoneyValue(totals[c - 1], element,
                                                       element.empty() ? nullptr : contexts.YearContext, nullptr,
                                                       false));
    }
    tagged::AddRuleRow(table_, 1, 7, true);
}

void Section::PrintScrappedAndFirstYear(CCorpTaxReportContextNonDimensional* report,
                                        const CapitalAllowancesPoolSummary& s) {
    // Both lists share one table, so it is created when either has entries.
    if (s.items_scrapped.empty() && s.hundred_percent_items.empty()) return;
    // Cell indices into the six columns below. Index 1 is a narrow column that no row here fills.
    constexpr int kD = 0, kE = 2, kR = 3, kF = 4, kM = 5;
    table_ = CreateTable();
    const std::pair<int, unsigned> widths[6] = {{20, 17}, {6, 2}, {10, 4}, {10, 0}, {10, 4}, {10, 4}};
    for (const auto& [width, spacing] : widths) table_->CreateColumn(width, spacing);
    if (!s.items_scrapped.empty()) {
        table_->CreateRow();
        table_->CreateRow()->AddValue(kD, "ITEMS SCRAPPED");
        for (const std::string& text : s.items_scrapped) table_->CreateRow()->AddValue(kD, text);
    }
    // Leaves after the scrapped items, so that none of the first year wording appears without
    // items.
    if (s.hundred_percent_items.empty()) return;

    table_->CreateRow();
    table_->CreateRow()->AddValue(kD, "First Year Allowances")->SetBold();
    table_->CreateRow()->AddValue(kD, "Capital allowances include the following first year allowances:");
    bool restricted = false;
    for (const HundredPercentAllowanceItem& item : s.hundred_percent_items) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kD, item.description);
        AddAmount(row, kE, item.expenditure, Layout16D0Blank);
        row->AddValue(kR, item.rate_text);
        AddAmount(row, kF, item.allowance, Layout16D0Blank);
        row->AddValue(kM, item.marker);
        // One restricted item is enough to change the mark used further down and to bring in the
        // footnote.
        if (item.marker == "*") restricted = true;
    }
    const bool enterpriseZone = Above(s.enterprise_zone_amount);
    const bool zeroEmission = Above(s.zero_emission_goods_vehicles_amount);
    // "*" already marks a restricted item when there is one, so the link between the total and its
    // parts moves to "**" to keep the two meanings apart.
    const std::string star = restricted ? "**" : "*";
    // A single item with no part to break out is its own total, so none is printed. If a part
    // follows, the total is needed even for one item, because the part's table refers back to it.
    if (s.hundred_percent_items.size() >= 2 || enterpriseZone || zeroEmission) {
        table_->CreateRow()->AddValue(kF, new CXBRLSingleLine());
        CXBRLTableRow* total = table_->CreateRow();
        // The mark is added only when a part table below repeats it.
        total->AddValue(kD, std::string("Total First Year Allowances") + (enterpriseZone || zeroEmission ? star : ""));
        AddAmount(total, kF, s.hundred_percent_total, Layout16D0Blank);
        table_->CreateRow()->AddValue(kF, new CXBRLDoubleLine());
    }
    // The parts of the total on enterprise-zone assets and on zero-emission goods vehicles, each in a table of its own.
    const auto includedTable = [&](const char* text, double amount, bool tagged) {
        // Replaces table_, so every later row, the restriction footnote included, goes into the
        // table made last.
        table_ = CreateTable();
        table_->CreateColumn(46, 17);
        table_->CreateColumn(10, 4);
        table_->CreateColumn(10, 4);
        CXBRLTableRow* first = table_->CreateRow();
        first->AddValue(0, star + "Total 100% First Year Allowances on");
        first->AddValue(1, new CXBRLSingleLine());
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(0, text);
        CXBRLDataValue* value = AddAmount(row, 1, amount, Layout16D0Blank);
        // Only the zero-emission part has an element, and its context is that of the trade being
        // printed.
        if (tagged)
            value->SetTag(kZeroEmissionElement, report->MoneyAttributes.get(),
                          GetTradeContexts(s.GetTradeNumber()).YearContext, nullptr, false);
        table_->CreateRow()->AddValue(1, new CXBRLDoubleLine());
    };
    if (enterpriseZone) includedTable("Enterprise zone included above", s.enterprise_zone_amount, false);
    if (zeroEmission)
        includedTable("zero emission goods vehicles included above", s.zero_emission_goods_vehicles_amount, true);
    // Printed last, below any part tables, and only if an item carries the "*" it explains.
    if (restricted) table_->CreateRow()->AddValue(0, "* allowance has been restricted");
}

void Section::PrintHybridRate(const CapitalAllowancesPoolSummary& s) {
    const std::string first = s.GetHybridRateText1();
    const std::string second = s.GetHybridRateText2();
    // Either text may stand alone; the heading needs at least one of them.
    if (first.empty() && second.empty()) return;
    table_ = CreateTable();
    table_->CreateColumn(20, 17);
    table_->CreateRow();
    table_->CreateRow()->AddValue(0, "HYBRID RATE CALCULATION");
    if (!first.empty()) table_->CreateRow()->AddValue(0, first);
    if (!second.empty()) table_->CreateRow()->AddValue(0, second);
}

// The three closing parts of a pool summary each create their own table through this method. Since
// each part can be left out, the equal widths are what keep their figures lined up in the last
// column.
void Section::CreateSummaryTable() {
    table_ = CreateTable();
    const std::pair<int, unsigned> widths[5] = {{20, 17}, {6, 2}, {10, 4}, {10, 4}, {10, 4}};
    for (const auto& [width, spacing] : widths) table_->CreateColumn(width, spacing);
}

void Section::PrintAllowanceSummary(const CapitalAllowancesPoolSummary& s) {
    constexpr int kC = 4;
    bool any = false;
    // Tests for non-zero, not above nil, so negative figures alone would also bring the summary
    // out.
    for (double figure : s.summary_figures) any = any || NonZero(figure);
    if (!any) return;
    CreateSummaryTable();
    table_->CreateRow();
    CXBRLTableRow* heading = table_->CreateRow();
    heading->AddValue(0, "Capital Allowances Summary")->SetBold();
    heading->AddValue(kC, kPoundSign)->SetBold();
    for (int f = 0; f < 7; ++f) {
        if (!NonZero(s.summary_figures[f])) continue;
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(0, kSummaryFigures[f].label);
        AddAmount(row, kC, s.summary_figures[f], Layout16D0Blank);
    }
}

void Section::PrintPrivateUse(const CapitalAllowancesPoolSummary& s) {
    constexpr int kB = 3, kC = 4;
    if (s.private_use_lines.empty() && !NonZero(s.private_use_total)) return;
    CreateSummaryTable();
    table_->CreateRow();
    table_->CreateRow()->AddValue(0, "Less private use adjustment:");
    // A single adjustment goes straight to the right-hand column. Several, say 100 and 50, stand
    // in the inner one, leaving the right-hand one for the total.
    const int column = s.private_use_lines.size() == 1 ? kC : kB;
    for (const CapitalAllowancesPrivateUseLine& line : s.private_use_lines) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(0, line.description);
        AddAmount(row, column, line.amount, Layout16D0Blank);
    }
    // Depends on the stored total alone, not on the number of lines, and the total is read, not
    // added up here.
    if (NonZero(s.private_use_total)) AddAmount(table_->CreateRow(), kC, s.private_use_total, Layout16D0Blank);
}

void Section::PrintNetAllowances(CCorpTaxReportContextNonDimensional* report, const CapitalAllowancesPoolSummary& s) {
    constexpr int kC = 4;
    if (!NonZero(s.net_allowances)) return;
    CreateSummaryTable();
    AddSingleLineRow(table_, kC);
    CXBRLDataValue* net = AddAmount(table_->CreateRow(), kC, s.net_allowances, Layout16D0NilUK);
    // Tagged only when the summary says that its net allowances carry the total;
    // PrintTradesSummary makes the same test, so the rule should be changed in both together.
    if (s.NetAllowancesCarryTotal())
        net->SetTag(kTotalAllowancesElement, report->MoneyAttributes.get(),
                    GetTradeContexts(s.GetTradeNumber()).YearContext, nullptr, false);
    AddDoubleLineRow(table_, kC);
}

// One row for each trade with figures and a row of totals. Columns 1 to 7 follow kSummaryFigures
// and column 8 holds the net allowances, so a figure added to that table also moves the literal 8
// and 7 used below.
void Section::PrintTradesSummary(CCorpTaxReportContextNonDimensional* report) {
    CreateSubHeading("");
    CreateSubHeading("Capital Allowances Summary");
    table_ = CreateTable();
    // Every column is headed: the trades, the seven figures and each trade's net allowances with their total.
    table_->CreateColumn(20, 17)->AddToHeading("Trade");
    for (const SummaryFigureText& figure : kSummaryFigures) table_->CreateColumn(10, 6)->AddToHeading(figure.heading);
    table_->CreateColumn(10, 4)->AddToHeading("Net\rallowances");

    const std::string nameElement = GetPoolTagName(0, *report);
    // Goes through the CTAP's trades again without the start date test of BuildContent; here only
    // the presence of figures decides on a row.
    for (const auto& trade : report->GetTradesInCTAP(GetCTAPNo())) {
        const auto id = static_cast<std::int32_t>(trade.GetMultipleTradeId());
        const CapitalAllowancesPoolSummary* summary = calculator_->FindTradeSummary(id);
        if (summary == nullptr || !summary->HasData()) continue;
        const CXBRLContext* year = GetTradeContexts(id).YearContext;
        CXBRLTableRow* row = table_->CreateRow();
        // Each trade's name and net allowances use that trade's own year context, which keeps the
        // same element apart from one trade to the next when they have separate contexts.
        row->AddValue(0, trade.GetName())->SetTag(nameElement, nullptr, year, GetTradeTuple(id), true);
        for (int f = 0; f < 7; ++f)
            row->AddValue(f + 1, report->CreateMoneyValue(summary->summary_figures[f], "", nullptr, nullptr, false));
        // The element and the context depend on the same flag, so they are given together or not
        // at all.
        const bool tagged = summary->NetAllowancesCarryTotal();
        row->AddValue(8, report->CreateMoneyValue(summary->net_allowances, tagged ? kTotalAllowancesElement : "",
                                                  tagged ? year : nullptr, nullptr, false));
    }
    tagged::AddRuleRow(table_, 1, 8, false);
    CXBRLTableRow* totals = table_->CreateRow();
    // The totals come from the calculator and are not summed from the rows printed, and they are
    // left untagged.
    for (int f = 0; f < 7; ++f)
        totals->AddValue(f + 1, report->CreateMoneyValue(calculator_->summary_totals[f], "", nullptr, nullptr, false));
    totals->AddValue(8, report->CreateMoneyValue(calculator_->GetSummaryTotal(), "", nullptr, nullptr, false));
    tagged::AddRuleRow(table_, 1, 8, true);
}

void Section::PrintAIALimit() {
    const ctap_datastruct* result = data_->ctap != nullptr ? data_->ctap->GetCTAXResult() : nullptr;
    // The period is taken from the result record, so without one there is no limit to work out.
    if (result == nullptr) return;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    // Read from the global currency record, not from the report's client, so that record must be
    // set for the CTAP's client before this runs.
    const std::int32_t businessType = g_CTaxCurrency.business_type;
    // Checked before any heading is added, so a period for which the AIA is not relevant leaves no
    // trace in the note.
    if (!CBusinessTaxLegislation::GetAIARelevantForPeriod(businessType, static_cast<std::int32_t>(start),
                                                          static_cast<std::int32_t>(end)))
        return;
    const counted_ptr<CAIALimitCalculation> limits = busobjects::GetAIALimitCalculation();
    // The limit returned is not used. The call comes before the narrative is read from the same
    // object with the same business type and dates, so keep the order and the arguments of the two
    // together.
    static_cast<void>(limits->GetAIALimit(businessType, start, end));
    const std::string narrative = limits->GetNarrative(businessType, start, end);
    CreateSubHeading("");
    CreateSubHeading("AIA Limit Calculation");
    table_ = CreateTable();
    table_->CreateColumn(10, 17);
    table_->CreateRow()->AddValue(0, narrative);
}

void Section::PrintNoteText() {
    // Comes last in the note, in a table of its own, and is left out when the calculator has no
    // text.
    const std::string text = calculator_->GetNoteText();
    if (text.empty()) return;
    table_ = CreateTable();
    table_->CreateColumn(10, 17);
    table_->CreateRow()->AddValue(0, text);
}
