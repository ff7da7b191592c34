// The note " SUMMARY OF ADVANCE CORPORATION TAX" of a CTAP: the ACT available, how much of it is set off against
// corporation tax (the maximum set-off apportioned at the ACT cut-off date and reduced by shadow ACT) and the
// surplus left after any carry-back. A plain table: nothing of it is tagged.

#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "recordstore/kqhelpers.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {

// The money columns' heading, a pound sign in UTF-8.
const std::string kPoundHeading(kPoundSign);

// True for a negative amount as well, unlike the greater-than-zero test that decides which item
// rows print.
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

// One row of the table: a description and amounts or texts by column.
class RowBuilder {
public:
    explicit RowBuilder(CXBRLTable* table) : table_(table) {}
    // Each call starts a new row, so code that fills several columns of one line has to keep the
    // returned pointer, as the apportioned rows do.
    CXBRLTableRow* Row() { return table_->CreateRow(); }
    // A row with a description (none when empty) and an amount in `column` printed with the layout.
    void Amount(const std::string& text, int column, double amount, const CXBRLUsingString& layout) {
        CXBRLTableRow* row = Row();
        if (!text.empty()) row->AddValue(0, text);
        row->AddValue(column, amount)->SetUsingString(layout);
    }
    // The rule takes a row of its own and covers one column only; where two columns need a rule on
    // the same line, the row is built by hand.
    void Rule(int column) { Row()->AddValue(column, new CXBRLSingleLine()); }

private:
    CXBRLTable* table_;
};

}  // namespace

