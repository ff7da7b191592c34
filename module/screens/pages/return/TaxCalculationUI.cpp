/*
 * Displays how the corporation tax of a CTAP is built up, by financial year and rate, and lets the
 * associated companies be keyed where the return asks for them. HeaderFill chooses the layout and
 * captions for the edition of the return and LinesFill recalculates and puts in the amounts. Save
 * stores the counts and recomputes, and runs before the page moves to another CTAP, opens a
 * related screen or closes after OK. The one static form and g_CurrentCTAPCode are shared by these
 * steps, so the global must name the CTAP whose figures are in the fields.
 */
#include "screens/pages/return/TaxCalculationUI.h"

#include <cstdio>
#include <string>
#include <vector>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "computation/ComputationCurrency.h"
#include "outputs/ct600/CT600MainPages.h"
#include "records/pages/framework/PageRecords.h"
#include "outputs/ct600/pages/framework/RelatedScreens.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxCalculation.h"
#include "recordstore/kqhelpers.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace {

// Declared early because Rows stores the addresses of both handlers in the field table.
long PickerChanged(long field, long, int event);
long ButtonPushed(long field, long, int event);

// Figures that are worked out carry this flag. What the user can act on is the two associated
// company counts, the picker and the buttons, besides the claims tick that SwitchSections
// disables.
constexpr unsigned kShown = FP_FLAG_PROTECT;

std::vector<fp_FIELDDEF> Rows() {
    std::vector<fp_FIELDDEF> rows = {
        {FPT_INTEGER, nullptr, nullptr, 4, kShown, kTCFirstYear},
        {FPT_INTEGER, nullptr, nullptr, 4, kShown, kTCSecondYear},
    };
    // Each year gives three rows of profit, rate and tax, so the two years add 18 fields to the 2
    // year fields above and the 17 below, 37 in all.
    for (const TaxCalculationRow* year : {kTCFirstYearRows, kTCSecondYearRows})
        for (int i = 0; i < 3; ++i) {
            rows.push_back({FPT_MONEY, nullptr, nullptr, 14, kShown, year[i].profit});
            rows.push_back({FPT_RATE, nullptr, nullptr, 6, kShown, year[i].rate});
            rows.push_back({FPT_MONEY, nullptr, nullptr, 14, kShown, year[i].tax});
        }
    const fp_FIELDDEF rest[] = {
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCCorporationTax},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCMarginalRelief},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCNetOfRelief},
        {FPT_TEXT, nullptr, nullptr, 10, kShown, kTCUnderlyingRate},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCMatched},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCTaxAtNCDRate},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCTaxAtUnderlyingRate},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCChargeable},
        {FPT_MONEY, nullptr, nullptr, 14, kShown, kTCFrankedInvestmentIncome},
        {FPT_BUTTON, ButtonPushed, nullptr, 0, 0, kTCEdit},
        {FPT_INTEGER, nullptr, nullptr, 4, kShown, kTCAssociatesYear1},
        {FPT_INTEGER, nullptr, nullptr, 4, FP_FLAG_NO_NEGATIVES, kTCAssociates1},
        {FPT_INTEGER, nullptr, nullptr, 4, kShown, kTCAssociatesYear2},
        {FPT_INTEGER, nullptr, nullptr, 4, FP_FLAG_NO_NEGATIVES, kTCAssociates2},
        {FPT_TICK, nullptr, nullptr, 1, 0, kTCClaimsTick},
        {FPT_BUTTON, ButtonPushed, nullptr, 0, 0, kTCNonCorporateDistributions},
        {FPT_LIST, PickerChanged, nullptr, 40, 0, kTCPicker},
    };
    rows.insert(rows.end(), std::begin(rest), std::end(rest));
    return rows;
}
// The form keeps a raw pointer into this vector and a count taken once, so g_rows has to be
// defined before g_form and must not grow afterwards, since a reallocation would leave the pointer
// dangling.
std::vector<fp_FIELDDEF> g_rows = Rows();
fp_FORMDEF g_form{kTaxCalculationDialog, g_rows.data(), static_cast<int>(g_rows.size()), nullptr, nullptr};

