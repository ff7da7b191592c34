// The note " TRADE PROFIT (LOSS)" of a CTAP (" INCOME FROM UK LAND AND BUILDINGS" for a UK property business): for
// each trade started before the CTAP ends, or for the single trade, the profit per accounts with its apportionment,
// the items added back, the items deducted, the trading charges and the losses that lead to the trade's net
// profit or loss; the exchange-rate note; and for several trades their summary. Each fixed row is tagged with the
// name its row key maps to, each adjustment line with the name of its code, in the trade's (or the property
// business's) period context.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/printed/TradeComputation.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "records/client/CTAPAccessors.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"

using namespace ctcomp;

namespace {

// Row keys of the fixed rows.
constexpr int kRowTradeName = 1;
// The numbers from here on are keys into the row name map, not positions in the table. A key
// without an entry under the taxonomy gives an empty name, and the row prints untagged.
constexpr int kRowProfitPerAccounts = 16;
constexpr int kRowLeasedCars = 17;
constexpr int kRowDepreciation = 18;
constexpr int kRowRemunerationUnpaid = 19;
// Shared by the loss on disposal that is added back and the profit on disposal that is deducted;
// the profit is tagged with the minus sign attributes.
constexpr int kRowLossOrProfitOnSale = 20;
// Stands for the capital allowances net of balancing charges, so the allowance rows among the
// deductions use this key too, not just the charges.
constexpr int kRowBalancingCharges = 21;
// Used on both sides: for the group 310 lines added back and for the group 303 lines deducted.
constexpr int kRowLoanDebits = 22;
constexpr int kRowLoanCredits = 23;
constexpr int kRowDirectorsRemuneration = 24;
constexpr int kRowFrankedInvestmentIncome = 25;
constexpr int kRowPropertyLandRemediation = 26;
constexpr int kRowPropertyReceipts = 27;
// Used for the research and development expenditure credit added back and, for a large company,
// for the enhanced deduction.
constexpr int kRowRDLargeCompany = 28;
constexpr int kRowRDSME = 29;
constexpr int kRowVaccinesResearch = 30;
constexpr int kRowLandRemediation = 31;
constexpr int kRowAdjustedProfit = 32;
constexpr int kRowLossesUsed = 34;

// Captions of the shared string table.
constexpr std::uint32_t kCaptionLeasedCars = 260;
// The first half of the opening row's label: this caption or the one for a loss is joined directly
// to the per accounts caption.
constexpr std::uint32_t kCaptionProfit = 261;
constexpr std::uint32_t kCaptionLoss = 262;
constexpr std::uint32_t kCaptionPerAccounts = 263;
constexpr std::uint32_t kCaptionAdd = 264;
constexpr std::uint32_t kCaptionOtherDisallowed = 265;

// The company size code of a claim by a large company.
constexpr std::int16_t kLargeCompany = 37;

std::string Caption(std::uint32_t id) { return CStringTableDEvu::GetString(id).c_str(); }

// Uses find because the map is constant, and gives an empty name for an unknown code. Callers pass
// that on as it is, since AddAmount takes an empty name to mean no tag.
std::string Lookup(const std::map<int, std::string>& names, int code) {
    const auto found = names.find(code);
    return found != names.end() ? found->second : std::string();
}

// A map's entries under the taxonomy, inserted over what the map holds.
void Fill(std::map<int, std::string>& names, const std::vector<TradeTagMapEntry>& entries, std::int32_t taxonomyId) {
    // The map is not emptied first, so a code that the new entries lack keeps the name it had.
    for (auto& [code, name] : TradeTagMapForTaxonomy(entries, taxonomyId)) names.insert_or_assign(code, name);
}

// The income or expense type of an adjustment line: the fourth word of its account key.
std::int32_t CodeOf(const TradeAdjustmentLine& line) { return static_cast<std::int32_t>(line.account.word4); }

// A trade's capital allowances of every kind (plant and machinery, structures and buildings, industrial and
// agricultural buildings, business premises renovation, long life assets, balancing allowances) and its balancing
// charges are one concept, the allowances net of the charges. A row of them carries it when it prints alone (a
// charge with the minus sign); when more than one prints none does, and their net, as printed, is stated once out
// of sight.
struct CapitalAllowanceFigure {
    // The amount keeps the sign of the calculator's field. It is the flag beside it that makes a
    // charge count against the allowances in the net.
    double amount;
    bool charge;
};
// The printed-row count and the net both run over this list. A new allowance or charge row that
// should share the concept has to be entered here as well as printed, or it would be missing from
// the net and the count would choose the wrong way of tagging.
std::vector<CapitalAllowanceFigure> CapitalAllowanceFigures(const TradeProfitLossFigures& f) {
    return {{f.balancing_charges, true},
            {f.industrial_buildings_balancing_charges, true},
            {f.other_buildings_balancing_charges, true},
            {f.renovation_balancing_charge, true},
            {f.capital_allowances, false},
            {f.structures_allowance, false},
            {f.balancing_allowance, false},
            {f.industrial_buildings_allowances, false},
            {f.industrial_buildings_balancing_allowances, false},
            {f.industrial_buildings_result_allowances, false},
            {f.agricultural_buildings_allowances, false},
            {f.agricultural_buildings_balancing_allowances, false},
            {f.agricultural_buildings_result_allowances, false},
            {f.renovation_allowances, false},
            {f.long_life_assets_allowances, false}};
}
// The result decides the tagging: at 1 the printed row carries the name itself, above 1 the rows
// stay untagged and AddTradeComputation states the net.
int CapitalAllowanceRowsPrinted(const TradeProfitLossFigures& f) {
    int printed = 0;
    for (const CapitalAllowanceFigure& figure : CapitalAllowanceFigures(f)) printed += IsNil(figure.amount) ? 0 : 1;
    return printed;
}
// Each figure is rounded before it is added, so that the net agrees with the whole amounts
// printed. Allowances of 100.4 and 200.4 with a charge of 50.6 give 100 + 200 - 51 = 249, where
// rounding the exact sum of 250.2 would give 250.
long long NetCapitalAllowances(const TradeProfitLossFigures& f) {
    long long net = 0;
    for (const CapitalAllowanceFigure& figure : CapitalAllowanceFigures(f))
        net += figure.charge ? -std::llround(figure.amount) : std::llround(figure.amount);
    return net;
}

}  // namespace

