// The deferred tax reports: accelerated capital allowances, the summary of timing differences with the deferred tax
// provision, and the reconciliation of the tax charge.
#include "outputs/schedules/deferred_tax/DeferredTaxReports.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/FunctionalCurrency.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"
#include "sharedstrings/StringTableDEvu.h"
#include "suite/hostservices.h"
#include "winctl/boxes.h"

namespace {

// Prints three deferred tax reports through one shared frame. Each public entry point first
// recalculates its figures into the period's stored block, then hands a body function to
// RunDeferredTaxReport, which asks for the output, opens the report, runs the body and closes the
// report. The bodies read the stored blocks, so calculating and loading must come first; they
// select column sets by way of a ColumnSets object that destroys them at the end. The summary also
// turns the timing difference rows into a provision with CalculateDeferredTaxProvision. The client
// record g_CTaxCurrency supplies dates and references throughout.
constexpr const char* kOrdinary = "de:0 ne:ns ne:br ro:ne co:ye ze:bl";
constexpr const char* kFinal = "de:0 ne:ns ne:br ro:ne co:ye ze:ni cs:uk";
constexpr const char* kSummaryUpper = "de:0 ne:br ro:ne co:ye ze:da";
constexpr const char* kSummaryTotals = "de:0 ne:br ro:ne co:ye ze:ni";
constexpr const char* kRate = "de:2 ne:br ro:ne co:ye";
// The summary uses this one code to set the current CTAP, load the timing differences and read the
// deductions, so that all three concern the same CTAP.
constexpr std::int32_t kFirstCTAPCode = 6;
constexpr const char* kPound = "\u00a3";
// Shared by the two reconciliation column sets and by FittedCaption, so that captions break at the
// width the column really has.
constexpr std::uint16_t kReconciliationCaptionWidth = 58;

// A column of a set: id, width, justification (1 left, 2 right, 4 centred), attribute and the second spacing value.
constexpr RP_COLUMN_ROW Column(std::uint16_t id, std::uint16_t width, std::uint8_t justification,
                               std::uint32_t attribute, std::uint8_t spacing = 10) {
    // The initialiser is positional and must follow the field order of RP_COLUMN_ROW. The literal
    // values are common to all columns; the spacing differs only where a caller passes it, as the
    // 11 of two summary label columns.
    return RP_COLUMN_ROW{id, width, 1, 10, spacing, justification, 4, attribute};
}
// Ends each array below. Make passes rp_columnset the array's address and zeros, never its length,
// so a new set needs this row too.
constexpr RP_COLUMN_ROW kEnd{0, 0, 0, 0, 0, 0, 0, 0};

const RP_COLUMN_ROW kAcaHeadings[] = {Column(1000, 22, 1, 0), Column(1001, 16, 4, 0), Column(1002, 16, 4, 0),
                                      Column(1003, 16, 4, 0), kEnd};
// Same ids and widths as the headings, so figures stand under their heading; only the
// justification (right instead of centred) and the attribute differ.
const RP_COLUMN_ROW kAcaFigures[] = {Column(1000, 22, 1, 1), Column(1001, 16, 2, 1), Column(1002, 16, 2, 1),
                                     Column(1003, 16, 2, 1), kEnd};
const RP_COLUMN_ROW kSummarySections[] = {Column(1000, 29, 1, 0, 11), Column(1001, 18, 2, 0), Column(1002, 18, 2, 0),
                                          Column(1003, 13, 2, 0), kEnd};
// The summary's date headings are as wide as a date ("30 September 2024") and a space, so that two never meet; the
// provision lines' labels and the reconciliation's captions have room for their longest text.
const RP_COLUMN_ROW kSummaryHeadings[] = {Column(1000, 29, 1, 0, 11), Column(1001, 18, 4, 0), Column(1002, 18, 4, 0),
                                          Column(1003, 11, 4, 0), kEnd};
const RP_COLUMN_ROW kSummaryFigures[] = {Column(1000, 29, 1, 0), Column(1001, 18, 2, 1), Column(1002, 18, 2, 1),
                                         Column(1003, 13, 2, 1), kEnd};
// The label and rate columns, 20 and 9 wide, together fill the 29 of the summary's label column.
// Each figure column therefore has an id one higher than the summary column it stands under: 1002
// here lies below 1001 there.
const RP_COLUMN_ROW kProvisionLines[] = {Column(1000, 20, 1, 1), Column(1001, 9, 1, 1),  Column(1002, 18, 2, 1),
                                         Column(1003, 18, 2, 1), Column(1004, 13, 2, 1), kEnd};
const RP_COLUMN_ROW kReconciliationHeading[] = {Column(1000, kReconciliationCaptionWidth, 1, 64),
                                                Column(1001, 15, 4, 0), kEnd};
const RP_COLUMN_ROW kReconciliationFigures[] = {Column(1000, kReconciliationCaptionWidth, 1, 1), Column(1001, 15, 2, 1),
                                                kEnd};
const RP_COLUMN_ROW kCurrencyNote[] = {Column(1000, 80, 1, 1), kEnd};

// The column sets a report made, destroyed when it ends.
class ColumnSets {
public:
    // Creates a set and remembers its handle for the destructor, but does not select it; the
    // caller does that. Each call makes a new set, even for rows used before.
    std::uint16_t Make(const RP_COLUMN_ROW* rows) {
        const std::uint16_t handle = rp_columnset(0, rows, 0, 0, 0);
        if (count_ < kMax) handles_[count_++] = handle;
        return handle;
    }
    // Deselects the current set first, so that no set is destroyed while selected. Zero handles
    // are skipped. The object owns its handles, which is why the bodies take it by reference: a
    // copy would destroy them a second time.
    ~ColumnSets() {
        rp_selectset(0);
        for (int i = 0; i < count_; ++i)
            if (handles_[i] != 0) rp_destroyset(handles_[i], 0);
    }

private:
    // Must cover the largest number of Make calls in one report. The summary makes seven, the
    // other two at most three each with the currency note.
    static constexpr int kMax = 12;
    std::uint16_t handles_[kMax] = {};
    int count_ = 0;
};

// A month outside 1 to 12 leaves the name empty instead of reading past the table. The buffer
// holds the longest month name between two numbers of full int length.
std::string DateHeading(long day) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    int d = 0, m = 0, y = 0;
    int_to_date(day, &d, &m, &y);
    char text[40];
    std::snprintf(text, sizeof text, "%d %s %d", d, m >= 1 && m <= 12 ? kMonths[m - 1] : "", y);
    return text;
}
// The end of the current CTAP, or the end of the period when that CTAP has no end date (day number
// 0).
std::string CurrentYearHeading() {
    const long end = g_CurrentCTAPData.ctap_end.GetDay() != 0 ? g_CurrentCTAPData.ctap_end.GetDay()
                                                              : g_CTaxCurrency.period_end.GetDay();
    return DateHeading(end);
}
// The comparative column is dated the day before the period starts: a period from 1 October 2023
// gives "30 September 2023".
std::string ComparativeHeading() { return DateHeading(g_CTaxCurrency.period_start.GetDay() - 1); }

