// The capital allowances note of a CTAP: the schedule the capital allowances calculator worked out, one block per
// trade with data (or the single trade's block), the trades summary, the AIA limit narrative and the note line.
// The pools' figures and the totals carry the pool element names in the UK trade contexts of the block's trade (the
// written-down values at the instants before and at the end of the period, the movements in the period);
// the zero-emission goods vehicles amount is tagged in the company context.

#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/AIALimitCalculation.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/TaggedTableRows.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

// A negative amount counts as present too, so it is printed rather than dropped.
bool NonZero(double amount) { return kqdoubcmp(amount, 0.0) != 0; }

// The period context of a set under no qualifiers; null without a set.
const CXBRLContext* PeriodContextOf(const ContextSet* set) {
    return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
}


// The seven summary figures: their labels in the single-trade summary and their trades-summary headings.
struct SummaryFigureText {
    const char* label;
    const char* heading;
};
// The order is that of summary_figures and summary_totals, which are read with the same index;
// moving an entry here alone would put a figure under the wrong label.
constexpr SummaryFigureText kSummaryFigures[7] = {
    {"Balancing charge", "Balancing\rcharge"},
    {"Balancing allowance", "Balancing\rallowance"},
    {"100% allowances", "First year\rallowances"},
    {"Writing down allowances", "Writing down\rallowances"},
    {"Annual investment allowances", "Annual\rinvestment\rallowances"},
    {"Special rate pool writing down allowances", "Special rate\rpool writing\rdown allowances"},
    {"Write off of small pool", "Write off\rof small\rpool"},
};

// The value is handed back so that a caller can go on to tag it, as the zero-emission row does.
CXBRLDataValue* AddWholeAmount(CXBRLTableRow* row, int column, double amount) {
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(WholeAmountLayout);
    return value;
}

}  // namespace

// An empty name means "leave untagged" to the callers. It is returned both for a key the chosen
// map lacks and while no map has been chosen, so BuildContent has to set element_names_ before any
// table is built.
std::string CCorpTaxSectionCapitalAllowances::GetElementName(int key) const {
    if (element_names_ == nullptr) return {};
    const auto found = element_names_->find(key);
    return found != element_names_->end() ? found->second : std::string();
}

// Chooses the element map, prints a block for each trade that has data, then the parts that belong
// to the note as a whole. The steps share the members set here, so ctap_data_, calculator_ and
// element_names_ must be in place before any Add method is called.
void CCorpTaxSectionCapitalAllowances::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->capitalAllowances : nullptr;
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    // The calculator can be non-null only when ctap_data_ is, so this one test also covers the
    // later uses of ctap_data_ without a check.
    if (calculator_ == nullptr || !calculator_->HasAllowances()) return;

    // Both kinds of client use the same numeric keys and differ only in the map that turns them
    // into element names, so the table code needs no distinction between them.
    const bool property = report->ClientRecordCopy.subtype == 1;
    if (property) {
        StartNote(report, "CapitalAllowances", " PROPERTY CAPITAL ALLOWANCES", "Property Capital Allowances");
        element_names_ = &CapitalAllowancesTagMap;
    } else {
        StartNote(report, "CapitalAllowances", " CAPITAL ALLOWANCES", "Capital Allowances");
        element_names_ = &CapitalAllowancesTradeTagMap;
    }

    const std::int32_t ctapNo = static_cast<std::int32_t>(GetCTAPNo());
    const auto trades = report->GetTradesForCTAP(ctapNo);
    const long ctapEnd = ctap_data_->ctap != nullptr ? ctap_data_->ctap->GetEndDate() : 0;
    bool handled = false;
    for (const auto& trade : trades) {
        if (!(trade.GetStartDate() < ctapEnd)) continue;
        // Set before the summary is looked up: a trade that passes the date test but has no data
        // still rules out the single-trade block below.
        handled = true;
        const CapitalAllowancesPoolSummary* summary =
            calculator_->FindTradeSummary(static_cast<int>(trade.GetMultipleTradeId()));
        if (summary != nullptr && summary->HasData()) AddPoolSummary(report, *summary);
    }
    if (!handled && calculator_->single_trade_summary.HasData())
        AddPoolSummary(report, calculator_->single_trade_summary);
    // This counts the trades of the CTAP, not the blocks printed above.
    if (trades.size() > 1) AddTradesSummary(report);
    AddAIALimitCalculation(report);
    AddNoteText(report);
}