// ---- Element maps --------------------------------------------------------------------------------------------------

std::string CCorpTaxSectionTradeProfitLoss::GetRowElementName(int key) const { return Lookup(row_names_, key); }
std::string CCorpTaxSectionTradeProfitLoss::GetNonTradingElementName(int code) const {
    return Lookup(non_trading_names_, code);
}
std::string CCorpTaxSectionTradeProfitLoss::GetAdjustmentElementName(int code) const {
    return Lookup(adjustment_names_, code);
}

// The trade and property variants fill the same three maps, so a build calls one family or the
// other. Calling both would mix the names, the later call winning where a key is in both.
void CCorpTaxSectionTradeProfitLoss::FillTradeRowElementMap(std::int32_t id) { Fill(row_names_, TradeRowTagMap, id); }
void CCorpTaxSectionTradeProfitLoss::FillPropertyRowElementMap(std::int32_t id) {
    Fill(row_names_, PropertyRowTagMap, id);
}
// These names serve the added-back lines and the type 16 deductions, by the code of the line.
void CCorpTaxSectionTradeProfitLoss::FillTradeAdjustmentElementMap(std::int32_t id) {
    Fill(adjustment_names_, TradeAdjustmentTagMap, id);
}
void CCorpTaxSectionTradeProfitLoss::FillPropertyAdjustmentElementMap(std::int32_t id) {
    Fill(adjustment_names_, PropertyAdjustmentTagMap, id);
}
// These names serve the type 4 and disallowed income lines among the deductions. They have their
// own map because the same code can stand for another name in the adjustment map.
void CCorpTaxSectionTradeProfitLoss::FillTradeNonTradingElementMap(std::int32_t id) {
    Fill(non_trading_names_, TradeNonTradingTagMap, id);
}
void CCorpTaxSectionTradeProfitLoss::FillPropertyNonTradingElementMap(std::int32_t id) {
    Fill(non_trading_names_, PropertyNonTradingTagMap, id);
}

// ---- Frame ---------------------------------------------------------------------------------------------------------

bool CCorpTaxSectionTradeProfitLoss::IsPropertyBusiness(const CCorpTaxReportContext* report) const {
    return report->ClientRecordCopy.subtype == 1;
}

const CXBRLContext* CCorpTaxSectionTradeProfitLoss::TagContext(CCorpTaxReportContext* report,
                                                               std::uint32_t tradeId) const {
    // A property business has one context set for the CTAP, so the trade id plays no part there.
    // The result is null when the report has no set for the CTAP or trade.
    const auto ctap = static_cast<std::int32_t>(GetCTAPNo());
    const ContextSet* set = IsPropertyBusiness(report)
                                ? report->GetUKPropertyContextSet(ctap)
                                : report->GetUKTradeContextSet(ctap, static_cast<std::int32_t>(tradeId));
    return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
}

CXBRLDataValue* CCorpTaxSectionTradeProfitLoss::AddAmount(CXBRLTableRow* row, int column, double amount,
                                                          const CXBRLUsingString& layout, const std::string& element,
                                                          const CXBRLAttributes* attributes,
                                                          const CXBRLContext* context, bool flag) {
    CXBRLDataValue* value = AddFigure(row, column, amount, layout);
    // This test lets callers hand over the result of a name lookup unchecked: a name missing from
    // the taxonomy leaves the amount printed and not reported.
    if (!element.empty()) value->SetTag(element, attributes, context, nullptr, flag);
    return value;
}

CXBRLTableRow* CCorpTaxSectionTradeProfitLoss::AddLabelRow(const std::string& label) {
    CXBRLTableRow* row = table_->CreateRow();
    row->AddValue(kDescription, label);
    return row;
}

