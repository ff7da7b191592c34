// Four per-CTAP notes of the dimensional tagged computation that the corporation tax summary refers to: the charges
// paid, the deductions specifically from non-trade profits, the deductions and reliefs set against total profits,
// and the reliefs and deductions in terms of tax. Each shows its calculator's figures and tags them in the CTAP's
// period.

#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "sharedstrings/StringTableDEvu.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

// The columns every one of these notes has: description, note, two money columns headed "£".
struct NoteTable {
    // The struct just carries the pointer beside the column indexes; it does not release the
    // table.
    CXBRLTable* table;
    static constexpr int kDescription = 0, kNote = 1, kFirst = 2, kSecond = 3;
};
// The order of the CreateColumn calls is what makes the indexes in NoteTable true, so a column
// added here means changing those constants too. The two spacings are left to the caller because
// the notes differ in them.
NoteTable CreateNoteTable(CXBRLSection& section, unsigned firstSpacing, unsigned secondSpacing) {
    CXBRLTable* table = section.CreateTable();
    table->CreateColumn(20, 17);
    table->CreateColumn(6, 10)->AddToHeading("Note");
    table->CreateColumn(10, firstSpacing)->AddToHeading(kPoundSign);
    table->CreateColumn(10, secondSpacing)->AddToHeading(kPoundSign);
    return NoteTable{table};
}

// A value cell with its layout.
CXBRLDataValue* AddCell(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout) {
    // The cell is returned so that a caller can chain SetTag to it; a caller that ignores the
    // result leaves the figure untagged.
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    return value;
}

// The kinds of charge in the order the donations table shows them, with the total that closes each group.
struct DonationGroup {
    // Compared with codes[3] of each charge row to decide which group the row belongs to.
    std::int32_t kind;
    const char* totalLabel;
    // A pointer to member lets this table be a compile-time constant with no calculator at hand;
    // the total is read later as calc.*group.total.
    double CorpTaxCalcChargesPaid::*total;
    const char* element;
    bool tradeContext;  // tagged in the trade context set's period (multiple-trade id 0), else the CTAP's
};
// The groups print in array order, which is not the order of the kind numbers: kind 1 comes first,
// then 0, then 5. Each kind stands here once, so no charge is listed twice. A new kind needs an
// entry of its own for its charges to be listed.
constexpr DonationGroup kDonationGroups[] = {
    {1, "Total Non-UK charitable donations", &CorpTaxCalcChargesPaid::non_uk_charitable_donations,
     kQualifyingCharitableDonationsToEEACharities, false},
    {0, "Total UK charitable donations", &CorpTaxCalcChargesPaid::uk_charitable_donations,
     kQualifyingCharitableDonationsToUKCharities, false},
    {5, "Total donations to UK CASC", &CorpTaxCalcChargesPaid::casc_donations, kQualifyingDonationsToUKCASC, false},
    {2, "Total other charges", &CorpTaxCalcChargesPaid::other_charges, kNon_qualifyingCharitableDonations, false},
    {3, "Total other donations", &CorpTaxCalcChargesPaid::other_donations, kAdjustmentsDonations, true},
    {4, "Total UK donations", &CorpTaxCalcChargesPaid::uk_donations, kQualifyingUKDonations, false},
};

}  // namespace

// The note has up to two tables: the donations by kind, then either one charges table for the CTAP
// or one with a row for each trade. Which of the two comes last depends on has_multiple_trades.
void CCorpTaxSectionChargesPaid::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcChargesPaid* calc = data != nullptr ? data->chargesPaid : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs()) return;
    // Having multiple trades is enough to keep the note even when both figures are nil. Otherwise
    // a charge of this period or one brought forward is needed, and without either no note number
    // is taken.
    if (IsNil(calc->total_charges) && IsNil(calc->trading_charges_bf) && calc->has_multiple_trades == 0) return;
    StartNote(report, "ChargesPaid", " CHARGES PAID", "Charges Paid");
    // Charges brought forward alone, with a nil total, skip the donations table and go straight to
    // the charges table below.
    if (!IsNil(calc->total_charges)) {
        CXBRLTable* table = CreateTable();
        table->CreateColumn(20, 17);
        table->CreateColumn(10, 4)->AddToHeading(kPoundSign);
        table->CreateColumn(10, 4)->AddToHeading(kPoundSign);
        AddDonations(report, *calc, table);
    }
    if (calc->has_multiple_trades != 0) AddTradeChargesTable(report, *calc);
    else AddChargesTable(report, *calc);
}

