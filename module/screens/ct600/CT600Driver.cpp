/*
 * Prints the CT600 return for one CTAP: a selection form asks which pages are wanted, and the
 * ticks decide what is produced. RunCT600Driver opens the form, settles the CTAP, and then either
 * waits for the user or, when launched from the practice manager, goes straight on with the preset
 * ticks. A CTAP starting before the legislation date is printed as a facsimile, while a later one
 * goes through the electronic return options, with drill-down if a user is present. The current
 * and compute CTAP codes are shared globals that have to agree before anything is built. The form
 * stays open until the output is finished, because the builders read its ticks directly.
 */
#include "outputs/ct600/CT600Driver.h"

#include <cstring>
#include <ctime>
#include <string>

#include "bustax/bustaxerror.h"
#include "bustax/paths.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "records/pages/PageHelpers.h"
#include "computation/UIAccess.h"
#include "outputs/computation_report/TaxPostings.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600Page1.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/efiling/ElectronicReturnOptions.h"
#include "practice/storedreturns.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "forms/forms.h"
#include "screens/navigation/NavigationPanel.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/kqerror.h"
#include "useragent/useragent.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "records/client/ClientAddressTables.h"
#include "records/client/ClientReady.h"
#include "winctl/boxes.h"

namespace {

using namespace ct600form;

constexpr const char* kSource = "CT600Driver";
constexpr int kDialogId = 10052;
// The value of the Windows WM_INITDIALOG message.
constexpr UINT kInitDialog = 272;
// Indexed from 0 by the combo's row and by the launch's CTAP number less one, so the order of the
// codes matters to both.
constexpr std::int32_t kCTAPCodes[4] = {6, 7, 13, 14};

// Set for a run whose CTAP the practice manager's launch named: the navigation tree's choice does not replace it.
bool g_CTAPFromLaunch = false;

// Presets the ticks when the dialog is initialised, which happens while the form is being opened
// and so before the driver's next statement.
LRESULT CT600PrintSelectionFormProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message != kInitDialog) return 0;
    InitialiseCT600PrintSelection(true);
    return 1;
}

// Two ticks for the main return, two for each of twelve supplementary pages, the calculations tick
// and the CTAP list make 28. The form definition below repeats that number and has to change with
// it.
fp_FIELDDEF g_Fields[28] = {
    {FPT_TICK, &OnMainReturnTick, nullptr, 0, 0, kMainTick},
    {FPT_TICK, nullptr, nullptr, 0, 0, kMainBlank},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[0]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[0]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[1]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[1]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[2]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[2]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[3]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[3]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[4]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[4]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[5]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[5]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[6]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[6]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[7]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[7]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[8]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[8]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[9]},   {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[9]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[10]},  {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[10]},
    {FPT_TICK, &OnPageTick, nullptr, 0, 0, kPageTick[11]},  {FPT_TICK, nullptr, nullptr, 0, 0, kPageBlank[11]},
    {FPT_TICK, nullptr, nullptr, 0, 0, kPrintCalculations},
    {FPT_LIST, &OnCT600PrintCTAPChanged, nullptr, 40, 0, kCTAPCombo},
};
fp_FORMDEF g_CT600PrintSelectionForm{kDialogId, g_Fields, 28, nullptr, &CT600PrintSelectionFormProc};