// Sets up what the other methods read from members: the CTAP data, the calculator, the name maps
// and the table. The maps must be filled before the first row is added, because a row looks up its
// name at the moment it is made.
void CCorpTaxSectionTradeProfitLoss::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    if (report->OptionsModel.getSuppressTradeComputation()) return;
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->tradeProfitLoss : nullptr;
    // The CTAP itself is required too, since its end date decides which trades are shown and its
    // dates the apportionment note.
    if (calculator_ == nullptr || ctap_data_->ctap == nullptr) return;

    const std::int32_t taxonomy = CCorpTaxReportContext::GetTaxonomyId();
    // Both kinds of business start the note under the same key, NetTradingProfit, so a reference
    // to that key does not depend on the kind. The heading and the name maps differ.
    if (IsPropertyBusiness(report)) {
        StartNote(report, "NetTradingProfit", " INCOME FROM UK LAND AND BUILDINGS", "Income from UK Land and Buildings");
        FillPropertyRowElementMap(taxonomy);
        FillPropertyAdjustmentElementMap(taxonomy);
        FillPropertyNonTradingElementMap(taxonomy);
    } else {
        StartNote(report, "NetTradingProfit", " TRADE PROFIT (LOSS)", "Trading Profit (Loss)");
        FillTradeRowElementMap(taxonomy);
        FillTradeAdjustmentElementMap(taxonomy);
        FillTradeNonTradingElementMap(taxonomy);
    }

    // Single items stand in the kItem column, their totals in kSubtotal, a trade's outcome in
    // kResult and the figures of several trades in kSummary. The heading loop below needs these
    // four indexes to be consecutive.
    table_ = CreateTable();
    columns_[kDescription] = table_->CreateColumn(20, 17);
    columns_[kNote] = table_->CreateColumn(6, 10);
    columns_[kNote]->AddToHeading("Note");
    columns_[kItem] = table_->CreateColumn(10, 6);
    columns_[kSubtotal] = table_->CreateColumn(10, 4);
    columns_[kResult] = table_->CreateColumn(10, 4);
    columns_[kSummary] = table_->CreateColumn(10, 6);
    for (int c = kItem; c <= kSummary; ++c) columns_[c]->AddToHeading(kPoundSign);

    // The trades in the client's order; one that starts on the CTAP's last day or later has nothing to show yet.
    const long ctapEnd = ctap_data_->ctap->GetEndDate();
    int printed = 0;
    for (const CCorpTaxReportContext::Trade& trade : report->Trades) {
        const TradeProfitLossFigures* figures =
            calculator_->FindTradeFigures(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        // A trade without figures in the calculator is passed over in the same way as one that
        // starts too late, and neither counts as printed.
        if (figures == nullptr || trade.GetStartDate() >= ctapEnd) continue;
        // The blank row goes before each trade but the first, so none is left over after the last.
        if (printed > 0) table_->CreateRow();
        AddTradeComputation(report, *figures);
        ++printed;
    }

    AddExchangeRateNote(report);

    // The count is of trades printed, not of trades the client has. With none printed the
    // company's figures are shown as one computation; even a single printed trade is followed by
    // the summary.
    if (printed == 0) AddTradeComputation(report, calculator_->GetCompanyFigures());
    else AddMultipleTradesSummary(report);
}

void CCorpTaxSectionTradeProfitLoss::AddExchangeRateNote(CCorpTaxReportContext* report) {
    // This leaves before the table is made, so a suppressed note takes up no space.
    if (report->OptionsModel.getSuppressExchangeRateNote()) return;
    CXBRLTable* table = CreateTable();
    table->CreateColumn(80, 17);
    std::string note;
    if (const CT600Struct* ret = ctap_data_->returnRecord; ret != nullptr) {
        const char* text = ret->exchange_rate.functional_currency_note;
        // The currency note is a character field of fixed size that may be filled to its end
        // without a terminating zero. Bounding the length by the field's size keeps the read
        // inside it.
        note.assign(text, strnlen(text, sizeof ret->exchange_rate.functional_currency_note));
    }
    // The row is added even when there is no return record or its note is empty; it then holds an
    // empty text.
    table->CreateRow()->AddValue(0, note);
    table->CreateRow();
}

void CCorpTaxSectionTradeProfitLoss::AddMultipleTradesSummary(CCorpTaxReportContext* report) {
    AddSingleLineRow(table_, kResult);
    table_->CreateRow();
    table_->CreateRow()->AddValue(kDescription, "Summary")->SetBold();
    // Taxonomy 12 names the profit differently and is the one under which the loss is tagged here.
    // For the others the loss gets an empty name, which AddAmount prints without a tag.
    const bool older = CCorpTaxReportContext::GetTaxonomyId() == 12;
    // The summary covers the trades together, so its figures are reported in the company's context
    // and not in a trade's.
    const CXBRLContext* company = CompanyPeriodContext(report);
    AddAmount(AddLabelRow("Net trading profit"), kSummary, calculator_->GetMultipleTradesProfit(),
              WholeAmountZeroLayout, older ? kScheduleDCaseIAdjustedProfitOfThisPeriod : kAdjustedTradingProfitOfThisPeriod,
              report->MoneyAttributes.get(), company, true);
    AddAmount(AddLabelRow("Losses arising in the CTAP"), kSummary, calculator_->GetMultipleTradesLoss(),
              WholeAmountZeroLayout, older ? kLossArisingInPeriod : "", report->MoneyAttributes.get(), company, true);
    AddDoubleLineRow(table_, kSummary);
}