// Prints the charges of one kind and returns how many rows it made. AddDonations relies on that
// count to tell an empty group from one that needs a total.
int CCorpTaxSectionChargesPaid::AddChargeRowsOfKind(const CorpTaxCalcChargesPaid& calc, CXBRLTable* table,
                                                    std::int32_t kind) {
    int listed = 0;
    for (const ChargeRow& charge : calc.charge_rows) {
        // A nil amount is neither printed nor counted, so a group made up of nil charges counts as
        // empty. With amounts 100, 0 and 50 of the same kind, two rows are printed and 2 is
        // returned.
        if (IsNil(charge.amount) || charge.codes[3] != kind) continue;
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, charge.description);
        AddCell(row, 1, charge.amount, WholeAmountLayout);
        ++listed;
    }
    return listed;
}

void CCorpTaxSectionChargesPaid::AddDonations(CCorpTaxReportContext* report, const CorpTaxCalcChargesPaid& calc,
                                              CXBRLTable* table) {
    for (const DonationGroup& group : kDonationGroups) {
        if (AddChargeRowsOfKind(calc, table, group.kind) == 0) continue;  // a group without rows leaves no trace
        // The rule goes in the second test's wake, once the group is known to have rows, and
        // separates them from their total.
        AddSingleLineRow(table, 1);
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, group.totalLabel);
        // The context set decides which period the total is tagged in. The group that asks for a
        // trade context gets the one for trade id 0; the rest use the company's.
        const ContextSet* set = group.tradeContext
                                    ? report->GetUKTradeContextSet(static_cast<std::int32_t>(GetCTAPNo()), 0)
                                    : report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
        // The total comes from the calculator's member for this group, not from adding the rows
        // just listed. A missing context set is tested for before its period is asked, so SetTag
        // is then given a null context.
        AddCell(row, 1, calc.*group.total, WholeAmountLayout)
            ->SetTag(group.element, report->MoneyAttributes.get(),
                     set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr, nullptr, false);
        AddSingleLineRow(table, 1);
        // An empty row keeps the next group apart from this one's closing rule.
        table->CreateRow();
    }
}

