// The structures and buildings allowance note of a CTAP: per trade (or for the single trade) one row per structure
// or building and the trade's totals; for the single trade the CTAP's writing-down allowance follows. From taxonomy
// id 35 on each row is tagged in its building's own context set.

#include <set>

#include "bustaxperiod/AccountPeriod.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/StructuresAndBuildingsAllowanceData.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

// Taxonomy id from which the structures are tagged.
constexpr std::int32_t kFirstTaggedTaxonomy = 35;

// The text of a day; a day not given prints nothing.
std::string DateText(std::uint32_t day) {
    return day != 0 ? fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(day)).string_value() : std::string();
}

}  // namespace

// The checks that can drop the note come before StartNote, so a CTAP without structures, or with
// the trade computation suppressed, gets no heading. With several trades there is a table per
// trade that has structures and no closing allowance table; the single trade gets both.
void CCorpTaxSectionStructuresAndBuildingsAllowance::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    ctap_data_ = report->GetCTAPData(GetCTAPNo());
    data_ = ctap_data_->structuresAndBuildings;
    if (data_ == nullptr || !data_->HasStructures()) return;
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    StartNote(report, "StructuresAndBuildings", " STRUCTURES AND BUILDINGS ALLOWANCE",
              "Structures And Buildings Allowance");
    const auto ctap = static_cast<std::int32_t>(GetCTAPNo());
    if (report->HasMultipleTradesInCTAP(ctap)) {
        // Without a CTAP the end is 0, so a trade starting on a later day than that fails the test
        // below and is not listed. Its structures are not lost: their trade id is then missing
        // from the listed set and the second loop picks them up.
        const long ctapEnd = ctap_data_->ctap != nullptr ? ctap_data_->ctap->GetEndDate() : 0;
        std::set<std::uint32_t> listed;
        for (const CCorpTaxReportContext::Trade& trade : report->GetTradesForCTAP(ctap))
            if (trade.GetStartDate() < ctapEnd) {
                const auto id = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
                BuildTradeTable(report, id, trade.GetName());
                // The id is recorded even when the trade has no structures and printed no table.
                // This set is what keeps the loop over the remaining ids from printing a listed
                // trade's table twice.
                listed.insert(id);
            }
        // A structure kept for the company rather than one of the trades listed (or for a trade the CTAP does not
        // list) is shown all the same, under the trade's name when it has one.
        std::set<std::uint32_t> others;
        // A set gives one table per id however many structures share it, in ascending order. With
        // trade 3 listed and structures of trades 7, 0, 7 and 3, the tables that follow are for 0
        // and then 7.
        for (const StructuresAndBuildingsDetailsWrapper& s : data_->structures)
            if (listed.count(s.trade_id) == 0) others.insert(s.trade_id);
        for (const std::uint32_t id : others) {
            // Id 0 belongs to no trade, so it is not looked up. An id that is not found gives an
            // empty name, and BuildTradeTable then leaves out the subheading.
            const CCorpTaxReportContext::Trade* trade = id != 0 ? report->FindTrade(static_cast<long>(id)) : nullptr;
            BuildTradeTable(report, id, trade != nullptr ? trade->GetName() : std::string());
        }
    } else {
        // The single trade goes under id 0, the same id that BuildSingleTradeTotal passes to
        // GetWDATotal, so the closing table repeats the total shown in this table's WDA column.
        BuildTradeTable(report, 0, "");
        BuildSingleTradeTotal(report);
    }
}