// Lays out the calculator's figures from the items down to the closing surplus, the rightmost
// column holding the running result. Both the calculator and its result record are needed, since
// the items come from the record and the set-off from the calculator; without either, or with no
// items, no note is registered.
void CCorpTaxSectionAdvanceCorporationTax::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPNo ctapNo = GetCTAPNo();
    const CTAPReportData* data = report->GetCTAPData(ctapNo);
    const CorpTaxCalcAdvanceCorporationTax* calc = data != nullptr ? data->advanceCorporationTax : nullptr;
    if (calc == nullptr || calc->act_item_count == 0 || calc->result_record == nullptr) return;
    const ctap_datastruct& result = *calc->result_record;

    const std::string note = report->RegisterNote(MakeCTAPNoteKey(ctapNo, "AdvanceCorporationTax"));
    CreateSubHeading(note + " SUMMARY OF ADVANCE CORPORATION TAX");
    SetSectionTitle("Note " + note + " - Summary Of Advance Corporation Tax");

    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    for (int c = 1; c <= 3; ++c) table->CreateColumn(10, 6)->AddToHeading(kPoundHeading);
    constexpr int c1 = 1, c2 = 2, c3 = 3;
    RowBuilder rows(table);
    const CXBRLUsingString& narrow = NarrowPenceZeroLayout;

    // The items, in the middle column when there are several to add up.
    const int m = calc->act_item_count == 1 ? c3 : c2;
    const struct {
        const char* text;
        double amount;
    } items[] = {{"Surplus ACT brought forward", result.act_bf},
                 {"Surplus ACT carried back", result.act_brought_back},
                 {"ACT on dividends paid in year", result.act_paid},
                 {"ACT written off", result.act_written_off}};
    for (const auto& item : items)
        if (kqdoubcmp(item.amount, 0.0) > 0) rows.Amount(item.text, m, item.amount, narrow);
    // A single item already stands in the last column, where it serves as the amount available, so
    // the rule and total are printed only when there are several items to add up.
    if (calc->act_item_count > 1) {
        rows.Rule(c3);
        rows.Amount("ACT available for offset", c3, calc->act_available_for_offset, narrow);
    }

    if (calc->set_off_below_available == 0) {
        rows.Amount("ACT utilised (Max setoff)", c3, calc->act_utilised, narrow);
        if (calc->restricted != 0)
            rows.Amount("Restricted to corporation tax outstanding", c3, result.act_set_off, narrow);
    } else {
        // The set-off is explained in one of two forms: one maximum at one rate when profit2 is
        // zero, or two maxima apportioned by days, side by side in columns 1 and 2.
        rows.Row()->AddValue(0, "ACT utilised:");
        const double shadow = calc->shadow_act_set_off;
        if (!NonZero(calc->profit2)) {
            // The maximum moves to the middle column only when shadow ACT is to be taken off it. A
            // maximum of 1,000 with shadow ACT of 300 prints both in column 2 and 700 in column 3;
            // without shadow ACT the 1,000 goes straight to column 3.
            rows.Amount(calc->rate_text, NonZero(shadow) ? c2 : c3, calc->maximum_set_off1, narrow);
            if (NonZero(shadow)) {
                rows.Amount("Less Shadow ACT", c2, shadow, narrow);
                rows.Rule(c3);
                rows.Amount("", c3, calc->maximum_set_off1 - shadow, narrow);
            }
        } else {
            CXBRLTableRow* days1 = rows.Row();
            days1->AddValue(0, "Apportioned Days");
            days1->AddValue(c1, calc->days_text1);
            rows.Amount(calc->set_off_text1, c1, calc->maximum_set_off1, narrow);
            CXBRLTableRow* days2 = rows.Row();
            days2->AddValue(0, "Apportioned Days");
            days2->AddValue(c2, calc->days_text2);
            rows.Amount(calc->set_off_text2, c2, calc->maximum_set_off2, narrow);
            if (NonZero(shadow)) {
                CXBRLTableRow* less = rows.Row();
                less->AddValue(0, "Less Shadow ACT");
                // Before the cut-off the whole deduction belongs to the first part and the second
                // shows N/A. This flag is tested first, so the other one counts only when this is
                // zero.
                if (calc->before_cut_off != 0) {
                    less->AddValue(c1, calc->shadow_act1);
                    less->AddValue(c2, "N/A");
                } else if (calc->straddles_cut_off != 0) {
                    less->AddValue(c1, "N/A");
                    less->AddValue(c2, calc->shadow_act2)->SetUsingString(narrow);
                } else {
                    // The first part absorbs shadow ACT up to its own maximum and the second takes
                    // the excess, never below zero. With a first maximum of 600, shadow ACT of
                    // 1,000 splits into 600 and 400, and shadow ACT of 250 into 250 and 0.
                    const double first = calc->maximum_set_off1 < shadow ? calc->maximum_set_off1 : shadow;
                    const double rest = shadow - calc->maximum_set_off1;
                    less->AddValue(c1, first);
                    less->AddValue(c2, rest < 0 ? 0.0 : rest)->SetUsingString(narrow);
                }
                CXBRLTableRow* rules = rows.Row();
                rules->AddValue(c1, new CXBRLSingleLine());
                rules->AddValue(c2, new CXBRLSingleLine());
                CXBRLTableRow* remaining = rows.Row();
                // These remainders are the calculator's figures, not subtractions made here, so a
                // change to the split above does not alter them.
                remaining->AddValue(c1, calc->remaining_set_off1);
                remaining->AddValue(c2, calc->remaining_set_off2)->SetUsingString(narrow);
            }
            rows.Amount("Maximum ACT set off", c3, calc->maximum_act_set_off, narrow);
            if (calc->restricted != 0)
                rows.Amount("Restricted to corporation tax outstanding", c3, result.act_set_off, narrow);
        }
    }

    // With a carry-back the surplus appears twice under the same description: here before the
    // carry-back, and again below as the closing figure.
    if (calc->carried_back != 0) {
        rows.Rule(c3);
        rows.Amount("Surplus ACT available", c3, calc->surplus_before_carry_back, narrow);
        rows.Amount("ACT carried back", c3, result.act_carried_back, narrow);
    }
    // The closing surplus ends the note on each path through the set-off, and is the one amount
    // printed with the currency layout.
    rows.Rule(c3);
    rows.Amount("Surplus ACT available", c3, calc->surplus_act_available, PenceCurrencyLayout);
    rows.Row()->AddValue(c3, new CXBRLDoubleLine());
}
