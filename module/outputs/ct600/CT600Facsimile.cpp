/*
 * Prints the CT600 facsimile, the internet filing copy of the return and the blank CT41G. Each
 * print reads its layouts together with the callback table, makes one layout current at a time and
 * hands a page range to taxi, while the callbacks fetch and fill the boxes. The callbacks take no
 * arguments, so globals carry the context: g_ComputeCTAPCode selects the CTAP, g_FacsimileLayout
 * the layout to fetch from and g_CT600BStartRow the first company of a page B copy. The list of
 * controlled foreign companies behind page B is also built, counted and freed here. Each print
 * that gets under way ends with lrd_reset and a current layout of 0.
 */
#include "outputs/ct600/CT600Facsimile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bustax/paths.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "outputs/ct600/CT600A.h"
#include "outputs/ct600/CT600B.h"
#include "outputs/ct600/CT600C.h"
#include "outputs/ct600/CT600D.h"
#include "outputs/ct600/CT600E.h"
#include "outputs/ct600/CT600F.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600G.h"
#include "outputs/ct600/CT600H.h"
#include "outputs/ct600/CT600J.h"
#include "outputs/ct600/CT600K.h"
#include "outputs/ct600/CT600I.h"
#include "outputs/ct600/CT600L.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "records/schedules/directors/Directors.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600Page1.h"
#include "outputs/ct600/ChargesAllowancesBoxes.h"
#include "outputs/ct600/LossesBoxes.h"
#include "outputs/ct600/OlderLayoutFormFilling.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "forms/forms.h"
#include "pages/return/DeductionsFormFilling.h"
#include "pages/return/IncomeGainsFormFilling.h"
#include "pages/return/TaxCalculationFormFilling.h"
#include "records/pages/return/OlderLayoutBoxes.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "bustax/TaxReturnOptions.h"
#include "reporting/WrapReporting.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/BoxHelper.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"

// Handle of the layout being printed, 0 between prints. The box callbacks read it, and UseLayout
// sets it.
int g_FacsimileLayout = 0;
CT600PrintSelection g_CT600PrintSelection;
// Head of a singly linked list that owns its rows: AppendControlledForeignCompany allocates them
// and FreeControlledForeignCompaniesList deletes them.
CT600BRow* g_ControlledForeignCompanies = nullptr;
// Points into the list above and owns nothing, so it must be cleared whenever the rows are
// deleted.
CT600BRow* g_CT600BStartRow = nullptr;
std::int32_t g_ControlledForeignCompaniesCode = 0;