// Sets trading and non-trading charges side by side, from the amount brought forward to the amount
// available to carry forward. Brought forward, arising and surrendered rows depend on their
// figures; the others are printed even when zero, so the closing balance has its lines above it.
void CCorpTaxSectionChargesPaid::AddChargesTable(CCorpTaxReportContext* report, const CorpTaxCalcChargesPaid& calc) {
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    table->CreateColumn(10, 20)->AddToHeading("Trading Charges");
    table->CreateColumn(10, 20)->AddToHeading("Non Trading Charges");
    constexpr int kTrading = 1, kNonTrading = 2;
    // A null label makes a row with an empty description, which the rows of rules need.
    const auto row = [table](const char* label) {
        CXBRLTableRow* r = table->CreateRow();
        if (label != nullptr) r->AddValue(0, label);
        return r;
    };
    // There is no non-trading figure to bring forward, so that column gets a fixed zero in the
    // dash layout. The same is done for the trading column of the surrendered row.
    if (IsAboveZero(calc.trading_charges_bf)) {
        CXBRLTableRow* r = row("Brought forward");
        AddCell(r, kTrading, calc.trading_charges_bf, WholeAmountZeroLayout);
        AddCell(r, kNonTrading, 0.0, InlineWholeDashLayout);
    }
    // Either column is enough to bring the row in: trading 0 with non-trading 400 still prints
    // both cells.
    if (IsAboveZero(calc.trading_charges_arising) || IsAboveZero(calc.non_trading_charges_arising)) {
        CXBRLTableRow* r = row("Arising");
        AddCell(r, kTrading, calc.trading_charges_arising, WholeAmountZeroLayout);
        AddCell(r, kNonTrading, calc.non_trading_charges_arising, WholeAmountZeroLayout);
    }
    CXBRLTableRow* utilised = row("Less: Utilised");
    AddCell(utilised, kTrading, calc.trading_charges_utilised, WholeAmountZeroLayout);
    // SetTag is chained to the second AddCell, so the non-trading cell is the tagged one and the
    // trading cell beside it is not. Taxonomy id 12 takes a different element from the others.
    AddCell(utilised, kNonTrading, calc.non_trading_charges_utilised, WholeAmountZeroLayout)
        ->SetTag(CCorpTaxReportContext::GetTaxonomyId() == 12 ? kChargesPaid : kQualifyingDonations,
                 report->MoneyAttributes.get(), CompanyPeriodContext(report), nullptr, false);
    // The surrendered amount is held negative, which is why the test is for below zero. A held
    // -250 prints as it stands, with its sign unchanged.
    if (IsBelowZero(calc.non_trading_charges_surrendered)) {
        CXBRLTableRow* r = row("Less: Surrendered to group");
        AddCell(r, kTrading, 0.0, InlineWholeDashLayout);
        AddCell(r, kNonTrading, calc.non_trading_charges_surrendered, WholeAmountLayout);
    }
    CXBRLTableRow* unavailable = row("Unavailable for carry forward");
    AddCell(unavailable, kTrading, calc.trading_charges_unavailable, WholeAmountZeroLayout);
    AddCell(unavailable, kNonTrading, calc.non_trading_charges_unavailable, WholeAmountZeroLayout);
    CXBRLTableRow* rule = row(nullptr);
    rule->AddValue(kTrading, new CXBRLSingleLine);
    rule->AddValue(kNonTrading, new CXBRLSingleLine);
    CXBRLTableRow* available = row("Available for carry forward");
    AddCell(available, kTrading, calc.trading_charges_available, WholeCurrencyLayout);
    // Non-trading charges are not carried forward, so this cell is a constant zero and does not
    // come from the calculator.
    AddCell(available, kNonTrading, 0.0, WholeCurrencyLayout);
    CXBRLTableRow* rules = row(nullptr);
    rules->AddValue(kTrading, new CXBRLDoubleLine);
    rules->AddValue(kNonTrading, new CXBRLDoubleLine);
}

// Turns the charges table on its side: the stages become the columns and each trade gets a row.
// The charges held under id 0 belong to no trade and are set apart at the end.
void CCorpTaxSectionChargesPaid::AddTradeChargesTable(CCorpTaxReportContext* report,
                                                      const CorpTaxCalcChargesPaid& calc) {
    CXBRLTable* table = CreateTable();
    table->CreateColumn(10, 16)->AddToHeading("");
    for (const char* heading : {"Brought forward", "Arising", "Less: Utilised", "Less: Surrendered to group",
                                "Unavailable for carry forward", "Carry forward"})
        table->CreateColumn(10, 20)->AddToHeading(heading);
    table->CreateRow()->AddValue(0, "Trade Charges")->SetBold();
    // Layouts and values are matched by position, and both must follow the order of the headings
    // above. Changing one of the three lists means changing the others, since entry c is printed
    // in column c + 1.
    const CXBRLUsingString* layouts[6] = {&WholeAmountZeroLayout, &WholeAmountZeroLayout, &WholeAmountZeroLayout,
                                          &InlineWholeDashLayout, &InlineWholeDashLayout, &WholeAmountZeroLayout};
    const TradeChargesRow* nonTrading = nullptr;
    for (const auto& [id, figures] : calc.trade_charges) {  // ascending ids
        // Id 0 comes up first but has to be printed last, so its figures are remembered by address
        // and the loop moves on. The pointer stays good because calc is const and outlives this
        // call.
        if (id == 0) {
            nonTrading = &figures;
            continue;
        }
        const CCorpTaxReportContext::Trade* trade = report->FindTrade(static_cast<long>(id));
        CXBRLTableRow* row = table->CreateRow();
        // Every id is one of the client's trades; one that is not is shown by its number.
        row->AddValue(0, trade != nullptr ? trade->GetName() : "Trade " + std::to_string(id));
        // The figures are copied in column order so that one loop can print them; column 0 is
        // already taken by the trade's name.
        const double values[6] = {figures.brought_forward, figures.arising,     figures.utilised,
                                  figures.surrendered,     figures.unavailable, figures.carry_forward};
        for (int c = 0; c < 6; ++c) AddCell(row, c + 1, values[c], *layouts[c]);
    }
    // Without an entry for id 0 the whole "Charges Paid" row is left out, along with the empty row
    // before it.
    if (nonTrading != nullptr) {
        table->CreateRow();
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, "Charges Paid")->SetBold();
        // Brought forward and carry forward are fixed zeros in the dash layout, as in the
        // single-trade table; the four middle columns come from the figures kept in the loop.
        AddCell(row, 1, 0.0, InlineWholeDashLayout);
        AddCell(row, 2, nonTrading->arising, WholeAmountZeroLayout);
        AddCell(row, 3, nonTrading->utilised, WholeAmountZeroLayout);
        AddCell(row, 4, nonTrading->surrendered, WholeAmountZeroLayout);
        AddCell(row, 5, nonTrading->unavailable, WholeAmountZeroLayout);
        AddCell(row, 6, 0.0, InlineWholeDashLayout);
    }
    table->CreateRow();
}

