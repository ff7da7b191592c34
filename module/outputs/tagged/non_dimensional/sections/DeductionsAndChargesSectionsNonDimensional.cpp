// The notes of a CTAP of the non-dimensional tagged computation that take it from its income to its profits
// chargeable and from its tax chargeable to its liability: the deductions specifically from non-trade profits, the
// deductions and reliefs set against total profits, the reliefs and deductions in terms of tax, and the charges paid
// with their movements. Totals are the calculators' own figures, not sums of the rows printed.

#include <cstdint>
#include <string>

#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"
#include "sharedstrings/StringTableDEvu.h"

using namespace notesnd;

namespace {

// The columns of the deductions notes after the description (column 0): note, first and second money.
constexpr int kNote = 1, kFirst = 2, kSecond = 3;

// The two totals are tagged only when their note closes with a total row, and the surrendered
// charges only when the movement prints that row.
constexpr const char* kTotalDeductionsReliefs = "CalculationOfCTLiabilityDeductionsReliefs";
constexpr const char* kTotalReliefsInTermsOfTax = "CalculationOfCTLiabilityTotalReliefsDeductionsInTermsOfTax";
constexpr const char* kChargesSurrendered = "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessChargesSurrendered";

// The table of a deductions note: description, note ("Note") and two money columns headed "£" of the spacings
// given.
CXBRLTable* CreateDeductionsTable(CXBRLSection& section, unsigned firstSpacing, unsigned secondSpacing) {
    using Base = CCorpTaxSectionCTAPNonDimensional;
    // The order of creation fixes the indices: the description becomes column 0 and the rest must
    // match kNote, kFirst and kSecond. A column inserted between them would shift every amount the
    // notes print.
    CXBRLTable* table = section.CreateTable();
    table->CreateColumn(Base::kDescriptionWidth, Base::kDescriptionSpacing);
    table->CreateColumn(Base::kNoteWidth, Base::kNoteSpacing)->AddToHeading("Note");
    table->CreateColumn(Base::kMoneyWidth, firstSpacing)->AddToHeading(kPoundSign);
    table->CreateColumn(Base::kMoneyWidth, secondSpacing)->AddToHeading(kPoundSign);
    return table;
}

// One item of a deductions note: its label, the note it refers to, its figure and its tag.
struct DeductionItem {
    // Held as a string of its own because some labels are built at run time from the string table;
    // the remaining text fields only point at constants.
    std::string label;
    // The section key of the note referred to, without its prefix. Null leaves the note column
    // empty.
    const char* noteKey;
    double amount;
    // Null prints the row untagged. The attributes, context and flag are then not read, which is
    // why such items can carry null for the pointers.
    const char* element;
    const CXBRLAttributes* attributes;
    const CXBRLContext* context;
    bool flag;
};

// Adds the item's row when its figure is not nil; true when it did.
bool AddDeductionItem(const NoteRows& rows, const DeductionItem& item, int column, const CXBRLUsingString& layout,
                      const std::string& noteKeyPrefix) {
    // Tested before the row is created, so a nil item leaves no empty line behind. The result lets
    // a caller count the rows that really appeared.
    if (IsNil(item.amount)) return false;
    CXBRLTableRow* row = rows.Row(item.label);
    // The caller's prefix and the item's section key together make the full key of the note
    // referred to.
    if (item.noteKey != nullptr) row->AddValue(kNote, new CXBRLNoteRef(noteKeyPrefix + item.noteKey));
    CXBRLDataValue* v = NoteRows::Amount(row, column, item.amount, layout);
    if (item.element != nullptr) Tag(v, item.element, item.attributes, item.context, item.flag);
    return true;
}

// The kinds of charge in the order the note prints them, each closed by its total.
struct ChargeCategory {
    // Compared with CategoryOf for each charge, so it must be the code the calculator stores, not
    // the position in the table.
    std::int32_t category;
    const char* totalLabel;
    // A pointer to member lets this constant table name a field without having a calculator;
    // PrintChargeRows reads it from its own one with calc_.*c.total.
    double CorpTaxCalcChargesPaid::*total;
    const char* element;
};
// The order of the entries is the order of printing and is independent of the codes: 1 comes
// first, then 0, 5, 2, 3 and 4. A charge is printed only if its code has an entry here.
constexpr ChargeCategory kChargeCategories[] = {
    {1, "Total Non-UK charitable donations", &CorpTaxCalcChargesPaid::non_uk_charitable_donations,
     "InvestmentIncomeAndReliefsQualifyingCharitableDonationsEEA"},
    {0, "Total UK charitable donations", &CorpTaxCalcChargesPaid::uk_charitable_donations,
     "InvestmentIncomeAndReliefsQualifyingCharitableDonationsUK"},
    {5, "Total donations to UK CASC", &CorpTaxCalcChargesPaid::casc_donations, nullptr},
    {2, "Total other charges", &CorpTaxCalcChargesPaid::other_charges,
     "InvestmentIncomeAndReliefsNonQualifyingCharitableDonations"},
    {3, "Total other donations", &CorpTaxCalcChargesPaid::other_donations,
     "TradingProfitsIndividualTradeAdjustmentsOtherDonations"},
    {4, "Total UK donations", &CorpTaxCalcChargesPaid::uk_donations, nullptr},
};

// A charge row's category: the last of its classification codes.
std::int32_t CategoryOf(const ChargeRow& charge) { return charge.codes[3]; }

// The rows of the charges paid note.
class ChargesRows {
public:
    // Only references are kept, so the report, the data and the calculator must outlive this
    // object. BuildContent meets this by creating it on the stack and finishing with it before it
    // returns.
    ChargesRows(const CCorpTaxReportContextNonDimensional& report, const CTAPReportDataNonDimensional& data,
                const CorpTaxCalcChargesPaid& calc)
        : report_(report), data_(data), calc_(calc) {}