namespace {

constexpr const char* kSource = "CT600Driver";
constexpr const char* kCT41GSource = "CT41GDriver";

// Stands in for group numbers 0 to 16, for which there are no boxes to fetch.
int NoBoxGroup() { return 0; }

// Pairs each function with its callback number. The numbers have gaps, 23 being followed by 25, so
// a number is not a position in the table. The entry with a null function closes it.
const TAXI_CALLBACK kCallbackTable[] = {
    {NoBoxGroup, 0}, {NoBoxGroup, 1}, {NoBoxGroup, 2}, {NoBoxGroup, 3}, {NoBoxGroup, 4}, {NoBoxGroup, 5},
    {NoBoxGroup, 6}, {NoBoxGroup, 7}, {NoBoxGroup, 8}, {NoBoxGroup, 9}, {NoBoxGroup, 10}, {NoBoxGroup, 11},
    {NoBoxGroup, 12}, {NoBoxGroup, 13}, {NoBoxGroup, 14}, {NoBoxGroup, 15}, {NoBoxGroup, 16},
    {FetchCompanyInformationBoxes, 17},
    {FetchCT600SummaryBoxes, 18},
    {FetchDeclarationBoxes, 19},
    {FetchTurnoverBoxes, 20},
    {FetchIncomeBoxes, kIncomeCallback},
    {FetchChargeableGainsBoxes, kChargeableGainsCallback},
    {FetchDeductionsNonTradeBoxes, 23},
    {FetchProfitsChargeableBox, 25},
    {FetchDeductionsBoxes, kDeductionsCallback},
    {FetchReconciliationBoxes, 31},
    {FetchIndicatorsBoxes, 32},
    {FetchChargesAndAllowancesBoxes, 34},
    {FetchLossesDeficitsBoxes, 35},
    {FetchRepaymentsBoxes, 36},
    {FetchRepaymentClaimBoxes, 37},
    {FetchDirectorsRemunerationBoxes, 39},
    {FetchCT600APage1Boxes, 40},
    {FetchCT600APage2Boxes, 41},
    {FetchCT600APage3Boxes, 42},
    {FetchCT600APage4Boxes, 43},
    {FetchCT600BBoxes, 44},
    {FetchCT600DBoxes, 45},
    {FetchCT600EPage1Boxes, 46},
    {FetchCT600EPage2Boxes, 47},
    {FetchCT600EPage3Boxes, 48},
    {FetchCT600CClaimsToGroupReliefBoxes, 49},
    {FetchCT600CSurrendersAsGroupReliefBoxes, 50},
    {FetchTaxCalculationBoxes, 53},
    {FetchTaxCalculationBoxesLayout2, 54},
    {FetchCT600FPage3Boxes, 55},
    {FetchCT600FPage2Boxes, 56},
    {FetchCT600FTonnageTaxInformationBoxes, 57},
    {FetchCT600FCompanyInformationBoxes, 58},
    {FetchCT600GPage2Boxes, 59},
    {FetchCT600GCompanyInformationBoxes, 60},
    {FetchCT600GPage3Boxes, 61},
    {FetchCT600CPage3Boxes, 62},
    {FetchCT600CPage4Boxes, 63},
    {FetchCT600HPaymentDetailsBoxes, 64},
    {FetchCT600HPaymentAmountsBoxes, 65},
    {FetchCT600IBoxes, 66},
    {FetchBankDetailsBoxes, 67},
    {FetchCT600Page1CompanyInformationBoxes, 68},
    {FetchCT600Page1AboutThisReturnBoxes, 69},
    {FetchCT600Page2TurnoverBoxes, 70},
    {FetchCT600Page2IncomeBoxes, 71},
    {FetchCT600Page2ChargeableGainsBoxes, 72},
    {FetchCT600Page3DeductionsAndReliefsBoxes, 73},
    {FetchCT600Page3TaxCalculationBoxes, 74},
    {FetchCT600Page4TaxCalculationBoxes, 75},
    {FetchCT600Page4TaxReconciliationBoxes, 76},
    {FetchCT600Page5IndicatorsBoxes, 77},
    {FetchCT600Page5ResearchAndDevelopmentBoxes, 78},
    {FetchCT600Page5ChargesAndAllowancesBoxes, 79},
    {FetchCT600Page6QualifyingExpenditureBoxes, 80},
    {FetchCT600Page6LossesBoxes, 81},
    {FetchCT600Page7RepaymentsBoxes, 82},
    {FetchCT600Page8BankDetailsBoxes, 83},
    {FetchCT600Page8PaymentsToAPersonBoxes, 84},
    {FetchCT600Page8DeclarationBoxes, 85},
    {FetchCT600JBoxes, 86},
    {FetchCT600Page5TaxOutstandingBoxes, 87},
    {FetchIRmarkBox, 88},
    {FetchCT600LBoxes, 89},
    {FetchPageHeadingBoxes, 90},
    {FetchCT600GNorthernIrelandBoxes, 91},
    {FetchCT600KBoxes, 92},
    {FetchReturnIdBox, 99},
    {nullptr, 0},
};
// The count includes the closing null entry, so a new callback also means raising this number.
static_assert(sizeof kCallbackTable / sizeof kCallbackTable[0] == 86);

// The periods the current form's heading says it is for, and what it says instead above an earlier period.
constexpr const char* kCurrentFormPeriods = "for accounting periods starting on or after 1 April 2015";
// Replaces the wording above through taxi_replacetext, so that wording has to agree with the
// heading text held in the layout.
constexpr const char* kEarlierPeriodOnCurrentForm = "Period before 1 April 2015, printed on the current form";

// Keeps the global and the report writer's own current layout in step. If only one were set, the
// callbacks could fetch boxes from a different layout than the one being printed.
void UseLayout(int handle) {
    g_FacsimileLayout = handle;
    taxi_setcurrentlayout(handle);
}

// Gives 0 when the layout cannot be had; the callers test for that before they print.
int ReadLayout(int number) { return lrd_read(number, kLayoutFileName, kCallbackTable, GetDBPath(0, nullptr, 0, 0)); }

// Prints pages of a layout, filled unless asked blank.
void PrintPages(int handle, int first, int last, bool blank) {
    UseLayout(handle);
    static_cast<void>(taxi(first, last, blank ? 0 : 1, handle));
}

// Page B: pages 1-3 for up to twelve companies; with more, page 1 once and pages 2-3 once for each twelve. Every
// page is filled afresh, so the start row is set before each page (the filler clears it after a single copy).
void PrintPageB(int handle, bool blank) {
    static_cast<void>(ReadControlledForeignCompanies(g_ComputeCTAPCode, false));
    const int rows = CountControlledForeignCompanies();
    // At least one copy is printed even without companies; beyond that the division rounds up, so
    // 12 companies need 1 copy, 13 need 2 and 25 need 3.
    const int copies = rows <= kCT600BRowsPerCopy ? 1 : (rows + kCT600BRowsPerCopy - 1) / kCT600BRowsPerCopy;
    // Taken only after the reads above, which are what provide the list.
    CT600BRow* start = g_ControlledForeignCompanies;
    for (int k = 0; k < copies && rp_userquit() == 0; ++k) {
        // Page 1 belongs to the first copy only: thirteen companies print pages 1, 2, 3 and then
        // 2, 3. Both loops test for a user stop, so a stop takes effect between single pages.
        for (int page = k == 0 ? 1 : 2; page <= 3 && rp_userquit() == 0; ++page) {
            g_CT600BStartRow = start;
            PrintPages(handle, page, page, blank);
        }
        // Moves on by one full copy of rows, or to null when the list ends sooner.
        for (int skip = 0; start != nullptr && skip < kCT600BRowsPerCopy; ++skip) start = start->next;
    }
    FreeControlledForeignCompaniesList();
}

// A supplementary page's letter with the first and last page to print, both inclusive.
struct PageSet {
    char letter;
    int first;
    int last;
};
// Pages A to J, in print order, with their page ranges.
constexpr PageSet kPageSets[10] = {{'A', 1, 4}, {'B', 1, 3}, {'C', 1, 4}, {'D', 1, 3}, {'E', 1, 4},
                                   {'F', 1, 4}, {'G', 1, 4}, {'H', 1, 3}, {'I', 1, 2}, {'J', 1, 2}};

// The layout of supplementary page i (0 for A): page G of a CTAP from the version-3 date is the Northern Ireland
// page.
int SupplementaryLayout(int i, std::int32_t code) {
    if (kPageSets[i].letter == 'G' && !CTAPStartsBeforeLegislationDate(code)) return kLayoutPageGNorthernIreland;
    // Relies on the layout numbers of pages A to J being consecutive: page C, at i = 2, is
    // kLayoutPageA + 2.
    return kLayoutPageA + i;
}

// The last page of supplementary page i's layout to print.
int SupplementaryLastPage(int i, int handle) {
    // Decided from the layout actually loaded, not from the CTAP's date, so the page range fits
    // the handle it is used with.
    return taxi_layoutnumber(handle) == kLayoutPageGNorthernIreland ? taxi_pagecount(handle) : kPageSets[i].last;
}

// The main return's pages: 16 of the 2002 form, else as many as the layout has.
int MainReturnLastPage(int handle) {
    return taxi_layoutnumber(handle) == kLayoutMain2002 ? 16 : taxi_pagecount(handle);
}

}  // namespace