// Prints one row per structure of the trade, then a rule, the totals and a double rule. The totals
// are asked of the data under the same trade id rather than added up from the rows, so both calls
// must select the same structures.
void CCorpTaxSectionStructuresAndBuildingsAllowance::BuildTradeTable(CCorpTaxReportContext* report,
                                                                     std::uint32_t tradeId,
                                                                     const std::string& tradeName) {
    std::vector<StructuresAndBuildingsDetailsWrapper> structures;
    data_->GetStructuresForTrade(structures, tradeId);
    // Leaving here, before the subheading and the table are made, keeps a trade without structures
    // from showing as a bare name.
    if (structures.empty()) return;
    if (tradeId != 0 && !tradeName.empty()) {
        CreateSubHeading("");
        CreateSubHeading(tradeName);
    }
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->SetBlankLineAfterHeadings(true);
    // The order of these entries fixes the column numbers that the code below writes to: 0 is the
    // description, 1, 2 and 8 are dates, 3 to 7 and 9 are money. A column put in the middle means
    // renumbering the calls and kMoneyColumns.
    static const struct {
        int width, gap;
        const char* heading;
    } kColumns[] = {
        {20, 17, nullptr},
        {10, 17, "Date of\nacquisition\n"},
        {10, 17, "Date brought\ninto use\n"},
        {10, 4, "Qualifying\nExpenditure\n\u00a3"},
        {10, 4, "WDV b/f\n\u00a3"},
        {10, 4, "WDA\n\u00a3"},
        {10, 4, "Notional WDA\n\u00a3"},
        {10, 4, "WDV c/f\n\u00a3"},
        {10, 17, "Date of\ndisposal\n"},
        {10, 4, "Disposal\nProceeds\n\u00a3"},
    };
    for (const auto& c : kColumns) {
        CXBRLTableColumn* column = table->CreateColumn(c.width, c.gap);
        if (c.heading != nullptr) column->AddToHeading(c.heading);
    }

    // Under an earlier taxonomy the context set stays null, and so do the three contexts taken
    // from it. The null tests below then skip the tags while the same figures are printed.
    const bool tagging = CCorpTaxReportContext::GetTaxonomyId() >= kFirstTaggedTaxonomy;
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const CXBRLAttributes* dash = report->MoneyDashAttributes.get();
    for (const StructuresAndBuildingsDetailsWrapper& s : structures) {
        // The set depends on the building number, description and trade as well as the CTAP.
        // Without that, two buildings would report different values for one element in the same
        // context.
        const ContextSet* set =
            tagging ? report->GetStructuresAndBuildingsAllowanceContextSet(
                          static_cast<std::int32_t>(GetCTAPNo()), static_cast<std::int32_t>(s.building_number),
                          s.description, static_cast<std::int32_t>(s.trade_id))
                    : nullptr;
        const CXBRLContext* period = set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
        // The written-down values brought and carried forward share one element name. The context
        // alone tells the opening value from the closing one, so these two must not be swapped.
        const CXBRLContext* broughtForward = set != nullptr ? set->GetBroughtForwardContext(NoQualifiers) : nullptr;
        const CXBRLContext* carriedForward = set != nullptr ? set->GetCarriedForwardContext(NoQualifiers) : nullptr;

        CXBRLTableRow* row = table->CreateRow();
        CXBRLDataValue* description = row->AddValue(0, s.description);
        if (period != nullptr)
            description->SetTag(kStructuresAndBuildingsAllowanceDescriptionOfAsset, nullptr, period, nullptr, false);
        // A day of 0 still adds its cell, with empty text, but gets no tag, since an empty text is
        // no valid date to report.
        const auto date = [&](int column, std::uint32_t day, const char* element) {
            CXBRLDataValue* value = row->AddValue(column, DateText(day));
            if (period != nullptr && element != nullptr && day != 0)
                value->SetTag(element, report->DateAttributes.get(), period, nullptr, false);
        };
        // The tag's attributes follow the figure: a nil figure takes the dash attributes, another
        // the plain money ones. A null element or context leaves the amount printed and untagged.
        const auto amount = [&](int column, double figure, const char* element, const CXBRLContext* at) {
            CXBRLDataValue* value = report->CreateMoneyValue(figure, "", nullptr, nullptr, false);
            row->AddValue(column, value);
            if (at != nullptr && element != nullptr) value->SetTag(element, IsNil(figure) ? dash : money, at, nullptr, false);
        };
        date(1, s.date_of_acquisition, kStructuresAndBuildingsAllowanceDateOfAcquisition);
        date(2, s.date_brought_into_use, kStructuresAndBuildingsAllowanceDateBroughtIntoUse);
        amount(3, s.qualifying_expenditure, kStructuresAndBuildingsAllowanceExpenditureIncurredInChargeablePeriod,
               period);
        amount(4, s.wdv_brought_forward, kStructuresAndBuildingsAllowanceWrittenDownValueBroughtForwardCarriedForward,
               broughtForward);
        amount(5, s.writing_down_allowance, kStructuresAndBuildingsAllowanceWritingDownAllowances, period);
        amount(6, s.notional_writing_down_allowance, kStructuresAndBuildingsAllowanceNotionalWritingDownAllowances,
               period);
        amount(7, s.wdv_carried_forward, kStructuresAndBuildingsAllowanceWrittenDownValueBroughtForwardCarriedForward,
               carriedForward);
        // The disposal date and proceeds are passed without an element, so they are printed but
        // not reported.
        date(8, s.date_of_disposal, nullptr);
        amount(9, s.disposal_proceeds, nullptr, nullptr);
    }

    // These columns pair by position with the figures array below. The last entry, column 9, takes
    // the sixth figure, the disposal proceeds; column 8 is skipped because it holds a date.
    static const int kMoneyColumns[] = {3, 4, 5, 6, 7, 9};
    CXBRLTableRow* rules = table->CreateRow();
    for (int c : kMoneyColumns) rules->AddValue(c, new CXBRLSingleLine());
    CXBRLTableRow* totals = table->CreateRow();
    const double figures[] = {data_->GetQualifyingExpenditureTotal(tradeId), data_->GetWDVBroughtForwardTotal(tradeId),
                              data_->GetWDATotal(tradeId),                   data_->GetNotionalWDATotal(tradeId),
                              data_->GetWDVCarriedForwardTotal(tradeId),     data_->GetDisposalProceedsTotal(tradeId)};
    for (std::size_t i = 0; i < std::size(kMoneyColumns); ++i)
        totals->AddValue(kMoneyColumns[i], report->CreateMoneyValue(figures[i], "", nullptr, nullptr, false));
    CXBRLTableRow* doubles = table->CreateRow();
    for (int c : kMoneyColumns) doubles->AddValue(c, new CXBRLDoubleLine());
}

// The label stands in column 0 and the amount in column 2. Column 1 stays empty and just pushes
// the amount to the right.
void CCorpTaxSectionStructuresAndBuildingsAllowance::BuildSingleTradeTotal(CCorpTaxReportContext* report) {
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->CreateColumn(20, 0);
    table->CreateColumn(30, 4);
    table->CreateColumn(10, 4);
    CXBRLTableRow* row = table->CreateRow();
    row->AddValue(0, "Writing down allowances");
    CXBRLDataValue* value = report->CreateMoneyValueWithPound(data_->GetWDATotal(0), "", nullptr, nullptr, false);
    row->AddValue(2, value);
    // The row and this pointer refer to the same value object, so the layout can still be set
    // after the value was added to the row.
    value->SetUsingString(WholeAmountLayout);
}