// ---- One trade -----------------------------------------------------------------------------------------------------

void CCorpTaxSectionTradeProfitLoss::AddTradeComputation(CCorpTaxReportContext* report,
                                                         const TradeProfitLossFigures& f) {
    // Id 0 marks the figures of the single trade or company, which get no name row. An id the
    // report cannot find goes without one as well, and its figures still follow.
    if (f.trade_id != 0) {
        if (const CCorpTaxReportContext::Trade* trade = report->FindTrade(static_cast<long>(f.trade_id))) {
            CXBRLDataValue* name = table_->CreateRow()->AddValue(kDescription, trade->GetName());
            name->SetBold();
            name->SetTag(GetRowElementName(kRowTradeName), nullptr, TagContext(report, f.trade_id), nullptr, true);
            table_->CreateRow();
        }
    }
    AddProfitPerAccounts(report, f);
    AddAdditions(report, f);
    AddDeductions(report, f);
    AddTradingCharges(report, f);
    // The hidden fact replaces the tags that the rows gave up. Allowances of 1000 and a balancing
    // charge of 300 print as two untagged rows, and 700 is stated once; if the charges are the
    // larger, the text starts with a minus sign. Without a name in the taxonomy nothing is stated.
    if (const std::string net = GetRowElementName(kRowBalancingCharges);
        CapitalAllowanceRowsPrinted(f) > 1 && !net.empty())
        report->CreateHiddenTag(std::to_string(NetCapitalAllowances(f)), net, report->MoneyAttributes.get(),
                                TagContext(report, f.trade_id), nullptr);
    // The rule closes the subtotal column when something was added or deducted there, and also
    // under a loss per accounts that had no adjustments.
    if (!IsNil(f.additions_total) || !IsNil(f.deductions_total) || IsBelowZero(f.ctap_profit_per_accounts))
        AddSingleLineRow(table_, kSubtotal);
    AddLossOrProfit(report, f);
}

void CCorpTaxSectionTradeProfitLoss::AddProfitPerAccounts(CCorpTaxReportContext* report,
                                                          const TradeProfitLossFigures& f) {
    const double profit = f.ctap_profit_per_accounts;
    // A nil result is not below zero, so it is labelled as a profit.
    const std::string label = Caption(IsBelowZero(profit) ? kCaptionLoss : kCaptionProfit) + Caption(kCaptionPerAccounts);
    const CXBRLContext* context = TagContext(report, f.trade_id);
    const CCTAP* ctap = ctap_data_->ctap;
    if (IsNil(profit)) {
        if (!ctap->GetIsTrading()) return;  // nothing to show, nor to apportion
        // A trading CTAP with a nil result shows a dash and still reports the fact, so the opening
        // figure of the computation is not left out.
        CXBRLDataValue* dash = AddLabelRow(label)->AddValue(kSubtotal, "-");
        dash->SetUsingString(WholeAmountLayout);
        dash->SetTag(GetRowElementName(kRowProfitPerAccounts), report->MoneyAttributes.get(), context, nullptr, false);
    } else {
        AddAmount(AddLabelRow(label), kSubtotal, profit, WholeAmountLayout, GetRowElementName(kRowProfitPerAccounts),
                  report->MoneyAttributes.get(), context);
    }

    // The share of the period's profit that falls into a CTAP shorter than the period.
    const CAccountPeriod* period = report->ClientRecordCopy.account_period;
    // From here on the method adds nothing but the apportionment note, so each return leaves the
    // profit row above as it stands.
    if (period == nullptr || !IsCorporationTaxBusinessType(report->ClientRecordCopy.business_type)) return;
    // A factor of 1 means the whole profit falls into the CTAP, so there is no share to explain.
    if (kqdoubcmp(f.apportionment_factor, 1.0) == 0 || period->GetIsMeanAccountingPeriod()) return;
    long ctapStart = ctap->GetStartDate(), ctapEnd = ctap->GetEndDate();
    long periodStart = period->GetStartDate(), periodEnd = period->GetEndDate();
    // When the CTAP has a stored tax result, its four dates replace those of the records together.
    // Taking just some of them would compare a CTAP with a period from another source.
    if (const ctap_datastruct* result = ctap->GetCTAXResult(); result != nullptr) {
        ctapStart = result->ctap_start.GetDay();
        ctapEnd = result->ctap_end.GetDay();
        periodStart = result->period_start.GetDay();
        periodEnd = result->period_end.GetDay();
    }
    if (ctapStart == periodStart && ctapEnd == periodEnd) return;
    // The calculator's own number of days goes first, and 0 means that it gives none. The note is
    // handed the undivided profit_per_accounts, whereas the row above shows the CTAP's part of it.
    const long tradingDays = f.apportionment_days != 0 ? static_cast<long>(f.apportionment_days) : period->GetTradingDays();
    AddLabelRow(ApportionmentNote(ctap->GetDays(), tradingDays, f.profit_per_accounts));
}

