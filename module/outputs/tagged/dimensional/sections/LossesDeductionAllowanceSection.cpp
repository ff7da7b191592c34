// The losses deduction allowance note of a CTAP: the calculation of the restriction on losses brought forward, or
// the statement of the deduction allowance, laid out from the CTAP's losses deduction allowance record and tagged
// in the loss restriction contexts of the CTAP.

#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

// One row of figures of the record: its text, the parts of the figure by source and the total, and whether the text
// and the figures print bold.
struct CCorpTaxSectionLossesDeductionAllowance::Item {
    std::string text;
    double tradingProfit = 0;
    double nonTradingProfit = 0;
    double chargeableGains = 0;
    double total = 0;
    bool boldText = false;
    bool boldFigures = false;

    // The record's arrays are positional: values run trading, non-trading, chargeable gains,
    // total, and flags run text, then figures. The total is read from its own slot, not summed
    // from the three parts, so a change in the record's order must be made here too.
    explicit Item(const LossesDeductionAllowanceValueRow& row)
        : text(row.label),
          tradingProfit(row.values[0]),
          nonTradingProfit(row.values[1]),
          chargeableGains(row.values[2]),
          total(row.values[3]),
          boldText(row.flags[0] != 0),
          boldFigures(row.flags[1] != 0) {}
};

namespace {

// Both forms of the note choose the allowance's element here, so the calculation and the statement
// tag it alike for the same record.
const char* DeductionAllowanceElement(const LossesDeductionAllowanceReportData& data) {
    return data.uses_group_deduction_allowance != 0 ? kGroupDeductionAllowance : kDeductionAllowance;
}

// A null value stands for a figure that was not printed, such as the parts of a row that shows
// only its total, so callers can pass on whatever a row returned. Only the value is checked; the
// context is handed over as it stands.
void Tag(CXBRLDataValue* value, const char* element, const CXBRLAttributes* attributes, const CXBRLContext* context) {
    if (value != nullptr) value->SetTag(element, attributes, context, nullptr, false);
}

}  // namespace

// Turns a column pointer into its position in the row, position 0 being the text. With a
// chargeable gains column the total is at 4; without one it moves up to 3. The numbers must follow
// the order in which the builders create the columns, and a pointer that matches none of the three
// parts is taken as the total.
int CCorpTaxSectionLossesDeductionAllowance::Column(const CXBRLTableColumn* column) const {
    if (column == trading_) return 1;
    if (column == nonTrading_) return 2;
    if (column == chargeableGains_) return 3;
    return chargeableGains_ != nullptr ? 4 : 3;  // the total
}

// Sets ctap_data_ and data_ first, as the row and table methods below read data_ without checking
// it. The note is started only once the early returns are passed, so a suppressed or empty note
// leaves no heading behind.
void CCorpTaxSectionLossesDeductionAllowance::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    ctap_data_ = report->GetCTAPData(GetCTAPNo());
    data_ = ctap_data_->lossesDeductionAllowance;
    if (data_ == nullptr) return;  // a CTAP not collected
    if (report->OptionsModel.getSuppressLossesDeductionAllowance() || !HasLossesToReport(context)) return;
    if (data_->qualifies_for_relief_allocation != 0) {
        StartNote(report, "LossesDeductionAllowance", " CALCULATION OF BROUGHT FORWARD LOSSES RESTRICTION",
                  "Calculation of Brought Forward Losses Restriction");
        BuildRestrictionCalculation(report);
    } else {
        StartNote(report, "LossesDeductionAllowance", " STATEMENT OF LOSSES DEDUCTION ALLOWANCE",
                  "Statement of Losses Deduction Allowance");
        BuildStatement(report);
    }
}