const fp_DIALOG_REGISTRATION kDialog(fp_DIALOG{
    kDialogId,
    "Corporation Tax Self-Assessment Return Print",
    {
        {10080, "Which parts of the CT600 are to be printed?", fp_CONTROL_KIND::Static},
        {10081, "Blank?", fp_CONTROL_KIND::Static},
        {kMainTick, "CT600 &Main return"}, {kMainBlank, "Blank? (main return)"},
        {kPageTick[0], "CT600&A Loans to participators by close companies'"}, {kPageBlank[0], "Blank? (A)"},
        {kPageTick[1], "CT600&B Controlled foreign companies"}, {kPageBlank[1], "Blank? (B)"},
        {kPageTick[2], "CT600&C Group companies"}, {kPageBlank[2], "Blank? (C)"},
        {kPageTick[3], "CT600&D Insurance companies and friendly societies"}, {kPageBlank[3], "Blank? (D)"},
        {kPageTick[4], "CT600&E Charities and CASCs"}, {kPageBlank[4], "Blank? (E)"},
        {kPageTick[5], "CT600&F Tonnage tax"}, {kPageBlank[5], "Blank? (F)"},
        {kPageTick[6], "CT600&G Corporate venturing scheme"}, {kPageBlank[6], "Blank? (G)"},
        {kPageTick[7], "CT600&H Cross border royalty payments"}, {kPageBlank[7], "Blank? (H)"},
        {kPageTick[8], "CT600&I Ring fence trades"}, {kPageBlank[8], "Blank? (I)"},
        {kPageTick[9], "CT600&J Disclosure of tax avoidance scheme"}, {kPageBlank[9], "Blank? (J)"},
        {kPageTick[10], "CT600&K Restitution Tax"}, {kPageBlank[10], "Blank? (K)"},
        {kPageTick[11], "CT600&L Research and Development"}, {kPageBlank[11], "Blank? (L)"},
        {kPrintCalculations, "&Print the attached calculations?"},
        {10082, "Period details", fp_CONTROL_KIND::Group},
        {10083, "Corporation &Tax Accounting Period", fp_CONTROL_KIND::Static},
        {kCTAPCombo, "CTAP"},
    },
});

FP_FORMHANDLE Form() { return &g_CT600PrintSelectionForm; }

void Relabel(long id, const char* text) {
    if (fp_FORM* form = fp_formobject(Form())) form->set_control_text(id, text);
}

// The K row of the form, shown only for a CTAP that files the version-3 return.
HideableFormSection* g_KSection = nullptr;
// The section pointer is null outside a run, hence the test. The G row is never hidden but changes
// its meaning with the CTAP, so code that reads its tick has to check the date too.
void ShowVersion3Rows(bool post) {
    if (g_KSection != nullptr) post ? g_KSection->Show() : g_KSection->Hide();
    Relabel(kPageTick[kPageG], post ? "CT600G Northern Ireland" : "CT600&G Corporate venturing scheme");
}

// A blank copy makes sense only for a page that is to be printed. This function does not clear the
// blank tick itself, so readers have to combine it with the page's tick.
void EnableBlankTickForPage(long tick, long blank) {
    if (fp_getcheckbox(Form(), tick) == 1) EnableFormField(Form(), blank);
    else DisableFormField(Form(), blank);
}

// The tick and blank arrays run in parallel, so the position found in one gives the partner in the
// other. An id that is not a page tick gives 0.
long BlankOf(long tick) {
    if (tick == kMainTick) return kMainBlank;
    for (int i = 0; i < 12; ++i)
        if (kPageTick[i] == tick) return kPageBlank[i];
    return 0;
}

// Both codes move together: the return is built from the current one, while postings and attached
// calculations use the compute one. Setting only one would mix two CTAPs in a single run.
void TakeCTAPOfRun(std::int32_t code) {
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
}

CTAPNo NumberOf(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code); }

// The form's ticks as the facsimile print takes them.
void TakeSelection() {
    CT600PrintSelection chosen;
    chosen.main = fp_getcheckbox(Form(), kMainTick) == 1;
    // A blank tick counts only with its page ticked, so one left over from a page since unticked
    // is ignored.
    chosen.main_blank = chosen.main && fp_getcheckbox(Form(), kMainBlank) == 1;
    // Ten entries are passed to the facsimile, the pages A to J.
    for (int i = 0; i < 10; ++i) {
        chosen.page[i] = fp_getcheckbox(Form(), kPageTick[i]) == 1;
        chosen.blank[i] = chosen.page[i] && fp_getcheckbox(Form(), kPageBlank[i]) == 1;
    }
    g_CT600PrintSelection = chosen;
}