// Lists up to three items in the first money column and closes with their total in the second. The
// has_non_trade_profits_deductions flag decides whether the note exists, so rows and total need no
// further test of it.
void CCorpTaxSectionDeductionsNonTradeProfits::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcDeductions* calc = data != nullptr ? data->deductions : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs() ||
        calc->has_non_trade_profits_deductions == 0)
        return;
    StartNote(report, "DeductionsSpecificallyFromNonTradeProfits", " DEDUCTIONS SPECIFICALLY FROM NON-TRADE PROFITS",
              "Deductions Specifically From Non-Trade Profits");
    const NoteTable t = CreateNoteTable(*this, 6, 4);
    const CXBRLContext* period = CompanyPeriodContext(report);
    // The figures are held with the return's sign turned (a deduction is negative) and shown turned back.
    const auto row = [&](const char* label, double figure, const char* noteKey, const std::string& element,
                         const CXBRLAttributes* attributes) {
        // A nil figure leaves out its row, note reference and tag together.
        if (IsNil(figure)) return;
        CXBRLTableRow* r = t.table->CreateRow();
        r->AddValue(NoteTable::kDescription, label);
        if (noteKey != nullptr) AddNoteRef(r, NoteTable::kNote, noteKey);
        CXBRLDataValue* v = AddFigure(r, NoteTable::kFirst, -figure, WholeAmountZeroLayout);
        // An empty element means the figure is shown but not tagged. It is passed as a string, so
        // "" serves as the mark for this.
        if (!element.empty()) v->SetTag(element, attributes, period, nullptr, false);
    };
    // The attributes are chosen from the figure as held, before the row turns its sign: a held
    // -1200 is what GetSignedMoneyAttributes sees, while the cell shows 1200.
    row("Trading losses b/fwd against investment income", calc->trading_losses_against_investment_income, nullptr,
        kLossesBroughtForwardAgainstCertainInvestmentIncome,
        report->GetSignedMoneyAttributes(calc->trading_losses_against_investment_income));
    // This row is printed under every taxonomy but tagged from id 25 on; below that the empty
    // element keeps the tag off.
    row("Trading losses b/fwd against non trading income", calc->trading_losses_against_non_trading_income, nullptr,
        CCorpTaxReportContext::GetTaxonomyId() >= 25 ? kTradingLossesBroughtForwardSetAgainstTotalProfits : "",
        report->MoneyPlusSignAttributes.get());
    row("Non-trade deficits b/fwd against non trade income", calc->non_trade_deficits_against_non_trade_income,
        "DeficitsNonTradeLoans", kLoanRelationshipsNon_tradeDeficitsBroughtForward,
        report->GetSignedMoneyAttributes(calc->non_trade_deficits_against_non_trade_income));
    AddSingleLineRow(t.table, NoteTable::kFirst);
    // The total is printed even when a single row stands above it, unlike in the deductions and
    // reliefs note, where one item goes straight to the outer column.
    AddFigure(t.table->CreateRow(), NoteTable::kSecond, -calc->non_trade_profits_deductions, WholeAmountZeroLayout);
    AddDoubleLineRow(t.table, NoteTable::kSecond);
}