// Draws a rule in each listed column of the selected set. The flush comes once, after the loop, so
// that the rules share one line. The bodies use style 1 above a total and style 2 below it.
void Rules(int style, std::initializer_list<int> columns) {
    for (int c : columns) {
        rp_gotocolumn(c);
        rp_printIBM(style, -1, 1);
    }
    rp_flushlb();
}

// Prints nothing when the posting currency is 0. Otherwise it leaves its own one-column set
// selected, so a body that goes on to print columns afterwards must select its set again.
void CurrencyNote(ColumnSets& sets) {
    if (CAccountTotalHelper::GetPostingCurrency() == 0) return;
    rp_print("\n");
    rp_selectset(sets.Make(kCurrencyNote));
    rp_print("%s%a\n", GetReportCurrencyConversionNote("Figures").c_str(), 0);
}

// The frame every deferred tax report shares: the output chosen, the report run begun and registered under its
// number, the body printed, and the run ended (the wrapper hears the end also when nothing was printed).
template <class Body>
void RunDeferredTaxReport(const std::string& title, const char* fileCode, int reportNumber, bool acceptOnlyOne,
                          Body body) {
    RP_INIT_t block{};
    strncpy2(block.title, title.c_str(), static_cast<int>(sizeof block.title));
    // The default file: the client's code and the report's, as the other reports name theirs.
    const std::string stem =
        std::string(g_CTaxCurrency.visible_id, strnlen(g_CTaxCurrency.visible_id, sizeof g_CTaxCurrency.visible_id)) +
        "-" + fileCode;
    // The client's code is read with strnlen, so a code that fills its whole field without a
    // terminator is not read beyond it. Code "ABC" and report "DTA" give "ABC-DTA".
    strncpy2(block.output_file, stem.c_str(), static_cast<int>(sizeof block.output_file));
    RP_SESSIONDATA session;
    GetSessionData(&session);
    const PMCO_INT_REF key = g_CTaxCurrency.client_ref;
    const int chosen = rp_selectoutput_withdefaultfilenames("KQ REPORT", &session, &block, 1, 0, 0, &key, 0);
    // The accelerated capital allowances report goes on only when the answer is exactly 1; the
    // other two accept any answer but 0.
    const bool goOn = acceptOnlyOne ? chosen == 1 : chosen != 0;
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (goOn && wrapper != nullptr) {
        wrapper->BeginReportRun(&block);
        wrapper->BeginReport(&block);
        rp_clearuserquit();
        if ((block.output_flags & kRpOutputShow) != 0) rp_initshow();
        // The client may have no CTAP; the period's own dates then stand in for the first CTAP's.
        const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
        const long start = first != nullptr ? first->ctap_start.GetDay() : g_CTaxCurrency.period_start.GetDay();
        const long end = first != nullptr ? first->ctap_end.GetDay() : g_CTaxCurrency.period_end.GetDay();
        // A period of one CTAP: the first CTAP's dates are the period's.
        wrapper->SetReportPeriod(reportNumber, g_CTaxCurrency.client_ref,
                                 GetNumberOfCTAPsInCurrentPeriod() > 1 ? g_CTaxCurrency.period_start.GetDay() : start,
                                 GetNumberOfCTAPsInCurrentPeriod() > 1 ? g_CTaxCurrency.period_end.GetDay() : end, 1);
        {
            // The inner scope ends the column sets before EndReport is called, while the report
            // they belong to is still open.
            ColumnSets sets;
            body(sets);
        }
        wrapper->EndReport();
        if (!wrapper->EndReportRun()) wp_messagebox(title.c_str(), "^eThe report could not be written.");
        return;
    }
    if (wrapper != nullptr) wrapper->EndReport();
}

