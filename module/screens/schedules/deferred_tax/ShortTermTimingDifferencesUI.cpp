// The "Short Term Timing Differences" screen: the period's timing differences, one row per account of the chart or
// freeform item, with the totals, the current and last year's tax rates and the posting entry last year's balances
// come from.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bustax/bustaxerror.h"
#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"
#include "forms/forms.h"
#include "forms/oldforms.h"
#include "helpers/kqhelpers.h"
#include "menus/postentries.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "records/schedules/deferred_tax/TimingDifferenceAccounts.h"
#include "screens/schedules/ListViewStyle.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreenHelpers.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreens.h"
#include "screens/schedules/deferred_tax/TimingDifferenceRowDialog.h"
#include "sharedstrings/StringTableDEvu.h"
#include "suite/toolbar.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr int kDialog = 27200;
constexpr long kList = 27209;
constexpr long kTotalOpening = 27208;
constexpr long kTotalClosing = 27216;
constexpr long kTotalMovement = 27217;
constexpr long kSelect = 27205;
constexpr long kDelete = 27206;
constexpr long kComputed = 27230;
constexpr long kPreviousEntry = 27222;
constexpr long kPreviousLabel = 101;
constexpr long kCurrentRate = 27227;
constexpr long kLastYearRate = 27228;
constexpr std::int32_t kFirstCTAPCode = 6;
// Row data of a row added on the screen that has no record number yet;
// SaveShortTermTimingDifferencesForm replaces it with an issued number.
constexpr LPARAM kNotSaved = -1;
constexpr const char* kSource = "DeferredTax";
// Text of list row 0, which holds no timing difference: a click on it adds a row, and it pushes
// the real rows down by one.
constexpr const char* kPromptRow = "Click here to add information";

long OnSelectTimingDifference(long field, long word, int event);
long OnDeleteTimingDifference(long field, long word, int event);
long OnComputedRateTimingDifferences(long field, long word, int event);
long OnPreviousAccountBrowse(long field, long word, int event);
long ConfirmTimingDifferences();
LRESULT TimingDifferencesDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

fp_FIELDDEF g_fields[] = {
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kTotalOpening},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kTotalClosing},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kTotalMovement},
    {FPT_BUTTON, OnSelectTimingDifference, nullptr, 0, 0, kSelect},
    {FPT_BUTTON, OnDeleteTimingDifference, nullptr, 0, 0, kDelete},
    {FPT_BUTTON, OnComputedRateTimingDifferences, nullptr, 0, 0, kComputed},
    {FPT_TEXT, OnPreviousAccountBrowse, nullptr, 10, 0, kPreviousEntry},
    {FPT_RATE, OnPreviousAccountBrowse, nullptr, 10, 0, kCurrentRate},
    {FPT_RATE, OnPreviousAccountBrowse, nullptr, 10, 0, kLastYearRate},
};
fp_FORMDEF g_form{kDialog, g_fields, static_cast<int>(sizeof g_fields / sizeof g_fields[0]), ConfirmTimingDifferences,
                  TimingDifferencesDialogProc};
const fp_DIALOG_REGISTRATION kDialogTable{{kDialog,
                                           "Short Term Timing Differences",
                                           {{-1, "Short Term Timing Differences", fp_CONTROL_KIND::Group},
                                            {kList, "Timing differences", fp_CONTROL_KIND::ListView},
                                            {-1, "Total", fp_CONTROL_KIND::Group},
                                            {kTotalOpening, "Opening balance"},
                                            {kTotalClosing, "Closing balance"},
                                            {kTotalMovement, "Movement"},
                                            {kSelect, "&Select"},
                                            {kDelete, "&Delete"},
                                            {kComputed, "Computed"},
                                            {kPreviousLabel, "Previous account selected", fp_CONTROL_KIND::Static},
                                            {kPreviousEntry, "Previous account selected"},
                                            {-1, "Tax Rates", fp_CONTROL_KIND::Group},
                                            {kCurrentRate, "Current Tax Rate"},
                                            {kLastYearRate, "Last Year's Tax Rate"}}}};

// One listed timing difference beside its cells: the amounts are kept here as numbers (whole pounds, as the list
// shows them), never read back from the cells' text.
struct ListedRow {
    std::string account;
    std::string description;
    double opening = 0;
    double closing = 0;
    double other_adjustments = 0;
    double movement = 0;
};

