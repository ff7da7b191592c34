/*
 * Runs three list screens for a CTAP: investment relief, relief for losses on shares and deferral
 * relief. The same functions serve all three; a ListPage per screen supplies the control ids, the
 * fields and the load, store, validate and delete functions. RunListPage makes a page current in
 * g_page, and the form callbacks work on that page. While a screen runs, the list control holds
 * the data as text: load fills it from the CT600Struct, the entry dialog changes one row at a
 * time, and SaveList turns the cells back into records on OK or before another period is shown.
 * Row 0 is the prompt row, so data row i, counted from 0, sits at list row i + 1.
 */
#include "screens/pages/schedules/CT600GListsUI.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bustax/DateFormatter.h"
#include "bustax/validation.h"
#include "forms/oldforms.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "screens/client/PageForms.h"
#include "screens/schedules/ListViewStyle.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

// Text of list row 0. A click on that row starts a new entry, and the row itself is left out when
// the list is read back.
constexpr const char* kPromptRow = "Click here to add information";
// More than one byte long in UTF-8, so code that skips it has to use its length, not 1.
constexpr const char* kPound = "\u00a3";

// Decides how a value travels between a dialog field and its cell text. A new kind needs a case in
// FieldCell, PutCell and AnyValueSet.
enum class Kind { Text, Integer, Money, Date };

// One field of an entry dialog and the list column that shows it (same order in both).
struct ListField {
    // Control id in the entry dialog; the same id must stand in that dialog's field table and its
    // registration.
    long id;
    const char* label;
    Kind kind;
    int width;     // characters of a text, digits of a number
    int decimals;  // of a money field
    const char* heading;
    int column_width;
};

// What a list row holds: its cells and its row number (-1 for a row added and not yet stored).
struct ListRow {
    std::vector<std::string> cells;
    // Above 0 it is the number of a stored record, and 0 is used for the prompt row. The store
    // functions turn any value not above 0 into record number 0.
    LPARAM number = -1;
};

// Everything that differs between the three screens. The instances are filled by position, so a
// member added or moved here must be added or moved in kInvestmentPage, kLossesPage and
// kDeferralPage too.
struct ListPage {
    int dialog;
    const char* title;
    // Control ids on the list form. The list view is not in the form's field table, so it is
    // reached through the window handle; the others are fields of the form.
    long picker, list, select, remove, total;  // total 0: the page has none
    int entry_dialog;
    // Applies to each money cell made from the entry dialog. As rows are stored from their cells,
    // it also limits the precision of what is saved: with 0 decimals no pence reach the record.
    int cell_decimals;  // money cells: "£%.2f" or "£%.0f"
    std::vector<ListField> fields;
    fp_FORMDEF* form;
    fp_FORMDEF* entry;
    // Returns rows whose cells follow the order of `fields`; store and validate pick cells by
    // index, so the three functions and the field array have to change together.
    std::vector<ListRow> (*load)(std::int32_t code);
    bool (*store)(std::int32_t code, std::vector<ListRow>& rows);  // numbers the new rows it stored
    // Tells the user what is wrong itself, so the caller just runs the dialog again on false.
    bool (*validate)(const std::vector<std::string>& cells);
    // Called by SaveList for rows that already have a record number.
    bool (*delete_stored)(std::uint32_t number);
};

// Null when no screen runs, which the callbacks test before they use it. They get no page as an
// argument, so this pointer is how they learn which screen they serve.
const ListPage* g_page = nullptr;  // the list screen running
// The stored rows deleted from the list, by number: they leave the file when the list is stored (OK, or another CTAP
// chosen), so that Cancel keeps them.
std::vector<std::uint32_t> g_deleted;

// A row added, changed or deleted: Cancel asks before it loses the change.
void MarkChanged() {
    // fp_formobject may give null, in which case there is no form to mark.
    if (g_page != nullptr)
        if (fp_FORM* form = fp_formobject(g_page->form)) form->set_form_data_changed(true);
}

// ---- Cells -----------------------------------------------------------------------------------------------------

std::string MoneyCell(double v, int decimals) {
    // Prints no thousands separators, because CellMoney reads the text back with strtod, which
    // would stop at a comma and take "1,234" as 1. With 2 decimals 1234.5 becomes "£1234.50".
    char text[64];
    std::snprintf(text, sizeof text, "%s%.*f", kPound, decimals, v);
    return text;
}

// The amount of a money cell: the number after its "£".
double CellMoney(const std::string& cell) {
    // Text without the sign is read as it stands, and an empty cell gives 0, so missing cells add
    // nothing to a total.
    const std::string number = cell.rfind(kPound, 0) == 0 ? cell.substr(std::strlen(kPound)) : cell;
    return std::strtod(number.c_str(), nullptr);
}

long CellInteger(const std::string& cell) { return std::strtol(cell.c_str(), nullptr, 10); }
// Has to read what DateFormatter::FormatDate writes, since dates are kept in the list only as that
// text and are turned back when the row is edited or stored.
long CellDate(const std::string& cell) { return DateFormatter::FlatDateToJulDate(cell); }