    // Each category with rows, then its total between single lines and a blank row.
    void PrintChargeRows(CXBRLTable* table) const {
        constexpr int kMoney = 1;
        const NoteRows rows(table);
        for (const ChargeCategory& c : kChargeCategories) {
            // The call prints the rows as well as counting them, so it must run exactly once per
            // category. A count of zero skips the total and its lines, leaving no trace of the
            // category.
            if (PrintCategoryRows(rows, c.category) == 0) continue;
            rows.Single(kMoney);
            CXBRLDataValue* v = rows.Item(c.totalLabel, kMoney, calc_.*c.total, Layout16D0Blank);
            if (c.element != nullptr) Tag(v, c.element, report_.MoneyAttributes.get(), data_.YearContext, false);
            rows.Single(kMoney);
            rows.Blank();
        }
    }

    // The company-wide movement of trading and non-trading charges.
    void PrintChargesMovement(CXBRLTable* table) const {
        // These indices rely on the caller having created the description column first, then the
        // trading and the non-trading column.
        constexpr int kTrading = 1, kNonTrading = 2;
        const NoteRows rows(table);
        // Writes a line that has a figure on both sides. Lines where one side must show a dash, or
        // where a cell is tagged, are written out separately below.
        const auto pair = [&](const char* label, double trading, double nonTrading) {
            CXBRLTableRow* row = rows.Row(label);
            NoteRows::Amount(row, kTrading, trading, Layout16D0Zero);
            return NoteRows::Amount(row, kNonTrading, nonTrading, Layout16D0Zero);
        };
        // Only trading charges can be brought forward, because the non-trading side never carries
        // anything out of a period. Its cell is therefore a fixed dash and not a calculator
        // figure.
        if (IsAbove(calc_.trading_charges_bf)) {
            CXBRLTableRow* row = rows.Row("Brought forward");
            NoteRows::Amount(row, kTrading, calc_.trading_charges_bf, Layout16D0Zero);
            NoteRows::Amount(row, kNonTrading, 0.0, LayoutD0Dash);
        }
        // One side is enough to print the line: with trading charges of 0 and non-trading charges
        // of 500 both cells are written, the first as a zero.
        if (IsAbove(calc_.trading_charges_arising) || IsAbove(calc_.non_trading_charges_arising))
            pair("Arising", calc_.trading_charges_arising, calc_.non_trading_charges_arising);
        // Printed without a test, unlike the lines around it, so the movement shows what was used
        // even when that is nothing.
        pair("Less: Utilised", calc_.trading_charges_utilised, calc_.non_trading_charges_utilised);
        // The surrender is held as a negative figure, hence the test in the other direction: -300
        // prints the line, while 0 leaves it out. Only non-trading charges are surrendered here,
        // so the trading cell is a dash.
        if (IsBelow(calc_.non_trading_charges_surrendered)) {
            CXBRLTableRow* row = rows.Row("Less: Surrendered to group");
            NoteRows::Amount(row, kTrading, 0.0, LayoutD0Dash);
            Tag(NoteRows::Amount(row, kNonTrading, calc_.non_trading_charges_surrendered, Layout16D0Blank),
                kChargesSurrendered, report_.MoneyAttributes.get(), data_.YearContext, false);
        }
        // Also printed without a test, so this line and the utilised one appear in every movement
        // of this form.
        pair("Unavailable for carry forward", calc_.trading_charges_unavailable, calc_.non_trading_charges_unavailable);
        rows.Singles(kTrading, kNonTrading);
        // Non-trading charges are never carried forward.
        CXBRLTableRow* available = rows.Row("Available for carry forward");
        // The trading cell takes the calculator's closing balance as it stands; nothing is added
        // up from the lines above, so a line left out there cannot alter it.
        NoteRows::Amount(available, kTrading, calc_.trading_charges_available, Layout16D0NilUK);
        NoteRows::Amount(available, kNonTrading, 0.0, Layout16D0NilUK);
        rows.Doubles(kTrading, kNonTrading);
    }