const TAXI_CALLBACK* GetFacsimileCallbackTable() { return kCallbackTable; }

// Appends at the tail and counts on the way, so row numbers follow the list order from 1: with two
// rows present the new one gets 3. The row is zero-initialised, which makes its next pointer end
// the list, and a null name is stored as empty text. The list keeps ownership of the returned row.
CT600BRow* AppendControlledForeignCompany(const char* name) {
    auto* row = new CT600BRow{};
    strncpy2(row->company_name, name != nullptr ? name : "", static_cast<int>(sizeof row->company_name));
    std::uint32_t number = 1;
    CT600BRow** tail = &g_ControlledForeignCompanies;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
        ++number;
    }
    row->row_number = number;
    *tail = row;
    return row;
}

// Reads the list before counting, without forcing a reload, so a caller need not have loaded it.
int CountControlledForeignCompanies() {
    static_cast<void>(ReadControlledForeignCompanies(g_ComputeCTAPCode, false));
    int rows = 0;
    for (const CT600BRow* row = g_ControlledForeignCompanies; row != nullptr; row = row->next) ++rows;
    return rows;
}

// Saves each next pointer before deleting its row. The head, the start row and the code are reset
// together, so that nothing refers to deleted rows and the code does not outlive the list it was
// set for.
void FreeControlledForeignCompaniesList() {
    CT600BRow* row = g_ControlledForeignCompanies;
    while (row != nullptr) {
        CT600BRow* next = row->next;
        delete row;
        row = next;
    }
    g_ControlledForeignCompanies = nullptr;
    g_CT600BStartRow = nullptr;
    g_ControlledForeignCompaniesCode = 0;
}