// A block numbered 0 is the single-trade one: it has no trade name above it and ends with its own
// summary and net allowances. Numbered blocks leave those two to AddTradesSummary.
void CCorpTaxSectionCapitalAllowances::AddPoolSummary(CCorpTaxReportContext* report,
                                                      const CapitalAllowancesPoolSummary& summary) {
    if (summary.trade_number != 0) {
        // When the report does not know the trade number only the name heading is left out; the
        // tables below are still printed.
        if (const auto* trade = report->FindTrade(summary.trade_number)) {
            const ContextSet* set =
                report->GetUKTradeContextSet(static_cast<std::int32_t>(GetCTAPNo()), summary.trade_number);
            CreateSubHeading("");
            CXBRLSubHeading* heading = CreateSubHeading(trade->GetName());
            // Key 1 is the trade name's element, which AddTradesSummary also uses for the names in
            // its first column.
            const std::string element = GetElementName(1);
            if (!element.empty()) heading->SetTag(element, nullptr, PeriodContextOf(set), nullptr, true);
        }
    }
    AddPoolTable(report, summary);
    AddHundredPercentAllowances(report, summary);
    AddHybridRateCalculation(report, summary);
    if (summary.trade_number == 0) {
        AddAllowancesSummary(report, summary);
        AddNetAllowances(report, summary);
    }
}

// Prints one line of the pool table. The seven keys run parallel to the seven amounts, and a key
// of 0 leaves its amount untagged. The table has to exist already, since the row is added to
// pool_table_.
void CCorpTaxSectionCapitalAllowances::AddPoolRow(CCorpTaxReportContext* report, const std::string& label,
                                                  const CapitalAllowancesPoolRow& row, const int (&keys)[7],
                                                  const ContextSet* set) {
    // The order has to match the column headings in AddPoolTable and the key arrays passed in,
    // because all three are matched by position alone.
    const double amounts[7] = {row.wdv_bf,           row.additions,          row.disposals, row.balancing_charge,
                               row.balancing_allowance, row.capital_allowances, row.wdv_cf};
    const CXBRLContext* period = PeriodContextOf(set);
    const CXBRLContext* broughtForward = set != nullptr ? set->GetBroughtForwardContext(NoQualifiers) : nullptr;
    const CXBRLContext* carriedForward = set != nullptr ? set->GetCarriedForwardContext(NoQualifiers) : nullptr;
    CXBRLTableRow* line = pool_table_->CreateRow();
    line->AddValue(0, label);
    for (int c = 0; c < 7; ++c) {
        const std::string element = keys[c] != 0 ? GetElementName(keys[c]) : std::string();
        // A written-down value is a balance at an instant, so the first amount takes the
        // brought-forward context and the last the carried-forward one; the five movements between
        // them take the period. Without a context set all three are null.
        const CXBRLContext* context = c == 0 ? broughtForward : c == 6 ? carriedForward : period;
        // Column 0 holds the label, so amount c goes to column c + 1: the brought-forward value in
        // column 1 and the carried-forward value in column 7.
        line->AddValue(c + 1, report->CreateMoneyValue(amounts[c], element, context, nullptr, false));
    }
}

