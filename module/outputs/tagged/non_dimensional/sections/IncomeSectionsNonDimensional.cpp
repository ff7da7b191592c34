// The income notes of a CTAP of the non-dimensional tagged computation that are not trading income: profits and
// gains from non-trading loan relationships, investment income, income from which income tax has been deducted,
// other income, intra-group income, non-trading gains on intangible fixed assets and overseas income. Each reads
// its calculator of the CTAP's record, may be switched off by an option, and adds nothing when its figures are
// empty.

#include <cmath>
#include <string>

#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"

using namespace notesnd;

namespace {

constexpr const char* kLoanRelationshipsProfit =
    "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsProfitsAndGainsFromNTLR";
constexpr const char* kAnnuitiesAnnualPayments = "AnnuitiesAnnualPaymentsTotal";
constexpr const char* kOtherIncome = "OtherIncomeIncomeWithinSchDCaseVI";
constexpr const char* kIntraGroupIncome = "IntraGroupIncomeS247Total";
constexpr const char* kOverseasDividends = "OverseasIncomeDividendIncomeTotalGross";
constexpr const char* kOverseasPropertyProfit = "OverseasIncomePropertyBusinessProfitPerAccounts";
constexpr const char* kOverseasPropertyLoss = "OverseasIncomePropertyBusinessLoss";
constexpr const char* kOverseasTotal = "OverseasIncomeTotalGrossIncome";

// The kinds of overseas source, in the order the note prints them.
enum OverseasKind { kTradeSource = 0, kDividendSource = 1, kInterestSource = 2, kPropertySource = 3 };

}  // namespace

// ---- Profits and gains from non-trading loan relationships --------------------------------------------------------

void CCorpTaxSectionProfitGainNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcProfitGain* calc = data.profitGain;
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || calc->lines.empty()) return;
    StartNote(report, SectionKey::ProfitsAndGainsFromNonTradingLoanRelationships,
              " PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS",
              " - Profits And Gains From Non-Trading Loan Relationships");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    constexpr int kA = 1;
    const NoteRows rows(table);

    // Every line counts, also one of nil that prints no row.
    const std::size_t count = calc->lines.size();
    for (const IncomeLine& line : calc->lines)
        if (!IsNil(line.amount)) rows.Item(line.description, kA, line.amount, Layout16D0Blank);
    const bool profit = IsAbove(calc->profit);
    if (count >= 2 || !profit) rows.Single(kA);
    if (!profit) {
        Tag(AddAmount(rows.Row(), kA, calc->profit, Layout16D0NilUK), kLoanRelationshipsProfit,
            report->MoneyAttributes.get(), data.YearContext, true);
        rows.Double(kA);
    }
    // The losses brought back from a later period.
    if (calc->show_subtotal != 0 && !IsNil(calc->subtotal)) AddAmount(rows.Row(), kA, calc->subtotal, Layout16D0NilUK);
    if (calc->has_set_off_line != 0 && !IsNil(calc->deficit_brought_back_set_off))
        rows.Item("Less losses brought back", kA, calc->deficit_brought_back_set_off, Layout16D0Zero);
    if (calc->show_total_line != 0 && !IsNil(calc->profit)) AddAmount(rows.Row(), kA, calc->profit, Layout16D0Zero);
}

// ---- Investment income ---------------------------------------------------------------------------------------------

void CCorpTaxSectionInvestmentIncomeNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcInvestmentIncome* calc = data.investmentIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || calc->lines.empty()) return;
    StartNote(report, SectionKey::InvestmentIncome, " INVESTMENT INCOME", " - Investment Income");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    constexpr int kA = 1;
    const NoteRows rows(table);

    // One line is the total and is tagged itself; several are totalled and only the total is tagged.
    const bool single = calc->lines.size() == 1;
    for (const IncomeLine& line : calc->lines) {
        if (IsNil(line.amount)) continue;
        CXBRLDataValue* v = rows.Item(line.description, kA, line.amount, Layout16D0Blank);
        if (single) Tag(v, kAnnuitiesAnnualPayments, report->MoneyAttributes.get(), data.YearContext, true);
    }
    if (!single) {
        rows.Single(kA);
        Tag(AddAmount(rows.Row(), kA, calc->total, Layout16D2NilUK), kAnnuitiesAnnualPayments,
            report->MoneyAttributes.get(), data.YearContext, true);
    }
    rows.Double(kA);
}

// ---- Income from which income tax has been deducted ------------------------------------------------------------