// State of one run of the screen, reset by EditShortTermTimingDifferences at the end. The rows
// here, the list's cells and the list's row data describe the same timing differences, so adding
// or deleting one has to touch them together.
struct ScreenState {
    std::vector<ListedRow> rows;  // rows[i] is list row i + 1
    TimingDifferencesPostingFile posting_file;
    std::uint32_t chosen_entry = 0;  // the screen's choice of last year's posting entry
    std::uint32_t entry_in_use = 0;  // what last year's balances are read from
} g_screen;

// The rows deleted from the list, by number: they leave the file with OK, so that Cancel keeps them.
std::vector<std::uint32_t> g_deletedRows;

HWND ListView() { return GetDlgItem(fp_formwpid(&g_form), static_cast<int>(kList)); }

// A row added, changed or deleted: Cancel asks before it loses the change.
void MarkChanged() {
    if (fp_FORM* form = fp_formobject(&g_form)) form->set_form_data_changed(true);
}
wp::ListViewModel* ListModel() { return wp_listview(ListView()); }

double WholePounds(double amount) { return kqround(amount, 0, 2); }

// Text for display only: 1234 becomes £1234 without separators, and -50 becomes £-50.
std::string PoundCell(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "\u00a3%.0f", amount);
    return text;
}

void SetUpTimingDifferenceColumns() {
    wp::ListViewModel* model = ListModel();
    // This runs both when the dialog starts and when it is filled; columns already present end the
    // second call, which would otherwise insert them twice.
    if (model == nullptr || !model->columns.empty()) return;
    wpc_LISTVIEW view;
    view.attach(ListView());
    view.insert_column(0, "Account Number", 150);
    view.insert_column(1, "Description", 200);
    view.insert_column(2, "Opening Balance", 130);
    view.insert_column(3, "Closing Balance", 130);
    view.insert_column(4, "Movement", 130);
    SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

// The cell numbers follow the order of the columns in SetUpTimingDifferenceColumns. Other
// adjustments have no column and show only through the movement.
void ShowRow(wpc_LISTVIEW& view, int at, const ListedRow& row) {
    view.set_cell(at, 0, row.account);
    view.set_cell(at, 1, row.description);
    view.set_cell(at, 2, PoundCell(row.opening));
    view.set_cell(at, 3, PoundCell(row.closing));
    view.set_cell(at, 4, PoundCell(row.movement));
}

// Turns the row dialog's values into a listed row. The amounts are rounded before the movement is
// worked out, so the movement follows from whole pounds: opening 100, closing 250 and other
// adjustments 20 give 250 - 100 - 20 = 130. The movement held in the values is not used.
ListedRow RowOf(const TimingDifferenceValues& v) {
    ListedRow row;
    row.account = v.account;
    row.description = v.description;
    row.opening = WholePounds(v.opening);
    row.closing = WholePounds(v.closing);
    row.other_adjustments = WholePounds(v.other_adjustments);
    row.movement = row.closing - row.opening - row.other_adjustments;
    return row;
}

// Adds to the list and to g_screen.rows together. The prompt row must be in the list already, so
// that the first call makes list row 1 and rows[0].
void AppendTimingDifferenceRow(const ListedRow& row, LPARAM rowNumber) {
    wpc_LISTVIEW view;
    view.attach(ListView());
    const int at = view.insert_row(row.account, rowNumber);
    g_screen.rows.push_back(row);
    ShowRow(view, at, row);
}

void UpdateTimingDifferenceRow(int at, const ListedRow& row) {
    if (at < 1 || static_cast<std::size_t>(at) > g_screen.rows.size()) return;
    wpc_LISTVIEW view;
    view.attach(ListView());
    g_screen.rows[static_cast<std::size_t>(at - 1)] = row;
    ShowRow(view, at, row);
}

// Sums the numbers in g_screen.rows, so it has to run after changes to them.
void RefreshTotals() {
    double opening = 0, closing = 0;
    for (const ListedRow& row : g_screen.rows) {
        opening += row.opening;
        closing += row.closing;
    }
    fp_pokemoney(&g_form, kTotalOpening, opening);
    fp_pokemoney(&g_form, kTotalClosing, closing);
    fp_pokemoney(&g_form, kTotalMovement, closing - opening);
}

// Gives the list row of the selected timing difference, or -1 when nothing is selected, when the
// prompt row is, or when the selection lies past the last row.
int SelectedRow() {
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr || l->selected <= 0 || static_cast<std::size_t>(l->selected) >= l->rows.size()) return -1;
    return l->selected;
}

std::int32_t PreviousPeriodNumber() {
    return AccountPeriodHelper().GetPeriodNumber(&g_CTaxCurrency, g_CTaxCurrency.period_start.GetDay(), true);
}

