/*
 * Lists the cross-border royalty payments of one accounting period and lets the user add, change
 * and delete them before they are stored. g_rows mirrors the list control one row below the
 * prompt, and g_deleted remembers stored rows taken off it; both belong to the period in
 * g_CurrentCTAPCode. A click on the prompt or a double click on a row opens the entry dialog,
 * whose fields are copied back only when it is confirmed. SaveRows writes deletions and rows
 * together, on OK and before another period is shown, so it must run before g_CurrentCTAPCode
 * moves on.
 */
#include "screens/pages/losses/CrossBorderRoyaltiesUI.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "forms/oldforms.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/ct600/ReturnAddress.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
#include "recordstore/kqhelpers.h"
#include "screens/client/PageForms.h"
#include "screens/schedules/ListViewStyle.h"
#include "windows/windows.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr const char* kTitle = "Cross Border Royalty Payments (CT600H)";
constexpr const char* kEntryTitle = "Cross Border Royalty Payment";
constexpr const char* kPromptRow = "Click here to add information";
// The order matters: index 0 stands for agreement_kind 1 and index 1 for agreement_kind 2, both in
// FillAgreementKinds and in TakeRow.
constexpr const char* kAgreementKinds[] = {"Double Taxation Agreement", "Interest And Royalties"};

// Declared ahead because the form tables take their addresses. OnRate and SaveOnConfirm can answer
// a field id instead of 0 to refuse the exit; the other handlers answer 0 on every path.
long OnSelect(long field, long word, int event);
long OnDelete(long field, long word, int event);
long OnCTAPChanged(long field, long word, int event);
long OnRate(long field, long word, int event);
long SaveOnConfirm();
LRESULT PageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The list view has no entry here: its clicks arrive as notifications in PageProc, while the
// picker and the two buttons have handlers of their own.
fp_FIELDDEF g_pageRows[] = {
    {FPT_LIST, OnCTAPChanged, nullptr, 60, 0, kRoyaltiesPicker},
    {FPT_BUTTON, OnSelect, nullptr, 0, 0, kRoyaltiesSelect},
    {FPT_BUTTON, OnDelete, nullptr, 0, 0, kRoyaltiesDelete},
};
fp_FORMDEF g_page{kRoyaltiesDialog, g_pageRows, static_cast<int>(sizeof g_pageRows / sizeof g_pageRows[0]),
                  SaveOnConfirm, PageProc};

// The texts hold their record width less one character.
fp_FIELDDEF g_entryRows[] = {
    {FPT_TEXT, nullptr, nullptr, 20, 0, kRoyaltyRecipient},
    {FPT_TEXT, nullptr, nullptr, 40, 0, kRoyaltyAddress1},
    {FPT_TEXT, nullptr, nullptr, 40, 0, kRoyaltyAddress2},
    {FPT_TEXT, nullptr, nullptr, 25, 0, kRoyaltyTown},
    {FPT_TEXT, nullptr, nullptr, 20, 0, kRoyaltyCounty},
    {FPT_TEXT, nullptr, nullptr, 8, 0, kRoyaltyPostcode},
    {FPT_TEXT, nullptr, nullptr, 30, 0, kRoyaltyType},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_NO_NEGATIVES, kRoyaltyGross, 2},
    {FPT_LIST, nullptr, nullptr, 30, 0, kRoyaltyAgreementKind},
    {FPT_TEXT, nullptr, nullptr, 56, 0, kRoyaltyAgreementText},
    {FPT_MONEY, OnRate, nullptr, 6, FP_FLAG_NO_NEGATIVES, kRoyaltyRate, 2},
    {FPT_TEXT, nullptr, nullptr, 119, 0, kRoyaltyNotes},
};
long CheckEntry();
fp_FORMDEF g_entry{kRoyaltyEntryDialog, g_entryRows, static_cast<int>(sizeof g_entryRows / sizeof g_entryRows[0]),
                   CheckEntry, nullptr};