// The selection is taken first because the facsimile print reads it from the global, not from the
// form. If the report header cannot be prepared, nothing is printed.
void PrintFacsimileOfRun(RP_INIT_t* block) {
    TakeSelection();
    if (PrepareReportHeader(nullptr)) PrintCT600Facsimile(block, IsDetailedReturn(1));
}

bool AttachedCalculationsTicked() { return fp_getcheckbox(Form(), kPrintCalculations) == 1; }

std::clock_t g_RunStart = 0;

}  // namespace

FP_FORMHANDLE CT600PrintSelectionFormHandle() { return Form(); }

// A page is ticked when its choice is the always code, or when it is required and the choice is
// either 0 or the when-required code. Suppose those codes were 2 and 1: choice 2 ticks the page
// regardless, choices 0 and 1 tick it only with required equal to 1, and choice 3 never does.
bool PreTickCT600Page(std::uint16_t choice, std::int16_t required, std::uint16_t whenRequired, std::uint16_t always) {
    return (choice == whenRequired && required == 1) || choice == always || (choice == 0 && required == 1);
}

void InitialiseCT600PrintSelection(bool fromTree) {
    // The tree's choice is taken only as the form opens. After a change in the combo the caller
    // passes false, or the tree would undo the user's pick.
    if (fromTree && !g_CTAPFromLaunch && CorporationTaxTreeviewPanelExists())
        g_CurrentCTAPCode = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(GetSelectedTreeviewCTAP(), false));
    g_ComputeCTAPCode = g_CurrentCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(g_CurrentCTAPCode);
    // A summary that cannot be read leaves the choices the record holds.
    static_cast<void>(ReadSummary(g_CurrentCTAPCode));
    static_cast<void>(LoadCT600DataAndRequiredPages(false));  // always 0

    // Decides between the two layouts, and has to follow the choice of CTAP above. The labels set
    // from it also have to be renewed whenever the CTAP changes.
    const bool post = !CTAPStartsBeforeLegislationDate(g_CurrentCTAPCode);
    if (post) Relabel(kMainTick, "CT600 &Main return");
    else Relabel(kMainTick, DecideDetailedReturn(1) ? "CT600 &Main return (Detailed)" : "CT600 &Main return (Short)");
    ShowVersion3Rows(post);

    // Cleared first so that no tick from the previous CTAP survives. If there is no record, the
    // loop below stops at once and all twelve stay off.
    for (long tick : kPageTick) fp_setcheckbox(Form(), tick, 0);
    for (int page = 0; page < 12; ++page) {
        if (record == nullptr) break;
        const CT600PageChoiceCodes codes = CT600PageChoices(page);
        const bool on = PreTickCT600Page(record->summary.supplementary_page_included[page],
                                         record->summary.supplementary_page_required[page], codes.whenRequired,
                                         codes.always);
        fp_setcheckbox(Form(), kPageTick[page], on ? 1 : 0);
    }
    // Has to follow the loop above, since each blank box is enabled or disabled by the tick just
    // set beside it.
    for (int page = 0; page < 12; ++page) EnableBlankTickForPage(kPageTick[page], kPageBlank[page]);
}

long OnMainReturnTick(long field, long, int) {
    EnableBlankTickForPage(field, BlankOf(field));
    return 0;
}

long OnPageTick(long field, long, int) {
    EnableBlankTickForPage(field, BlankOf(field));
    return 0;
}