// Copies a text into a fixed field of `size` bytes, cut at a whole UTF-8 character and zero-ended.
void CopyText(char* out, std::size_t size, const std::string& text) {
    // One byte is kept for the closing zero, so `size` must be at least 1. The loop below then
    // steps back while the first byte cut off is a continuation byte. With size 4 and "ab£c", n
    // starts at 3, which is the second byte of the "£", and drops to 2, so "ab" is copied.
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}
// Takes the size from the array itself, so a record field that changes length needs no change at
// its callers.
template <std::size_t N>
void CopyText(char (&out)[N], const std::string& text) {
    CopyText(out, N, text);
}

// Reads one field of the open entry dialog as cell text; PutCell is its inverse. Both need
// page.entry to be open.
std::string FieldCell(const ListPage& page, const ListField& f) {
    switch (f.kind) {
        case Kind::Text: return fp_getstring(page.entry, f.id);
        case Kind::Integer: return std::to_string(fp_getinteger(page.entry, f.id));
        // Two separate precisions: the field's decimals round the value, the page's decimals only
        // print it. The amount subscribed has 0 and its page 2, so 1200 is shown as "£1200.00".
        case Kind::Money: return MoneyCell(kqround(fp_getmoney(page.entry, f.id), f.decimals, 2), page.cell_decimals);
        case Kind::Date: return DateFormatter::FormatDate(fp_getinteger(page.entry, f.id));
    }
    return {};
}

void PutCell(const ListPage& page, const ListField& f, const std::string& cell) {
    switch (f.kind) {
        case Kind::Text: fp_pokestring(page.entry, f.id, cell.c_str()); break;
        case Kind::Integer: fp_pokeinteger(page.entry, f.id, CellInteger(cell)); break;
        case Kind::Money: fp_pokemoney(page.entry, f.id, CellMoney(cell)); break;
        case Kind::Date: fp_pokeinteger(page.entry, f.id, CellDate(cell)); break;
    }
}

// A value of the entry dialog is set: a non-empty text, a non-zero number, date or amount.
bool AnyValueSet(const ListPage& page, const std::vector<std::string>& cells) {
    // Stops at the shorter of the two lists. Numbers are parsed before the test because an
    // untouched money field gives "£0.00", not an empty text.
    for (std::size_t i = 0; i < page.fields.size() && i < cells.size(); ++i) {
        switch (page.fields[i].kind) {
            case Kind::Text:
                if (!cells[i].empty()) return true;
                break;
            case Kind::Integer:
                if (CellInteger(cells[i]) != 0) return true;
                break;
            case Kind::Money:
                // Compared through kqdoubcmp and not with ==, as the amount is a floating-point
                // value.
                if (kqdoubcmp(CellMoney(cells[i]), 0.0) != 0) return true;
                break;
            case Kind::Date:
                if (CellDate(cells[i]) != 0) return true;
                break;
        }
    }
    return false;
}

// ---- The list control ------------------------------------------------------------------------------------------

HWND ListView() { return GetDlgItem(fp_formwpid(g_page->form), static_cast<int>(g_page->list)); }
// Null when the list control has no model; ListedRows, SaveList and ListFormProc test for that.
wp::ListViewModel* ListModel() { return wp_listview(ListView()); }

void ClearList() { ClearListView(ListView()); }

// Overwrites the cells of a row that is already there and leaves its record number alone, so an
// edited row is saved to the record it came from.
void SetRowCells(int row, const std::vector<std::string>& cells) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    for (std::size_t c = 0; c < cells.size(); ++c) list.set_cell(row, static_cast<int>(c), cells[c]);
}

void AppendRow(const ListRow& row) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    // The record number goes in as the row's data, where ListedRows and OnDelete find it again.
    // The first cell starts empty and is filled with the others below.
    const int index = list.insert_row("", row.number);
    SetRowCells(index, row.cells);
}

// The rows after the prompt row, in list order.
std::vector<ListRow> ListedRows() {
    std::vector<ListRow> out;
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr) return out;
    // Starts at 1 to leave out the prompt row.
    for (std::size_t r = 1; r < l->rows.size(); ++r) {
        ListRow row;
        row.cells = l->rows[r];
        // Pads a short row with empty cells, so the store functions and ShowTotal can index up to
        // the last field without a check.
        row.cells.resize(g_page->fields.size());
        row.number = r < l->row_data.size() ? l->row_data[r] : -1;
        out.push_back(std::move(row));
    }
    return out;
}

// The total of the investment relief cells (the sixth column), the prompt row adding nothing.
void ShowTotal() {
    // Pages without a total return here, before the fixed column index below, which fits the
    // investment relief page and no other.
    if (g_page->total == 0) return;
    double total = 0;
    for (const ListRow& row : ListedRows()) total += CellMoney(row.cells[5]);
    fp_pokemoney(g_page->form, g_page->total, kqround(total, 2, 2));
}

int SelectedRow() { return SelectedItemRow(ListView()); }

// True for a period that does not start before the legislation date. Such a period is shown but
// cannot be edited: FillScreen disables the controls and ListFormProc ignores clicks on the list.
bool IsVersion3(std::int32_t code) { return !CTAPStartsBeforeLegislationDate(code); }

