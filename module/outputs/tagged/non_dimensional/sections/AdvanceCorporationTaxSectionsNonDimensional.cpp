// The summary of advance corporation tax and the shadow ACT calculation of a CTAP in the non-dimensional tagged
// computation: how surplus ACT and shadow ACT were used. Both read the CTAP's ACT calculator and, through it, the
// result record; both register the same note key and tag nothing.

#include <algorithm>

#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"

using namespace notesnd;

namespace {

// Cell indices of the money columns; the description is cell 0. The loop in ACTTable relies on the
// three being consecutive.
constexpr int kA = 1, kB = 2, kC = 3;

// The table of both notes: description, then columns A, B and C headed "£".
NoteRows ACTTable(CXBRLSection& section) {
    // Built from the public width constants because the column helpers of the section base are
    // protected and this is a free function. All three money columns take the inner spacing, the
    // right-most included.
    CXBRLTable* table = section.CreateTable();
    table->CreateColumn(CCorpTaxSectionCTAPNonDimensional::kDescriptionWidth,
                        CCorpTaxSectionCTAPNonDimensional::kDescriptionSpacing);
    for (int c = kA; c <= kC; ++c)
        table
            ->CreateColumn(CCorpTaxSectionCTAPNonDimensional::kMoneyWidth,
                           CCorpTaxSectionCTAPNonDimensional::kInnerMoneySpacing)
            ->AddToHeading(kPoundSign);
    // The returned NoteRows is the callers' only handle on the table; they add all their rows
    // through it.
    return NoteRows(table);
}

// The calculator of the CTAP when it can print: it has a result record to read.
const CorpTaxCalcAdvanceCorporationTax* ACTOf(const CTAPReportDataNonDimensional& data) {
    // Folds both missing cases, no calculator and no result record, into null. A caller that has
    // tested for null may therefore dereference result_record without a further test.
    const CorpTaxCalcAdvanceCorporationTax* calc = data.advanceCorporationTax;
    return calc != nullptr && calc->result_record != nullptr ? calc : nullptr;
}

}  // namespace

// ---- Summary of advance corporation tax ----------------------------------------------------------------------------