// Walks a fixed list of reliefs, prints those that are not nil and adds a total when the
// calculator counted more than one. The count also decides whether the note appears and where its
// figures stand.
void CCorpTaxSectionDeductionsAndReliefs::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcDeductionsAndReliefs* calc = data != nullptr ? data->deductionsAndReliefs : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs() || calc->line_count == 0) return;
    StartNote(report, "DeductionsAndReliefs", " DEDUCTIONS AND RELIEFS", "Deductions And Reliefs");
    const NoteTable t = CreateNoteTable(*this, 6, 4);
    const CXBRLContext* period = CompanyPeriodContext(report);
    // Two of the elements below depend on this: property losses and losses on intangible fixed
    // assets have other names under taxonomy id 12.
    const bool older = CCorpTaxReportContext::GetTaxonomyId() == 12;
    // One item counted: its figure stands in the outer column and there is no total.
    const int column = calc->line_count <= 1 ? NoteTable::kSecond : NoteTable::kFirst;
    using L = CorpTaxCalcDeductionsAndReliefs;
    // Array order is print order, while the line field picks the figure out of calc->lines, so
    // rows can be moved freely. A missing note is nullptr but a missing element is "", because its
    // first character is read without a null test. The unquoted shares row is recognised below by
    // comparing element pointers, so it must keep that very constant and not a literal with the
    // same text.
    const struct {
        int line;
        const char* label;
        const char* noteKey;
        const char* element;
    } rows[] = {
        {L::kUnquotedSharesLosses, "Losses on unquoted shares", nullptr, kUnlistedShareLossRelief},
        {L::kCVSLossRelief, "CVS Loss Relief", nullptr, kCorporateVenturingSchemeLossRelief},
        {L::kManagementExpenses, "Management expenses", "ManagementExpenses", ""},
        {L::kInterestDistributions, "Interest distributions", nullptr, ""},
        {L::kPropertyLosses, "Property losses", "MemoPropertyLosses",
         older ? kUKPropertyBusinessScheduleALossesUnderSection392AICTA : kUKPropertyBusinessLossesSetAgainstTotalProfits},
        {L::kNonTradeDeficits, "Non-trade deficits of this period", "DeficitsNonTradeLoans",
         kLoanRelationshipsNon_tradeDeficitsOfThisAP},
        {L::kCurrentYearTradingLosses, "Current year trading losses", nullptr, ""},
        {L::kIntangibleFixedAssetsLosses, "Non-trading losses on intangible fixed assets", nullptr,
         older ? kLossesOnIntangibleFixedAssets : kNon_tradingLossesOnIntangibleFixedAssets},
        {L::kLossesCarriedBack, "Losses carried back from later years", nullptr, kLossesBroughtForwardOrFromLaterPeriod},
        {L::kNonTradeCapitalAllowances, "Non trade capital allowances deducted from total profits", nullptr,
         kNon_tradeCapitalAllowances},
        {L::kManagementCapitalAllowances, "Capital allowance for the purposes of the management of the business",
         nullptr, ""},
    };
    for (const auto& r : rows) {
        const double figure = calc->lines[r.line];
        if (IsNil(figure)) continue;
        CXBRLTableRow* row = t.table->CreateRow();
        row->AddValue(NoteTable::kDescription, r.label);
        if (r.noteKey != nullptr) AddNoteRef(row, NoteTable::kNote, r.noteKey);
        // Figures are printed as held, with no turning of signs. The column was fixed before the
        // loop from line_count: a count of 1 gives column 3, a count of 4 gives column 2.
        CXBRLDataValue* v = AddFigure(row, column, figure, WholeAmountZeroLayout);
        // The taxonomy defines the relief for losses on unlisted shares at an instant: it is stated at the CTAP's end.
        const CXBRLContext* context = r.element == kUnlistedShareLossRelief ? CompanyEndContext(report) : period;
        // The context used here is the one chosen for this row, which hides the method's parameter
        // of the same name inside the loop.
        if (r.element[0] != '\0') v->SetTag(r.element, report->MoneyAttributes.get(), context, nullptr, false);
    }
    // With one item its own figure already stands in the outer column, so there is no total row
    // and kTotalDeductionsAndReliefs is not tagged.
    if (calc->line_count > 1) {
        AddSingleLineRow(t.table, NoteTable::kFirst);
        AddFigure(t.table->CreateRow(), NoteTable::kSecond, calc->total, WholeAmountZeroLayout)
            ->SetTag(kTotalDeductionsAndReliefs, report->MoneyAttributes.get(), period, nullptr, true);
        AddDoubleLineRow(t.table, NoteTable::kSecond);
    }
}