// Draws the whole screen for one period, both at the start and after another is picked. It clears
// the list, so changes to the rows on show must be saved before it is called.
void FillScreen(std::int32_t code) {
    FillCTAPPeriodCombo(code, g_page->form, g_page->picker);
    const bool editable = !IsVersion3(code);
    for (long id : {g_page->list, g_page->select, g_page->remove}) {
        if (editable)
            fp_enablefield(g_page->form, id, 0);
        else
            fp_disablefield(g_page->form, id, 1, 0);
    }
    ClearList();
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.enable(editable);
    int column = 0;
    for (const ListField& f : g_page->fields) list.insert_column(column++, f.heading, f.column_width);
    SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    (void)list.insert_row(kPromptRow, 0);
    // The loaded rows go in after the prompt row, which must be row 0: ListedRows skips that row
    // and a click on it adds an entry.
    for (const ListRow& row : g_page->load(code)) AppendRow(row);
    // Shows the total held in the record at this point; ShowTotal works it out from the cells once
    // a row is added, changed or deleted. The record is fetched after load, which reads the
    // section first.
    if (g_page->total != 0) {
        const CT600Struct* r = GetCT600StructForCTAP(code);
        fp_pokemoney(g_page->form, g_page->total, r != nullptr ? r->investment_relief.total : 0.0);
    }
}

// Stores the listed rows as the CTAP's list. The rows keep the numbers they were stored under, so that a save tried
// again writes the same records. False, said, when anything could not be stored.
bool SaveList(std::int32_t code) {
    // Deletes come first, and a number leaves g_deleted as soon as its record is gone. If 4, 7 and
    // 9 wait and 7 fails, then 7 and 9 remain, so the next try does not delete 4 again. The rows
    // are not stored until all deletes have worked.
    for (auto it = g_deleted.begin(); it != g_deleted.end();) {
        if (!g_page->delete_stored(*it)) {
            (void)MessageBoxA(nullptr,
                              "A deleted row could not be deleted from the file. Nothing on the screen has been lost; "
                              "try again or cancel.",
                              g_page->title, MB_OK | MB_ICONERROR);
            return false;
        }
        it = g_deleted.erase(it);
    }
    std::vector<ListRow> rows = ListedRows();
    const bool stored = g_page->store(code, rows);
    // Runs before the result is tested, so rows that did get a number keep it even when the save
    // as a whole failed. rows[i] belongs to list row i + 1 because of the prompt row.
    if (wp::ListViewModel* l = ListModel())
        for (std::size_t i = 0; i < rows.size() && i + 1 < l->row_data.size(); ++i) l->row_data[i + 1] = rows[i].number;
    if (!stored) {
        (void)MessageBoxA(nullptr, "The list could not be saved. Nothing on the screen has been lost; try again or cancel.",
                          g_page->title, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// ---- The entry dialog ------------------------------------------------------------------------------------------

// Runs the entry dialog over `cells` (empty for a new row); with `checked`, a refused check runs it again with the
// values entered. True when confirmed: `cells` then holds the dialog's values.
bool RunEntryDialog(std::vector<std::string>& cells, bool checked) {
    // Nonzero means the dialog did not open, so there is nothing to close.
    if (fp_openVV(1, 0, g_page->entry) != 0) return false;
    if (!cells.empty())
        for (std::size_t i = 0; i < g_page->fields.size() && i < cells.size(); ++i)
            PutCell(*g_page, g_page->fields[i], cells[i]);
    bool confirmed = false;
    for (;;) {
        // A result of 0 ends the dialog without confirming, and `cells` stays as the caller passed
        // it.
        if (fp_proceasy(0, 0) == 0) break;
        std::vector<std::string> entered;
        for (const ListField& f : g_page->fields) entered.push_back(FieldCell(*g_page, f));
        // The dialog stays open and its fields are not filled again, so the user goes on from what
        // was typed. The validate function has already shown its message.
        if (checked && !g_page->validate(entered)) continue;
        cells = std::move(entered);
        confirmed = true;
        break;
    }
    fp_close();
    return confirmed;
}

void AddRow() {
    std::vector<std::string> cells;
    // A new row is always checked, unlike a change made through the Select button. Cancelling
    // leaves the list as it was.
    if (RunEntryDialog(cells, true)) {
        AppendRow({cells, -1});
        MarkChanged();
    }
    ShowTotal();
}

// Expects a row above 0 that exists in the list; the row is not checked here. Both callers pass
// the selected row after testing that it is above 0.
void ChangeRow(int row, bool checked) {
    const wp::ListViewModel* l = ListModel();
    std::vector<std::string> cells = l->rows[static_cast<std::size_t>(row)];
    cells.resize(g_page->fields.size());
    // Without the checks, a dialog confirmed with every value blank or zero is dropped and the row
    // keeps its old cells. With them, the validate function has already decided.
    if (RunEntryDialog(cells, checked) && (checked || AnyValueSet(*g_page, cells))) {
        SetRowCells(row, cells);
        MarkChanged();
    }
    ShowTotal();
}

// The Select button: opens the selected row without the field checks, while a double click on the
// row opens it with them. The prompt row and no selection are both ignored.
long OnSelect(long, long, int event) {
    if (event != FP_EXIT_PUSHED || g_page == nullptr) return 0;
    const int row = SelectedRow();
    if (row > 0) ChangeRow(row, false);
    return 0;
}

// The Delete button takes the row off the screen at once but leaves its stored record alone until
// SaveList runs.
long OnDelete(long, long, int event) {
    if (event != FP_EXIT_PUSHED || g_page == nullptr) return 0;
    const int row = SelectedRow();
    if (row <= 0) return 0;
    if (MessageBoxA(nullptr, CStringTableDEvu::GetString(510).c_str(), "Delete", MB_YESNO | MB_ICONWARNING) != IDYES)
        return 0;
    // Read before delete_row, as afterwards this index no longer refers to the row.
    const LPARAM number = ListModel()->row_data[static_cast<std::size_t>(row)];
    // A row added on this screen and not yet saved has -1 and no record to delete, so taking it
    // off the list is enough.
    if (number > 0) g_deleted.push_back(static_cast<std::uint32_t>(number));
    MarkChanged();
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.delete_row(row);
    ShowTotal();
    return 0;
}

// Turns a line of the period combo, counted from 0, into the code under which the CTAP's data is
// held. The caller limits the line to 0 to 3.
std::int32_t CodeOfLine(long line) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(CCTAPEnumerationSupport::ComboIndexToCTAPNo(line), false));
}

// Saves the period on show and then draws the one picked. Once that save has worked, a later
// Cancel no longer undoes the changes made to the earlier period.
long OnCTAPChanged(long field, long, int event) {
    if (event != FP_EXIT_CHOICE || g_page == nullptr) return 0;
    const long line = fp_getinteger(g_page->form, field);
    if (line < 0 || line > 3) return 0;
    const std::int32_t code = CodeOfLine(line);
    // Picking the period already on show must stop here, as going on would save and reload the
    // list for nothing.
    if (code == g_CurrentCTAPCode) return 0;
    if (!SaveList(g_CurrentCTAPCode)) {
        // The rows of the old period are still on the screen, so the picker is set back to match
        // them.
        FillCTAPPeriodCombo(g_CurrentCTAPCode, g_page->form, g_page->picker);
        return 0;
    }
    // Set after the save, which needs the old code, and before the redraw, so that later clicks
    // and saves use the period on show.
    g_CurrentCTAPCode = code;
    FillScreen(code);
    return 0;
}

// Gives 0 when the list was stored, otherwise the id of the period picker as the field to report.
long SaveOnConfirm() { return SaveList(g_CurrentCTAPCode) ? 0 : g_page->picker; }

// Handles mouse events of the list view; messages from other controls and a form without a current
// page are passed over with 0.
LRESULT ListFormProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY || lparam == 0 || g_page == nullptr) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(g_page->list)) return 0;
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr || IsVersion3(g_CurrentCTAPCode)) return 0;
    // A single click acts on the prompt row and a double click on a data row. A double click on
    // row 0 does nothing beyond what its clicks do.
    if (hdr->code == NM_CLICK && l->selected == 0) AddRow();
    else if (hdr->code == NM_DBLCLK && l->selected > 0) ChangeRow(l->selected, true);
    return 0;
}