// Looks up the layout's header record by a key of two 16-bit values, the layout number and the
// header mark. Numbers outside 1 to 65535 are refused first, because the cast would turn 65537
// into 1 and find another layout. A layout file that cannot be opened also answers false.
bool LayoutExists(int layout) {
    if (layout <= 0 || layout > 0xFFFF) return false;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kLayoutRecordLength, kLayoutKeyLength, GetDBPath(0, nullptr, 0, 0), kLayoutFileName,
                kLayoutFileOwner, kBtModeReadOnly, kSource, __LINE__, 0) != kBsOk)
        return false;
    const std::uint16_t key[2] = {static_cast<std::uint16_t>(layout), kLayoutHeaderMark};
    std::memcpy(fcb->key, key, sizeof key);
    // The result is kept before the file is closed, so the file is closed whether or not the
    // record was found.
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    static_cast<void>(_btclose(&fcb, kSource, __LINE__, 0));
    return found;
}

// The answer of RefreshCT600AfterPageSave comes first: when it is false the 2002 form is used,
// whatever was asked for in detailed.
int MainReturnLayout(std::int32_t code, bool detailed) {
    if (!RefreshCT600AfterPageSave(code)) return kLayoutMain2002;
    return detailed ? kLayoutMainDetailed : kLayoutMainShort;
}

int FetchIRmarkBox() {
    TAXI_BOXDATA box{};
    if (taxi_getbox(g_FacsimileLayout, 1234, 0, &box) != 0) {
        _exgen_error(1234, "Software - taxi_getbox()", 0, kSource, __LINE__);
        return 0;
    }
    // No IRmark is kept for a return until the electronic return is generated; the box stays empty.
    return 0;
}