// Prints one row, with a single spec for all three figures. In the format each @ takes a column id
// and each %ulf a double followed by its spec. The double parameters also turn the plain 0 of the
// callers into 0.0 before it reaches rp_print.
void AcaLine(const char* label, double c, double p, double m, const char* spec = kOrdinary) {
    rp_print("@%s@%ulf@%ulf@%ulf", 1000, label, 1001, c, spec, 1002, p, spec, 1003, m, spec);
    rp_flushlb();
}

void PrintAcceleratedCapitalAllowancesBody(ColumnSets& sets) {
    // Works on a copy that starts as zeros, so a missing block gives a report of zeros and the
    // stored block is not changed.
    AcceleratedCapitalAllowancesBlock b{};
    if (const AcceleratedCapitalAllowancesBlock* block = AcceleratedCapitalAllowancesOfPeriod()) b = *block;
    rp_selectset(sets.Make(kAcaHeadings));
    rp_print("@%s@%s@%s@%s\n\n\n", 1000, "", 1001, CurrentYearHeading().c_str(), 1002, ComparativeHeading().c_str(),
             1003, "Movement");
    rp_print("@%s@%s@%s\n\n", 1001, kPound, 1002, kPound, 1003, kPound);
    rp_selectset(sets.Make(kAcaFigures));
    // AcaLine has already flushed its row, so flushing again with nothing in the line leaves an
    // empty row.
    const auto blank = [] { rp_flushlb(); };
    AcaLine("NBV of assets per Accounts", b.nbv_per_accounts_c, b.nbv_per_accounts_p, 0);
    blank();
    // Deductions are negated for display only: a stored 5,000 is passed as -5,000. The subtotal
    // below is taken from the block, not added up here, and only the subtotal rows carry a
    // movement.
    AcaLine("Less NBV of non-qualifying assets", -b.nbv_non_qualifying_c, -b.nbv_non_qualifying_p, 0);
    blank();
    AcaLine("Less revaluation adjustments", -b.revaluation_c, -b.revaluation_p, 0);
    blank();
    AcaLine("Other adjustments", -b.other_adjustments_c, -b.other_adjustments_p, 0);
    Rules(1, {1001, 1002, 1003});
    AcaLine("NBV of qualifying assets", b.nbv_qualifying_c, b.nbv_qualifying_p, b.nbv_qualifying_m);
    Rules(2, {1001, 1002, 1003});
    rp_print("\n\n");
    AcaLine("WDV of qualifying assets", b.wdv_qualifying_c, b.wdv_qualifying_p, 0);
    blank();
    AcaLine("WDV of industrial buildings", b.wdv_industrial_buildings_c, b.wdv_industrial_buildings_p, 0);
    blank();
    AcaLine("Adjustments", -b.wdv_adjustments_c, -b.wdv_adjustments_p, 0);
    Rules(1, {1001, 1002, 1003});
    AcaLine("Total", b.adjusted_wdv_c, b.adjusted_wdv_p, b.adjusted_wdv_m);
    Rules(2, {1001, 1002, 1003});
    rp_print("\n\n");
    Rules(1, {1001, 1002, 1003});
    AcaLine("Excess of NBV over WDV", b.excess_c, b.excess_p, b.excess_m, kFinal);
    Rules(2, {1001, 1002, 1003});
    CurrencyNote(sets);
}