// Adds one line to the items column for the additions. A nil amount gets no row, and code 0 means
// that the line has no type to look up, so it is printed untagged.
void CCorpTaxSectionTradeProfitLoss::AddAdjustmentItem(CCorpTaxReportContext* report, const std::string& description,
                                                       double amount, std::int32_t code, std::uint32_t tradeId) {
    if (IsNil(amount)) return;
    AddAmount(AddLabelRow(description), kItem, amount, WholeAmountLayout,
              code != 0 ? GetAdjustmentElementName(code) : std::string(), report->MoneyAttributes.get(),
              TagContext(report, tradeId));
}

void CCorpTaxSectionTradeProfitLoss::AddAdditions(CCorpTaxReportContext* report, const TradeProfitLossFigures& f) {
    // The calculator's total decides whether the block appears: when it is nil, neither the
    // heading nor a single row is added.
    if (IsNil(f.additions_total)) return;
    AddLabelRow(Caption(kCaptionAdd));
    const CXBRLContext* context = TagContext(report, f.trade_id);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // A row of a non-zero figure, with its note reference and the name of its row key (0: untagged).
    const auto row = [&](const std::string& label, double amount, const char* noteKey, int key) {
        if (IsNil(amount)) return;
        CXBRLTableRow* r = AddLabelRow(label);
        if (noteKey != nullptr) AddNoteRef(r, kNote, noteKey);
        AddAmount(r, kItem, amount, WholeAmountLayout, key != 0 ? GetRowElementName(key) : std::string(), money,
                  context);
    };
    const auto items = [&](const TradeAdjustmentLines& lines) {
        for (const TradeAdjustmentLine& line : lines)
            AddAdjustmentItem(report, line.description, line.amount, CodeOf(line), f.trade_id);
    };

    // The order of the calls from here to the total is the order in print.
    row(Caption(kCaptionLeasedCars), f.leased_cars_disallowed, "ExpensiveLeasedCars", kRowLeasedCars);
    row("Depreciation", f.depreciation, nullptr, kRowDepreciation);
    row("Research and Development Expenditure credit", f.rd_expenditure_credit_addback, nullptr, kRowRDLargeCompany);
    row("Loss on disposal of assets", f.loss_on_disposal, nullptr, kRowLossOrProfitOnSale);
    row("UITF40 Adjustment", f.uitf40_adjustment, nullptr, 0);
    items(f.disallowed_expense_lines);
    row(Caption(kCaptionOtherDisallowed), f.group315_total, nullptr, 0);
    items(f.group320_lines);
    items(f.type10_lines);
    items(f.type3_lines);
    row("Directors' remuneration not paid", f.directors_remuneration_not_paid, "DirectorsRemuneration",
        kRowRemunerationUnpaid);
    // The loan debits added back show every line, a zero among them.
    for (const TradeAdjustmentLine& line : f.group310_addback_lines)
        AddAmount(AddLabelRow(line.description), kItem, line.amount, WholeAmountLayout, GetRowElementName(kRowLoanDebits),
                  money, context);
    // A balancing charge printed alone states the capital allowances' concept, below nothing.
    const std::string chargeElement =
        CapitalAllowanceRowsPrinted(f) == 1 ? GetRowElementName(kRowBalancingCharges) : std::string();
    // The charge is printed as a positive amount but tagged with the minus sign attributes,
    // because the shared concept counts allowances as positive. A charge of 300 printed alone thus
    // shows 300 and is reported as -300.
    const auto charge = [&](const std::string& label, double amount, const char* noteKey) {
        if (IsNil(amount)) return;
        CXBRLTableRow* r = AddLabelRow(label);
        if (noteKey != nullptr) AddNoteRef(r, kNote, noteKey);
        AddAmount(r, kItem, amount, WholeAmountLayout, chargeElement, report->MoneyMinusSignAttributes.get(), context);
    };
    charge("Balancing charge", f.balancing_charges, "CapitalAllowances");
    charge("Industrial buildings balancing charges", f.industrial_buildings_balancing_charges, "BuildingAllowances");
    charge("Other balancing charges", f.other_buildings_balancing_charges, "BuildingAllowances");
    charge("Business Premises Renovation Charges", f.renovation_balancing_charge, nullptr);
    // The sign chooses the side. An expense of 250 is added back here, while -250 prints as 250
    // among the deductions; a nil one appears in neither place.
    if (IsAboveZero(f.property_expense)) row("Property Expense", f.property_expense, nullptr, 0);
    for (const auto& [account, adjustment] : f.analysed_accounts)  // ascending account order
        AddAdjustmentItem(report, adjustment.description, adjustment.amount, adjustment.type, f.trade_id);

    // One row holds both the rule that ends the items column and the total in the next column. The
    // total is the calculator's figure and is not summed from the rows above, so a row added here
    // must be part of it there.
    CXBRLTableRow* total = table_->CreateRow();
    total->AddValue(kItem, new CXBRLSingleLine());
    AddFigure(total, kSubtotal, f.additions_total, WholeAmountLayout);
}