const fp_DIALOG_REGISTRATION kPageDialog{{kRoyaltiesDialog,
                                          kTitle,
                                          {{30108, "Period details", fp_CONTROL_KIND::Group},
                                           {kRoyaltiesPicker, "&Corporation Tax Accounting Period"},
                                           {kRoyaltiesList, "Royalty payments", fp_CONTROL_KIND::ListView},
                                           {kRoyaltiesSelect, "Select"},
                                           {kRoyaltiesDelete, "Delete"},
                                           {1, "OK"},
                                           {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kEntryDialog{{kRoyaltyEntryDialog,
                                           kEntryTitle,
                                           {{kRoyaltyRecipient, "Name of recipient:"},
                                            {kRoyaltyAddress1, "Address line1:"},
                                            {kRoyaltyAddress2, "Address line2:"},
                                            {kRoyaltyTown, "Town:"},
                                            {kRoyaltyCounty, "County:"},
                                            {kRoyaltyPostcode, "Postcode:"},
                                            {kRoyaltyType, "Type of royalty:"},
                                            {kRoyaltyGross, "Gross amount of royalty paid:"},
                                            {30217, "Royalties Agreement", fp_CONTROL_KIND::Group},
                                            {kRoyaltyAgreementKind, "Agreement"},
                                            {kRoyaltyAgreementText, "Royalties agreement"},
                                            {kRoyaltyRate, "Rate of tax deducted from payment:"},
                                            {kRoyaltyNotes, "Additional notes:"},
                                            {1, "OK"},
                                            {2, "Cancel"}}}};

// The rows listed: g_rows[i] is list row i + 1 (row 0 is the prompt).
std::vector<CT600CrossBorderRoyaltyNode> g_rows;
// The rows deleted from the list, by their sequence: they leave the file when the list is stored (OK, or another
// CTAP chosen), so that Cancel keeps them.
std::vector<std::uint32_t> g_deleted;

// A row added, changed or deleted: Cancel asks before it loses the change.
void MarkChanged() {
    // The mark goes on the page's form, not on the entry dialog, because it is the page that holds
    // the unsaved rows.
    if (fp_FORM* form = fp_formobject(&g_page)) form->set_form_data_changed(true);
}

HWND ListView() { return GetDlgItem(fp_formwpid(&g_page), static_cast<int>(kRoyaltiesList)); }

// N is deduced from the array, so the limit given to strncpy2 follows the record field's own size.
// A plain pointer does not compile here, which keeps a wrong size out.
template <std::size_t N>
void CopyText(char (&out)[N], const std::string& text) {
    strncpy2(out, text.c_str(), static_cast<int>(N));
}

// The length is bounded by the field's width, so a field filled to its last byte with no
// terminator is still read correctly: 8 characters in a field of 8 give all 8 and nothing beyond.
std::string Text(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

// Rewrites all seven cells of one list row. The cell numbers follow the order in which
// EditCrossBorderRoyalties inserts its columns, so the two must change together. The agreement
// kind and the tax deducted have no column.
void ShowRow(int at, const CT600CrossBorderRoyaltyNode& row) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    char gross[64], rate[32];
    // An amount of 1234.5 shows as 1234.50 after the pound sign. snprintf cuts a text that is too
    // long for the buffer instead of running past it.
    std::snprintf(gross, sizeof gross, "\u00a3%.2f", row.gross_amount);
    std::snprintf(rate, sizeof rate, "%.2f", row.rate);
    list.set_cell(at, 0, Text(row.recipient_name, sizeof row.recipient_name));
    list.set_cell(at, 1, RoyaltyAddressCell(row));
    list.set_cell(at, 2, Text(row.royalty_type, sizeof row.royalty_type));
    list.set_cell(at, 3, gross);
    list.set_cell(at, 4, Text(row.agreement, sizeof row.agreement));
    list.set_cell(at, 5, rate);
    list.set_cell(at, 6, RoyaltyNotesCell(Text(row.notes, sizeof row.notes).c_str()));
}

// Rebuilds the list and g_rows together, so that position and index agree again. It drops whatever
// g_rows held, so unsaved rows must have been stored before the call.
void FillList(std::int32_t code) {
    ClearListView(ListView());
    wpc_LISTVIEW list;
    list.attach(ListView());
    (void)list.insert_row(kPromptRow, 0);
    // Emptied before the read so that no row of the period shown before is left. When the read
    // fails, the user is told and the rows that did arrive are still listed.
    g_rows.clear();
    if (!ReadCrossBorderRoyaltyRows(code, g_rows))
        wp_messagebox(kTitle, "^eSome royalty payments could not be read.");
    for (std::size_t i = 0; i < g_rows.size(); ++i) {
        // The prompt holds row 0, so g_rows[0] goes in with the number 1 and g_rows[4] with 5.
        const int at = list.insert_row("", static_cast<LPARAM>(i + 1));
        ShowRow(at, g_rows[i]);
    }
}

// Stores every listed row for the CTAP code; false (said) when one could not be stored.
bool SaveRows(std::int32_t code) {
    // A failure does not stop the run: the remaining deletions and rows are still tried, and the
    // return record is marked for reading again because part of the work may have been stored.
    bool ok = true;
    // Only a deletion that succeeded leaves g_deleted, so another attempt repeats just the failed
    // ones. When this function answers true, g_deleted is therefore empty and no sequence is
    // carried over to another CTAP.
    for (auto it = g_deleted.begin(); it != g_deleted.end();)
        if (DeleteCrossBorderRoyaltyRow(code, *it)) {
            it = g_deleted.erase(it);
        } else {
            ok = false;
            ++it;
        }
    // Every listed row is written, changed or not, since no mark is kept for a single row.
    for (CT600CrossBorderRoyaltyNode& row : g_rows)
        if (!SaveCrossBorderRoyaltyRow(row, code)) ok = false;
    // The return record lists the rows again at its next read.
    if (CT600Struct* r = GetCT600StructForCTAP(code)) r->cross_border_royalties.loaded = 0;
    if (!ok) wp_messagebox(kTitle, "^eSome royalty payments could not be saved.");
    return ok;
}

// ---- The entry dialog ------------------------------------------------------------------------------------------

void FillAgreementKinds(std::int32_t kind) {
    for (const char* name : kAgreementKinds) fp_pushstring(&g_entry, kRoyaltyAgreementKind, name);
    // Only kind 2 picks the second name; 1, or a number that is not expected such as 3, picks the
    // first.
    fp_pokeliststring(&g_entry, kRoyaltyAgreementKind, kAgreementKinds[kind == 2 ? 1 : 0]);
}

void PutRow(const CT600CrossBorderRoyaltyNode& row) {
    fp_pokestring(&g_entry, kRoyaltyRecipient, Text(row.recipient_name, sizeof row.recipient_name).c_str());
    fp_pokestring(&g_entry, kRoyaltyAddress1, Text(row.address_line1, sizeof row.address_line1).c_str());
    fp_pokestring(&g_entry, kRoyaltyAddress2, Text(row.address_line2, sizeof row.address_line2).c_str());
    fp_pokestring(&g_entry, kRoyaltyTown, Text(row.address_line3, sizeof row.address_line3).c_str());
    fp_pokestring(&g_entry, kRoyaltyCounty, Text(row.address_line4, sizeof row.address_line4).c_str());
    fp_pokestring(&g_entry, kRoyaltyPostcode, Text(row.postcode, sizeof row.postcode).c_str());
    fp_pokestring(&g_entry, kRoyaltyType, Text(row.royalty_type, sizeof row.royalty_type).c_str());
    fp_pokemoney(&g_entry, kRoyaltyGross, row.gross_amount);
    fp_pokestring(&g_entry, kRoyaltyAgreementText, Text(row.agreement, sizeof row.agreement).c_str());
    fp_pokemoney(&g_entry, kRoyaltyRate, row.rate);
    fp_pokestring(&g_entry, kRoyaltyNotes, Text(row.notes, sizeof row.notes).c_str());
}

// Overwrites what the dialog shows and the tax worked out from it. The sequence is left alone, so
// an edited row still points at its stored record.
void TakeRow(CT600CrossBorderRoyaltyNode& row) {
    CopyText(row.recipient_name, fp_getstring(&g_entry, kRoyaltyRecipient));
    CopyText(row.address_line1, fp_getstring(&g_entry, kRoyaltyAddress1));
    CopyText(row.address_line2, fp_getstring(&g_entry, kRoyaltyAddress2));
    CopyText(row.address_line3, fp_getstring(&g_entry, kRoyaltyTown));
    CopyText(row.address_line4, fp_getstring(&g_entry, kRoyaltyCounty));
    CopyText(row.postcode, fp_getstring(&g_entry, kRoyaltyPostcode));
    CopyText(row.royalty_type, fp_getstring(&g_entry, kRoyaltyType));
    CopyText(row.agreement, fp_getstring(&g_entry, kRoyaltyAgreementText));
    CopyText(row.notes, fp_getstring(&g_entry, kRoyaltyNotes));
    row.gross_amount = fp_getmoney(&g_entry, kRoyaltyGross);
    row.rate = fp_getmoney(&g_entry, kRoyaltyRate);
    row.agreement_kind = fp_getinteger(&g_entry, kRoyaltyAgreementKind) == 1 ? 2 : 1;
    // Must come after the gross amount and the rate have been read, as it is derived from both.
    row.tax_deducted = CrossBorderRoyaltyTaxDeducted(row.gross_amount, row.rate);
}

// The rate is a percentage and is checked both when its field is left and when the form is
// confirmed. Answering the field's own id refuses the exit; 100.00 passes and 100.01 does not.
long OnRate(long field, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    const double rate = fp_getmoney(&g_entry, field);
    if (rate > 100.0) {
        wp_messagebox(kEntryTitle, "The rate of tax deducted cannot be more than 100%.");
        return field;
    }
    if (rate < 0.0) {
        wp_messagebox(kEntryTitle, "The rate of tax deducted cannot be negative.");
        return field;
    }
    return 0;
}

// The entry as the return must state it: the recipient, an address the return can hold, the type of royalty, an
// amount paid and the agreement. The first thing missing is named and its field taken; 0 when all is there.
long CheckEntry() {
    const auto text = [](long field) { return std::string(fp_getstring(&g_entry, field)); };
    // The address is judged as a whole, by the same helper that builds it for the return; a fault
    // it reports is shown in the message and sends the user to the first address line.
    const ReturnAddress address =
        AddressForReturn({text(kRoyaltyAddress1), text(kRoyaltyAddress2), text(kRoyaltyTown), text(kRoyaltyCounty)},
                         text(kRoyaltyPostcode), "the recipient's address");
    struct Need {
        bool missing;
        long field;
        std::string why;
    };
    // The order sets which message comes first. The gross test is written as a negated >=, so 0.49
    // is refused, 0.50 passes, and a value that is not a number is refused too.
    const Need needs[] = {
        {text(kRoyaltyRecipient).empty(), kRoyaltyRecipient, "Enter the name of the recipient."},
        {!address.fault.empty(), kRoyaltyAddress1, "The address cannot be filed: " + address.fault + "."},
        {text(kRoyaltyType).empty(), kRoyaltyType, "Enter the type of royalty."},
        {!(fp_getmoney(&g_entry, kRoyaltyGross) >= 0.5), kRoyaltyGross,
         "Enter the gross amount of the royalty paid (at least one pound: the return states it in whole pounds)."},
        {text(kRoyaltyAgreementText).empty(), kRoyaltyAgreementText, "Enter the royalties agreement."},
    };
    for (const Need& n : needs)
        if (n.missing) {
            wp_messagebox(kEntryTitle, n.why.c_str());
            return n.field;
        }
    return 0;
}

// Runs the entry dialog over the row; true when confirmed (the row then holds what was entered).
bool RunEntry(CT600CrossBorderRoyaltyNode& row, bool editing) {
    // A dialog that cannot be opened answers false just as Cancel does, so callers leave the row
    // and the list as they were.
    if (fp_openVV(1, 0, &g_entry) != 0) {
        wp_messagebox(kTitle, editing ? "^eOut of Memory (Edit Dialog)" : "^eOut of memory (Data Entry Dialog)");
        return false;
    }
    // A new row, or a stored one whose kind is 0 or less, starts on the first agreement.
    FillAgreementKinds(editing && row.agreement_kind > 0 ? row.agreement_kind : 1);
    if (editing) PutRow(row);
    const bool confirmed = fp_proceasy(0, 0) != 0;
    // The fields are read before fp_close, while the form is still open.
    if (confirmed) TakeRow(row);
    fp_close();
    return confirmed;
}

// The new row starts zeroed, so its sequence is 0 until it is stored; OnDelete relies on that to
// tell rows that have no stored record.
void AddRow() {
    CT600CrossBorderRoyaltyNode row{};
    if (!RunEntry(row, false)) return;
    g_rows.push_back(row);
    MarkChanged();
    wpc_LISTVIEW list;
    list.attach(ListView());
    // The size is taken after push_back, so it equals the new row's place: with two rows already
    // listed, the third gets number 3.
    const int at = list.insert_row("", static_cast<LPARAM>(g_rows.size()));
    ShowRow(at, g_rows.back());
}

void EditRow(int at) {
    // Row 0 is the prompt and has no record; a position past the last row is ignored as well.
    if (at < 1 || static_cast<std::size_t>(at) > g_rows.size()) return;
    CT600CrossBorderRoyaltyNode& row = g_rows[static_cast<std::size_t>(at - 1)];
    // The dialog works on a copy that carries the sequence along, and the listed row changes only
    // once the entry is confirmed.
    CT600CrossBorderRoyaltyNode edited = row;
    if (!RunEntry(edited, true)) return;
    row = edited;
    MarkChanged();
    ShowRow(at, row);
}

// Answers a position in the list, not an index into g_rows; callers subtract 1 and treat anything
// below 1 as no payment selected.
int SelectedRow() { return SelectedItemRow(ListView()); }

long OnSelect(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int at = SelectedRow();
    if (at > 0) EditRow(at);
    return 0;
}

long OnDelete(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int at = SelectedRow();
    if (at < 1 || static_cast<std::size_t>(at) > g_rows.size()) return 0;
    if (MessageBoxA(nullptr, "Do you want to delete this royalty payment?", "Delete", MB_YESNO | MB_ICONWARNING) !=
        IDYES)
        return 0;
    const CT600CrossBorderRoyaltyNode& row = g_rows[static_cast<std::size_t>(at - 1)];
    // A row with sequence 0 was never stored, so taking it off the list is enough. The sequence
    // must be read before the erase below, which invalidates the reference.
    if (row.sequence != 0) g_deleted.push_back(row.sequence);
    MarkChanged();
    // g_rows and the list each lose the same entry, so later rows move up by one in both: after
    // row 2 is deleted, the former row 3 is list row 2 and g_rows[1].
    g_rows.erase(g_rows.begin() + (at - 1));
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.delete_row(at);
    return 0;
}

// Changes the period shown. The rows on screen belong to the old code, so they are stored under it
// before the global code and the list are replaced.
long OnCTAPChanged(long field, long, int event) {
    if (event != FP_EXIT_CHOICE) return 0;
    const long line = fp_getinteger(&g_page, field);
    if (line < 0 || line > 3) return 0;
    const auto code = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(CCTAPEnumerationSupport::ComboIndexToCTAPNo(line), false));
    if (code == g_CurrentCTAPCode) return 0;
    // When the store fails, the page stays on the old CTAP with its rows, and the combo is filled
    // again so that it no longer shows the refused choice.
    if (!SaveRows(g_CurrentCTAPCode)) {
        FillCTAPPeriodCombo(g_CurrentCTAPCode, &g_page, kRoyaltiesPicker);
        return 0;
    }
    g_CurrentCTAPCode = code;
    FillCTAPPeriodCombo(code, &g_page, kRoyaltiesPicker);
    FillList(code);
    return 0;
}

// A failed store answers the picker's id instead of 0, the same convention as CheckEntry. The rows
// and the failed deletions are kept, so OK can be tried again.
long SaveOnConfirm() { return SaveRows(g_CurrentCTAPCode) ? 0 : kRoyaltiesPicker; }

// Handles only notifications from the royalties list. A single click matters on the prompt row
// alone, where it adds a payment; on a payment it takes a double click to edit, so a row can be
// selected for the Delete button without opening it.
LRESULT PageProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(kRoyaltiesList)) return 0;
    const wp::ListViewModel* l = wp_listview(ListView());
    if (l == nullptr || l->selected < 0) return 0;
    if (hdr->code == NM_CLICK && l->selected == 0) AddRow();
    else if (hdr->code == NM_DBLCLK && l->selected > 0) EditRow(l->selected);
    return 0;
}

}  // namespace