void CCorpTaxSectionCapitalAllowances::AddPoolTable(CCorpTaxReportContext* report,
                                                    const CapitalAllowancesPoolSummary& summary) {
    // Leaves before any table is created, so a block with neither assets nor pools does not print
    // headings over a line of zero totals.
    if (summary.asset_rows.empty() && summary.car_pool_present == 0 && summary.general_pool_present == 0 &&
        summary.special_pool_present == 0)
        return;
    const ContextSet* set = report->GetUKTradeContextSet(static_cast<std::int32_t>(GetCTAPNo()), summary.trade_number);
    const CXBRLContext* context = PeriodContextOf(set);

    pool_table_ = CreateTable();
    pool_columns_[0] = pool_table_->CreateColumn(20, 17);
    const char* headings[7] = {"WDV b/f", "ADDITIONS", "DISPOSALS", "B/CHARGE", "B/ALLOW", "CAP ALLOW", "WDV c/f"};
    for (int c = 0; c < 7; ++c) {
        pool_columns_[c + 1] = pool_table_->CreateColumn(10, 4);
        pool_columns_[c + 1]->AddToHeading(headings[c]);
        pool_columns_[c + 1]->AddToHeading(kPoundSign);
    }

    // All seven keys are zero, so the single assets and the car pool are printed without element
    // names.
    constexpr int kUntagged[7] = {};
    for (const CapitalAllowancesPoolRow& row : summary.asset_rows) AddPoolRow(report, row.name, row, kUntagged, set);
    if (summary.car_pool_present != 0) AddPoolRow(report, "Car Pool", summary.car_pool, kUntagged, set);
    // A pool's allowances column holds its writing-down allowance, and with the annual investment or first-year
    // allowances or a small pool written off it is the pool's total allowances while no balancing allowance
    // stands beside it; with both, the column has no concept of its own and stays untagged.
    const auto allowancesKey = [](const CapitalAllowancesPoolRow& pool, bool others, int writingDown, int total) {
        // For the general pool below, no other allowances gives key 6; other allowances without a
        // balancing allowance give 18; both together give 0, which AddPoolRow leaves untagged.
        if (!others) return writingDown;
        return NonZero(pool.balancing_allowance) ? 0 : total;
    };
    if (summary.general_pool_present != 0) {
        // The keys stand in column order, from the value brought forward (2) to the value carried
        // forward (7). Only the sixth depends on the figures, as it says what the allowances
        // column contains.
        const int keys[7] = {2, 16, 3, 4, 5,
                             allowancesKey(summary.general_pool, summary.general_pool_other_allowances != 0, 6, 18), 7};
        AddPoolRow(report, "General Pool", summary.general_pool, keys, set);
    }
    if (summary.special_pool_present != 0) {
        // The special pool shares no key with the general pool, so each row looks up names of its
        // own.
        const int keys[7] = {8, 17, 9, 10, 11,
                             allowancesKey(summary.special_pool, summary.special_pool_other_allowances != 0, 19, 12), 13};
        AddPoolRow(report, "Special Pool", summary.special_pool, keys, set);
    }
    tagged::AddRuleRow(pool_table_, 1, 7, false);

    const double ba = summary.GetBalancingAllowances();
    const double ca = summary.GetCapitalAllowances();
    // One element, key 15, serves two columns, so it is given to only one of them. With no
    // balancing allowance and capital allowances of 5,000 the 5,000 is tagged; with 300 and nil
    // the 300 is tagged; with 300 and 5,000 neither is, as neither would be the whole. When both
    // are nil the capital allowances column carries it.
    std::string baElement, caElement;
    if (!NonZero(ba)) caElement = GetElementName(15);
    else if (!NonZero(ca)) baElement = GetElementName(15);
    // The other totals have an empty element, apart from the balancing charges under key 14. The
    // period context is passed for every column here, the written-down values included, which does
    // not matter while those stay untagged.
    const struct {
        double amount;
        std::string element;
    } totals[7] = {{summary.GetWDVBroughtForward(), ""}, {summary.GetAdditions(), ""},
                   {summary.GetDisposals(), ""},         {summary.GetBalancingCharges(), GetElementName(14)},
                   {ba, baElement},                      {ca, caElement},
                   {summary.GetWDVCarriedForward(), ""}};
    CXBRLTableRow* line = pool_table_->CreateRow();
    for (int c = 0; c < 7; ++c)
        line->AddValue(c + 1,
                       report->CreateMoneyValueWithPound(totals[c].amount, totals[c].element, context, nullptr, false));
    tagged::AddRuleRow(pool_table_, 1, 7, true);
}