// The entry last year's balances come from: the screen's choice, else the previous period's posting entry.
std::uint32_t TakePreviousPostingEntry() {
    // 0 stands for no choice, so only then is the posting file asked for the previous period's
    // entry. It is worked out at each call, so it follows a choice changed while the screen is
    // open.
    g_screen.entry_in_use = g_screen.chosen_entry;
    if (g_screen.entry_in_use == 0)
        g_screen.entry_in_use = g_screen.posting_file.PostingEntryForPeriod(PreviousPeriodNumber());
    return g_screen.entry_in_use;
}

void HidePreviousEntry() {
    fp_appearance(&g_form, kPreviousEntry, 2, 2);
    fp_appearance(&g_form, kPreviousLabel, 2, 2);
}

// Settles which posting entry last year's balances come from and hides the field when there is
// nothing to choose. A choice other than 0 comes back unchanged; 0 leads to the question when the
// previous period has two or more entries. The listed rows must be in g_screen.rows first, because
// a list that is not empty ends the matter here.
std::uint32_t ChoosePreviousPostingEntry(std::uint32_t choice) {
    if (!g_screen.rows.empty()) {
        HidePreviousEntry();
        return choice;
    }
    const std::int32_t previous = PreviousPeriodNumber();
    const int n = previous < 0 ? 0
                               : LoadPostingInfo(static_cast<std::uint32_t>(previous), GetToolBar()->chart_code,
                                                 g_CTaxCurrency.client_no, nullptr);
    // Reached only for an empty list, and fills the rate only where it is 0, so that a stored or
    // keyed rate stays.
    if (kqdoubcmp(DeferredTaxRateField(&g_form, kCurrentRate), 0.0) == 0)
        SetDeferredTaxRateField(&g_form, kCurrentRate, CalculateEffectiveTaxRate());
    if (n <= 1) {
        HidePreviousEntry();
        return choice;
    }
    if (choice == 0)
        wp_messagebox("Warning!",
                      "Multiple account period posting entries detected. Please select preferred data source.");
    std::uint32_t* pairs = nullptr;
    (void)LoadPostingInfo(0, GetToolBar()->chart_code, g_CTaxCurrency.client_no, &pairs);
    // The pairs end with 0, 0, and the second number is compared with the previous period. With
    // previous 3, the pairs 11, 3 and 12, 4 leave only entry 12 in the list handed to
    // ap_list_post_entries.
    std::vector<AP_POST_ENTRY_SELECTION> entries;
    for (std::uint32_t* p = pairs; p != nullptr && (p[0] != 0 || p[1] != 0); p += 2)
        if (static_cast<std::int32_t>(p[1]) != previous)
            entries.push_back(AP_POST_ENTRY_SELECTION{static_cast<long>(p[0]), false});
    std::free(pairs);
    if (choice == 0) {
        long chosen = 0;
        (void)ap_list_post_entries(static_cast<long>(g_CTaxCurrency.client_no), g_CTaxCurrency.chart_code, 0, 0,
                                   &chosen, entries);  // a closed list leaves chosen 0
        choice = static_cast<std::uint32_t>(chosen);
        g_screen.entry_in_use = choice;
    }
    return choice;
}

// The field is more than display: the save reads the entry number back from this text. 16
// characters hold the ten digits of the largest 32-bit number and the ending null.
void ShowChoice(std::uint32_t choice) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", choice);
    fp_pokestring(&g_form, kPreviousEntry, text);
}

// Loads the differences and shows them. The order matters: the rates and the rows have to be in
// place before ChoosePreviousPostingEntry, which tests the current rate for 0 and the rows for
// emptiness, and the totals come after the rows they sum. False means the load failed and the form
// was not filled.
bool FillShortTermTimingDifferencesForm(std::int32_t code) {
    if (!LoadTimingDifferences(code)) return false;
    const TimingDifferencesHeader& header = TimingDifferencesScreenHeader();
    SetDeferredTaxRateField(&g_form, kCurrentRate, header.current_rate);
    SetDeferredTaxRateField(&g_form, kLastYearRate, header.last_year_rate);
    SetUpTimingDifferenceColumns();
    wpc_LISTVIEW view;
    view.attach(ListView());
    view.clear();
    g_screen.rows.clear();
    (void)view.insert_row(kPromptRow, 0);
    for (const TimingDifferenceRow* r = GetTimingDifferenceRows(); r != nullptr; r = r->next) {
        ListedRow row;
        row.account = r->account;
        row.description = r->description;
        row.opening = r->opening_balance;
        row.closing = r->closing_balance;
        row.other_adjustments = r->other_adjustments;
        row.movement = r->movement;
        AppendTimingDifferenceRow(row, static_cast<LPARAM>(r->row_number));
    }
    const PreviousPostingChoice found = ReadPreviousPostingChoice(code);
    // The entry in the header counts only when a stored choice was found; otherwise 0 leaves the
    // question open.
    const std::uint32_t current = found.found ? header.previous_posting_entry : 0;
    g_screen.chosen_entry = ChoosePreviousPostingEntry(current);
    ShowChoice(g_screen.chosen_entry);
    // A stored choice is written again under its own sequence; a new one takes the next. When no
    // number can be had the sequence is 0 and nothing is written. A refused store is reported, but
    // the screen goes on.
    const std::uint32_t sequence = found.found ? found.sequence : NextDeferredTaxSequence();
    if (sequence != 0 && !WritePreviousPostingChoice(code, sequence, g_screen.chosen_entry))
        ReportDeferredTaxStoreRefused("Short Term Timing Differences");
    RefreshTotals();
    return true;
}