// Empty lines leave no stray comma: the lines A, empty, B, empty with postcode P give "A, B, P".
std::string RoyaltyAddressCell(const CT600CrossBorderRoyaltyNode& row) {
    std::string cell;
    for (const std::string& line :
         {Text(row.address_line1, sizeof row.address_line1), Text(row.address_line2, sizeof row.address_line2),
          Text(row.address_line3, sizeof row.address_line3), Text(row.address_line4, sizeof row.address_line4)})
        if (!line.empty()) cell += line + ", ";
    cell += Text(row.postcode, sizeof row.postcode);
    return cell;
}

// A Windows line break becomes one blank, so "a\r\nb" gives "a b", whereas a lone line feed joins
// its neighbours. A null pointer gives an empty text.
std::string RoyaltyNotesCell(const char* notes) {
    std::string cell;
    for (const char* p = notes; p != nullptr && *p != '\0'; ++p) {
        if (*p == '\r') cell += ' ';
        else if (*p != '\n') cell += *p;
    }
    return cell;
}

// Sets g_CurrentCTAPCode before the page is opened, as the picker, the list and the save all go by
// it. It is left at the CTAP shown last, which can differ from the one passed in.
int EditCrossBorderRoyalties(CTAPNo ctap) {
    g_CurrentCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (fp_openVV(1, 0, &g_page) != 0) {
        wp_messagebox(kTitle, "^eOut of Memory (Cross Border Royalty Payment Form)");
        return 0;
    }
    wpc_LISTVIEW list;
    list.attach(ListView());
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"Name of Recipient", 200},    {"Address", 180},  {"Type of Royalty", 97},
                   {"Gross Royalty Paid", 97},    {"Royalties Agreement", 97},
                   {"Rate of tax deducted", 80}, {"Additional Notes", 97}};
    int position = 0;
    // The columns must exist before FillList runs, because ShowRow writes its cells into them by
    // number.
    for (const auto& c : columns) list.insert_column(position++, c.heading, c.width);
    SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    FillCTAPPeriodCombo(g_CurrentCTAPCode, &g_page, kRoyaltiesPicker);
    FillList(g_CurrentCTAPCode);
    // The deletions start empty for each run, so none left from an earlier page can be applied to
    // this CTAP.
    g_deleted.clear();
    const int result = fp_proceasy(0, 0) != 0 ? 1 : 0;
    fp_close();
    g_rows.clear();
    g_deleted.clear();
    return result;
}