// Prints the scrapped items first, then the 100% allowances grouped by kind with a total, and a
// separate small table for each amount already included in that total. Either list may be empty:
// with scrapped items alone it stops after them.
void CCorpTaxSectionCapitalAllowances::AddHundredPercentAllowances(CCorpTaxReportContext* report,
                                                                   const CapitalAllowancesPoolSummary& summary) {
    if (summary.items_scrapped.empty() && summary.hundred_percent_items.empty()) return;
    // Unlike the pool figures, the one amount tagged here belongs to the company, so its context
    // comes from the company's set and not from the trade's.
    const CXBRLContext* company =
        PeriodContextOf(report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo())));
    const bool enterpriseZone = summary.enterprise_zone_amount > 0;
    const bool zeroEmission = summary.zero_emission_goods_vehicles_amount > 0;

    work_table_ = CreateTable();
    const std::pair<int, unsigned> widths[6] = {{20, 17}, {6, 2}, {10, 4}, {10, 0}, {10, 4}, {10, 4}};
    for (int c = 0; c < 6; ++c) work_columns_[c] = work_table_->CreateColumn(widths[c].first, widths[c].second);

    if (!summary.items_scrapped.empty()) {
        work_table_->CreateRow();
        work_table_->CreateRow()->AddValue(0, "ITEMS SCRAPPED");
        for (const std::string& text : summary.items_scrapped) work_table_->CreateRow()->AddValue(0, text);
    }
    if (summary.hundred_percent_items.empty()) return;

    work_table_->CreateRow();
    work_table_->CreateRow()->AddValue(0, "100% Allowances")->SetBold();
    work_table_->CreateRow()->AddValue(0, "Capital allowances include the following 100% allowances:");
    // Indexed by the kind numbers 1 to 3 used below; place 0 is unused. It is filled before
    // printing so that a group without items gets no heading.
    bool present[4] = {};
    for (const HundredPercentAllowanceItem& item : summary.hundred_percent_items) {
        // Kind 1 takes every item that is neither of the two named kinds, so an item of a new kind
        // would be listed under first year allowances.
        const int kind = item.kind == HundredPercentAllowanceItem::kElectricChargePoint      ? 2
                         : item.kind == HundredPercentAllowanceItem::kResearchAndDevelopment ? 3
                                                                                             : 1;
        present[kind] = true;
        if (present[1] && present[2] && present[3]) break;
    }
    bool restricted = false;
    // The groups print in the order of this array, not of their numbers: charge-points, research
    // and development, then first year allowances.
    const struct {
        int kind;
        const char* heading;
    } groups[3] = {{2, "Electric Charge-point Allowances:"},
                   {3, "Research and Development Allowances:"},
                   {1, "First Year Allowances:"}};
    for (const auto& group : groups) {
        if (!present[group.kind]) continue;
        work_table_->CreateRow()->AddValue(0, group.heading);
        for (const HundredPercentAllowanceItem& item : summary.hundred_percent_items) {
            // This has to sort items exactly as the first pass did; if the two differed, an item
            // could fall into a group whose heading was never marked as present and would not be
            // printed.
            const int kind = item.kind == HundredPercentAllowanceItem::kElectricChargePoint      ? 2
                             : item.kind == HundredPercentAllowanceItem::kResearchAndDevelopment ? 3
                                                                                                 : 1;
            if (kind != group.kind) continue;
            CXBRLTableRow* row = work_table_->CreateRow();
            row->AddValue(0, item.description);
            AddWholeAmount(row, 2, item.expenditure);
            row->AddValue(3, item.rate_text);
            AddWholeAmount(row, 4, item.allowance);
            row->AddValue(5, item.marker);
            if (item.marker == "*") restricted = true;
        }
    }
    // A single star is already the mark of a restricted item, so when one was printed the remark
    // on the total uses two stars to keep the footnotes apart.
    const std::string star = restricted ? "**" : "*";
    // One item alone needs no total, as it would repeat the line above. It is printed all the same
    // when an included amount follows, because that table refers back to the total by its star.
    if (summary.hundred_percent_items.size() > 1 || enterpriseZone || zeroEmission) {
        work_table_->CreateRow()->AddValue(4, new CXBRLSingleLine());
        CXBRLTableRow* total = work_table_->CreateRow();
        total->AddValue(0, std::string("Total 100% Allowances") + (enterpriseZone || zeroEmission ? star : ""));
        AddWholeAmount(total, 4, summary.hundred_percent_total);
        work_table_->CreateRow()->AddValue(4, new CXBRLDoubleLine());
    }
    const auto addIncludedTable = [&](const char* text, double amount, bool tagged) {
        work_table_ = CreateTable();
        // The six pointers still refer to the columns of the previous table and only three are set
        // again below, so the others are cleared rather than left pointing into another table.
        for (auto*& column : work_columns_) column = nullptr;
        work_columns_[0] = work_table_->CreateColumn(46, 17);
        work_columns_[1] = work_table_->CreateColumn(10, 4);
        work_columns_[2] = work_table_->CreateColumn(10, 4);
        CXBRLTableRow* first = work_table_->CreateRow();
        first->AddValue(0, star + "Total 100% First Year Allowances on");
        first->AddValue(1, new CXBRLSingleLine());
        CXBRLTableRow* row = work_table_->CreateRow();
        row->AddValue(0, text);
        CXBRLDataValue* value = AddWholeAmount(row, 1, amount);
        if (tagged)
            value->SetTag(ctcomp::kHundredPercentFirstYearAllowancesOnZeroEmissionGoodsVehicles, report->MoneyAttributes.get(),
                          company, nullptr, false);
        work_table_->CreateRow()->AddValue(1, new CXBRLDoubleLine());
    };
    if (enterpriseZone) addIncludedTable("Enterprise zone included above", summary.enterprise_zone_amount, false);
    if (zeroEmission)
        addIncludedTable("zero emission goods vehicles included above", summary.zero_emission_goods_vehicles_amount,
                         true);
    // The footnote goes into whichever table was created last: the items' own table, or that of
    // the last included amount.
    if (restricted) work_table_->CreateRow()->AddValue(0, "* allowance has been restricted");
}