    // One row per trade, the company's non-trading charges last; nothing here is tagged.
    void PrintTradeChargesMovement(CXBRLTable* table) const {
        // Columns 1 to 6 are brought forward, arising, utilised, surrendered, unavailable and
        // carry forward. BuildContent creates the headings in that order, and the two must be
        // changed together.
        const NoteRows rows(table);
        rows.Row()->AddValue(0, "Trade Charges")->SetBold();
        // Id 0 holds the company's non-trading charges. Ascending order brings it up first, so its
        // address is kept and the row written after the loop, below the trades.
        const TradeChargesRow* nonTrading = nullptr;
        for (const auto& [id, figures] : calc_.trade_charges) {  // ascending ids
            if (id == 0) {
                nonTrading = &figures;
                continue;
            }
            // The calculator's ids are the client's trades; one it does not know is shown by its number.
            const CCorpTaxReportContextNonDimensional::Trade* trade = report_.FindTrade(static_cast<long>(id));
            CXBRLTableRow* row = rows.Row(trade != nullptr ? trade->GetName() : "Trade " + std::to_string(id));
            NoteRows::Amount(row, 1, figures.brought_forward, Layout16D0Zero);
            NoteRows::Amount(row, 2, figures.arising, Layout16D0Zero);
            NoteRows::Amount(row, 3, figures.utilised, Layout16D0Zero);
            // Surrendered and unavailable amounts are shown for the non-trading charges alone, so
            // a trade has dashes in both columns.
            NoteRows::Amount(row, 4, 0.0, LayoutD0Dash);
            NoteRows::Amount(row, 5, 0.0, LayoutD0Dash);
            NoteRows::Amount(row, 6, figures.carry_forward, Layout16D0Zero);
        }
        // Without an entry for id 0 both the separating blank row and the non-trading row are left
        // out.
        if (nonTrading != nullptr) {
            rows.Blank();
            CXBRLTableRow* row = rows.Row("Charges Paid", true);
            // The reverse of a trade's row: nothing is brought or carried forward, so columns 1
            // and 6 are dashes, while the surrendered and unavailable columns hold figures.
            NoteRows::Amount(row, 1, 0.0, LayoutD0Dash);
            NoteRows::Amount(row, 2, nonTrading->arising, Layout16D0Zero);
            NoteRows::Amount(row, 3, nonTrading->utilised, Layout16D0Zero);
            NoteRows::Amount(row, 4, nonTrading->surrendered, Layout16D0Zero);
            NoteRows::Amount(row, 5, nonTrading->unavailable, Layout16D0Zero);
            NoteRows::Amount(row, 6, 0.0, LayoutD0Dash);
        }
        rows.Blank();
    }

private:
    // The category's charges of non-nil amount, in list order; how many it added.
    int PrintCategoryRows(const NoteRows& rows, std::int32_t category) const {
        // Only printed rows are counted. Charges of 100, 0 and 50 in one category give two rows
        // and return 2; a category with nothing but nil charges returns 0 and so gets no total.
        int added = 0;
        for (const ChargeRow& charge : calc_.charge_rows) {
            if (IsNil(charge.amount) || CategoryOf(charge) != category) continue;
            rows.Item(charge.description, 1, charge.amount, Layout16D0Blank);
            ++added;
        }
        return added;
    }