// Box labels of the twenty row fields in the order the earlier edition numbers them 43 to 62.
constexpr long kRowLabels[20] = {8018, 8022, 8026, 8031, 8041, 8044, 8047, 8050, 8053, 8056,
                                 8020, 8024, 8028, 8033, 8059, 8062, 8065, 8068, 8071, 8074};

// Groups of control ids that SwitchSections shows or hides together. They hold no window until
// EditTaxCalculation initialises them, and a new group has to be added to g_sections to be
// included in that.
HideableFormSection g_fii({7845, 7846, 7840, 7847, 7848, 7861});
HideableFormSection g_associates({7849, 7850, 7843, 7844, 7851, 7841, 7842});
HideableFormSection g_claimsTick({102, 7862, 103, 104});
// Appends the ids from..to, both ends included, to the list given: Range(8040, 8056, {8027})
// yields 8027 followed by 17 consecutive ids.
std::vector<long> Range(long from, long to, std::vector<long> before = {}) {
    for (long id = from; id <= to; ++id) before.push_back(id);
    return before;
}
HideableFormSection g_firstYearRows({Range(8040, 8056, {8027})});
HideableFormSection g_secondYearRow1({7859, 8019, 8020, 8010, 8023, 8024, 8012, 8029, 8028, 8014, 8032, 8033});
HideableFormSection g_secondYearRows({Range(8057, 8074)});
HideableFormSection g_ncdRows({22026, 17941, 22024, 22025, 22027, 17942, 22028, 22029, 22030, 17943, 22031,
                                22032, 22033, 17944, 22034, 22035, 22036, 17946, 22037, 22038, 17948});
HideableFormSection* const g_sections[] = {&g_fii,           &g_associates,       &g_claimsTick, &g_firstYearRows,
                                           &g_secondYearRow1, &g_secondYearRows, &g_ncdRows};

fp_DIALOG TaxCalculationDialog() {
    fp_DIALOG d{kTaxCalculationDialog, "Tax Calculation", {}};
    auto field = [&](long id, const char* caption) { d.controls.push_back({id, caption, fp_CONTROL_KIND::Field}); };
    field(kTCFirstYear, "Financial year");
    field(kTCSecondYear, "Financial year (second)");
    const char* names[3] = {"", " row 2", " row 3"};
    // The suffix makes each caption distinct: y = 1 and i = 2 give "Rate of tax FY2 row 3", while
    // the first row of a year carries the year alone.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 3; ++i) {
            const TaxCalculationRow& r = (y == 0 ? kTCFirstYearRows : kTCSecondYearRows)[i];
            const std::string suffix = std::string(y == 0 ? " FY1" : " FY2") + names[i];
            d.controls.push_back({r.profit, "Amounts of profits" + suffix, fp_CONTROL_KIND::Field});
            d.controls.push_back({r.rate, "Rate of tax" + suffix, fp_CONTROL_KIND::Field});
            d.controls.push_back({r.tax, "Tax" + suffix, fp_CONTROL_KIND::Field});
        }
    field(kTCCorporationTax, "Corporation Tax");
    field(kTCMarginalRelief, "Marginal relief for ring fence trades");
    field(kTCNetOfRelief, "Corporation tax net of marginal rate relief");
    field(kTCUnderlyingRate, "Underlying rate of corporation tax");
    field(kTCMatched, "Non-corporate contributions matched to profits");
    field(kTCTaxAtNCDRate, "Tax at non-corporation distributions rate");
    field(kTCTaxAtUnderlyingRate, "Tax at underlying rate on remaining profits");
    field(kTCChargeable, "Corporation Tax chargeable");
    field(kTCFrankedInvestmentIncome, "Franked investment income and foreign income dividends");
    field(kTCEdit, "Edit");
    field(kTCAssociatesYear1, "Financial year of the associated companies");
    field(kTCAssociates1, "Associated companies");
    field(kTCAssociatesYear2, "Second financial year of the associated companies");
    field(kTCAssociates2, "Associated companies in the second year");
    field(kTCClaimsTick, "Company claims starting rate, small companies rate or is claiming marginal relief");
    field(kTCNonCorporateDistributions, "&Non-Corporate Distributions");
    field(kTCPicker, "Corporation Tax Accounting Period");
    // These captions are registered empty because their wording depends on the edition of the
    // return; HeaderFill writes the texts through SetText.
    for (long id : kRowLabels) d.controls.push_back({id, "", fp_CONTROL_KIND::Static});
    for (long id : {8035L, 22023L, 22041L, 22020L, 22021L, 22039L, 8036L, 8037L, 8038L})
        d.controls.push_back({id, "", fp_CONTROL_KIND::Static});
    return d;
}
const fp_DIALOG_REGISTRATION kDialog{TaxCalculationDialog()};