// Looks the CTAP up again rather than using data_, so the answer does not depend on BuildContent
// having run; hence its own check for a missing record.
bool CCorpTaxSectionLossesDeductionAllowance::HasLossesToReport(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    if (data->lossesDeductionAllowance == nullptr) return false;
    const std::vector<CCorpTaxReportContext::Trade> trades =
        report->GetTradesForCTAP(static_cast<std::int32_t>(GetCTAPNo()));
    // One source of losses in use is enough. Chargeable gains count only if the record's
    // uses_chargeable_gains is set, the same flag that gives the calculation its gains column.
    return LossesDeductionAllowanceReportData::UsesTradingLosses(data->tradingLosses, &trades) ||
           LossesDeductionAllowanceReportData::UsesNonTradeDeficits(data->deficitsNonTradeLoans) ||
           LossesDeductionAllowanceReportData::UsesPropertyLosses(data->propertyLosses) ||
           LossesDeductionAllowanceReportData::UsesManagementExpenses(data->managementExpenses) ||
           LossesDeductionAllowanceReportData::UsesIntangibleFixedAssetLosses(data->intangibleFixedAssets) ||
           (data->lossesDeductionAllowance->uses_chargeable_gains != 0 &&
            LossesDeductionAllowanceReportData::UsesChargeableGains(data->chargeableGains));
}

// Prints one row and returns the cells it made, so that the caller can tag them; a caller that
// drops the result leaves the row untagged. Parts that are not printed come back null.
CCorpTaxSectionLossesDeductionAllowance::LossRowValues CCorpTaxSectionLossesDeductionAllowance::AddLossRow(
    const Item& item, bool negate, bool underline) {
    // The sign affects only what is printed from the item: a deduction held as 500 goes into the
    // row as -500, while the record stays as it was.
    const double sign = negate ? -1.0 : 1.0;
    LossRowValues values;
    CXBRLTableRow* row = table_->CreateRow();
    CXBRLDataValue* text = row->AddValue(0, item.text);
    if (item.boldText) text->SetBold();
    const auto figure = [&](CXBRLTableColumn* column, double amount) {
        CXBRLDataValue* value = row->AddValue(Column(column), amount * sign);
        value->SetUsingString(WholeAmountZeroLayout);
        if (item.boldFigures) value->SetBold();
        return value;
    };
    // Without restricted brought forward losses the row shows its total alone, and the null parts
    // then get neither a rule nor a tag.
    if (data_->has_restricted_brought_forward_losses != 0) {
        values.trading = figure(trading_, item.tradingProfit);
        values.nonTrading = figure(nonTrading_, item.nonTradingProfit);
        if (chargeableGains_ != nullptr) values.chargeableGains = figure(chargeableGains_, item.chargeableGains);
    }
    values.total = figure(total_, item.total);
    // The rules take a row of their own beneath the figures, and the parts are ruled only where
    // this row printed a figure.
    if (underline) {
        CXBRLTableRow* rules = table_->CreateRow();
        if (values.trading != nullptr) rules->AddValue(Column(trading_), new CXBRLSingleLine());
        if (values.nonTrading != nullptr) rules->AddValue(Column(nonTrading_), new CXBRLSingleLine());
        if (values.chargeableGains != nullptr) rules->AddValue(Column(chargeableGains_), new CXBRLSingleLine());
        rules->AddValue(Column(total_), new CXBRLSingleLine());
    }
    return values;
}

// Only the item's total is used, placed in the total column; the parts by source have no place in
// the statement.
CXBRLDataValue* CCorpTaxSectionLossesDeductionAllowance::AddStatementRow(CCorpTaxReportContext*, const Item& item) {
    CXBRLTableRow* row = table_->CreateRow();
    row->AddValue(0, item.text);
    CXBRLDataValue* value = row->AddValue(Column(total_), item.total);
    value->SetUsingString(WholeCurrencyLayout);
    return value;
}