void CCorpTaxSectionAdvanceCorporationTaxNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CorpTaxCalcAdvanceCorporationTax* calc = ACTOf(CTAPDataOf(report));
    // No items means no note, and the test comes before StartNote so that no note is registered
    // for it.
    if (calc == nullptr || calc->act_item_count < 1) return;
    const ctap_datastruct& result = *calc->result_record;
    StartNote(report, SectionKey::AdvanceCorporationTax, " SUMMARY OF ADVANCE CORPORATION TAX",
              " - Summary Of Advance Corporation Tax");
    const NoteRows rows = ACTTable(*this);
    const CXBRLUsingString& layout = Layout14D2Zero;

    // The items stand in C when there is one, else in B to be added up in C.
    const int items = calc->act_item_count == 1 ? kC : kB;
    // The column was chosen from act_item_count, while each row is printed on its own amount. The
    // two agree only as long as the calculator counts an item exactly when its amount is above
    // nil, so a source added here must be counted there too.
    const struct {
        const char* label;
        double amount;
    } sources[] = {{"Surplus ACT brought forward", result.act_bf},
                   {"Surplus ACT carried back", result.act_brought_back},
                   {"ACT on dividends paid in year", result.act_paid},
                   {"ACT written off", result.act_written_off}};
    for (const auto& s : sources)
        if (IsAbove(s.amount)) rows.Item(s.label, items, s.amount, layout);
    // A single item already stands in C and serves as its own total, so the total is printed only
    // for several.
    if (calc->act_item_count > 1) {
        rows.Single(kC);
        rows.Item("ACT available for offset", kC, calc->act_available_for_offset, layout);
    }

    // Shared by both branches below, so that the restricted figure follows directly after
    // whichever utilisation line was printed. It prints nothing unless the calculator has set
    // restricted.
    const auto restriction = [&] {
        if (calc->restricted != 0)
            rows.Item("Restricted to corporation tax outstanding", kC, result.act_set_off, layout);
    };
    // The long form, with rates and shadow ACT, is needed only when the set-off falls below the
    // ACT available; otherwise one line states the amount utilised.
    if (calc->set_off_below_available != 0) {
        rows.Row("ACT utilised:");
        const double shadow = calc->shadow_act_set_off;
        // A nil profit2 means there is one part to show, on one line. Without shadow ACT the
        // maximum goes straight to C. With it the working moves to B and the net to C: a maximum
        // of 1000 and shadow ACT of 300 print as 1000 and 300 in B and 700 in C.
        if (IsNil(calc->profit2)) {
            rows.Item(calc->rate_text, IsNil(shadow) ? kC : kB, calc->maximum_set_off1, layout);
            if (!IsNil(shadow)) {
                rows.Item("Less Shadow ACT", kB, shadow, layout);
                rows.Single(kC);
                NoteRows::Amount(rows.Row(), kC, calc->maximum_set_off1 - shadow, layout);
            }
        } else {
            // Two parts: the first is worked in A and the second in B, each with its days above
            // its maximum set-off.
            rows.Row("Apportioned Days")->AddValue(kA, calc->days_text1);
            rows.Item(calc->set_off_text1, kA, calc->maximum_set_off1, layout);
            rows.Row("Apportioned Days")->AddValue(kB, calc->days_text2);
            rows.Item(calc->set_off_text2, kB, calc->maximum_set_off2, layout);
            const bool firstNA = calc->before_cut_off != 0, secondNA = calc->straddles_cut_off != 0;
            // With both flags set, or with nil shadow ACT, the whole deduction is left out, the
            // rules and the remaining set-offs included; the maximum in C then follows directly.
            // With one flag set, one column shows its part of the shadow ACT and the other "N/A".
            if (!IsNil(shadow) && !(firstNA && secondNA)) {
                CXBRLTableRow* less = rows.Row("Less Shadow ACT");
                if (firstNA) {
                    NoteRows::Amount(less, kA, calc->shadow_act1, layout);
                    less->AddValue(kB, "N/A");
                } else if (secondNA) {
                    less->AddValue(kA, "N/A");
                    NoteRows::Amount(less, kB, calc->shadow_act2, layout);
                } else {
                    // Shadow ACT is used against the first part up to its maximum and the excess
                    // falls on the second. With a first maximum of 300, shadow ACT of 500 prints
                    // as 300 and 200, and shadow ACT of 200 prints as 200 and 0. The lower bound
                    // of 0 keeps the second figure from going negative.
                    NoteRows::Amount(less, kA, std::min(shadow, calc->maximum_set_off1), layout);
                    NoteRows::Amount(less, kB, std::max(shadow - calc->maximum_set_off1, 0.0), layout);
                }
                rows.Singles(kA, kB);
                CXBRLTableRow* net = rows.Row();
                // The remaining set-offs are read from the calculator, not derived from the cells
                // above, so a change to the split has to be made there as well.
                NoteRows::Amount(net, kA, calc->remaining_set_off1, layout);
                NoteRows::Amount(net, kB, calc->remaining_set_off2, layout);
            }
        }
        // Reached from both the one-part and the two-part working, which leave the total in C to
        // this line.
        rows.Item("Maximum ACT set off", kC, calc->maximum_act_set_off, layout);
        restriction();
    } else {
        rows.Item("ACT utilised (Max setoff)", kC, calc->act_utilised, layout);
        restriction();
    }

    // A carry back adds a step: the surplus before it and the amount carried back, leading to the
    // closing surplus below. Without one, only the closing surplus is printed.
    if (calc->carried_back != 0) {
        rows.Single(kC);
        rows.Item("Surplus ACT available", kC, calc->surplus_before_carry_back, layout);
        rows.Item("ACT carried back", kC, result.act_carried_back, layout);
    }
    rows.Single(kC);
    // The closing line is printed in every case, even when nil, and is the only figure of this
    // note with the currency layout.
    rows.Item("Surplus ACT available", kC, calc->surplus_act_available, Layout16D2NilUK);
    rows.Double(kC);
}

// ---- Shadow ACT calculation ----------------------------------------------------------------------------------------

void CCorpTaxSectionShadowACTCalcNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CorpTaxCalcAdvanceCorporationTax* calc = ACTOf(CTAPDataOf(report));
    // The shadow items have their own count, so this note can appear without the summary, and the
    // summary without it.
    if (calc == nullptr || calc->shadow_item_count < 1) return;
    const ctap_datastruct& result = *calc->result_record;
    StartNote(report, SectionKey::AdvanceCorporationTax, " SHADOW ACT CALCULATION", " - Shadow ACT Calculation");
    const NoteRows rows = ACTTable(*this);
    const CXBRLUsingString& layout = Layout14D2Zero;

    const int items = calc->shadow_item_count == 1 ? kC : kB;
    // As in the summary, each source prints on its own amount while shadow_item_count picks the
    // column, so the list and the calculator's count must be kept in step.
    const struct {
        const char* label;
        double amount;
    } sources[] = {{"Shadow ACT brought forward", result.shadow_act_bf},
                   {"Shadow ACT brought back", result.shadow_act_brought_back},
                   {"Shadow ACT treated as paid in year", result.shadow_act_paid}};
    for (const auto& s : sources)
        if (IsAbove(s.amount)) rows.Item(s.label, items, s.amount, layout);
    // Printed for several items only; one item needs no total.
    if (calc->shadow_item_count > 1) {
        rows.Single(kA);
        rows.Item("Shadow ACT available for set off", kB, calc->shadow_act_available, layout);
    }
    // This line and the carried forward line are not tested for nil: once the note is printed,
    // both appear.
    rows.Item("Less shadow ACT utilised", kB, result.shadow_act_set_off, layout);
    rows.Single(kB);
    rows.Item("Shadow ACT carried forward", kB, calc->shadow_act_carried_forward, layout);
    rows.Single(kB);
}