void SetText(long control, const char* text) {
    // A control that the window does not have is skipped, so callers can name ids without checking
    // for them.
    if (HWND w = GetDlgItem(fp_formwpid(&g_form), static_cast<int>(control))) SetWindowTextA(w, text);
}
void Put(long id, double v) {
    fp_pokemoney(&g_form, id, v);
    fp_dispfield(&g_form, id);
}
void PutNumber(long id, long v) {
    fp_pokeinteger(&g_form, id, v);
    fp_dispfield(&g_form, id);
}

std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

void SwitchSections(std::int32_t code, bool earlier) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    // A CTAP without a result record is laid out like one that falls in a single financial year.
    // With fy2_days at 0 the second year is hidden, and from 1 day upwards it is shown.
    const bool oneYear = result == nullptr || result->fy2_days < 1;
    if (earlier) {
        const bool ringFenced = r != nullptr && kqdoubcmp(r->deductions_and_reliefs.RingFencedProfitsIncluded, 0.0) > 0;
        g_fii.Show();
        g_associates.Show();
        g_claimsTick.Show();
        // The tick is for display only: HeaderFill derives it from the rates and Save does not
        // read it.
        fp_disablefield(&g_form, kTCClaimsTick, 1, 0);
        // In the earlier edition the further rows of a year appear only when ring fence profits
        // are included, and those of the second year need a second year as well. The later edition
        // below shows them without regard to ring fence profits.
        g_firstYearRows.OnlyShowIf(ringFenced);
        fp_appearance(&g_form, kTCAssociatesYear2, oneYear ? 2 : 1, 2);
        fp_appearance(&g_form, kTCAssociates2, oneYear ? 2 : 1, 2);
        g_secondYearRow1.OnlyShowIf(!oneYear);
        g_secondYearRows.OnlyShowIf(!oneYear && ringFenced);
        g_ncdRows.Show();
    } else {
        // The version-3 return asks for the associated companies again once they share the limits (boxes 326 to
        // 328); the 51% group companies are the indicators page's.
        const bool associates = result != nullptr && AssociatedCompaniesShareLimits(result->ctap_end.GetDay());
        g_fii.Hide();
        g_associates.OnlyShowIf(associates);
        if (associates) {
            fp_appearance(&g_form, kTCAssociatesYear2, oneYear ? 2 : 1, 2);
            fp_appearance(&g_form, kTCAssociates2, oneYear ? 2 : 1, 2);
        }
        g_claimsTick.Hide();
        g_firstYearRows.Show();
        g_secondYearRow1.OnlyShowIf(!oneYear);
        g_secondYearRows.OnlyShowIf(!oneYear);
        g_ncdRows.Hide();
    }
}

