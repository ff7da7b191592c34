// The "Adjustments to Reconcile" screen: the period's adjustments between the remuneration shown for the directors
// and the accounts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "forms/oldforms.h"
#include "screens/schedules/ListViewStyle.h"
#include "records/schedules/directors/Directors.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr int kListDialog = 9201;
constexpr long kListView = 9203;
constexpr long kSelect = 9212;
constexpr long kDelete = 9213;
constexpr int kEntryDialog = 9250;
constexpr long kEntryDescription = 9251;
constexpr long kEntryAmount = 9252;
constexpr const char* kPromptRow = "Click here to add adjustment";
// strlen of this text is used wherever the sign is skipped, since it may take more than one byte.
constexpr const char* kPound = "\u00a3";
// The one code with which this screen reads, lists and saves.
constexpr int kFirstCTAPCode = 6;
// Row data of a row that has no adjustment number yet. Stored rows carry their number there, which
// is above 0.
constexpr LPARAM kNotSaved = -1;

long EditSelectedAdjustment(long field, long word, int event);
long DeleteSelectedAdjustment(long field, long word, int event);
long SaveOnConfirm();
LRESULT DirectorsReconciliationDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

fp_FIELDDEF g_listRows[] = {
    {FPT_BUTTON, EditSelectedAdjustment, nullptr, 0, 0, kSelect},
    {FPT_BUTTON, DeleteSelectedAdjustment, nullptr, 0, 0, kDelete},
};
// SaveOnConfirm is the form's exit check. It runs while the form is still open and can refuse to
// let it close.
fp_FORMDEF g_listForm{kListDialog, g_listRows, static_cast<int>(sizeof g_listRows / sizeof g_listRows[0]),
                      SaveOnConfirm, DirectorsReconciliationDialogProc};
const fp_DIALOG_REGISTRATION kListDialogTable{{kListDialog,
                                               "Adjustments to Reconcile",
                                               {{-1, "Adjustments to reconcile", fp_CONTROL_KIND::Group},
                                                {kListView, "Adjustments", fp_CONTROL_KIND::ListView},
                                                {kSelect, "Select"},
                                                {kDelete, "Delete"}}}};

fp_FIELDDEF g_entryRows[] = {
    {FPT_TEXT, nullptr, nullptr, 255, 0, kEntryDescription},
    {FPT_MONEY, nullptr, nullptr, 14, 0, kEntryAmount},
};
fp_FORMDEF g_entryForm{kEntryDialog, g_entryRows, static_cast<int>(sizeof g_entryRows / sizeof g_entryRows[0]),
                       nullptr, nullptr};
const fp_DIALOG_REGISTRATION kEntryDialogTable{{kEntryDialog,
                                                "Edit Adjustments",
                                                {{-1, "Adjustments to Reconcile", fp_CONTROL_KIND::Group},
                                                 {kEntryDescription, "Adjustment Description"},
                                                 {kEntryAmount, "Amount"}}}};

HWND ListView() { return GetDlgItem(fp_formwpid(&g_listForm), static_cast<int>(kListView)); }
wp::ListViewModel* ListModel() { return wp_listview(ListView()); }

// The format must take exactly one double. Loaded rows use "%.2f" and edited rows "%.0f", so 1250
// appears as £1250.00 or £1250, and both read back as 1250.
std::string AmountCell(const char* format, double amount) {
    char text[64];
    std::snprintf(text, sizeof text, format, amount);
    return std::string(kPound) + text;
}

// The whole pounds a cell shows: the number after the pound sign (all of its bytes), its integer part; 0 when
// the cell holds no number.
std::int32_t AmountOfCell(const std::string& cell) {
    std::size_t at = 0;
    // strtod would stop at the pound sign and give 0, so the sign is stepped over first.
    if (cell.compare(0, std::strlen(kPound), kPound) == 0) at = std::strlen(kPound);
    const double value = std::strtod(cell.c_str() + at, nullptr);
    // Converting a double that does not fit an int32 is undefined in C++, so the range is tested
    // before the cast. strtod also accepts texts such as "inf", which isfinite turns away.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0) return 0;
    // The fraction is dropped towards zero: £1250.75 gives 1250 and £-3.90 gives -3.
    return static_cast<std::int32_t>(std::trunc(value));
}