// Must run before any row is tagged, since the tagging methods read these members. Without a set
// it returns at once and leaves them unchanged.
void CCorpTaxSectionLossesDeductionAllowance::SetupLossRestrictionContexts(const ContextSet* set) {
    if (set == nullptr) return;
    preTrade_ = set->GetPeriodContext(PreLossReformSourceTradeQualifiers);
    preNonTrade_ = set->GetPeriodContext(PreLossReformSourceNonTradeQualifiers);
    pre_ = set->GetPeriodContext(PreLossReformQualifiers);
    postTrade_ = set->GetPeriodContext(PostLossReformSourceTradeQualifiers);
    postNonTrade_ = set->GetPeriodContext(PostLossReformSourceNonTradeQualifiers);
    postChargeableGain_ = set->GetPeriodContext(PostLossReformSourceChargeableGainQualifiers);
    post_ = set->GetPeriodContext(PostLossReformQualifiers);
}

// There is no pre-reform context for chargeable gains, so a gains figure in such a row is printed
// but not tagged.
void CCorpTaxSectionLossesDeductionAllowance::TagPreReformValues(CCorpTaxReportContext* report,
                                                                 const LossRowValues& values, const char* element) {
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    Tag(values.trading, element, money, preTrade_);
    Tag(values.nonTrading, element, money, preNonTrade_);
    Tag(values.total, element, money, pre_);
}

// One element serves the whole row; the context alone tells the trading, non-trading and gains
// parts from the total.
void CCorpTaxSectionLossesDeductionAllowance::TagPostReformValues(CCorpTaxReportContext* report,
                                                                  const LossRowValues& values, const char* element) {
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    Tag(values.trading, element, money, postTrade_);
    Tag(values.nonTrading, element, money, postNonTrade_);
    Tag(values.chargeableGains, element, money, postChargeableGain_);
    Tag(values.total, element, money, post_);
}

// Called only for a period that straddles the reform date, after the columns and contexts are set
// up. The empty row at the end separates it from the post-reform part.
void CCorpTaxSectionLossesDeductionAllowance::AddPreReformProfits(CCorpTaxReportContext* report) {
    table_->CreateRow()->AddValue(0, data_->pre_reform_date_range)->SetUnderline();
    TagPreReformValues(report, AddLossRow(Item(data_->somp_pre_reform_profits), false, true),
                       kBroughtForwardReliefsAllocatedToPre_lossReformProfits);
    table_->CreateRow();
}