void SummaryLine(const char* label, double c, double p, double m, const char* spec) {
    rp_print("@%s@%ulf@%ulf@%ulf", 1000, label, 1001, c, spec, 1002, p, spec, 1003, m, spec);
    rp_flushlb();
}

void PrintSummaryBody(ColumnSets& sets) {
    AcceleratedCapitalAllowancesBlock aca{};
    if (const AcceleratedCapitalAllowancesBlock* block = AcceleratedCapitalAllowancesOfPeriod()) aca = *block;
    const double e = aca.excess_c, f = aca.excess_p;
    // The header and rows are those LoadTimingDifferences read before the report began. The list
    // is only walked here, not changed or freed.
    const TimingDifferencesHeader& h = TimingDifferencesStoredHeader();
    const TimingDifferenceRow* rows = GetTimingDifferenceRows();

    rp_selectset(sets.Make(kSummarySections));
    rp_print("@%s\n", 1000, "Summary of timing differences");
    rp_selectset(sets.Make(kSummaryHeadings));
    rp_print("@%s@%s@%s@%s\n", 1000, "", 1001, CurrentYearHeading().c_str(), 1002, ComparativeHeading().c_str(), 1003,
             "Movement");
    rp_print("@%s@%s@%s\n\n", 1001, kPound, 1002, kPound, 1003, kPound);
    rp_selectset(sets.Make(kSummaryFigures));
    // The row is left out only when both years are nil. With nothing this year and 100 last year
    // it still prints, with a movement of -100.
    if (kqdoubcmp(e, 0.0) != 0 || kqdoubcmp(f, 0.0) != 0) {
        SummaryLine("Accelerated capital allowances", e, f, e - f, kSummaryUpper);
        rp_flushlb();
    }
    rp_flushlb();
    for (const TimingDifferenceRow* r = rows; r != nullptr; r = r->next) {
        char description[41];
        strncpy2(description, r->description, static_cast<int>(sizeof description));
        // Closing comes before opening to match the headings, current year first; the movement is
        // closing less opening.
        SummaryLine(description, r->closing_balance, r->opening_balance, r->closing_balance - r->opening_balance,
                    kSummaryUpper);
        rp_flushlb();
    }
    Rules(1, {1001, 1002, 1003});
    // The stored header totals cover the rows alone, so the capital allowances excess is added to
    // each. Excesses of 1,000 and 800 with header totals 500, 300 and 200 give 1,500, 1,100 and
    // 400.
    SummaryLine("Total", e + h.total_closing, f + h.total_opening, (e - f) + h.total_movement, kSummaryTotals);
    Rules(2, {1001, 1002, 1003});
    rp_print("\n\n\n");

    (void)ReadDeductions(kFirstCTAPCode);  // brings the first CTAP's deductions up to date; its answer is not used
    const DeferredTaxProvision p = CalculateDeferredTaxProvision(rows, h, e, f);

    rp_selectset(sets.Make(kSummarySections));
    rp_print("@%s\n", 1000, "Deferred tax calculation");
    rp_selectset(sets.Make(kSummaryHeadings));
    rp_print("@%s@%s@%s@%s\n  ", 1000, "", 1001, "Rate", 1002, "Provision", 1003, "Total");
    rp_print("@%s@%s@%s@%s\n  ", 1000, "", 1001, "Movement", 1002, "Movement", 1003, "Movement");
    rp_print("@%s@%s@%s\n\n", 1001, kPound, 1002, kPound, 1003, kPound);
    rp_flushlb();

    // In this set 1002 stands under the "Rate Movement" heading and 1003 under "Provision
    // Movement". Each column lists the two provisions whose difference is printed beneath it.
    rp_selectset(sets.Make(kProvisionLines));
    const char* line = "@%s@%ulf%%@%ulf@%ulf\n";
    rp_print(line, 1000, "Closing provision @", 1001, h.current_rate, kRate, 1002, 0.0, kOrdinary, 1003, p.closing,
             kSummaryTotals);
    // The opening provision at the current rate belongs to both differences: less the provision at
    // last year's rate it gives the rate movement, and taken from the closing provision it gives
    // the provision movement.
    rp_print(line, 1000, "Opening provision @", 1001, h.current_rate, kRate, 1002, p.opening_current, kSummaryTotals,
             1003, p.opening_current, kSummaryTotals);
    rp_print(line, 1000, "Opening provision @", 1001, h.last_year_rate, kRate, 1002, p.opening_last, kSummaryTotals,
             1003, 0.0, kOrdinary);

    // Back to the four-column set, where 1001, 1002 and 1003 are the rate, provision and total
    // columns themselves. Each movement is repeated in the total column, which the last line adds
    // up.
    rp_selectset(sets.Make(kSummaryFigures));
    Rules(1, {1001});
    rp_print("@%s@%ulf@%ulf\n", 1000, "Rate movement", 1001, p.rate_movement, kSummaryTotals, 1003, p.rate_movement,
             kSummaryTotals);
    Rules(2, {1001});
    Rules(1, {1002});
    rp_print("@%s@%ulf@%ulf\n", 1000, "Provision movement", 1002, p.provision_movement, kSummaryTotals, 1003,
             p.provision_movement, kSummaryTotals);
    Rules(2, {1002});
    Rules(1, {1003});
    rp_print("@%s@%ulf\n", 1000, "Total movement", 1003, p.total_movement, kSummaryTotals);
    Rules(2, {1003});
    rp_print("\n\n\n");
}