double AmountForForm(const std::string& cell) {
    std::size_t at = 0;
    if (cell.compare(0, std::strlen(kPound), kPound) == 0) at = std::strlen(kPound);
    const double value = std::strtod(cell.c_str() + at, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

// The prompt has to be row 0, so this is called on an empty list before any adjustment is
// inserted. Selection, clicks and saving all treat row 0 as the prompt and later rows as
// adjustments.
void InsertAddAdjustmentRow(HWND list) {
    wpc_LISTVIEW view;
    view.attach(list);
    (void)view.insert_row(kPromptRow, 0);
}

void SetAdjustmentListColumns() {
    wpc_LISTVIEW view;
    view.attach(ListView());
    view.insert_column(0, "Description", 285);
    view.insert_column(1, "Amount", 100);
}

// Empties the model but keeps its columns. rows and row_data run in parallel and are cleared
// together, and the selection goes to -1 because no row is left for it to point at.
void ClearList() {
    if (wp::ListViewModel* l = ListModel()) {
        l->rows.clear();
        l->row_data.clear();
        l->selected = -1;
    }
}

void FillReconcileAdjustmentList(int code) {
    ClearList();
    InsertAddAdjustmentRow(ListView());
    const CT600Struct* record = GetCT600StructForCTAP(code);
    // Without a record the list shows the prompt row alone.
    if (record == nullptr) return;
    wpc_LISTVIEW view;
    view.attach(ListView());
    for (const ReconcileAdjustment* a = record->directors_remuneration.adjustments; a != nullptr; a = a->next) {
        // The adjustment's number becomes the row data, so deleting and saving can tell a stored
        // row from a new one.
        const int row = view.insert_row(a->description, static_cast<LPARAM>(a->seq));
        view.set_cell(row, 1, AmountCell("%.2f", static_cast<double>(a->amount)));
    }
}

// Runs the entry form over a description and an amount; true when the person confirmed.
bool RunAdjustmentEntryForm(const char* title, std::string* description, double* amount) {
    // A failure to open looks like a cancel to the caller: the description and amount stay
    // unchanged.
    if (fp_openVV(1, 0, &g_entryForm) != 0) return false;
    if (fp_FORM* form = fp_formobject(&g_entryForm)) form->set_title(title != nullptr ? title : "Edit Adjustments");
    fp_pokestring(&g_entryForm, kEntryDescription, description->c_str());
    fp_pokemoney(&g_entryForm, kEntryAmount, *amount);
    const bool confirmed = fp_proceasy(0, 0) != 0;
    if (confirmed) {
        *description = fp_getstring(&g_entryForm, kEntryDescription);
        *amount = fp_getmoney(&g_entryForm, kEntryAmount);
    }
    fp_close();
    return confirmed;
}

void StoreAdjustmentEntryInRow(int row, const std::string& description, double amount) {
    wpc_LISTVIEW view;
    view.attach(ListView());
    view.set_cell(row, 0, description);
    // Rounds to whole pounds, because the stored amount is whole: 12.75 becomes £13 and is saved
    // as 13. With pence left in the cell, AmountOfCell would cut it to 12.
    view.set_cell(row, 1, AmountCell("%.0f", amount));
}

// Nothing is stored at this point. The new row lives in the list with kNotSaved until the screen
// is confirmed, so cancelling the screen drops it.
void AddAdjustment() {
    std::string description;
    double amount = 0;
    if (!RunAdjustmentEntryForm("New Adjustment", &description, &amount)) return;
    wpc_LISTVIEW view;
    view.attach(ListView());
    const int row = view.insert_row(description, kNotSaved);
    StoreAdjustmentEntryInRow(row, description, amount);
}

// Changes just the two cells. The row data stays, so an edited adjustment that was stored before
// is saved under the same number.
void EditAdjustmentRow(int row) {
    wpc_LISTVIEW view;
    view.attach(ListView());
    std::string description = view.get_cell(row, 0);
    double amount = AmountForForm(view.get_cell(row, 1));
    if (RunAdjustmentEntryForm(nullptr, &description, &amount)) StoreAdjustmentEntryInRow(row, description, amount);
}

// The selected adjustment row; -1 when none is selected or the prompt row is.
int SelectedAdjustmentRow() {
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr || l->selected <= 0 || static_cast<std::size_t>(l->selected) >= l->rows.size()) return -1;
    return l->selected;
}

long EditSelectedAdjustment(long, long, int event) {
    // The handler acts on a press of the button and ignores other events.
    if (event != FP_EXIT_PUSHED) return 0;
    const int row = SelectedAdjustmentRow();
    if (row > 0) EditAdjustmentRow(row);
    return 0;
}

long DeleteSelectedAdjustment(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int row = SelectedAdjustmentRow();
    if (row <= 0) return 0;
    wpc_LISTVIEW view;
    view.attach(ListView());
    const LPARAM seq = view.row_data(row);
    // A stored adjustment is deleted here and not when the screen is confirmed. The row leaves the
    // list only after that succeeds, so a failed delete keeps it visible. A row never saved has
    // nothing stored and just leaves the list.
    if (seq != kNotSaved && seq > 0 && !DeleteReconcileAdjustment(static_cast<std::uint32_t>(seq))) {
        (void)MessageBoxA(nullptr, "The adjustment could not be deleted.", "Adjustments to Reconcile",
                          MB_OK | MB_ICONERROR);
        return 0;
    }
    view.delete_row(row);
    return 0;
}

// Makes the CTAP's list from the rows and stores it. A row not yet saved takes its number here and keeps it, so
// that a save tried again writes the same adjustment. False when a number or a write could not be had.
bool SaveReconcileAdjustmentList(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    wp::ListViewModel* l = ListModel();
    if (record == nullptr || l == nullptr) return false;
    ReconcileAdjustment* head = nullptr;
    // tail points at the link to fill next, first head and then the last node's next. Nodes are
    // thus added in row order with no special case for the first.
    ReconcileAdjustment** tail = &head;
    bool ok = true;
    // Starts at 1 to leave out the prompt row.
    for (std::size_t row = 1; row < l->rows.size(); ++row) {
        // A reference, so a number issued below is written back into the list's own row data and
        // is found there on another try.
        LPARAM& seq = l->row_data[row];
        if (seq == kNotSaved || seq <= 0) {
            const std::uint32_t issued = NextReconcileAdjustmentNumber();
            // 0 means that no number could be had.
            if (issued == 0) {
                ok = false;
                break;
            }
            seq = static_cast<LPARAM>(issued);
        }
        // The braces zero the node, so next is null and the chain is properly ended after each
        // append. FreeReconcileAdjustments can therefore walk a half-built chain.
        auto* a = new ReconcileAdjustment{};
        a->seq = static_cast<std::uint32_t>(seq);
        const std::string description = l->rows[row].empty() ? std::string() : l->rows[row][0];
        // Cuts a description too long for the record's array and ends it with a zero byte.
        std::snprintf(a->description, sizeof a->description, "%s", description.c_str());
        a->amount = l->rows[row].size() > 1 ? AmountOfCell(l->rows[row][1]) : 0;
        *tail = a;
        tail = &a->next;
    }
    if (!ok) {
        // The record has not been touched yet, so only the new chain is freed and the old list
        // stays in place.
        FreeReconcileAdjustments(head);
        return false;
    }
    // The old chain is freed once the new one is complete, and the record then owns the new one.
    // If the write fails the record already holds the new chain; another save builds a fresh one
    // from the rows and frees this one.
    FreeReconcileAdjustments(record->directors_remuneration.adjustments);
    record->directors_remuneration.adjustments = head;
    return WriteDirectorsReconciliation(code) == 1;
}

long SaveOnConfirm() {
    // 0 lets the form close. The non-zero field id returned after a failure keeps it open with its
    // rows.
    if (SaveReconcileAdjustmentList(kFirstCTAPCode)) return 0;
    (void)MessageBoxA(nullptr,
                      "The adjustments could not be saved. Nothing on the screen has been lost; try again or cancel.",
                      "Adjustments to Reconcile", MB_OK | MB_ICONERROR);
    return kSelect;
}

LRESULT DirectorsReconciliationDialogProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetAdjustmentListColumns();
        SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        return 0;
    }
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(kListView)) return 0;
    // The row acted on is the model's selection, not the item named in the notification.
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr || l->selected < 0) return 0;
    // A single or double click on the prompt row starts a new adjustment. On other rows a single
    // click just selects and a double click edits.
    if ((hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) && l->selected == 0) {
        AddAdjustment();
        return 0;
    }
    if (hdr->code == NM_DBLCLK) EditAdjustmentRow(l->selected);
    return 0;
}

}  // namespace

bool EditDirectorsReconciliation() {
    if (fp_openVV(1, 0, &g_listForm) != 0) return false;
    g_CurrentCTAPCode = kFirstCTAPCode;
    (void)ReadDirectorsReconciliation(kFirstCTAPCode);  // what could be read is shown
    // Sets the columns up here if the window procedure has not already done so; the test keeps
    // them from being added twice.
    if (ListModel() != nullptr && ListModel()->columns.empty()) {
        SetAdjustmentListColumns();
        SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    }
    // Comes after the read, because the rows are taken from the record in memory.
    FillReconcileAdjustmentList(kFirstCTAPCode);
    // Saving happens inside this call, through SaveOnConfirm, so a true result means the
    // adjustments are already stored.
    const bool confirmed = fp_proceasy(0, 0) != 0;
    // Must come before fp_close, since the list is found through the open form's window.
    ClearList();
    fp_close();
    return confirmed;
}