void CCorpTaxSectionUnfrankedIncomeNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcUnfrankedIncome* calc = data.unfrankedIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || IsNil(calc->total)) return;
    StartNote(report, SectionKey::UnfrankedIncome, " INCOME FROM WHICH INCOME TAX HAS BEEN DEDUCTED",
              " - Income From Which Income Tax Has Been Deducted");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddInnerMoneyColumn(table);
    AddInnerMoneyColumn(table);
    constexpr int kA = 1, kB = 2;
    const NoteRows rows(table);

    // Nothing here is tagged: the summary tags the total.
    const int column = calc->lines.size() == 1 ? kB : kA;
    for (const IncomeLine& line : calc->lines)
        if (!IsNil(line.amount)) rows.Item(line.description, column, line.amount, Layout16D0Blank);
    if (calc->lines.size() >= 2) {
        rows.Single(kA);
        AddAmount(rows.Row(), kB, calc->total, Layout16D0Zero);
        rows.Double(kB);
    }
}

// ---- Other income --------------------------------------------------------------------------------------------------

void CCorpTaxSectionOtherIncomeNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcOtherIncome* calc = data.otherIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressOtherIncome()) return;
    const double otherIncome = calc->net_other_income;
    const double lossesUtilised = calc->losses_utilised_against_other_profit;
    if (calc->posting_count == 0 && IsNil(lossesUtilised)) return;
    StartNote(report, SectionKey::OtherIncome, " OTHER INCOME", " - Other Income");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddInnerMoneyColumn(table);
    AddInnerMoneyColumn(table);
    constexpr int kA = 1, kB = 2;
    const NoteRows rows(table);

    int printed = 0;
    for (const IncomeLine& line : calc->lines) {
        if (IsNil(line.amount)) continue;
        rows.Item(line.description, kA, line.amount, Layout16D0Blank);
        ++printed;
    }
    if (printed > 1) {
        rows.Single(kA);
        CXBRLDataValue* total = AddAmount(rows.Row(), kA, otherIncome, Layout16D2NilUK);
        // The summary tags the other income net of the losses set against it: with losses the lines' total is
        // another figure and stays untagged, so that the concept is one fact.
        if (IsNil(lossesUtilised))
            Tag(total, kOtherIncome, report->MoneyAttributes.get(), data.YearContext, true);
    }
    if (!IsNil(lossesUtilised)) rows.Item("Other Losses", kA, -lossesUtilised, Layout16D0Zero);
    rows.Double(kA);
    const double net = otherIncome - lossesUtilised;
    if (!IsBelow(net)) {
        rows.Item("Net Other Income", kB, net, Layout16D0Zero);
        rows.Double(kB);
    }
}

// ---- Intra-group income --------------------------------------------------------------------------------------------

void CCorpTaxSectionIntraGroupIncomeNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcIntraGroupIncome* calc = data.intraGroupIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || IsNil(calc->intra_group_income))
        return;
    StartNote(report, SectionKey::IntraGroupIncome, " INTRA-GROUP INCOME", " - Inta-Group Income");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    table->CreateColumn(6, 2);
    for (int i = 0; i < 3; ++i) table->CreateColumn(kMoneyWidth, kTotalMoneySpacing);
    constexpr int kC = 4;
    Tag(NoteRows(table).Item("Intra-Group Income", kC, calc->intra_group_income, Layout16D0Blank), kIntraGroupIncome,
        report->MoneyAttributes.get(), data.YearContext, true);
}

// ---- Non-trading gains on intangible fixed assets ----------------------------------------------------------------

void CCorpTaxSectionIntangibleFixedAssetsNonTradingGainsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcIntangibleFixedAssets* calc = data.intangibleFixedAssets;
    if (calc == nullptr || !calc->HasNonTradingGain()) return;
    StartNote(report, SectionKey::NonTradingGainsOnIntangibleFixedAssets,
              " NON-TRADING GAINS ON INTANGIBLE FIXED ASSETS", " - Non-Trading Gains On Intangible Fixed Assets");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    NoteRows(table).Item("Gains", 1, calc->non_trading_gain, Layout16D0NilUK);
}

// ---- Overseas income -----------------------------------------------------------------------------------------------

namespace {

// The rows of the overseas income note.
class OverseasRows {
public:
    OverseasRows(CCorpTaxReportContextNonDimensional* report, const CTAPReportDataNonDimensional& data,
                 CXBRLTable* table)
        : report_(report), data_(data), rows_(table) {}
    static constexpr int kA = 1, kB = 2, kC = 3;