// A caption longer than its column goes on two rows of the cell, broken at the last space that lets the first fit.
std::string FittedCaption(const char* label) {
    // A null label becomes an empty caption.
    std::string text = label != nullptr ? label : "";
    if (text.size() <= kReconciliationCaptionWidth) return text;
    // The search starts at index 58, as a space there still leaves 58 characters before it. "Loss
    // on ordinary activities multiplied by the rate of corporation tax in the UK" breaks at index
    // 53, before "corporation". A text without a space stays whole, a leading space is not used as
    // it would leave the first row empty, and only one break is made.
    const std::size_t space = text.rfind(' ', kReconciliationCaptionWidth);
    if (space != std::string::npos && space > 0) text[space] = '\n';
    return text;
}

void ReconciliationLine(const char* label, double figure, const char* spec = kOrdinary) {
    rp_print("@%s@%ulf\n\n", 1000, FittedCaption(label).c_str(), 1001, figure, spec);
}

void PrintReconciliationBody(ColumnSets& sets) {
    TaxChargeReconciliationBlock b{};
    if (const TaxChargeReconciliationBlock* block = TaxChargeReconciliationOfPeriod()) b = *block;
    rp_selectset(sets.Make(kReconciliationHeading));
    rp_print("@%s@%s\n\n", 1000, "", 1001, kPound);
    rp_selectset(sets.Make(kReconciliationFigures));
    // The sign chooses the captions only; a loss is printed with its stored sign, and a result of
    // nil takes the profit wording.
    if (kqdoubcmp(b.profit, 0.0) < 0) {
        ReconciliationLine("Loss on ordinary activities", b.profit);
        ReconciliationLine("Loss on ordinary activities multiplied by the rate of corporation tax in the UK",
                           b.profit_at_rate);
    } else {
        ReconciliationLine("Profit on ordinary activities", b.profit);
        ReconciliationLine("Profit on ordinary activities multiplied by the rate of corporation tax in the UK",
                           b.profit_at_rate);
    }
    ReconciliationLine("Effects of:", 0);
    ReconciliationLine("Expenses not deductible for tax purposes", b.effect_expenses_not_deductible);
    ReconciliationLine("Capital allowances for period in excess of depreciation", b.effect_capital_allowances_excess);
    ReconciliationLine("Utilisation of tax losses", b.effect_losses_utilised);
    ReconciliationLine("Rollover relief on profit on disposal of property", b.effect_rollover_relief);
    ReconciliationLine("Higher tax rates on overseas earnings", b.effect_overseas_higher_rates);
    ReconciliationLine("Adjustments to tax charge in respect of previous years", b.effect_previous_years);
    // The two freeform lines print whether or not they have a description, so a figure entered
    // without one still shows.
    ReconciliationLine(b.freeform_description_1, b.effect_freeform_value_1);
    ReconciliationLine(b.freeform_description_2, b.effect_freeform_value_2);
    Rules(1, {1001});
    ReconciliationLine("Current charge for period", b.current_tax_charge, kFinal);
    Rules(2, {1001});
    // The warning needs both a difference between the two charges and a zero has_profits_record. A
    // computed 12,000 against 12,500 in the accounts prints the warning and then the 12,500; an
    // accounts charge of zero is put in words instead.
    if (kqdoubcmp(b.current_tax_charge, b.accounts_tax_charge) != 0 && g_CTaxCurrency.has_profits_record == 0) {
        rp_print("\n");
        ReconciliationLine("Warning, Tax Charge does not match", 0);
        if (kqdoubcmp(b.accounts_tax_charge, 0.0) == 0)
            ReconciliationLine("Ruvizevo Duzedorada Tax Charge is Nil", 0);
        else
            ReconciliationLine("Ruvizevo Duzedorada Tax Charge is", b.accounts_tax_charge);
        rp_print("\n");
    }
    rp_print("\n\n");
    CurrencyNote(sets);
    rp_print("\n");
}

}  // namespace