    const CCorpTaxReportContextNonDimensional& report_;
    const CTAPReportDataNonDimensional& data_;
    const CorpTaxCalcChargesPaid& calc_;
};

}  // namespace

// ---- Deductions specifically from non-trade profits ------------------------------------------------------------

void CCorpTaxSectionDeductionsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcDeductions* calc = data.deductions;
    // The null test has to come first, since the last condition reads through the pointer. All the
    // tests precede StartNote, so a note that is not wanted leaves no heading.
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs() ||
        calc->has_non_trade_profits_deductions == 0)
        return;
    StartNote(report, SectionKey::DeductionsSpecificallyFromNonTradeProfits,
              " DEDUCTIONS SPECIFICALLY FROM NON-TRADE PROFITS", " - Deductions Specifically From Non-Trade Profits");
    const NoteRows rows(CreateDeductionsTable(*this, kInnerMoneySpacing, kTotalMoneySpacing));
    const std::string prefix = NoteKey("");
    // Each figure is used twice, once as the amount printed and once to choose the attributes for
    // its sign, and both uses must see the same value.
    const double losses = calc->trading_losses_against_investment_income;
    const double deficits = calc->non_trade_deficits_against_non_trade_income;
    AddDeductionItem(rows,
                     {"Trading losses brought forward against investment income", nullptr, losses,
                      "TradingProfitsTradingLossesBFAgainstCertainInvestmentIncomeTotal",
                      report->GetSignedMoneyAttributes(losses), data.YearContext, false},
                     kFirst, Layout16D0Zero, prefix);
    // This item refers the reader to the non-trade deficits note; the losses above have no note of
    // their own to refer to.
    AddDeductionItem(rows,
                     {"Non-trade deficits brought forward", SectionKey::DeficitsNonTradeLoans, deficits,
                      "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitBFAndUsed",
                      report->GetSignedMoneyAttributes(deficits), data.YearContext, false},
                     kFirst, Layout16D0Zero, prefix);
    // The total holds every non-trade deduction, also those without a row here.
    rows.Single(kFirst);
    // Written whether or not either item printed. With losses of 400, nil deficits and a total of
    // 600, the note shows one row of 400 and then 600 in the second column.
    NoteRows::Amount(rows.Row(), kSecond, calc->non_trade_profits_deductions, Layout16D0Zero);
    rows.Double(kSecond);
}

// ---- Deductions and reliefs ----------------------------------------------------------------------------------------