long OnCT600PrintCTAPChanged(long, long, int event) {
    // The list reports several kinds of event; only this one changes the CTAP, and the others
    // leave the form alone.
    if (event != 9) return 0;
    // The choice is read before the combo is refilled, because the refill is given the new current
    // code. The page ticks are then preset again, which discards ticks the user made for the
    // earlier CTAP.
    TakeCTAPOfRun(GetSelectedPrintCTAPCode());
    FillCTAPPeriodCombo(g_CurrentCTAPCode, Form(), kCTAPCombo);
    InitialiseCT600PrintSelection(false);
    return 0;
}

// Blank ticks and the calculations tick do not count, so asking for the calculations alone is
// treated as nothing selected.
bool AnyCT600PageTicked() {
    if (fp_getcheckbox(Form(), kMainTick) == 1) return true;
    for (long tick : kPageTick)
        if (fp_getcheckbox(Form(), tick) == 1) return true;
    return false;
}

// The combo's value is a row index, turned into a code through the table: row 2 gives 13. With no
// field, no value or an index outside 0 to 3 the answer is 6, the first CTAP's code.
std::int32_t GetSelectedPrintCTAPCode() {
    const int row = fp_fieldid2arrayelement(Form(), kCTAPCombo);
    const void* value = row >= 0 ? g_Fields[row].value : nullptr;
    const int index = value != nullptr ? *static_cast<const int*>(value) : -1;
    return index >= 0 && index < 4 ? kCTAPCodes[index] : 6;
}

bool SelectCT600CTAPFromCommandLine() {
    const CConfigInfo* config = GetConfigInfo();
    if (config == nullptr) {
        _BusTaxError(3, 386, 0, kSource, __LINE__);
        return false;
    }
    if (!BTLaunchedFromPM()) return false;
    // A launch has to name a CTAP from 1 to 4; number 3 selects code 13. For 0 or anything else an
    // error is reported, the current code is left unchanged and false lets the tree's choice
    // apply.
    const int number = config->GetCLICTAP();
    if (number >= 1 && number <= 4) {
        g_CurrentCTAPCode = kCTAPCodes[number - 1];
        return true;
    }
    if (number == 0) _BusTaxError(2, 386, 0, kSource, __LINE__);
    else _BusTaxError(1, 386, 0, kSource, __LINE__);
    return false;
}