// Either text is enough for the heading, and each one present takes its own row.
void CCorpTaxSectionCapitalAllowances::AddHybridRateCalculation(CCorpTaxReportContext* /*report*/,
                                                                const CapitalAllowancesPoolSummary& summary) {
    if (summary.hybrid_rate_text1.empty() && summary.hybrid_rate_text2.empty()) return;
    work_table_ = CreateTable();
    work_columns_[0] = work_table_->CreateColumn(20, 17);
    work_table_->CreateRow();
    work_table_->CreateRow()->AddValue(0, "HYBRID RATE CALCULATION");
    if (!summary.hybrid_rate_text1.empty()) work_table_->CreateRow()->AddValue(0, summary.hybrid_rate_text1);
    if (!summary.hybrid_rate_text2.empty()) work_table_->CreateRow()->AddValue(0, summary.hybrid_rate_text2);
}

void CCorpTaxSectionCapitalAllowances::AddAllowancesSummary(CCorpTaxReportContext* /*report*/,
                                                            const CapitalAllowancesPoolSummary& summary) {
    // Looked at before the table is created, so seven zero figures leave no heading standing over
    // an empty list.
    bool any = false;
    for (double figure : summary.summary_figures) any = any || NonZero(figure);
    if (!any) return;
    work_table_ = CreateTable();
    const std::pair<int, unsigned> widths[5] = {{20, 17}, {6, 2}, {10, 4}, {10, 4}, {10, 4}};
    for (int c = 0; c < 5; ++c) work_columns_[c] = work_table_->CreateColumn(widths[c].first, widths[c].second);
    work_table_->CreateRow();
    CXBRLTableRow* heading = work_table_->CreateRow();
    heading->AddValue(0, "Capital Allowances Summary")->SetBold();
    heading->AddValue(4, kPoundSign)->SetBold();
    for (int f = 0; f < 7; ++f) {
        // Zero figures are left out one by one; the index still picks the right label because
        // figure and label share it.
        if (!NonZero(summary.summary_figures[f])) continue;
        CXBRLTableRow* row = work_table_->CreateRow();
        row->AddValue(0, kSummaryFigures[f].label);
        AddWholeAmount(row, 4, summary.summary_figures[f]);
    }
}