int FetchPageHeadingBoxes() {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return 0;
    const CT600CompanyInformation& company = record->company_information;
    // Every page the layout has carries the heading; a page number past its last has no boxes to fetch.
    constexpr int kMostPages = 9;
    for (int page = 1; page <= kMostPages; ++page) {
        // Fresh zeroed boxes for each page, so nothing carries over from the page before. The
        // writers take an array and an index, hence the name at 0 and the reference at 1; each is
        // written only if its own fetch succeeded.
        TAXI_BOXDATA boxes[2]{};
        if (taxi_getbox(g_FacsimileLayout, kPageHeadingNameBox + page, 0, &boxes[0]) == 0)
            (void)WriteStringBoxById(FlattenMultiLineText(company.company_name), boxes, 0, 1, 0, 0, false, 0);
        if (taxi_getbox(g_FacsimileLayout, kPageHeadingReferenceBox + page, 0, &boxes[1]) == 0)
            (void)WriteTaxReferenceBoxById(company.tax_office_prefix, company.tax_district, company.tax_reference,
                                           boxes, 1, 1, 0, 0);
    }
    return 0;
}

// Puts the client's code or the tax reference into the box, as the practice's options choose; with
// another setting the box stays empty. The callback answers 0 even when the box cannot be fetched,
// after reporting it.
int FetchReturnIdBox() {
    TAXI_BOXDATA box{};
    if (taxi_getbox(g_FacsimileLayout, 9999, 0, &box) != 0) {
        _exgen_error(0, "Software - taxi_getbox()", 0, kSource, __LINE__);
        return 0;
    }
    CTaxReturnOptions options;
    if (!options.Load()) {
        // A settings value that cannot be read leaves the practice's default in place; the print goes on.
        _exgen_error(0, "The tax return options cannot be read: the client's code identifies the return", 0, kSource,
                     __LINE__);
    }
    if (options.GetReturnID() == CTaxReturnOptions::kReturnIdClientCode) {
        // strnlen stops at the size of the array, so an identifier that fills it without a
        // terminator is still copied within bounds.
        const std::string code(g_CTaxCurrency.visible_id, strnlen(g_CTaxCurrency.visible_id, sizeof g_CTaxCurrency.visible_id));
        static_cast<void>(CBoxHelper::String2Box(code.c_str(), &box, 0));
    } else if (options.GetReturnID() == CTaxReturnOptions::kReturnIdTaxReference) {
        // The tax reference as the company information left it: at most 40 characters.
        const char* reference = GetTaxReferenceWorkText();
        const std::string text(reference, strnlen(reference, 40));
        static_cast<void>(CBoxHelper::String2Box(text.c_str(), &box, 0));
    }
    return 0;
}

// Reached only when the user did not stop the facsimile print. The report date is set before the
// event is sent; status 3 sends event 1004, status 2 sends 1003 and other values send none.
void ReportCompleted() {
    g_CTaxCurrency.report_date = g_CurrentCTAPData.ctap_end;
    if (g_CTaxCurrency.report_status == 3) NotifyPracticeManagerEvent(1004);
    else if (g_CTaxCurrency.report_status == 2) NotifyPracticeManagerEvent(1003);
    dsp("Report Completed");
}