// The associated companies of each financial year as the CTAP's result record keeps them.
void PutAssociates(std::int32_t code) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return;
    PutNumber(kTCAssociatesYear1, result->fy1_year);
    PutNumber(kTCAssociates1, static_cast<long>(result->associates_fy1));
    // The second year is derived, not read: an fy1_year of 2014 puts 2015 here, even when the CTAP
    // has no days in that year.
    PutNumber(kTCAssociatesYear2, result->fy1_year + 1);
    PutNumber(kTCAssociates2, static_cast<long>(result->associates_fy2));
}

void HeaderFill(CTAPNo ctap) {
    const std::int32_t code = CodeOf(ctap);
    // PickerChanged, ButtonPushed and EditTaxCalculation take the CTAP to save from this global,
    // so it has to change together with the page's contents.
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    // Both reads come before SwitchSections, which tests the ring fence profits in the CTAP's
    // return record.
    ReadDeductionsAndReliefs(code);
    ReadTaxCalculation(code);
    FillCTAPPeriodCombo(code, &g_form, kTCPicker);
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    SwitchSections(code, earlier);
    if (!earlier) {
        // The counts are put in under the same test that SwitchSections uses to show them and Save
        // uses to store them; the three have to stay in step.
        if (const ctap_datastruct* result = GetCTAPDataForCTAP(code);
            result != nullptr && AssociatedCompaniesShareLimits(result->ctap_end.GetDay()))
            PutAssociates(code);
        SetText(8036, "Financial year (yyyy)");
        SetText(8037, "Amounts of profits");
        SetText(8038, "Rate of tax %");
        const std::pair<long, const char*> labels[] = {{8018, "330"}, {8022, "335"}, {8026, "340"}, {8031, "345"},
                                                       {8020, "380"}, {8024, "385"}, {8028, "390"}, {8033, "395"},
                                                       {8035, "430"}, {22023, "435"}, {22041, "440"}};
        for (const auto& [id, text] : labels) SetText(id, text);
        SetText(22020, "Corporation Tax");
        SetText(22021, "Marginal relief for ring fence trades");
        SetText(22039, "Corporation Tax chargeable");
        // The claims tick and the franked investment income belong to the earlier edition, so the
        // version-3 path ends before they are filled.
        return;
    }
    SetText(8036, "Financial years");
    SetText(8037, "Amounts of profit");
    SetText(8038, "Tax rates");
    // The first ten labels belong to the first year and the next ten to the second. For i = 0
    // control 8018 reads "43", and for i = 10 control 8020, where the second year begins, reads
    // "53".
    for (int i = 0; i < 20; ++i) SetText(kRowLabels[i], std::to_string(43 + i).c_str());
    SetText(8035, "63");
    SetText(22023, "64");
    SetText(22041, "70");
    SetText(22020, "Corporation tax");
    SetText(22021, "Marginal starting rate or small companies' relief");
    SetText(22039, "Corporation tax chargeable");
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr) return;
    // Without a result record there are no CTAP dates to test the rates against, and the tick is
    // left off.
    const bool claims = result != nullptr &&
                        CheckCT600RatesForPeriod(result->ctap_start.GetDay(), result->ctap_end.GetDay(), r);
    fp_setcheckbox(&g_form, kTCClaimsTick, claims ? 1 : 0);
    Put(kTCFrankedInvestmentIncome, r->tax_calculation.franked_investment_income);
    PutAssociates(code);
}

void FillYear(int yearIndex, const CT600Struct& r, const TaxCalculationRow (&rows)[3]) {
    TaxCalculationLines lines;
    BuildTaxCalculationLines(yearIndex, &r, &lines);
    // All three rows are zeroed first, because the year may have fewer lines than the CTAP shown
    // before. Two lines fill rows 1 and 2 and leave row 3 at zero.
    for (const TaxCalculationRow& row : rows) {
        Put(row.profit, 0.0);
        Put(row.rate, 0.0);
        Put(row.tax, 0.0);
    }
    int next = 0;
    for (const auto& [number, line] : lines) {
        // The page has three rows per year, so further lines are not displayed; this also keeps
        // the index inside the array.
        if (next >= 3) break;
        Put(rows[next].profit, line.profit);
        Put(rows[next].rate, line.rate);
        Put(rows[next].tax, line.tax);
        ++next;
    }
}