// Closes the single-trade block with its net figure between rules. A net of zero prints nothing,
// while a negative one is shown.
void CCorpTaxSectionCapitalAllowances::AddNetAllowances(CCorpTaxReportContext* report,
                                                        const CapitalAllowancesPoolSummary& summary) {
    if (!NonZero(summary.net_allowances)) return;
    const ContextSet* set = report->GetUKTradeContextSet(static_cast<std::int32_t>(GetCTAPNo()), summary.trade_number);
    work_table_ = CreateTable();
    // The same widths as in AddAllowancesSummary, so that the net amount in column 4 lines up
    // under the figures of that separate table.
    const std::pair<int, unsigned> widths[5] = {{20, 17}, {6, 2}, {10, 4}, {10, 4}, {10, 4}};
    for (int c = 0; c < 5; ++c) work_columns_[c] = work_table_->CreateColumn(widths[c].first, widths[c].second);
    work_table_->CreateRow()->AddValue(4, new CXBRLSingleLine());
    CXBRLDataValue* net = work_table_->CreateRow()->AddValue(4, summary.net_allowances);
    net->SetUsingString(WholeCurrencyLayout);
    // The total's element is used only when the summary says its net figure stands for that total;
    // AddTradesSummary applies the same condition to its last column.
    if (summary.NetAllowancesCarryTotal())
        net->SetTag(ctcomp::kTotalCapitalAllowances, report->MoneyAttributes.get(), PeriodContextOf(set), nullptr, false);
    work_table_->CreateRow()->AddValue(4, new CXBRLDoubleLine());
}