// Shows the checks' message: the heading and one line for each failed check.
bool Report(const std::vector<std::pair<bool, int>>& checks) {
    std::string text = CStringTableDEvu::GetString(451).c_str();
    bool passed = true;
    // The checks have all run by now, so one message lists every failure. If just the CVU check
    // fails, the text is string 451, a new line and string 452; if none fails, no box is shown.
    for (const auto& [ok, line] : checks) {
        if (ok) continue;
        passed = false;
        text += "\n" + std::string(CStringTableDEvu::GetString(line).c_str());
    }
    if (!passed) (void)wp_messagebox(CStringTableDEvu::GetString(143).c_str(), text.c_str());
    return passed;
}

// ---- Investment relief (24800) ---------------------------------------------------------------------------------

const ListField kInvestmentFields[] = {
    {24821, "Name of company", Kind::Text, 255, 0, "Name of company", 290},
    {24822, "Number of shares", Kind::Integer, 7, 0, "Number of shares", 92},
    {24823, "Nominal value of shares", Kind::Money, 15, 2, "Nominal value of shares", 82},
    {24824, "Date of issue", Kind::Date, 15, 0, "Date of issue", 76},
    {24825, "Amount subscribed", Kind::Money, 15, 0, "Amount subscribed", 76},
    {24826, "Investment relief", Kind::Money, 15, 2, "Investment Relief", 76},
    {24827, "CVU reference", Kind::Text, 24, 0, "CVU Reference", 95},
};

// Reads the section into the CT600Struct first and then turns its linked rows into cells, in the
// order of kInvestmentFields. A CTAP without a CT600Struct gives an empty list.
std::vector<ListRow> LoadInvestmentRows(std::int32_t code) {
    static_cast<void>(ReadInvestmentRelief(code, false));  // always 1
    std::vector<ListRow> out;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return out;
    for (const InvestmentReliefRow* row = r->investment_relief.rows; row != nullptr; row = row->next)
        out.push_back({{row->company_name, std::to_string(row->shares), MoneyCell(row->nominal_value, 2),
                        DateFormatter::FormatDate(row->date_of_issue), MoneyCell(row->amount_subscribed, 2),
                        MoneyCell(row->investment_relief, 2), row->cvu_reference},
                       static_cast<LPARAM>(row->row_number)});
    return out;
}