// Works in a fixed order: open the run, clear the schedule marks, read the layouts, report missing
// ones, print the chosen pages, then print the schedules and close the run. The wrapper and the
// block may be null, so their uses here are guarded.
void PrintCT600Facsimile(RP_INIT_t* block, bool detailed) {
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    const std::int32_t code = g_ComputeCTAPCode;
    if (block != nullptr) block->date = static_cast<std::uint32_t>(GetCTAPEndDate(code));
    if (wrapper != nullptr) wrapper->BeginReportRun(block);
    CT600Struct* record = GetCT600StructForCTAP(code);
    // Must come before any page is filled, because fillers mark schedules as they go:
    // FillCT600FPage3 marks schedule 10 when there are more than eight ships. Clearing later would
    // lose those marks, and not clearing would keep those of an earlier print.
    ClearRequiredSchedules();

    // The layouts: the main return's, pages A to I, and J when it is chosen and installed.
    int handles[11] = {};
    // Index 0 is the main return and index i + 1 is supplementary page i, so page B, at i = 1,
    // uses handles[2].
    handles[0] = ReadLayout(MainReturnLayout(code, detailed));
    // The form of periods before 1 April 2015 is not installed: such a period prints on the current form, whose
    // heading then says so in place of the periods the form is for.
    if (handles[0] != 0 && taxi_layoutnumber(handles[0]) != kLayoutMain2002 && CTAPStartsBeforeLegislationDate(code))
        static_cast<void>(taxi_replacetext(handles[0], kCurrentFormPeriods, kEarlierPeriodOnCurrentForm));
    for (int i = 0; i < 9; ++i) handles[i + 1] = ReadLayout(SupplementaryLayout(i, code));
    // Brings the non-corporate distributions into the record before printing starts, so they are
    // there when the callbacks run.
    if (record != nullptr) GetNCDDataForCTAP(code, &record->non_corporate_distributions);
    const CT600PrintSelection& chosen = g_CT600PrintSelection;
    if (chosen.page[9] && LayoutExists(kLayoutPageJ)) handles[10] = ReadLayout(kLayoutPageJ);

    const std::string missingTitle = CStringTableDEvu::GetString(372).str();
    // Covers the main return and pages A to I, whether or not a page was chosen, since their
    // layouts are read regardless of the selection; i = 7 is reported as Schedule G. Page J is
    // left to the message after the loop, which appears only when it was chosen.
    for (int i = 0; i < 10; ++i) {
        if (handles[i] != 0) continue;
        const std::string which = i == 0 ? "MAIN CT600" : std::string("Schedule ") + kPageSets[i - 1].letter;
        const std::string text = "^wThe facsimile data file for the " + which +
                                 " return\nCannot be found on the disk. This form is either needs\nto be implemented "
                                 "yet, or your CTXLRDW.KQL file is corrupt\n";
        wp_messagebox(missingTitle.c_str(), text.c_str());
    }
    if (chosen.page[9] && handles[10] == 0)
        wp_messagebox("CT600J - Form not available", "^wThe CT600J form has not been finalised\nby the Inland Revenue.\n");

    if (wrapper != nullptr) wrapper->BeginReport(block);
    if (chosen.main && handles[0] != 0)
        PrintPages(handles[0], 1, MainReturnLastPage(handles[0]), chosen.main_blank);
    // A page is skipped when it was not chosen or its layout is missing. Page B goes its own way
    // because its number of pages depends on the list of companies.
    for (int i = 0; i < 10 && rp_userquit() == 0; ++i) {
        const int handle = handles[i + 1];
        if (!chosen.page[i] || handle == 0) continue;
        if (kPageSets[i].letter == 'B') PrintPageB(handle, chosen.blank[i]);
        else PrintPages(handle, kPageSets[i].first, SupplementaryLastPage(i, handle), chosen.blank[i]);
    }
    // Kept in a variable because rp_clearuserquit resets the state, while
    // RefreshDataMiningAfterRun at the end still has to know whether the print was stopped.
    const bool stopped = rp_userquit() != 0;
    if (stopped) {
        rp_clearuserquit();
        dsp("Report Aborted");
    } else {
        ReportCompleted();
    }
    if (wrapper != nullptr) wrapper->EndReport();
    lrd_reset();
    UseLayout(0);
    // Comes after the pages, once the fillers have marked the schedules they need, and before
    // EndReportRun, so the schedules belong to the same run.
    if (record != nullptr) PrintScheduleHeader(block, record);
    if (wrapper != nullptr && !wrapper->EndReportRun())
        _exgen_error(0, "The printed CT600 could not be written", 0, kSource, __LINE__);
    RefreshDataMiningAfterRun(block, record, stopped);
}