// Sets the trades side by side, one row for each that has data, with the calculator's totals
// beneath. Only the names and the net allowances can be tagged, each in the context of the row's
// own trade.
void CCorpTaxSectionCapitalAllowances::AddTradesSummary(CCorpTaxReportContext* report) {
    const std::int32_t ctapNo = static_cast<std::int32_t>(GetCTAPNo());
    CreateSubHeading("");
    CreateSubHeading("Capital Allowances Summary");
    trades_table_ = CreateTable();
    // Every column is headed: the trades, the seven figures and each trade's net allowances with their total.
    trades_columns_[0] = trades_table_->CreateColumn(20, 17);
    trades_columns_[0]->AddToHeading("Trade");
    for (int c = 1; c <= 7; ++c) {
        trades_columns_[c] = trades_table_->CreateColumn(10, 6);
        trades_columns_[c]->AddToHeading(kSummaryFigures[c - 1].heading);
    }
    trades_columns_[8] = trades_table_->CreateColumn(10, 4);
    trades_columns_[8]->AddToHeading("Net\rallowances");

    const std::string nameElement = GetElementName(1);
    for (const auto& trade : report->GetTradesForCTAP(ctapNo)) {
        const CapitalAllowancesPoolSummary* summary =
            calculator_->FindTradeSummary(static_cast<int>(trade.GetMultipleTradeId()));
        if (summary == nullptr || !summary->HasData()) continue;
        const CXBRLContext* context = PeriodContextOf(
            report->GetUKTradeContextSet(ctapNo, static_cast<std::int32_t>(trade.GetMultipleTradeId())));
        CXBRLTableRow* row = trades_table_->CreateRow();
        CXBRLStringValue* name = row->AddValue(0, trade.GetName());
        if (!nameElement.empty()) name->SetTag(nameElement, nullptr, context, nullptr, true);
        // The empty element name leaves these seven figures untagged, although the trade's context
        // is passed along with them.
        for (int f = 0; f < 7; ++f)
            row->AddValue(f + 1, report->CreateMoneyValue(summary->summary_figures[f], "", context, nullptr, false));
        row->AddValue(8, report->CreateMoneyValue(summary->net_allowances,
                                                  summary->NetAllowancesCarryTotal() ? ctcomp::kTotalCapitalAllowances : "",
                                                  context, nullptr, false));
    }
    tagged::AddRuleRow(trades_table_, 1, 8, false);
    CXBRLTableRow* totals = trades_table_->CreateRow();
    // The totals are read from the calculator and not added up from the rows, so skipping a row
    // above does not change them. They cover several trades, and so take neither an element nor a
    // trade's context.
    for (int f = 0; f < 7; ++f)
        totals->AddValue(f + 1, report->CreateMoneyValue(calculator_->summary_totals[f], "", nullptr, nullptr, false));
    totals->AddValue(8, report->CreateMoneyValue(calculator_->GetSummaryTotal(), "", nullptr, nullptr, false));
    tagged::AddRuleRow(trades_table_, 1, 8, true);
}

// Prints how the annual investment allowance limit was reached for the period, and nothing at all
// when there is no result or the legislation says the allowance has no bearing on these dates.
void CCorpTaxSectionCapitalAllowances::AddAIALimitCalculation(CCorpTaxReportContext* /*report*/) {
    const ctap_datastruct* result = ctap_data_->ctap != nullptr ? ctap_data_->ctap->GetCTAXResult() : nullptr;
    if (result == nullptr) return;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    // The business type is taken from the global g_CTaxCurrency and not from the CTAP, so that
    // global has to describe the client being reported when this runs.
    const std::int32_t businessType = g_CTaxCurrency.business_type;
    if (!CBusinessTaxLegislation::GetAIARelevantForPeriod(businessType, static_cast<std::int32_t>(start),
                                                          static_cast<std::int32_t>(end)))
        return;
    const counted_ptr<CAIALimitCalculation> limits = busobjects::GetAIALimitCalculation();
    // The limit is worked out first, on the same object and for the same period as the narrative.
    // Its value is discarded because only the narrative is printed.
    static_cast<void>(limits->GetAIALimit(businessType, start, end));
    const std::string narrative = limits->GetNarrative(businessType, start, end);
    CreateSubHeading("");
    CreateSubHeading("AIA Limit Calculation");
    work_table_ = CreateTable();
    work_columns_[0] = work_table_->CreateColumn(10, 17);
    work_table_->CreateRow()->AddValue(0, narrative);
}

// The text is fetched before the table is created, so an empty note leaves no blank table at the
// end.
void CCorpTaxSectionCapitalAllowances::AddNoteText(CCorpTaxReportContext* /*report*/) {
    const std::string text = calculator_->GetNoteText();
    if (text.empty()) return;
    work_table_ = CreateTable();
    work_columns_[0] = work_table_->CreateColumn(10, 17);
    work_table_->CreateRow()->AddValue(0, text);
}