void LinesFill(CTAPNo ctap) {
    const std::int32_t code = CodeOf(ctap);
    // The tax and the deductions are worked out before the record is fetched, since the amounts
    // below are read from it.
    CalculateTaxChargeable(code);
    ReadDeductions(code);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    const CT600TaxCalculation& t = r->tax_calculation;
    // A year of 0 means the return has no lines for it, and its fields are then left as they are.
    if (t.main_lines.fy1_year != 0) {
        PutNumber(kTCFirstYear, t.main_lines.fy1_year);
        FillYear(0, *r, kTCFirstYearRows);
    }
    if (t.main_lines.fy2_year != 0) {
        PutNumber(kTCSecondYear, t.main_lines.fy2_year);
        FillYear(1, *r, kTCSecondYearRows);
    }
    const double relief = r->deductions.MarginalReliefRingFence;
    Put(kTCCorporationTax, t.corporation_tax);
    Put(kTCMarginalRelief, relief);
    // Derived for display only: tax of 20,000 less relief of 1,500 shows 18,500.
    Put(kTCNetOfRelief, t.corporation_tax - relief);
    const NonCorporateDistributionFigures ncd = GetNonCorporateDistributionFigures(*r, GetCTAPDataForCTAP(code));
    if (ncd.applies) {
        if (kqdoubcmp(ncd.underlying_rate, 0.0) != 0) {
            char text[32];
            // The field is a text one so that it can carry the percent sign: a rate of 19.5 reads
            // "19.50%".
            std::snprintf(text, sizeof text, "%.2lf%%", ncd.underlying_rate);
            fp_pokestring(&g_form, kTCUnderlyingRate, text);
        }
        Put(kTCMatched, ncd.profits_matched);
        Put(kTCTaxAtNCDRate, ncd.tax_at_ncd_rate);
        Put(kTCTaxAtUnderlyingRate, ncd.tax_at_underlying_rate);
    } else {
        Put(kTCMatched, 0.0);
        Put(kTCTaxAtNCDRate, 0.0);
        Put(kTCTaxAtUnderlyingRate, 0.0);
    }
    Put(kTCChargeable, t.corporation_tax_chargeable);
}

// Stores what the page keys (the associated companies of the earlier edition, and of a version-3 CTAP whose limits
// they share) and recomputes the CTAP. False (said in a box) when the recomputation could not store its records.
bool Save(std::int32_t code) {
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    CT600Struct* r = GetCT600StructForCTAP(code);
    // With no record to store into, this counts as success, so the page can still be left.
    if (result == nullptr || r == nullptr) return true;
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    if (earlier || AssociatedCompaniesShareLimits(result->ctap_end.GetDay())) {
        const auto keyed = [](long id) {
            const long n = fp_getinteger(&g_form, id);
            // A negative entry is stored as 0, which keeps the conversion to unsigned further down
            // from turning it into a huge count.
            return static_cast<std::int32_t>(n < 0 ? 0 : n);
        };
        const std::int32_t first = keyed(kTCAssociates1);
        // For version 3, a count keyed for a second year that has no days is dropped: with
        // fy2_days 0, a keyed 3 is stored as 0. The earlier edition keeps the 3.
        const std::int32_t second = result->fy2_days < 1 && !earlier ? 0 : keyed(kTCAssociates2);
        // A count keyed before the two were kept apart stood for the 51% group companies too: they keep it.
        if (!earlier && (first != result->associates_fy1 || second != result->associates_fy2))
            KeepGroupCompaniesApart(*result);
        // The counts go into both the result record and the return record, so that the two agree.
        // The group companies have to be dealt with before this, while the result still holds the
        // old counts.
        result->associates_fy1 = first;
        result->associates_fy2 = second;
        r->tax_calculation.fy1_associates = static_cast<std::uint32_t>(first);
        r->tax_calculation.fy2_associates = static_cast<std::uint32_t>(second);
    }
    // Copied after the counts are set, so that the current CTAP data carries them when the
    // recomputation starts. That runs even if no count was changed.
    g_CurrentCTAPData = *result;
    if (RecomputeCTAPAfterPageSave(code)) return true;
    wp_messagebox("Tax Calculation", "^eThe CTAP's figures could not be stored after the recomputation.");
    return false;
}