void CCorpTaxSectionDeductionsAndReliefsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcDeductionsAndReliefs* calc = data.deductionsAndReliefs;
    // The count of items decides whether the note exists at all, as it later decides the column
    // and the total.
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs() || calc->line_count == 0) return;
    StartNote(report, SectionKey::DeductionsAndReliefs, " DEDUCTIONS AND RELIEFS", " - Deductions And Reliefs");
    const NoteRows rows(CreateDeductionsTable(*this, kInnerMoneySpacing, kTotalMoneySpacing));
    const std::string prefix = NoteKey("");
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const CXBRLContext* year = data.YearContext;
    using L = CorpTaxCalcDeductionsAndReliefs;
    // Indexed by the calculator's own constants. The last two capital allowance items are separate
    // fields of the calculator and not entries of this array.
    const double* lines = calc->lines;
    // The calculator's count of items, not the rows printed, chooses the column: one item stands alone in the
    // second column without a total.
    const int column = calc->line_count > 1 ? kFirst : kSecond;
    // The order here is the order of printing. Every item is listed, nil or not, and
    // AddDeductionItem drops the nil ones. Losses on unquoted shares are tagged in the carried
    // forward context, unlike the other tagged items, which use the year context.
    const DeductionItem items[] = {
        {"Losses on unquoted shares", nullptr, lines[L::kUnquotedSharesLosses],
         "InvestmentIncomeAndReliefsCorporateVenturingAndUnlistedShareLossReliefUnlistedShareLossRelief", money,
         data.CarriedForwardContext, false},
        {"CVS Loss Relief", nullptr, lines[L::kCVSLossRelief],
         "InvestmentIncomeAndReliefsCorporateVenturingAndUnlistedShareLossReliefCVSLossRelief", money, year, false},
        {"Management expenses", SectionKey::ManagementExpenses, lines[L::kManagementExpenses], "ManagementExpensesRelief",
         money, year, false},
        {"Interest distributions", nullptr, lines[L::kInterestDistributions], "InterestDistributionsUnderS468LClaimed",
         money, year, false},
        {"Property losses", SectionKey::MemoPropertyLosses, lines[L::kPropertyLosses],
         "IncomeFromUKLandBuildingsDeductionsLossesUsedAgainstProfitsOfThePeriod", money, year, true},
        {"Non-trade deficits of this period", SectionKey::DeficitsNonTradeLoans, lines[L::kNonTradeDeficits],
         "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitOfThisOrLaterPeriodUsed", money, year, false},
        {"Current year trading losses", nullptr, lines[L::kCurrentYearTradingLosses], nullptr, nullptr, nullptr, false},
        {"Non-trading losses on intangible fixed assets", nullptr, lines[L::kIntangibleFixedAssetsLosses],
         "OtherIncomeNonTradingLossesOnIntangibleFixedAssets", money, year, false},
        {"Losses carried back from later years", nullptr, lines[L::kLossesCarriedBack], nullptr, nullptr, nullptr,
         false},
        {"Non trade capital allowances deducted from total profits", nullptr, lines[L::kNonTradeCapitalAllowances],
         "TradingProfitsPMASpecialLeasingReliefAgainstTotalIncomeThisPeriod", money, year, false},
        // The capital allowance items.
        {"Capital allowance for the purposes of the management of the business", nullptr,
         lines[L::kManagementCapitalAllowances], "ManagementExpensesCapitalAllowancesSummaryNetAllowancesOrCharges",
         money, year, false},
        {"Capital allowance \xE2\x80\x93 other non trading", nullptr, calc->other_non_trading_capital_allowances,
         nullptr, nullptr, nullptr, false},
        {"Non trading Annual Investment Allowance", nullptr, calc->non_trading_annual_investment_allowance, nullptr,
         nullptr, nullptr, false},
    };
    // The result is ignored because the layout was already settled by the calculator's count. If
    // that count is 2 and one item is nil, the remaining row still stands in the first column with
    // a total after it.
    for (const DeductionItem& item : items) AddDeductionItem(rows, item, column, Layout16D0Zero, prefix);
    // Must stay the same condition as the choice of column above: items in the first column need
    // the total in the second, and a lone item already stands there.
    if (calc->line_count > 1) {
        rows.Single(kFirst);
        // The total is stated as the amount deducted, positive, as the summary's "Deductions and reliefs" line
        // states it: one concept of the period, one value.
        Tag(NoteRows::Amount(rows.Row(), kSecond, calc->total, Layout16D0Zero), kTotalDeductionsReliefs,
            report->PlusSignAttributes.get(), year, true);
        rows.Double(kSecond);
    }
}

// ---- Reliefs and deductions in terms of tax ---------------------------------------------------------------------