// Rebuilds the module's list from the screen's rows and stores it. A row not yet saved takes its number here and
// keeps it, so that a save tried again writes the same row. False when a number or a store could not be had.
bool SaveShortTermTimingDifferencesForm(std::int32_t code) {
    wp::ListViewModel* l = ListModel();
    if (l == nullptr) return false;
    // Each number leaves g_deletedRows only once its record is deleted, so a save tried again
    // after a refusal goes on from the one that failed.
    for (auto it = g_deletedRows.begin(); it != g_deletedRows.end();) {
        if (!DeleteTimingDifferenceRecord(*it)) return false;
        it = g_deletedRows.erase(it);
    }
    TimingDifferenceRow* head = nullptr;
    // tail points to the link to be filled next, head at first, so the rows are chained in list
    // order with no special case for the first.
    TimingDifferenceRow** tail = &head;
    for (std::size_t i = 0; i < g_screen.rows.size() && i + 1 < l->row_data.size(); ++i) {
        // Row data 0 belongs to the prompt row, so rows[i] goes with row_data[i + 1]. number is a
        // reference, so an issued number is written into the list itself.
        LPARAM& number = l->row_data[i + 1];
        if (number == kNotSaved || number <= 0) {
            const std::uint32_t issued = NextDeferredTaxSequence();
            if (issued == 0) {
                ReplaceTimingDifferenceRows(head);
                return false;
            }
            number = static_cast<LPARAM>(issued);
        }
        const ListedRow& listed = g_screen.rows[i];
        auto* row = new TimingDifferenceRow{};
        row->row_number = static_cast<std::uint32_t>(number);
        strncpy2(row->account, listed.account.c_str(), static_cast<int>(sizeof row->account));
        strncpy2(row->description, listed.description.c_str(), static_cast<int>(sizeof row->description));
        row->opening_balance = listed.opening;
        row->closing_balance = listed.closing;
        row->other_adjustments = 0;
        row->movement = listed.movement;
        *tail = row;
        tail = &row->next;
    }
    ReplaceTimingDifferenceRows(head);
    TimingDifferencesHeader& header = TimingDifferencesScreenHeader();
    header.current_rate = DeferredTaxRateField(&g_form, kCurrentRate);
    header.last_year_rate = DeferredTaxRateField(&g_form, kLastYearRate);
    header.previous_posting_entry =
        static_cast<std::uint32_t>(std::strtoul(fp_getstring(&g_form, kPreviousEntry).c_str(), nullptr, 10));
    return SaveTimingDifferences(code);
}

// A last year's rate of 0 is questioned before anything is stored, and any answer but yes returns
// to that field. 0 accepts the form; a field id keeps the screen open.
long ConfirmTimingDifferences() {
    if (kqdoubcmp(DeferredTaxRateField(&g_form, kLastYearRate), 0.0) == 0) {
        const std::string title = CStringTableDEvu::GetString(520).c_str();
        const std::string text = CStringTableDEvu::GetString(519).c_str();
        if (wp_promptbox(title.c_str(), text.c_str(), WP_YESNO, WP_YESKEY, 0) != 'Y') return kLastYearRate;
    }
    if (SaveShortTermTimingDifferencesForm(kFirstCTAPCode)) return 0;
    ReportDeferredTaxStoreRefused("Short Term Timing Differences");
    return kSelect;
}

std::uint32_t EntryForRowDialog() { return TakePreviousPostingEntry(); }

// A dialog cancelled or left empty adds nothing. The new row carries kNotSaved until the save.
void AddRow() {
    TimingDifferenceValues values;
    if (RunTimingDifferenceRowDialog(true, &values) && !values.Empty()) {
        AppendTimingDifferenceRow(RowOf(values), kNotSaved);
        MarkChanged();
    }
    RefreshTotals();
}