// This note goes by the total of the reliefs alone and does not consult the option that suppresses
// deductions and reliefs, as the other notes here do.
void CCorpTaxSectionTaxReliefsAndDeductions::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcCorporationTax* calc = data != nullptr ? data->corporationTax : nullptr;
    if (calc == nullptr || IsNil(calc->reliefs_total)) return;
    StartNote(report, "TaxReliefsAndDeductions", " RELIEFS AND DEDUCTIONS IN TERMS OF TAX",
              "Reliefs and Deductions in Terms of Tax");
    // The spacings are the other way round from the two deductions notes: 4 for the first money
    // column and 6 for the second.
    const NoteTable t = CreateNoteTable(*this, 4, 6);
    const CXBRLContext* period = CompanyPeriodContext(report);
    // The reliefs are held negative, as they reduce the tax, and printed as held.
    const struct {
        double figure;
        std::uint32_t caption;
        const char* noteKey;
        const char* element;
    } rows[] = {
        {calc->cvs_investment_relief_line, 492, nullptr,
         CCorpTaxReportContext::GetTaxonomyId() == 12 ? kCVSInvestmentRelief : ""},
        {calc->training_allowance_relief_line, 477, nullptr, ""},
        {calc->relief3_line, 478, nullptr, kDoubleTaxationRelief},
        {calc->relief4_line, 479, nullptr, ""},
        {calc->foreign_tax_claims_line, 480, "GroupReliefEUFTClaim", ""},
        {calc->act_line, 481, nullptr, kACTSetAgainstCorporationTax},
    };
    // Counted while printing, so the number of reliefs is not known when the first is placed. That
    // is why they all go in the first money column, even one standing alone.
    int shown = 0;
    for (const auto& r : rows) {
        if (IsNil(r.figure)) continue;
        ++shown;
        CXBRLTableRow* row = t.table->CreateRow();
        // The label is looked up by number in the string table rather than written here, so the
        // numbers in the list above must stay in step with that table.
        row->AddValue(NoteTable::kDescription, CStringTableDEvu::GetString(r.caption).c_str());
        if (r.noteKey != nullptr) AddNoteRef(row, NoteTable::kNote, r.noteKey);
        CXBRLDataValue* v = AddFigure(row, NoteTable::kFirst, r.figure, NarrowPenceZeroLayout);
        if (r.element[0] != '\0') v->SetTag(r.element, report->MoneyAttributes.get(), period, nullptr, false);
    }
    // With three reliefs shown, a single rule, the total in the second column and a double rule
    // follow. With one, its own figure is closed by a double rule in the first column, as a total
    // would only repeat it. With none, no rule is drawn.
    if (shown > 1) {
        AddSingleLineRow(t.table, NoteTable::kFirst);
        AddFigure(t.table->CreateRow(), NoteTable::kSecond, calc->reliefs_total, NarrowPenceZeroLayout);
        AddDoubleLineRow(t.table, NoteTable::kSecond);
    } else if (shown == 1) {
        AddDoubleLineRow(t.table, NoteTable::kFirst);
    }
}