CTAPNo CTAPOfCode(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false); }

long PickerChanged(long field, long, int event) {
    if (event != FP_EXIT_CHOICE) return 0;
    const long line = fp_getinteger(&g_form, field);
    if (line < 0 || line > 3) return 0;
    const CTAPNo chosen = CCTAPEnumerationSupport::ComboIndexToCTAPNo(line);
    if (CodeOf(chosen) == g_CurrentCTAPCode) return 0;
    // The fields still show the CTAP being left, so its counts are stored first. If that fails,
    // the picker is filled again for the old CTAP and the page stays on it.
    if (!Save(g_CurrentCTAPCode)) {
        FillCTAPPeriodCombo(g_CurrentCTAPCode, &g_form, kTCPicker);
        return 0;
    }
    LinesFill(chosen);
    HeaderFill(chosen);
    return 0;
}

long ButtonPushed(long field, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    // Held in a local so that the page is filled again for the same CTAP, whatever the related
    // screen does to the global.
    const std::int32_t code = g_CurrentCTAPCode;
    // Saving first means that the related screen starts from the counts just keyed; if the store
    // fails, the screen is not opened.
    if (!Save(code)) return 0;
    if (field == kTCEdit) {
        OpenRelatedScreen("ShowFrankedInvestmentIncomeOptions", {});
        // Marks the CTAP as not computed, so that the call below has to work it out again with the
        // options just edited. The record is looked up anew after the related screen has closed.
        if (ctap_datastruct* result = GetCTAPDataForCTAP(code)) result->computed = 0;
        static_cast<void>(EnsureComputationCurrentFromPage());
        HeaderFill(CTAPOfCode(code));
    } else if (field == kTCNonCorporateDistributions) {
        OpenRelatedScreen("RunNCDDataEntryForPeriod", {});
        static_cast<void>(EnsureComputationCurrentFromPage());
        HeaderFill(CTAPOfCode(code));
        LinesFill(CTAPOfCode(code));
    }
    return 0;
}

}  // namespace

FP_FORMHANDLE TaxCalculationForm() { return &g_form; }

// The header goes first because it makes ctap the current CTAP and sets the layout that the lines
// are then put into.
void FillTaxCalculationPage(CTAPNo ctap) {
    HeaderFill(ctap);
    LinesFill(ctap);
}

bool EditTaxCalculation(CTAPNo ctap) {
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    // The sections need the window's handle, so they can be tied to it only once the form is open.
    for (HideableFormSection* s : g_sections) s->Initialise(fp_formwpid(&g_form));
    g_CurrentCTAPCode = CodeOf(ctap);
    FillTaxCalculationPage(ctap);
    bool confirmed = fp_proceasy(0, 0) != 0;
    // Saves the CTAP now shown, which may differ from ctap after a change of picker. It has to run
    // before fp_close because Save reads the counts from the form's fields. A failed store makes
    // the result false, although the page still closes.
    if (confirmed) confirmed = Save(g_CurrentCTAPCode);
    // Released while the window still exists, as the sections are static and are tied to a new
    // window the next time the page opens.
    for (HideableFormSection* s : g_sections) s->Uninitialise();
    fp_close();
    return confirmed;
}