// Mirrors AddAdditions: the items print as the calculator holds them, and it is the total at the
// end that is negated. Most rows also take their tag attributes as a parameter here, as a few
// names need the opposite sign.
void CCorpTaxSectionTradeProfitLoss::AddDeductions(CCorpTaxReportContext* report, const TradeProfitLossFigures& f) {
    if (IsNil(f.deductions_total)) return;
    AddLabelRow("Less: ");
    const CXBRLContext* context = TagContext(report, f.trade_id);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const CXBRLAttributes* minus = report->MoneyMinusSignAttributes.get();
    const auto row = [&](const std::string& label, double amount, const char* noteKey, int key,
                         const CXBRLAttributes* attributes) {
        if (IsNil(amount)) return;
        CXBRLTableRow* r = AddLabelRow(label);
        if (noteKey != nullptr) AddNoteRef(r, kNote, noteKey);
        AddAmount(r, kItem, amount, WholeAmountLayout, key != 0 ? GetRowElementName(key) : std::string(), attributes,
                  context);
    };
    // The lines of a list, zero amounts included, each tagged with the name `name` gives it.
    const auto items = [&](const TradeAdjustmentLines& lines, const auto& name, const CXBRLAttributes* attributes) {
        // Unlike the fixed rows, these lines are not tested for nil, so a zero line of a list
        // still gets its row.
        for (const TradeAdjustmentLine& line : lines)
            AddAmount(AddLabelRow(line.description), kItem, line.amount, WholeAmountLayout, name(line), attributes,
                      context);
    };
    // Code 0 is answered with an empty name before the map is consulted, so an entry under 0 could
    // not tag such a line.
    const auto nonTrading = [this](const TradeAdjustmentLine& line) {
        return CodeOf(line) != 0 ? GetNonTradingElementName(CodeOf(line)) : std::string();
    };
    const auto adjustment = [this](const TradeAdjustmentLine& line) {
        return CodeOf(line) != 0 ? GetAdjustmentElementName(CodeOf(line)) : std::string();
    };
    // Gives a whole list the name of one fixed row, whatever the codes of its lines. The inner
    // function outlives the call that makes it, so it must hold the key by copy.
    const auto rowKey = [this](int key) { return [this, key](const TradeAdjustmentLine&) { return GetRowElementName(key); }; };
    const auto untagged = [](const TradeAdjustmentLine&) { return std::string(); };

    const bool property = IsPropertyBusiness(report);
    const CT600Struct* ret = ctap_data_->returnRecord;
    // Without a return record the size is unknown, and the research rows are then tagged as those
    // of a small or medium company.
    const bool large = ret != nullptr && ret->enhanced_expenditure.CompanySize == kLargeCompany;

    // A profit shares its name with the loss on disposal added back above. A profit of 200
    // therefore prints as 200 and is reported as -200.
    row("Profit on disposal of assets", f.profit_on_disposal, nullptr, kRowLossOrProfitOnSale, minus);
    items(f.type4_lines, nonTrading, money);
    items(f.type16_lines, adjustment, minus);
    row("Outstanding remuneration now paid", f.remuneration_now_paid, "DirectorsRemuneration",
        kRowDirectorsRemuneration, money);
    items(f.group310_deduction_lines, rowKey(kRowLoanCredits), money);
    items(f.group311_lines, untagged, money);
    items(f.group303_lines, rowKey(kRowLoanDebits), money);
    // The start of the CTAP, by way of its enumeration value, changes just the caption. The
    // amount, note reference and row key are the same for both wordings.
    row(CTAPStartsBeforeLegislationDate(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(GetCTAPNo(), false)))
            ? "Franked investment income"
            : "Franked investment income and Exempt ABGH distributions",
        f.franked_investment_income, "CorporationTaxChargeable", kRowFrankedInvestmentIncome, money);
    row("Income from shares in group undertakings", f.group_undertakings_income, nullptr, 0, money);
    row("Amounts written back on investments", f.written_back_on_investments, nullptr, 0, money);
    items(f.disallowed_income_lines, nonTrading, money);
    row("Rent receivable", f.rent_receivable, nullptr, kRowPropertyReceipts, money);
    if (property)
        row("Land remediation enhanced expenditure", f.land_remediation_property, nullptr, kRowPropertyLandRemediation,
            money);
    // With a count of 1, at most one of the allowance rows below has an amount to print, so the
    // key can be given to each of them without tagging two. If that one row is a balancing charge,
    // it was tagged among the additions and the rows below do not print.
    const int allowancesKey = CapitalAllowanceRowsPrinted(f) == 1 ? kRowBalancingCharges : 0;
    row(property ? "Property capital allowances" : "Capital allowances", f.capital_allowances, "CapitalAllowances",
        allowancesKey, money);
    row("Structures And Building Allowance", f.structures_allowance, "StructuresAndBuildings", allowancesKey, money);
    // The negative half of the property expense; the sign is turned because amounts in this block
    // are printed as positive deductions.
    if (IsBelowZero(f.property_expense)) row("Property Expense", -f.property_expense, nullptr, 0, money);
    // An SME's additional deduction for research is one concept: when both its rows print (its own research and the
    // research it sub-contracted) they stay untagged and their sum, as printed, is stated once out of sight.
    const bool smeRowsSplit = !large && !IsNil(f.rd_enhanced_deduction) && !IsNil(f.subcontracted_research);
    // A large company's deduction has its own name. Otherwise the row takes the name for small and
    // medium companies, unless the sub-contracted row prints too, in which case both drop it in
    // favour of the hidden sum below.
    row("Research & Development enhanced deduction", f.rd_enhanced_deduction, nullptr,
        large ? kRowRDLargeCompany : smeRowsSplit ? 0 : kRowRDSME, money);
    for (const auto& e : CreativeEnhancedDeductions(f)) row(e.label, e.amount, nullptr, 0, money);
    // For a large company this row is printed untagged, since its name is already used by the
    // enhanced deduction above.
    row("Sub Contracted research enhanced deduction", f.subcontracted_research, nullptr,
        large || smeRowsSplit ? 0 : kRowRDSME, money);
    // Each part is rounded before adding, as the rows show them. Amounts of 100.5 and 200.5 print
    // as 101 and 201, so 302 is stated rather than the exact 301.
    if (const std::string sme = GetRowElementName(kRowRDSME); smeRowsSplit && !sme.empty())
        report->CreateHiddenTag(
            std::to_string(std::llround(f.rd_enhanced_deduction) + std::llround(f.subcontracted_research)), sme, money,
            context, nullptr);
    row("Vaccine research deduction", f.vaccine_research, nullptr, kRowVaccinesResearch, money);
    row("Land remediation adjustment", f.land_remediation_adjustment, nullptr, kRowLandRemediation, money);
    row("Balancing allowance", f.balancing_allowance, "CapitalAllowances", allowancesKey, money);
    row("Industrial buildings allowances", f.industrial_buildings_allowances, "BuildingAllowances", allowancesKey,
        money);
    row("Industrial buildings balancing allowances", f.industrial_buildings_balancing_allowances, "BuildingAllowances",
        allowancesKey, money);
    row("Industrial buildings capital allowances", f.industrial_buildings_result_allowances, "BuildingAllowances",
        allowancesKey, money);
    row("Agricultural buildings allowances", f.agricultural_buildings_allowances, "BuildingAllowances", allowancesKey,
        money);
    row("Agricultural buildings balancing allowances", f.agricultural_buildings_balancing_allowances,
        "BuildingAllowances", allowancesKey, money);
    // This has the same caption as the agricultural buildings row further up but is a different
    // figure. Both are entries in CapitalAllowanceFigures, so if both print they count as two rows
    // and both enter the net.
    row("Agricultural buildings allowances", f.agricultural_buildings_result_allowances, "BuildingAllowances",
        allowancesKey, money);
    row("Business Premises Renovation Allowances", f.renovation_allowances, nullptr, allowancesKey, money);
    row("Long life assets allowances", f.long_life_assets_allowances, nullptr, allowancesKey, money);

    CXBRLTableRow* total = table_->CreateRow();
    total->AddValue(kItem, new CXBRLSingleLine());
    // The total is turned negative because the subtotal column is read as a sum: the profit, plus
    // the additions, less this.
    AddFigure(total, kSubtotal, -f.deductions_total, WholeAmountLayout);
}