void BuildCT600ReturnOptions(bool detailed, DrillDownRequest& request, CTAPNo ctap, bool flag, RP_INIT_t* block) {
    const std::int32_t code = g_CurrentCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    const bool niData = record != nullptr && record->northern_ireland.has_data != 0 &&
                        record->company_information.ni_trading_activity == 1;
    // The same row stands for corporate venturing on a CTAP before the legislation date, so its
    // tick means Northern Ireland only on a later one.
    const bool niTicked = fp_getcheckbox(Form(), kPageTick[kPageG]) == 1 && !CTAPStartsBeforeLegislationDate(code);
    if (niData || niTicked) {
        CTaxWarningMessages messages;
        // Returning here leaves the request's key empty, which RunDrilldownLoop takes as the end
        // of the view.
        if (messages.ConfirmNIDataCannotBeFiled(true)) return;
    }
    CElectronicTaxReturnOptionsModel model;
    model.SetCTAP(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    model.SetActiveReturnStatus(static_cast<std::uint32_t>(
        IsThereAnActiveReturn(g_CTaxCurrency.client_ref, GetCTAPEndDate(code), 1)));
    if (fp_getcheckbox(Form(), kMainTick) == 1) {
        // The refresh is called only when the return is not detailed, and its answer then picks
        // the code: true gives 43, false gives 42. A detailed return gives 42 without the refresh.
        const int pageCode = !detailed && RefreshCT600AfterPageSave(code) ? 43 : 42;
        model.AddReturnPage(pageCode, fp_getcheckbox(Form(), kMainBlank) == 1);
    }
    // The codes are not consecutive: page J at index 9 has 53, but K at index 10 has 59 and L has
    // 60. They cannot be worked out from the index.
    static constexpr int kPageCodes[12] = {44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 59, 60};
    for (int page = 0; page < 12; ++page)
        if (fp_getcheckbox(Form(), kPageTick[page]) == 1)
            model.AddReturnPage(kPageCodes[page], fp_getcheckbox(Form(), kPageBlank[page]) == 1);
    // Kept in local variables because GenerateReturn takes their addresses, so the globals are not
    // exposed to it through these two arguments.
    std::int32_t first = code;
    std::int32_t second = GetSelectedPrintCTAPCode();
    // The order of the tests matters. Nothing is generated without pages, and the key is looked at
    // only after GenerateReturn has had the request. A filled key means the user asked to drill
    // down, so the report is not yet complete.
    if (model.HasReturnPages() &&
        model.GenerateReturn(&g_CTaxCurrency, &first, &second, &g_CT600BStartRow, flag, &request) &&
        request.key.empty())
        ReportCompleted();
    RefreshDataMiningAfterRun(block, record, false);
}

void RunDrilldownLoop(RP_INIT_t* block, CTAPNo ctap) {
    // Remembered so that each rebuilt view runs in the mode the loop began with, whatever the
    // drill-down left in the shared status.
    const std::int32_t launchMode = g_CTaxCurrency.report_status;
    for (;;) {
        // A new request for each pass: a key kept from the last one would look like another
        // drill-down and the loop would not end.
        DrillDownRequest request;
        BuildCT600ReturnOptions(IsDetailedReturn(1), request, ctap, false, block);
        if (request.key.empty()) break;
        DrilldownHandler().Drilldown(request, ctap);
        // A client that cannot be read again ends the view: the return would show stale figures.
        if (!EnsureClientRefreshed()) break;
        g_CTaxCurrency.report_status = launchMode;
    }
}

void RefreshDataMiningAfterRun(RP_INIT_t* block, CT600Struct*, bool stopped) {
    if (IsSQLTimingActive()) {
        char text[96];
        std::snprintf(text, sizeof text, "Time Taken to run CT600 : %f\n",
                      static_cast<double>(std::clock() - g_RunStart) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    // The timing message above is shown even for a stopped run, but postings, data mining and
    // calculations are skipped.
    if (stopped) return;
    const std::int32_t code = g_ComputeCTAPCode;
    if (g_CTaxCurrency.report_status == 3) {
        WriteTaxPostingsToClientAccount(&g_CTaxCurrency, code);
        // A failed write is reported and does not hold back the attached calculations below.
        if (const std::int32_t status = RefreshDataMiningAfterRun(false); status != 0)
            _exgen_error(status, "The data-mining record of the CTAP could not be written", 0, kSource, __LINE__);
    }
    // The form is tested first because the tick is read from it; with the form closed no
    // calculations are produced.
    if (fp_isformopen(Form()) != 0 && AttachedCalculationsTicked()) {
        if (const ctap_datastruct* result = GetCTAPDataForCTAP(code)) g_CurrentCTAPData = *result;
        if (block != nullptr) strncpy2(block->title, "VARUDE", 16);
        // The report numbers its CTAPs by a different code, so the compute code is turned back
        // into a CTAP number first and converted from there.
        g_ReportCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1204Value(NumberOf(code)));
        static_cast<void>(PrepareReportOutput(8, nullptr));  // the computation reports its own outcome
    }
}

void RunCT600Driver(RP_INIT_t* block) {
    g_RunStart = std::clock();
    // Kept because the run overwrites both globals with the CTAP it prints; they are put back
    // after the form closes.
    const std::int32_t savedCurrent = g_CurrentCTAPCode;
    const std::int32_t savedCompute = g_ComputeCTAPCode;
    g_CTAPFromLaunch = SelectCT600CTAPFromCommandLine();
    HideableFormSection section({kPageTick[kPageK], kPageBlank[kPageK]});
    // Set before the form opens, since initialising the dialog already calls ShowVersion3Rows. The
    // section is a local object, so this pointer has to be cleared before the function returns.
    g_KSection = &section;
    if (fp_openVV(1, 0, Form()) != 0) {
        g_KSection = nullptr;
        g_CTAPFromLaunch = false;
        _exgen_error(0, "The CT600 print selection could not be opened", 0, kSource, __LINE__);
        return;
    }
    section.Initialise(fp_formwpid(Form()));
    // Repeated here because the section receives its window only in the line above, after the
    // dialog's own initialisation has made the first call.
    ShowVersion3Rows(!CTAPStartsBeforeLegislationDate(g_CurrentCTAPCode));
    if (!g_CTAPFromLaunch && CorporationTaxTreeviewPanelExists())
        g_CurrentCTAPCode = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(GetSelectedTreeviewCTAP(), false));
    g_ComputeCTAPCode = g_CurrentCTAPCode;
    FillCTAPPeriodCombo(g_CurrentCTAPCode, Form(), kCTAPCombo);
    static_cast<void>(DecideDetailedReturn(1));
    fp_setcheckbox(Form(), kMainTick, 1);
    // Called directly after the box is set from code, so that the blank box beside the main return
    // is enabled to match.
    static_cast<void>(OnMainReturnTick(kMainTick, 0, 2));

    auto produce = [&](std::int32_t code, bool once) {
        // Comes first because the builders read the global codes rather than the code given here.
        // A launched run builds the return once, with no drill-down, while an interactive one may
        // go round several times.
        TakeCTAPOfRun(code);
        if (!CTAPStartsBeforeLegislationDate(code)) {
            if (once) {
                DrillDownRequest request;
                BuildCT600ReturnOptions(IsDetailedReturn(1), request, NumberOf(code), false, block);
            } else {
                RunDrilldownLoop(block, NumberOf(code));
            }
        } else {
            PrintFacsimileOfRun(block);
        }
    };

    if (!BTLaunchedFromPM()) {
        for (;;) {
            // A result of 0 means the selection was cancelled, and nothing is produced. The loop
            // exists only for the case of nothing ticked, which returns the user to the form; a
            // completed print leaves it at the end of the first pass.
            if (fp_proc(0, 0) == 0) {
                wp_displaytrivial("CT600 print has been cancelled");
                // Nobody at the keyboard cancels the selection: the run is told why nothing was printed.
                if (ua::Agent().RunsUnattended())
                    _exgen_error(0,
                                 "The CT600 print selection asks which pages to print and nobody was there to "
                                 "choose: nothing was printed (a keying script can choose them; the internet-filing "
                                 "CT600, report row 10, prints without asking)",
                                 0, kSource, __LINE__);
                break;
            }
            if (!AnyCT600PageTicked()) {
                wp_messagebox("Nothing Selected", "^qNothing has been selected for the return print\n");
                continue;
            }
            produce(GetSelectedPrintCTAPCode(), false);
            if (!SetClientInUseForAllCTAPs(&g_CTaxCurrency))
                _exgen_error(0, "The client could not be marked in use for the period's CTAPs", 0, kSource, __LINE__);
            break;
        }
    } else if (!AnyCT600PageTicked()) {
        _BusTaxError(4, 386, 0, kSource, __LINE__);
    } else {
        // No one is asked here: the pages are those preset from the record together with the main
        // return ticked above, and the CTAP is the launch's or else the tree's.
        produce(g_CurrentCTAPCode, true);
    }

    // The section is released while its window still exists, and the pointer is cleared before the
    // section goes out of scope. Closing has to wait until here, as the output code above reads
    // the ticks.
    section.Uninitialise();
    g_KSection = nullptr;
    fp_close();
    g_CTAPFromLaunch = false;
    g_CurrentCTAPCode = savedCurrent;
    g_ComputeCTAPCode = savedCompute;
}

void PrintCT600(RP_INIT_t* block) { RunCT600Driver(block); }