    // A dividend or interest source: its amount in the second column, when not nil.
    void PrintSourceAmount(const OverseasIncomeRow& source, OverseasKind kind) const {
        if (IsNil(source.amounts[0])) return;
        CXBRLDataValue* v = rows_.Item(source.name, kB, source.amounts[0], Layout16D0Blank);
        if (kind == kDividendSource && dividends_.rows == 1)
            Tag(v, kOverseasDividends, report_->MoneyAttributes.get(), data_.YearContext, false);
    }

    // A trade or property source: its name always, then its profit or loss, loss brought forward and loss carried
    // forward when not nil, and its net amount. Only property sources are tagged.
    void PrintSourceRows(const OverseasIncomeRow& source, OverseasKind kind) const {
        const bool tagged = kind == kPropertySource;
        rows_.Row(source.name);
        for (int i = 0; i < 3; ++i) {
            if (IsNil(source.amounts[i])) continue;
            CXBRLDataValue* v = rows_.Item(source.captions[i], kA, source.amounts[i], Layout16D0Blank);
            if (i == 0 && tagged && property_profits_.rows == 1)
                Tag(v, kOverseasPropertyProfit, report_->MoneyAttributes.get(), data_.YearContext, false);
        }
        if (IsNil(source.net)) return;
        rows_.Single(kA);
        CXBRLDataValue* net = NoteRows::Amount(rows_.Row(), kB, source.net, Layout16D0Blank);
        if (tagged && property_nets_.rows == 1)
            Tag(net, kOverseasPropertyLoss, report_->GetSignedMoneyAttributes(source.net), data_.YearContext, false);
    }

    // A concept is one fact of the year: the rows of one kind are tagged on the row when only one row has a figure;
    // with two or more the rows stay untagged and their sum, as printed, is tagged once as an unprinted fact.
    void PrintSources(const CorpTaxCalcOverseasIncome& calc) {
        for (const OverseasIncomeRow& s : calc.dividends) dividends_.Add(s.amounts[0]);
        for (const OverseasIncomeRow& s : calc.property) property_profits_.Add(s.amounts[0]), property_nets_.Add(s.net);
        if (dividends_.rows > 1)
            report_->CreateHiddenTag(std::to_string(dividends_.sum), kOverseasDividends, report_->MoneyAttributes.get(),
                                     data_.YearContext, nullptr);
        if (property_profits_.rows > 1)
            report_->CreateHiddenTag(std::to_string(property_profits_.sum), kOverseasPropertyProfit,
                                     report_->MoneyAttributes.get(), data_.YearContext, nullptr);
        if (property_nets_.rows > 1)
            report_->CreateHiddenTag(std::to_string(property_nets_.sum), kOverseasPropertyLoss,
                                     report_->GetSignedMoneyAttributes(static_cast<double>(property_nets_.sum)),
                                     data_.YearContext, nullptr);
        for (const OverseasIncomeRow& s : calc.trades) PrintSourceRows(s, kTradeSource);
        for (const OverseasIncomeRow& s : calc.dividends) PrintSourceAmount(s, kDividendSource);
        for (const OverseasIncomeRow& s : calc.interest_and_patents) PrintSourceAmount(s, kInterestSource);
        for (const OverseasIncomeRow& s : calc.property) PrintSourceRows(s, kPropertySource);
    }

    void PrintTotal(double total) const {
        if (IsNil(total)) return;
        rows_.Single(kB);
        Tag(NoteRows::Amount(rows_.Row(), kC, total, Layout16D0Blank), kOverseasTotal, report_->MoneyAttributes.get(),
            data_.YearContext, true);
        rows_.Double(kC);
    }

private:
    // The rows of one concept with a figure, and their sum in whole pounds as printed.
    struct Concept {
        int rows = 0;
        long long sum = 0;
        void Add(double amount) {
            if (IsNil(amount)) return;
            ++rows;
            sum += std::llround(amount);
        }
    };
    CCorpTaxReportContextNonDimensional* report_;
    const CTAPReportDataNonDimensional& data_;
    NoteRows rows_;
    Concept dividends_, property_profits_, property_nets_;
};

}  // namespace

void CCorpTaxSectionOverseasIncomeNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcOverseasIncome* calc = data.overseasIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressOverseasIncome()) return;
    if (IsNil(calc->total) && calc->trades.empty() && calc->dividends.empty() && calc->interest_and_patents.empty() &&
        calc->property.empty())
        return;
    StartNote(report, SectionKey::OverseasIncome, " OVERSEAS INCOME", " - Overseas Income");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    for (int i = 0; i < 3; ++i) AddInnerMoneyColumn(table);
    OverseasRows rows(report, data, table);
    rows.PrintSources(*calc);
    rows.PrintTotal(calc->total);
}