// The row must be a listed one, from 1 up, as the callers check. Only the row's text and figures
// are replaced; its number in the row data stays, so the save writes under the same number.
void EditRow(int at) {
    const ListedRow& listed = g_screen.rows[static_cast<std::size_t>(at - 1)];
    TimingDifferenceValues values;
    values.account = listed.account;
    values.description = listed.description;
    values.opening = listed.opening;
    values.closing = listed.closing;
    values.movement = listed.movement;
    if (RunTimingDifferenceRowDialog(false, &values) && !values.Empty()) {
        UpdateTimingDifferenceRow(at, RowOf(values));
        MarkChanged();
    }
    RefreshTotals();
}

long OnSelectTimingDifference(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    // The posting file may have failed to open with the screen, so it is tried again here; without
    // it the row dialog is not opened from this button.
    if (!g_screen.posting_file.IsOpen() && !g_screen.posting_file.Open()) {
        _BusTaxError(0, CStringTableDEvu::GetString(385).c_str(), 1, kSource, __LINE__);
        return 0;
    }
    const int at = SelectedRow();
    if (at > 0) EditRow(at);
    return 0;
}

long OnDeleteTimingDifference(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int at = SelectedRow();
    if (at <= 0) return 0;
    const std::string text = CStringTableDEvu::GetString(510).c_str();
    if (MessageBoxA(nullptr, text.c_str(), "Delete", MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
    wpc_LISTVIEW view;
    view.attach(ListView());
    // Taken while the row is still in the list. A row not yet saved has no record, so it simply
    // goes; the number of a saved one waits in g_deletedRows for the save.
    const LPARAM number = view.row_data(at);
    if (number != kNotSaved && number > 0) g_deletedRows.push_back(static_cast<std::uint32_t>(number));
    MarkChanged();
    view.delete_row(at);
    g_screen.rows.erase(g_screen.rows.begin() + (at - 1));
    RefreshTotals();
    return 0;
}

long OnComputedRateTimingDifferences(long, long, int) {
    SetDeferredTaxRateField(&g_form, kCurrentRate, CalculateEffectiveTaxRate());
    return 0;
}

long OnPreviousAccountBrowse(long, long, int event) {
    if (event != 4) return 0;
    const std::string title = CStringTableDEvu::GetString(439).c_str();
    const std::string text = CStringTableDEvu::GetString(440).c_str();
    wp_messagebox(title.c_str(), text.c_str());
    // Passing 0 sets the earlier choice aside, so that the person can be asked again when several
    // entries exist.
    g_screen.chosen_entry = ChoosePreviousPostingEntry(0);
    ShowChoice(g_screen.chosen_entry);
    return 0;
}

LRESULT TimingDifferencesDialogProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetUpTimingDifferenceColumns();
        return 0;
    }
    // lparam points to an NMHDR only for WM_NOTIFY, so the message is checked before the cast. A
    // click on row 0 adds a row; a double click on a listed row edits it.
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(kList)) return 0;
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr || l->selected < 0) return 0;
    if (hdr->code == NM_CLICK && l->selected == 0) {
        AddRow();
        return 1;
    }
    if (hdr->code == NM_DBLCLK && l->selected > 0 && static_cast<std::size_t>(l->selected) <= g_screen.rows.size())
        EditRow(l->selected);
    return 0;
}

}  // namespace

// Loads first, so that unreadable data ends the call before a form opens. The provider and the
// posting file serve only this run and are released on the way out, whether or not the form
// opened. The answer stays false when the form cannot be opened or filled.
bool EditShortTermTimingDifferences() {
    g_CurrentCTAPCode = kFirstCTAPCode;
    if (!LoadTimingDifferences(kFirstCTAPCode)) {
        wp_messagebox("Short Term Timing Differences", "^eThe timing differences could not be read.");
        return false;
    }
    (void)g_screen.posting_file.Open();  // without it the screen still runs: last year's entry is then 0
    SetPreviousEntryProvider(EntryForRowDialog);
    bool confirmed = false;
    g_deletedRows.clear();
    if (fp_openVV(1, 0, &g_form) == 0) {
        if (FillShortTermTimingDifferencesForm(kFirstCTAPCode)) confirmed = fp_proceasy(0, 0) != 0;
        // Numbers left by a cancelled run are dropped here, so their records stay.
        g_deletedRows.clear();
        fp_close();
    }
    SetPreviousEntryProvider(nullptr);
    g_screen.posting_file.Close();
    g_screen.rows.clear();
    g_screen.chosen_entry = g_screen.entry_in_use = 0;
    return confirmed;
}