// Rebuilds the record's linked list from the cells and writes it. Each cell index matches a
// position in kInvestmentFields, so a column put in or moved there shifts the indexes here.
bool StoreInvestmentRows(std::int32_t code, std::vector<ListRow>& rows) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    InvestmentReliefRow* head = nullptr;
    // Points at the link to fill next, first `head` and then each node's `next`, so rows keep
    // their list order and the first needs no special case.
    InvestmentReliefRow** tail = &head;
    for (const ListRow& row : rows) {
        auto* node = new InvestmentReliefRow{};
        CopyText(node->company_name, row.cells[0]);
        node->shares = static_cast<std::int32_t>(CellInteger(row.cells[1]));
        node->nominal_value = CellMoney(row.cells[2]);
        node->date_of_issue = static_cast<std::int32_t>(CellDate(row.cells[3]));
        node->amount_subscribed = CellMoney(row.cells[4]);
        node->investment_relief = CellMoney(row.cells[5]);
        CopyText(node->cvu_reference, row.cells[6]);
        // A number of 0 marks a row that has no record yet; a row stored before keeps its number
        // and so its record.
        node->row_number = row.number > 0 ? static_cast<std::uint32_t>(row.number) : 0;
        *tail = node;
        tail = &node->next;
    }
    // The old nodes are freed once the new chain is complete. From the next line the CT600Struct
    // owns the new nodes, also when the write below fails.
    FreeInvestmentReliefList(&r->investment_relief);
    r->investment_relief.rows = head;
    // Summed again from the nodes and rounded to 2 decimals, so the stored total follows from the
    // stored rows and not from the total field on the screen.
    double total = 0;
    for (const InvestmentReliefRow* n = head; n != nullptr; n = n->next) total += n->investment_relief;
    r->investment_relief.total = kqround(total, 2, 2);
    const bool ok = WriteInvestmentRelief(code);
    // Walks chain and rows side by side, as both have the same order and length, and hands the
    // numbers back for SaveList to put in the list. A node still at 0 leaves its row's number
    // unchanged.
    std::size_t i = 0;
    for (const InvestmentReliefRow* n = head; n != nullptr && i < rows.size(); n = n->next, ++i)
        if (n->row_number != 0) rows[i].number = static_cast<LPARAM>(n->row_number);
    return ok;
}

// Checks the company name, the date of issue and the CVU reference, which are cells 0, 3 and 6.
bool ValidateInvestmentCells(const std::vector<std::string>& c) {
    return ValidateInvestmentReliefRow(c[0], CellDate(c[3]), c[6]);
}

// The total is protected because ShowTotal and FillScreen fill it. The list view has no entry
// here; its events arrive through ListFormProc.
fp_FIELDDEF g_investmentRows[] = {
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, 24808},
    {FPT_BUTTON, OnSelect, nullptr, 0, 0, 24805},
    {FPT_BUTTON, OnDelete, nullptr, 0, 0, 24806},
    {FPT_LIST, OnCTAPChanged, nullptr, 60, 0, 24836},
};
// The count must equal the number of entries in the field table, here 4. SaveOnConfirm and
// ListFormProc are shared by the three list forms and find their page through g_page.
fp_FORMDEF g_investmentForm{24800, g_investmentRows, 4, SaveOnConfirm, ListFormProc};
// Ids, widths and money decimals repeat those in kInvestmentFields, so a change to a field has to
// be made in both tables.
fp_FIELDDEF g_investmentEntryRows[] = {
    {FPT_TEXT, nullptr, nullptr, 255, 0, 24821},   {FPT_INTEGER, nullptr, nullptr, 7, 0, 24822},
    {FPT_MONEY, nullptr, nullptr, 15, 0, 24823, 2}, {FPT_DATE, nullptr, nullptr, 15, 0, 24824},
    {FPT_MONEY, nullptr, nullptr, 15, 0, 24825, 0}, {FPT_MONEY, nullptr, nullptr, 15, 0, 24826, 2},
    {FPT_TEXT, nullptr, nullptr, 24, 0, 24827},
};
fp_FORMDEF g_investmentEntry{24820, g_investmentEntryRows, 7, nullptr, nullptr};