void CCorpTaxSectionTradeProfitLoss::AddTradingCharges(CCorpTaxReportContext*, const TradeProfitLossFigures& f) {
    if (IsNil(f.trading_charges)) return;
    AddSingleLineRow(table_, kSubtotal);
    // The profit before charges stands under the rule without a label, as a subtotal from which
    // the charges on the next row are taken.
    AddFigure(table_->CreateRow(), kSubtotal, f.adjusted_profit_before_charges, WholeAmountLayout);
    CXBRLTableRow* charges = AddLabelRow("Less: Trading charges");
    // The charges are detailed in the charges paid note.
    AddNoteRef(charges, kNote, "ChargesPaid");
    AddFigure(charges, kSubtotal, -f.trading_charges, WholeAmountLayout);
}

// Ends a trade's computation, by the sign of the adjusted result. A loss is shown first with what
// other trades absorbed of it. A profit is taken down by losses brought forward and by other
// trades' losses. Several trades then end on either an adjusted loss or an adjusted profit,
// whereas the single trade closes with a net profit row in both cases.
void CCorpTaxSectionTradeProfitLoss::AddLossOrProfit(CCorpTaxReportContext* report, const TradeProfitLossFigures& f) {
    const bool single = f.trade_id == 0;
    const bool property = IsPropertyBusiness(report);
    const double result = f.adjusted_result;
    // The sign tells the direction. Above zero it is this trade's loss used by other trades, and
    // below zero it is other trades' losses used against this trade's profit, which is why the
    // profit rows negate it before printing.
    const double shared = f.utilised_against_other_trades;
    const double sharedBroughtForward = f.bf_utilised_against_other_trades;

    if (IsBelowZero(result)) {
        // The single trade's loss stays in the subtotal column, because its net profit row below
        // takes the result column. One of several trades has no such row after a loss and puts the
        // loss itself there.
        const int lossColumn = single ? kSubtotal : kResult;
        if (IsAboveZero(shared)) {  // this trade's loss set against the other trades' profits
            AddFigure(AddLabelRow("Trading losses"), kSubtotal, result, WholeAmountLayout);
            CXBRLTableRow* other = AddLabelRow("Less Other multiple trading profits");
            AddNoteRef(other, kNote, "TradingLosses");
            AddFigure(other, kSubtotal, shared, WholeAmountLayout);
            AddSingleLineRow(table_, kSubtotal);
        }
        const char* label = property ? (single ? "Property losses" : "Adjusted property losses")
                                     : (single ? "Trading losses" : "Adjusted trading losses");
        // What is left of a trade's loss once the other trades' profits took their part, as the rows above show
        // it and the trades' summary counts it.
        const double remaining = f.GetTaxableResult() + (IsAboveZero(shared) ? shared : 0.0);
        // The single trade prints the adjusted result unchanged. For one of several, if
        // GetTaxableResult gives -1000 and 400 went to other trades, the row shows -600.
        AddFigure(AddLabelRow(label), lossColumn, single ? result : remaining, WholeAmountZeroLayout);
        if (single) AddDoubleLineRow(table_, kSubtotal);
    } else {
        // The rows that take the result down to the trade's share of the profit.
        const auto broughtForwardAllocated = [&](bool noteRef) {
            // The note reference is left out where a row above already points to the trading
            // losses note. The amount is below zero when this is called, so -300 prints as 300.
            CXBRLTableRow* r = AddLabelRow("Less Brought forward amount allocated to other trades");
            if (noteRef) AddNoteRef(r, kNote, "TradingLosses");
            AddFigure(r, kSubtotal, -sharedBroughtForward, WholeAmountLayout);
        };
        // The first case that fits is taken. Own losses brought forward go first and also print
        // the two kinds of sharing if present; the later cases handle sharing without them. If
        // none fits, the net row follows directly.
        if (IsAboveZero(f.losses_bf_used)) {
            // The profit is repeated as a starting point when adjustments have come in between.
            // Without them the profit per accounts above already serves as that.
            if (!IsNil(f.additions_total) || !IsNil(f.deductions_total))
                AddFigure(AddLabelRow("Trading Profit"), kSubtotal, result, WholeAmountZeroLayout);
            CXBRLTableRow* used = AddLabelRow("Less Trading losses brought forward utilised against same trade");
            AddNoteRef(used, kNote, "TradingLosses");
            AddAmount(used, kSubtotal, f.losses_bf_used, WholeAmountLayout, GetRowElementName(kRowLossesUsed),
                      report->MoneyAttributes.get(), TagContext(report, f.trade_id), true);
            if (IsBelowZero(shared))
                AddFigure(AddLabelRow("Less Other multiple trading losses"), kSubtotal, -shared, WholeAmountLayout);
            if (IsBelowZero(sharedBroughtForward)) broughtForwardAllocated(false);
            AddSingleLineRow(table_, kSubtotal);
        } else if (IsBelowZero(shared)) {
            AddFigure(AddLabelRow("Trading profit"), kSubtotal, result, WholeAmountLayout);
            CXBRLTableRow* other = AddLabelRow("Less Other multiple trading losses");
            AddNoteRef(other, kNote, "TradingLosses");
            AddFigure(other, kSubtotal, -shared, WholeAmountLayout);
            if (IsBelowZero(sharedBroughtForward)) broughtForwardAllocated(false);
            AddSingleLineRow(table_, kSubtotal);
        } else if (IsBelowZero(sharedBroughtForward)) {
            // This is the one row of its case, so it carries the note reference itself.
            broughtForwardAllocated(true);
            AddSingleLineRow(table_, kSubtotal);
        }
    }

    // The single trade comes here after a loss too, with its profit after losses. One of several
    // trades that made a loss has already had its final row above.
    if (single || !IsBelowZero(result)) {
        const char* label = property ? (single ? "Net property profit" : "Adjusted property profit")
                                     : (single ? "Net trading profit" : "Adjusted trading profit");
        // The figures differ in source: profit_after_losses for the single trade, GetTaxableResult
        // for one of several. A property business's result is printed without a tag, whatever its
        // row map holds for this key.
        AddAmount(AddLabelRow(label), kResult, single ? f.profit_after_losses : f.GetTaxableResult(),
                  WholeAmountZeroLayout, property ? std::string() : GetRowElementName(kRowAdjustedProfit),
                  report->MoneyAttributes.get(), TagContext(report, f.trade_id), true);
        if (single) AddDoubleLineRow(table_, kResult);
    }
}