void CCorpTaxSectionTaxReliefsAndDeductionsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcCorporationTax* calc = data.corporationTax;
    // No option switches this note off.
    if (calc == nullptr || IsNil(calc->reliefs_total)) return;
    StartNote(report, SectionKey::TaxReliefsAndDeductions, " RELIEFS AND DEDUCTIONS IN TERMS OF TAX",
              " - Reliefs and Deductions in Terms of Tax");
    // The spacings are the other way round from the two deductions notes: the first column takes
    // the total spacing, since a lone relief is closed by its double line in that column.
    const NoteRows rows(CreateDeductionsTable(*this, kTotalMoneySpacing, kInnerMoneySpacing));
    const std::string prefix = NoteKey("");
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const CXBRLContext* year = data.YearContext;
    // Copies the text into a string, so each item owns its label and does not depend on the
    // lifetime of what the string table returns.
    const auto caption = [](std::uint32_t id) { return std::string(CStringTableDEvu::GetString(id).c_str()); };
    // The reliefs are held turned, as they reduce the tax, and printed as held.
    const DeductionItem items[] = {
        {caption(492), nullptr, calc->cvs_investment_relief_line,
         "InvestmentIncomeAndReliefsCorporateVenturingInvestmentReliefClaimed", money, year, false},
        {caption(477), nullptr, calc->training_allowance_relief_line, nullptr, nullptr, nullptr, false},
        {caption(478), nullptr, calc->relief3_line, "CalculationOfCTLiabilityDoubleTaxationReliefAmount", money, year,
         false},
        {caption(479), nullptr, calc->relief4_line, nullptr, nullptr, nullptr, false},
        {caption(480), SectionKey::GroupReliefEUFTClaim, calc->foreign_tax_claims_line, nullptr, nullptr, nullptr,
         false},
        {caption(481), nullptr, calc->act_line, "CalculationOfCTLiabilityACTSetOff", money, year, false},
    };
    // Here the rows really printed are counted, as the calculator's number of reliefs is not
    // consulted; the closing lines below depend on this count.
    int added = 0;
    for (const DeductionItem& item : items)
        if (AddDeductionItem(rows, item, kFirst, Layout14D2Zero, prefix)) ++added;
    // A single relief acts as its own total: it gets a double line in the first column and no
    // total row. With two or more, a single line closes the items and the tagged total follows in
    // the second column. With none, no line is drawn.
    if (added == 1) {
        rows.Double(kFirst);
    } else if (added > 1) {
        rows.Single(kFirst);
        Tag(NoteRows::Amount(rows.Row(), kSecond, calc->reliefs_total, Layout14D2Zero), kTotalReliefsInTermsOfTax,
            report->PlusSignAttributes.get(), year, true);
        rows.Double(kSecond);
    }
}

// ---- Charges paid --------------------------------------------------------------------------------------------------

void CCorpTaxSectionChargesPaidNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcChargesPaid* calc = data.chargesPaid;
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs()) return;
    // A client with multiple trades gets the note even when both figures are nil; otherwise
    // charges of the period or trading charges brought forward are needed.
    if (IsNil(calc->total_charges) && IsNil(calc->trading_charges_bf) && calc->has_multiple_trades == 0) return;
    StartNote(report, SectionKey::ChargesPaid, " CHARGES PAID", " - Charges Paid");
    const ChargesRows charges(*report, data, *calc);
    // Charges brought forward can justify the note by themselves. With total charges of 0 and 200
    // brought forward, this table is skipped and only the movement is printed.
    if (!IsNil(calc->total_charges)) {
        CXBRLTable* table = CreateTable();
        AddDescriptionColumn(table);
        AddTotalMoneyColumn(table);
        AddTotalMoneyColumn(table);
        charges.PrintChargeRows(table);
    }
    // Exactly one form of the movement is printed: the company-wide one in two money columns, or
    // one row per trade in six.
    CXBRLTable* movement = CreateTable();
    if (calc->has_multiple_trades == 0) {
        AddDescriptionColumn(movement);
        // Trading must be created before non-trading, because PrintChargesMovement writes to them
        // as columns 1 and 2.
        movement->CreateColumn(kMoneyWidth, 20)->AddToHeading("Trading Charges");
        movement->CreateColumn(kMoneyWidth, 20)->AddToHeading("Non Trading Charges");
        charges.PrintChargesMovement(movement);
    } else {
        // This column takes the trade names but has the width of a money column, not that of a
        // description column, and six more columns follow it. Its empty heading keeps it as column
        // 0, so the headings below start at index 1.
        movement->CreateColumn(kMoneyWidth, 16)->AddToHeading("");
        for (const char* heading : {"Brought forward", "Arising", "Less: Utilised", "Less: Surrendered to group",
                                    "Unavailable for carry forward", "Carry forward"})
            movement->CreateColumn(kMoneyWidth, 20)->AddToHeading(heading);
        charges.PrintTradeChargesMovement(movement);
    }
}