// Names the controls of the list form by id. The ids must agree with the field table above and
// with kInvestmentPage below; 1 and 2 are the standard ids of OK and Cancel.
const fp_DIALOG_REGISTRATION kInvestmentDialog{{24800,
                                                "Investment Relief",
                                                {{24837, "Period details", fp_CONTROL_KIND::Group},
                                                 {24836, "&Corporation Tax Accounting Period"},
                                                 {24809, "Qualifying companies", fp_CONTROL_KIND::ListView},
                                                 {24805, "Select"},
                                                 {24806, "Delete"},
                                                 {24808, "Total"},
                                                 {24807, "G1", fp_CONTROL_KIND::Static},
                                                 {1, "OK"},
                                                 {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kInvestmentEntryDialog{{24820,
                                                     "Details of qualifying companies",
                                                     {{24821, "Name of company"},
                                                      {24822, "Number of shares"},
                                                      {24823, "Nominal value of shares"},
                                                      {24824, "Date of issue"},
                                                      {24825, "Amount subscribed"},
                                                      {24826, "Investment relief"},
                                                      {24827, "CVU reference"},
                                                      {1, "OK"},
                                                      {2, "Cancel"}}}};

// Values stand in the order of ListPage's members. This is the one page with a total field, 24808,
// and its money cells show 2 decimals.
const ListPage kInvestmentPage{24800,
                               "Investment Relief",
                               24836,
                               24809,
                               24805,
                               24806,
                               24808,
                               24820,
                               2,
                               {std::begin(kInvestmentFields), std::end(kInvestmentFields)},
                               &g_investmentForm,
                               &g_investmentEntry,
                               LoadInvestmentRows,
                               StoreInvestmentRows,
                               ValidateInvestmentCells,
                               DeleteStoredInvestmentReliefRow};

// ---- Relief for losses on shares (25000) -----------------------------------------------------------------------

const ListField kLossesFields[] = {
    {25021, "Name of company", Kind::Text, 255, 0, "Name of company", 290},
    {25022, "Shares disposed of", Kind::Text, 15, 0, "Shares disposed of", 80},
    {25023, "Number of shares", Kind::Text, 15, 0, "Number of shares", 80},
    {25024, "Date of issue", Kind::Date, 15, 0, "Date of issue", 80},
    {25025, "Date of disposal", Kind::Date, 15, 0, "Date of disposal", 80},
    {25026, "Accounting period from", Kind::Date, 15, 0, "A/P From", 80},
    {25027, "Accounting period to", Kind::Date, 15, 0, "A/P To", 80},
    {25028, "Accounting period loss", Kind::Money, 15, 0, "A/P Loss", 80},
};

// Works like LoadInvestmentRows, with cells in the order of kLossesFields. The two share counts
// are texts in the record and go across unparsed, and the loss is shown in whole pounds.
std::vector<ListRow> LoadLossesRows(std::int32_t code) {
    static_cast<void>(ReadReliefForLosses(code));  // always 1
    std::vector<ListRow> out;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return out;
    for (const ReliefForLossesRow* row = r->relief_for_losses_on_shares.rows; row != nullptr; row = row->next)
        out.push_back({{row->company_name, row->shares_disposed, row->number_of_shares,
                        DateFormatter::FormatDate(row->date_of_issue), DateFormatter::FormatDate(row->date_of_disposal),
                        DateFormatter::FormatDate(row->period_from), DateFormatter::FormatDate(row->period_to),
                        MoneyCell(row->period_loss, 0)},
                       static_cast<LPARAM>(row->row_number)});
    return out;
}

// Follows the steps of StoreInvestmentRows: new chain, free the old one, write, hand the numbers
// back. There is no total to keep, and the loss is stored as its cell shows it, without pence.
bool StoreLossesRows(std::int32_t code, std::vector<ListRow>& rows) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    ReliefForLossesRow* head = nullptr;
    ReliefForLossesRow** tail = &head;
    for (const ListRow& row : rows) {
        auto* node = new ReliefForLossesRow{};
        CopyText(node->company_name, row.cells[0]);
        CopyText(node->shares_disposed, row.cells[1]);
        CopyText(node->number_of_shares, row.cells[2]);
        node->date_of_issue = static_cast<std::int32_t>(CellDate(row.cells[3]));
        node->date_of_disposal = static_cast<std::int32_t>(CellDate(row.cells[4]));
        node->period_from = static_cast<std::int32_t>(CellDate(row.cells[5]));
        node->period_to = static_cast<std::int32_t>(CellDate(row.cells[6]));
        node->period_loss = CellMoney(row.cells[7]);
        node->row_number = row.number > 0 ? static_cast<std::uint32_t>(row.number) : 0;
        *tail = node;
        tail = &node->next;
    }
    FreeReliefForLossesList(&r->relief_for_losses_on_shares);
    r->relief_for_losses_on_shares.rows = head;
    // This writer reports success as 1, so its result is compared and not used directly as the
    // bool that ListPage::store returns.
    const bool ok = WriteReliefForLosses(code) == 1;
    std::size_t i = 0;
    for (const ReliefForLossesRow* n = head; n != nullptr && i < rows.size(); n = n->next, ++i)
        if (n->row_number != 0) rows[i].number = static_cast<LPARAM>(n->row_number);
    return ok;
}

// Cell 0 is the company name and cell 3 the date of issue; the other columns are not checked.
bool ValidateLossesCells(const std::vector<std::string>& c) { return ValidateReliefForLossesRow(c[0], CellDate(c[3])); }

fp_FIELDDEF g_lossesRows[] = {
    {FPT_BUTTON, OnSelect, nullptr, 0, 0, 25005},
    {FPT_BUTTON, OnDelete, nullptr, 0, 0, 25006},
    {FPT_LIST, OnCTAPChanged, nullptr, 60, 0, 25037},
};
fp_FORMDEF g_lossesForm{25000, g_lossesRows, 3, SaveOnConfirm, ListFormProc};
// Must stay in step with kLossesFields: the ids tie each dialog field to its column, and 8 entries
// are counted in g_lossesEntry.
fp_FIELDDEF g_lossesEntryRows[] = {
    {FPT_TEXT, nullptr, nullptr, 255, 0, 25021}, {FPT_TEXT, nullptr, nullptr, 15, 0, 25022},
    {FPT_TEXT, nullptr, nullptr, 15, 0, 25023},  {FPT_DATE, nullptr, nullptr, 15, 0, 25024},
    {FPT_DATE, nullptr, nullptr, 15, 0, 25025},  {FPT_DATE, nullptr, nullptr, 15, 0, 25026},
    {FPT_DATE, nullptr, nullptr, 15, 0, 25027},  {FPT_MONEY, nullptr, nullptr, 15, 0, 25028, 0},
};
fp_FORMDEF g_lossesEntry{25020, g_lossesEntryRows, 8, nullptr, nullptr};

const fp_DIALOG_REGISTRATION kLossesDialog{{25000,
                                            "Relief for Losses",
                                            {{25038, "Period details", fp_CONTROL_KIND::Group},
                                             {25037, "&Corporation Tax Accounting Period"},
                                             {25009, "Disposals", fp_CONTROL_KIND::ListView},
                                             {25005, "Select"},
                                             {25006, "Delete"},
                                             {1, "OK"},
                                             {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kLossesEntryDialog{{25020,
                                                 "Details of qualifying companies",
                                                 {{25021, "Name of company"},
                                                  {25022, "Shares disposed of"},
                                                  {25023, "Number of shares"},
                                                  {25024, "Date of issue"},
                                                  {25025, "Date of disposal"},
                                                  {25026, "Accounting period from"},
                                                  {25027, "Accounting period to"},
                                                  {25028, "Accounting period loss"},
                                                  {1, "OK"},
                                                  {2, "Cancel"}}}};

// The 0 after the Delete button's id means no total field, so ShowTotal returns at once; the 0
// after the entry dialog's id prints money cells without pence.
const ListPage kLossesPage{25000,
                           "Relief for Losses",
                           25037,
                           25009,
                           25005,
                           25006,
                           0,
                           25020,
                           0,
                           {std::begin(kLossesFields), std::end(kLossesFields)},
                           &g_lossesForm,
                           &g_lossesEntry,
                           LoadLossesRows,
                           StoreLossesRows,
                           ValidateLossesCells,
                           DeleteStoredReliefForLossesRow};

// ---- Deferral relief (25100) -----------------------------------------------------------------------------------

const ListField kDeferralFields[] = {
    {25121, "Name of company", Kind::Text, 55, 0, "Name of company", 192},
    {25122, "Original company", Kind::Text, 55, 0, "Original name", 192},
    {25123, "Date of disposal", Kind::Date, 16, 0, "Date of disposal", 90},
    {25124, "Chargeable gain", Kind::Money, 16, 0, "Gain", 90},
    {25125, "Issuing company", Kind::Text, 15, 0, "Name of issuing compnay", 192},
    {25126, "Date of issue", Kind::Date, 16, 0, "Date of issue", 90},
};

// Cells follow kDeferralFields. The gain is shown in whole pounds, and that text is what a later
// save reads.
std::vector<ListRow> LoadDeferralRows(std::int32_t code) {
    static_cast<void>(ReadDeferralRelief(code, true));  // always 1
    std::vector<ListRow> out;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return out;
    for (const DeferralReliefRow* row = r->deferral_relief.rows; row != nullptr; row = row->next)
        out.push_back({{row->company_name, row->original_name, DateFormatter::FormatDate(row->date_of_disposal),
                        MoneyCell(row->chargeable_gain, 0), row->issuing_company,
                        DateFormatter::FormatDate(row->date_of_issue)},
                       static_cast<LPARAM>(row->row_number)});
    return out;
}

// Same steps as the other two store functions. Names longer than their record field are cut by
// CopyText at a whole character.
bool StoreDeferralRows(std::int32_t code, std::vector<ListRow>& rows) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    DeferralReliefRow* head = nullptr;
    DeferralReliefRow** tail = &head;
    for (const ListRow& row : rows) {
        auto* node = new DeferralReliefRow{};
        CopyText(node->company_name, row.cells[0]);
        CopyText(node->original_name, row.cells[1]);
        node->date_of_disposal = static_cast<std::int32_t>(CellDate(row.cells[2]));
        node->chargeable_gain = CellMoney(row.cells[3]);
        CopyText(node->issuing_company, row.cells[4]);
        node->date_of_issue = static_cast<std::int32_t>(CellDate(row.cells[5]));
        node->row_number = row.number > 0 ? static_cast<std::uint32_t>(row.number) : 0;
        *tail = node;
        tail = &node->next;
    }
    FreeDeferralReliefList(&r->deferral_relief);
    r->deferral_relief.rows = head;
    const bool ok = WriteDeferralRelief(code) == 1;
    std::size_t i = 0;
    for (const DeferralReliefRow* n = head; n != nullptr && i < rows.size(); n = n->next, ++i)
        if (n->row_number != 0) rows[i].number = static_cast<LPARAM>(n->row_number);
    return ok;
}

// Picks the three company names from cells 0, 1 and 4 and the date of issue from cell 5; the
// disposal date and the gain are not checked.
bool ValidateDeferralCells(const std::vector<std::string>& c) {
    return ValidateDeferralReliefRow(c[0], c[1], c[4], CellDate(c[5]));
}

fp_FIELDDEF g_deferralRows[] = {
    {FPT_BUTTON, OnSelect, nullptr, 0, 0, 25105},
    {FPT_BUTTON, OnDelete, nullptr, 0, 0, 25106},
    {FPT_LIST, OnCTAPChanged, nullptr, 60, 0, 25133},
};
fp_FORMDEF g_deferralForm{25100, g_deferralRows, 3, SaveOnConfirm, ListFormProc};
// Kept in step with kDeferralFields by hand, as for the other two entry dialogs; g_deferralEntry
// counts its 6 entries.
fp_FIELDDEF g_deferralEntryRows[] = {
    {FPT_TEXT, nullptr, nullptr, 55, 0, 25121},     {FPT_TEXT, nullptr, nullptr, 55, 0, 25122},
    {FPT_DATE, nullptr, nullptr, 16, 0, 25123},     {FPT_MONEY, nullptr, nullptr, 16, 0, 25124, 0},
    {FPT_TEXT, nullptr, nullptr, 15, 0, 25125},     {FPT_DATE, nullptr, nullptr, 16, 0, 25126},
};
fp_FORMDEF g_deferralEntry{25120, g_deferralEntryRows, 6, nullptr, nullptr};

const fp_DIALOG_REGISTRATION kDeferralDialog{{25100,
                                              "Deferral Relief",
                                              {{25134, "Period details", fp_CONTROL_KIND::Group},
                                               {25133, "&Corporation Tax Accounting Period"},
                                               {25109, "Deferrals", fp_CONTROL_KIND::ListView},
                                               {25105, "Select"},
                                               {25106, "Delete"},
                                               {1, "OK"},
                                               {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kDeferralEntryDialog{{25120,
                                                   "Details of qualifying companies",
                                                   {{25121, "Name of company"},
                                                    {25122, "Original company"},
                                                    {25123, "Date of disposal"},
                                                    {25124, "Chargeable gain"},
                                                    {25125, "Issuing company"},
                                                    {25126, "Date of issue"},
                                                    {1, "OK"},
                                                    {2, "Cancel"}}}};

// Like the losses page it has no total field and shows money in whole pounds.
const ListPage kDeferralPage{25100,
                             "Deferral Relief",
                             25133,
                             25109,
                             25105,
                             25106,
                             0,
                             25120,
                             0,
                             {std::begin(kDeferralFields), std::end(kDeferralFields)},
                             &g_deferralForm,
                             &g_deferralEntry,
                             LoadDeferralRows,
                             StoreDeferralRows,
                             ValidateDeferralCells,
                             DeleteStoredDeferralReliefRow};

// ---- Running a screen ------------------------------------------------------------------------------------------

bool RunListPage(const ListPage& page, CTAPNo ctap) {
    // Runs a screen from opening to closing and returns true when it was confirmed. A CTAP without
    // a CT600Struct is refused before any shared state is touched.
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    g_CurrentCTAPCode = code;
    // The page and the pending deletes of a screen already running are set aside and put back at
    // the end, so a screen opened on top of another starts with no deletes and cannot save the
    // outer one's.
    const ListPage* outer = g_page;
    std::vector<std::uint32_t> outerDeleted;
    outerDeleted.swap(g_deleted);
    g_page = &page;
    bool confirmed = false;
    if (fp_openVV(1, 0, page.form) == 0) {
        // Keeps a choice in the period picker from counting as a change to the data.
        if (fp_FORM* form = fp_formobject(page.form)) form->inhibit_form_data_changed_for_field(page.picker);
        FillScreen(code);
        confirmed = fp_proceasy(0, 0) != 0;
        // Done while the form is still open, because the list view is found through the form's
        // window.
        ClearList();
        fp_close();
    }
    // Reached also when the form did not open, so the outer screen gets its state back either way.
    // Deletes still pending here, as after Cancel, are dropped with the local vector.
    g_page = outer;
    g_deleted.swap(outerDeleted);
    // The user may have picked another period on the screen, so this can differ from the CTAP
    // passed in.
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    return confirmed;
}

}  // namespace

// Each failed check adds its own string: 454 for the name, 590 for the date of issue and 452 for
// the CVU reference.
bool ValidateInvestmentReliefRow(const std::string& name, long dateOfIssue, const std::string& cvuReference) {
    return Report({{CValidation::ValidateCompanyNameLength(name), 454},
                   {CValidation::ValidateInvestmentReliefDateOfIssue(dateOfIssue, true), 590},
                   {CValidation::ValidateCVU(cvuReference), 452}});
}

// Uses the same name and date checks as investment relief, with the same strings, but has no CVU
// reference to check.
bool ValidateReliefForLossesRow(const std::string& name, long dateOfIssue) {
    return Report({{CValidation::ValidateCompanyNameLength(name), 454},
                   {CValidation::ValidateInvestmentReliefDateOfIssue(dateOfIssue, true), 590}});
}

// The three names go through one length check but have separate strings, 454, 464 and 465, so the
// message shows which of them failed. The date check gets false here where the other two pass
// true, and its string is 453.
bool ValidateDeferralReliefRow(const std::string& name, const std::string& originalName,
                               const std::string& issuingCompany, long dateOfIssue) {
    return Report({{CValidation::ValidateCompanyNameLength(name), 454},
                   {CValidation::ValidateCompanyNameLength(originalName), 464},
                   {CValidation::ValidateCompanyNameLength(issuingCompany), 465},
                   {CValidation::ValidateInvestmentReliefDateOfIssue(dateOfIssue, false), 453}});
}

// False covers a cancelled screen, a CTAP without a CT600Struct and a form that did not open; the
// caller cannot tell these apart.
bool EditInvestmentRelief(CTAPNo ctap) { return RunListPage(kInvestmentPage, ctap); }
bool EditReliefForLosses(CTAPNo ctap) { return RunListPage(kLossesPage, ctap); }
bool EditDeferralRelief(CTAPNo ctap) { return RunListPage(kDeferralPage, ctap); }