// Lays out figures already worked out in the record; nothing is calculated here. The rows read as
// a sum: modified profits less in-year reliefs give the qualifying profit, less the allowance the
// relevant profits, and half of those plus the allowance the maximum. With a qualifying profit of
// 12m and an allowance of 5m, that is 7m, then 3.5m + 5m = 8.5m.
void CCorpTaxSectionLossesDeductionAllowance::BuildRestrictionCalculation(CCorpTaxReportContext* report) {
    table_ = CreateTable();
    description_ = table_->CreateColumn(20, 17);
    trading_ = table_->CreateColumn(10, 6);
    nonTrading_ = table_->CreateColumn(10, 6);
    // Created between the non-trading and total columns because Column() counts on that order. A
    // null pointer means no gains column, and the later steps test for it.
    chargeableGains_ = data_->uses_chargeable_gains != 0 ? table_->CreateColumn(10, 6) : nullptr;
    total_ = table_->CreateColumn(10, 4);
    for (const char* h : {"\u00a3", "Trading", "Profit"}) trading_->AddToHeading(h);
    for (const char* h : {"\u00a3", "Non Trading", "Profit"}) nonTrading_->AddToHeading(h);
    if (chargeableGains_ != nullptr)
        for (const char* h : {"\u00a3", "Chargeable", "Gains"}) chargeableGains_->AddToHeading(h);
    for (const char* h : {"\u00a3", "Total"}) total_->AddToHeading(h);
    SetupLossRestrictionContexts(report->GetLossRestrictionCalculationContextSet(static_cast<std::int32_t>(GetCTAPNo())));

    // Date range headings are needed only when the period has both a pre-reform and a post-reform
    // part. Otherwise the rows below stand without a heading and still use the post-reform
    // contexts.
    const bool straddles = data_->straddles_reform_date != 0;
    if (straddles) {
        AddPreReformProfits(report);
        table_->CreateRow()->AddValue(0, data_->post_reform_date_range)->SetUnderline();
    }
    TagPostReformValues(report, AddLossRow(Item(data_->corp_modified_profits), false, false), kModifiedProfit);
    table_->CreateRow();
    // The single reliefs are shown as positive amounts and left untagged; the total below them
    // carries the minus sign and the tags.
    for (const LossesDeductionAllowanceValueRow& relief : data_->corp_in_year_reliefs)
        AddLossRow(Item(relief), false, false);
    table_->CreateRow();
    const LossRowValues reliefs = AddLossRow(Item(data_->corp_in_year_reliefs_total), true, true);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // In-year reliefs have a different element for each source, so TagPostReformValues, which puts
    // one element on a whole row, does not fit. The row's total is left untagged.
    Tag(reliefs.trading, kInYearReliefsAllocatedToTradingProfits, money, postTrade_);
    Tag(reliefs.nonTrading, kInYearReliefsAllocatedToNon_tradingProfits, money, postNonTrade_);
    Tag(reliefs.chargeableGains, kInYearReliefsAllocatedToChargeableGains, money, postChargeableGain_);
    AddLossRow(Item(data_->corp_qualifying_profit), false, true);
    // The apportioned profit is shown only if the period straddles the reform and the record says
    // that the figure was given.
    if (straddles && data_->corp_apportioned_qualifying_profit_given != 0)
        AddLossRow(Item(data_->corp_apportioned_qualifying_profit), false, false);
    table_->CreateRow();
    // Negated because the allowance is taken off the qualifying profit at this point.
    TagPostReformValues(report, AddLossRow(Item(data_->deduction_allowance), true, true),
                        DeductionAllowanceElement(*data_));
    TagPostReformValues(report, AddLossRow(Item(data_->corp_relevant_profits), false, true), kRelevantProfits);
    table_->CreateRow();
    AddLossRow(Item(data_->corm_relevant_profits_50_percent), false, false);
    // The allowance again, now added to the 50 per cent figure and so not negated. It was tagged
    // above, and this second appearance is left untagged so that the fact is not reported twice.
    AddLossRow(Item(data_->deduction_allowance), false, true);
    TagPostReformValues(report, AddLossRow(Item(data_->corm_relevant_maximum), false, false),
                        kProfitsThatCanBeCoveredByBroughtForwardLosses);
    CXBRLTableRow* doubles = table_->CreateRow();
    for (CXBRLTableColumn* column : {trading_, nonTrading_, chargeableGains_, total_})
        if (column != nullptr) doubles->AddValue(Column(column), new CXBRLDoubleLine());
}

// No gains column is created here, so the total is at position 3 while chargeableGains_ is null.
// The trading and non-trading columns carry only their pound headings, as the single row fills the
// total alone.
void CCorpTaxSectionLossesDeductionAllowance::BuildStatement(CCorpTaxReportContext* report) {
    table_ = CreateTable();
    description_ = table_->CreateColumn(20, 17);
    trading_ = table_->CreateColumn(10, 6);
    nonTrading_ = table_->CreateColumn(10, 6);
    total_ = table_->CreateColumn(10, 4);
    for (CXBRLTableColumn* column : {trading_, nonTrading_, total_}) column->AddToHeading("\u00a3");
    SetupLossRestrictionContexts(report->GetLossRestrictionCalculationContextSet(static_cast<std::int32_t>(GetCTAPNo())));
    CXBRLDataValue* total = AddStatementRow(report, Item(data_->deduction_allowance));
    // Uses the post-reform context without a source, which the setup above has to supply first.
    Tag(total, DeductionAllowanceElement(*data_), report->MoneyAttributes.get(), post_);
}