DeferredTaxProvision CalculateDeferredTaxProvision(const TimingDifferenceRow* rows, const TimingDifferencesHeader& h,
                                                   double e, double f) {
    DeferredTaxProvision p;
    // Both rates are percentages, hence the divisions by 100 below.
    const double r1 = h.current_rate, r0 = h.last_year_rate;
    double closing = 0, opening = 0;
    for (const TimingDifferenceRow* r = rows; r != nullptr; r = r->next) {
        // Each row's tax is cut to a whole number, towards zero, before it is added: balances of
        // 1,050 and 333 at 19% give 199 and 63, so 262 and not 262.77.
        closing += std::trunc(r->closing_balance * r1 / 100);
        // Here the running total is rounded and cut, not the row's own tax, so each row is added
        // to a whole number and the order of the rows can affect the result.
        opening = std::trunc(kqround(opening + r->opening_balance / 100 * r1, 0, 2));
    }
    // The tax on the excess is added after the loop and keeps its fraction: an excess of 1,010 at
    // 19% adds 191.90 to the 262 above, giving 453.90.
    p.closing = closing + e * r1 / 100;
    p.opening_current = opening + f * r1 / 100;
    // Uses the header's opening total in one step without truncation, so it relies on that total
    // agreeing with the rows.
    p.opening_last = (f + h.total_opening) * r0 / 100;
    p.rate_movement = p.opening_current - p.opening_last;
    // Both provisions are rounded before the subtraction, so the movement is the difference of the
    // rounded figures. The rate movement above is left unrounded and enters the total as it is.
    p.provision_movement = BTSHFunctions::round(p.closing) - BTSHFunctions::round(p.opening_current);
    p.total_movement = p.provision_movement + p.rate_movement;
    return p;
}

void PrintAcceleratedCapitalAllowancesReport() {
    (void)CalculateAcceleratedCapitalAllowances();  // without a first CTAP's record the report prints zeros
    RunDeferredTaxReport(CStringTableDEvu::GetString(249).c_str(), "DTA", 9, true,
                         PrintAcceleratedCapitalAllowancesBody);
}

// Makes the first CTAP current before calculating and loading, and leaves it current afterwards.
// If the rows cannot be read, it stops with a message before any output is asked for.
void PrintSummaryOfTimingDifferencesReport() {
    g_CurrentCTAPCode = kFirstCTAPCode;
    (void)CalculateAcceleratedCapitalAllowances();  // as above
    if (!LoadTimingDifferences(kFirstCTAPCode)) {
        wp_messagebox("Deferred Tax Report", "^eThe timing differences could not be read.");
        return;
    }
    RunDeferredTaxReport("Deferred Tax Report", "DTS", 10, false, PrintSummaryBody);
}

// Calculates before the frame starts, since the body only reads the stored reconciliation block.
void PrintReconciliationOfTaxChargeReport() {
    (void)CalculateReconciliationOfTaxCharge();  // as above
    RunDeferredTaxReport("Final Deferred Tax Report", "DTR", 11, false, PrintReconciliationBody);
}