// Differs from PrintCT600Facsimile in what decides the pages: the record's required flags, not the
// user's selection. It takes the detailed layout and prints every page filled. Without a return
// record only the main return is printed.
void PrintInternetFilingCT600(RP_INIT_t* block) {
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    const std::int32_t code = g_ComputeCTAPCode;
    if (block != nullptr) block->date = static_cast<std::uint32_t>(GetCTAPEndDate(code));
    int handles[11] = {};
    handles[0] = ReadLayout(kLayoutMainDetailed);
    // A period before 1 April 2015 is printed on the current form, as the facsimile print does: its heading says so
    // in place of the periods the form is for.
    if (handles[0] != 0 && CTAPStartsBeforeLegislationDate(code))
        static_cast<void>(taxi_replacetext(handles[0], kCurrentFormPeriods, kEarlierPeriodOnCurrentForm));
    for (int i = 0; i < 9; ++i) handles[i + 1] = ReadLayout(SupplementaryLayout(i, code));
    // Read without asking LayoutExists first; if it cannot be had the handle is 0 and the loop
    // below passes over the page.
    handles[10] = ReadLayout(kLayoutPageJ);
    if (wrapper != nullptr) {
        wrapper->BeginReportRun(block);
        wrapper->BeginReport(block);
    }
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (handles[0] != 0) PrintPages(handles[0], 1, MainReturnLastPage(handles[0]), false);
    for (int i = 0; i < 10 && record != nullptr && rp_userquit() == 0; ++i) {
        const int handle = handles[i + 1];
        // Only the value 1 counts as required. A required page whose layout is missing is skipped
        // here without a message.
        if (handle == 0 || record->summary.supplementary_page_required[i] != 1) continue;
        if (kPageSets[i].letter == 'B') PrintPageB(handle, false);
        else PrintPages(handle, kPageSets[i].first, SupplementaryLastPage(i, handle), false);
    }
    // Page K whenever the return encloses it (box 141), then page L (box 142).
    if (record != nullptr && record->summary.supplementary_page_required[kPageK] == 1 && rp_userquit() == 0) {
        // Pages K and L have no entry in kPageSets, so their layouts are read only when needed and
        // as many pages are printed as the layout holds. A layout that cannot be read is reported
        // and the print goes on.
        const int handle = ReadLayout(kLayoutPageK);
        if (handle != 0) PrintPages(handle, 1, taxi_pagecount(handle), false);
        else _exgen_error(0, "The facsimile layout of the CT600K cannot be read", 0, kSource, __LINE__);
    }
    if (record != nullptr && record->summary.supplementary_page_required[kPageL] == 1 && rp_userquit() == 0) {
        const int handle = ReadLayout(kLayoutPageL);
        if (handle != 0) PrintPages(handle, 1, taxi_pagecount(handle), false);
        else _exgen_error(0, "The facsimile layout of the CT600L cannot be read", 0, kSource, __LINE__);
    }
    if (rp_userquit() != 0) {
        rp_clearuserquit();
        dsp("Report Aborted");
    }
    if (record != nullptr) PrintScheduleHeader(block, record);
    if (wrapper != nullptr) wrapper->EndReport();
    lrd_reset();
    UseLayout(0);
    if (wrapper != nullptr && !wrapper->EndReportRun())
        _exgen_error(0, "The printed CT600 could not be written", 0, kSource, __LINE__);
}

// Prints pages 1 and 2 of the form unfilled: the 0 passed to taxi is the value PrintPages uses for
// a blank page. The layout is read before the wrapper is started, so the early return leaves no
// report run open.
void PrintCT41G(RP_INIT_t* block) {
    const int handle = ReadLayout(kLayoutCT41G);
    if (handle == 0) {
        _exgen_error(616, "lrd_read() failed to fetch CT41G form", 1, kCT41GSource, __LINE__);
        return;
    }
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    UseLayout(handle);
    if (wrapper != nullptr) {
        wrapper->BeginReportRun(block);
        wrapper->BeginReport(block);
    }
    static_cast<void>(taxi(1, 2, 0, handle));
    if (rp_userquit() != 0) {
        rp_clearuserquit();
        dsp("Report Aborted");
    }
    if (wrapper != nullptr) wrapper->EndReport();
    lrd_reset();
    UseLayout(0);
    if (wrapper != nullptr && !wrapper->EndReportRun())
        _exgen_error(0, "The CT41G could not be written", 0, kCT41GSource, __LINE__);
}
