/*
 * Lets the user list, add, change and delete the overseas income rows of one CTAP, with a list
 * screen on top and an entry dialog for each of the four income types. Filling the screen reads
 * the CTAP's linked lists and points the global work list heads at the same rows, so additions and
 * changes act on the CTAP's own rows at once. A deletion leaves those lists at once too, but its
 * file record waits in a queue until OK. OK deletes the queued records and then writes the lists;
 * after OK or Cancel the work lists are released, and only OK goes on to carry losses into later
 * CTAPs. The entry forms, list form, CTAP code and deletion queue are file-level state, so one
 * such screen runs at a time.
 */
#include "screens/pages/schedules/ScheduleDVUI.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "forms/oldforms.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/schedules/bring_forward/ScheduleDVCarryForward.h"
#include "screens/schedules/ListViewStyle.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr int kDialog = 22000;
constexpr long kTypeList = 22004;
constexpr long kList = 22005;
constexpr long kSelect = 22008;
constexpr long kDelete = 22007;
// This text fills row 0 of the list, which stands for no stored row. Row handling therefore starts
// at row 1, and a click on row 0 starts an addition.
constexpr const char* kPromptRow = "Click here to add information";

// The values index kTypeLines, kTypeCells, kRecordTypes, g_entryForms, kDescriptionField and
// kAmountFields, and equal the positions of the lines in the type list. A change of order here has
// to be made in all of those tables.
enum Type { kTrade = 0, kDividend = 1, kInterest = 2, kOverseas = 3 };
constexpr const char* kTypeLines[] = {"Trade", "Dividend", "Interest and Patents", "Overseas land and property"};
// These cell texts are also keys: TypeOfCell turns them back into a type when a row is changed or
// deleted. The match is exact, and the overseas text differs in its capitals from the one in
// kTypeLines, so the two tables can't stand in for each other.
constexpr const char* kTypeCells[] = {"Trade", "Dividend", "Interest and Patents", "Overseas Land and Property"};
// The record type selects the number sequence a new row draws from, and together with the row
// number it identifies the record to delete on OK.
constexpr std::uint16_t kRecordTypes[] = {kScheduleDVTradeType, kScheduleDVDividendType, kScheduleDVInterestType,
                                          kScheduleDVOverseasPropertyType};

std::int32_t g_code = 6;  // the CTAP the screen shows

int TypeOfCell(const std::string& cell) {
    for (int t = 0; t < 4; ++t)
        if (cell == kTypeCells[t]) return t;
    // The prompt row ends here, as does the type list's own spelling "Overseas land and property";
    // callers take -1 as nothing to act on.
    return -1;
}

// Case is ignored, so "Rent" and "RENT" count as the same description.
bool SameDescription(const char* a, const std::string& b) { return strcasecmp(a, b.c_str()) == 0; }

// Cuts the text to the array's size without splitting a UTF-8 character. With N = 5 and "abc£" (5
// bytes, the pound sign taking two), n starts at 4, where text[4] is a continuation byte, so n
// falls to 3 and "abc" is stored.
template <std::size_t N>
void CopyDescription(char (&out)[N], const std::string& text) {
    // One byte is kept back for the terminator. The loop below steps back only when text was cut
    // off, since a text that fits has n equal to its size.
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// ---- The four entry dialogs ------------------------------------------------------------------------------------

long TradeFigures(long, long, int);
long DividendFigures(long, long, int);
long InterestFigures(long, long, int);
long OverseasFigures(long, long, int);

// The two amounts share a callback that works out the last field, which is protected because it is
// derived and not keyed. The functions are declared ahead of these tables because their bodies
// refer to g_entryForms, which in turn refers to the tables.
fp_FIELDDEF g_tradeRows[] = {
    {FPT_TEXT, nullptr, nullptr, 256, 0, 21610},
    {FPT_MONEY, TradeFigures, nullptr, 15, 0, 21605, 0},
    {FPT_MONEY, TradeFigures, nullptr, 15, 0, 21606, 0},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, 21607, 0},
};
fp_FIELDDEF g_dividendRows[] = {
    {FPT_TEXT, nullptr, nullptr, 256, 0, 21711},
    {FPT_MONEY, DividendFigures, nullptr, 15, 0, 21717, 0},
    {FPT_MONEY, DividendFigures, nullptr, 15, 0, 21718, 0},
    {FPT_MONEY, DividendFigures, nullptr, 15, 0, 21719, 0},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, 21709, 0},
};
fp_FIELDDEF g_interestRows[] = {
    {FPT_TEXT, nullptr, nullptr, 256, 0, 21804},
    {FPT_MONEY, InterestFigures, nullptr, 15, 0, 21810, 0},
    {FPT_MONEY, InterestFigures, nullptr, 15, 0, 21817, 0},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, 21809, 0},
};
fp_FIELDDEF g_overseasRows[] = {
    {FPT_TEXT, nullptr, nullptr, 256, 0, 21904},
    {FPT_MONEY, OverseasFigures, nullptr, 15, 0, 21905, 0},
    {FPT_MONEY, OverseasFigures, nullptr, 15, 0, 21906, 0},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, 21907, 0},
};
// Indexed by Type. The count in each entry has to match the length of its row table, so a field
// added to a table needs its count raised here.
fp_FORMDEF g_entryForms[] = {
    {21608, g_tradeRows, 4, nullptr, nullptr},
    {21710, g_dividendRows, 5, nullptr, nullptr},
    {21811, g_interestRows, 4, nullptr, nullptr},
    {21911, g_overseasRows, 4, nullptr, nullptr},
};
// Per type: the description field and the amount fields, in the order the rows hold them.
constexpr long kDescriptionField[] = {21610, 21711, 21804, 21904};
// The protected calculated fields are left out, because SetRowFigures works them out again from
// these amounts. The order within a type is the order of Entry::amounts, which SetRowFigures and
// EntryOfRow read by position.
const std::vector<long> kAmountFields[] = {{21605, 21606}, {21717, 21718, 21719}, {21810, 21817}, {21905, 21906}};

// The ids repeat those in the form's row table and have to agree with them; 1 and 2 are the OK and
// Cancel buttons.
const fp_DIALOG_REGISTRATION kTradeDialog{{21608,
                                           "Schedule DV Trade",
                                           {{21610, "Profit / loss description"},
                                            {21605, "Profit / loss amount"},
                                            {21606, "Loss brought forward"},
                                            {21607, "Loss carried forward"},
                                            {1, "OK"},
                                            {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kDividendDialog{{21710,
                                              "Schedule DV Dividend",
                                              {{21711, "Description"},
                                               {21717, "Net dividend"},
                                               {21718, "Withholding tax"},
                                               {21719, "Underlying tax"},
                                               {21709, "Total assessable"},
                                               {1, "OK"},
                                               {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kInterestDialog{{21811,
                                              "Interest and Patents",
                                              {{21804, "Description"},
                                               {21810, "Amount received"},
                                               {21817, "Withholding tax"},
                                               {21809, "Total assessable"},
                                               {1, "OK"},
                                               {2, "Cancel"}}}};
const fp_DIALOG_REGISTRATION kOverseasDialog{{21911,
                                              "Schedule DV Overseas Land and Property",
                                              {{21904, "Description"},
                                               {21905, "Profit / loss amount"},
                                               {21906, "Loss brought forward"},
                                               {21907, "Loss carried forward"},
                                               {1, "OK"},
                                               {2, "Cancel"}}}};

double Positive(double v) { return kqdoubcmp(v, 0.0) > 0 ? v : 0.0; }

// The loss left over is the loss brought forward less the profit, and not below zero. With 1000
// brought forward, a profit of 400 leaves 600, a profit of 1500 leaves 0, and a loss keyed as -200
// raises it to 1200.
void ShowCarriedForward(fp_FORMDEF* form, long profit, long broughtForward, long carried) {
    fp_pokemoney(form, carried, Positive(fp_getmoney(form, broughtForward) - fp_getmoney(form, profit)));
}
// The figures come from the form's current fields and the arguments are ignored, which lets
// RunEntryDialog call this and its three siblings with zeros.
long TradeFigures(long, long, int) {
    ShowCarriedForward(&g_entryForms[kTrade], 21605, 21606, 21607);
    return 0;
}
long OverseasFigures(long, long, int) {
    ShowCarriedForward(&g_entryForms[kOverseas], 21905, 21906, 21907);
    return 0;
}
// The assessable amount is the dividend grossed up by both taxes: 850 net, 100 withholding tax and
// 50 underlying tax show 1000.
long DividendFigures(long, long, int) {
    fp_FORMDEF* f = &g_entryForms[kDividend];
    fp_pokemoney(f, 21709, fp_getmoney(f, 21717) + fp_getmoney(f, 21718) + fp_getmoney(f, 21719));
    return 0;
}
long InterestFigures(long, long, int) {
    fp_FORMDEF* f = &g_entryForms[kInterest];
    fp_pokemoney(f, 21809, fp_getmoney(f, 21810) + fp_getmoney(f, 21817));
    return 0;
}

// What an entry dialog holds: the description and the amounts in the row's order.
struct Entry {
    // Held in full as keyed; CopyDescription shortens it to the row's array when it is stored
    // there.
    std::string description;
    std::vector<double> amounts;
};

// ---- The work lists --------------------------------------------------------------------------------------------

CT600ScheduleDV* Block() {
    // Looked up afresh at each call from g_code, so g_code must be set first. A CTAP without a
    // return structure gives null, which the callers test.
    CT600Struct* r = GetCT600StructForCTAP(g_code);
    return r != nullptr ? &r->schedule_d_case_5 : nullptr;
}

// Visits the rows of a type's work list as (description, number).
template <class Fn>
void ForEachWorkRow(int type, Fn fn) {
    // Trade and overseas property share one row struct but have separate lists. The next pointer
    // is read after fn returns, so fn must not unlink or free the row it is given.
    switch (type) {
        case kTrade:
            for (ScheduleDVTradeRow* r = g_ScheduleDVTradeWorkList; r != nullptr; r = r->next) fn(r->description, r->row_number);
            break;
        case kDividend:
            for (ScheduleDVDividendRow* r = g_ScheduleDVDividendWorkList; r != nullptr; r = r->next)
                fn(r->description, r->row_number);
            break;
        case kInterest:
            for (ScheduleDVInterestRow* r = g_ScheduleDVInterestWorkList; r != nullptr; r = r->next)
                fn(r->description, r->row_number);
            break;
        case kOverseas:
            for (ScheduleDVTradeRow* r = g_ScheduleDVOverseasWorkList; r != nullptr; r = r->next)
                fn(r->description, r->row_number);
            break;
        default: break;
    }
}

// Another row of the type (a different number) already has the description.
bool IsDuplicate(int type, const std::string& description, std::uint32_t ownNumber) {
    bool found = false;
    ForEachWorkRow(type, [&](const char* d, std::uint32_t n) {
        // Leaving out the row's own number lets a row be confirmed with its description unchanged.
        // Empty descriptions are compared like any others, so a second one in the same type is a
        // duplicate.
        if (n != ownNumber && SameDescription(d, description)) found = true;
    });
    return found;
}

template <class Row>
Row* FindRow(Row* head, std::uint32_t number) {
    for (; head != nullptr; head = head->next)
        if (head->row_number == number) return head;
    return nullptr;
}

// Appends a row to a list whose head is both the work list and the CTAP's list.
template <class Row>
void Append(Row*& work, Row*& ctapList, Row* row) {
    // An empty list needs both heads set, or the CTAP's list would not see its first row.
    // Otherwise both heads already lead to the same chain and linking at the tail serves both. The
    // list takes over the row, which Unlink later deletes.
    if (work == nullptr) {
        work = row;
        ctapList = row;
        return;
    }
    Row* last = work;
    while (last->next != nullptr) last = last->next;
    last->next = row;
}

// Walks by the address of the link, so that removing the head and removing a later row are the
// same step. With rows 3, 5, 8, removing 5 makes row 3 point to 8 and leaves the heads alone;
// removing 3 moves the work head to 5.
template <class Row>
bool Unlink(Row*& work, Row*& ctapList, std::uint32_t number) {
    Row** link = &work;
    while (*link != nullptr && (*link)->row_number != number) link = &(*link)->next;
    if (*link == nullptr) return false;
    Row* gone = *link;
    *link = gone->next;
    // The CTAP's head is a separate pointer to the same first row. It has to follow the work head
    // before the delete, or it would be left pointing at freed memory.
    if (ctapList == gone) ctapList = work;
    delete gone;
    return true;
}

// Copies the entry into the row and works out the derived figures, leaving the row number and
// links alone. The row must be of the struct belonging to `type`, and the entry must hold as many
// amounts as kAmountFields lists for it: three for a dividend, two for the others.
void SetRowFigures(int type, void* row, const Entry& e) {
    switch (type) {
        case kTrade:
        case kOverseas: {
            auto* r = static_cast<ScheduleDVTradeRow*>(row);
            CopyDescription(r->description, e.description);
            r->profit_or_loss = e.amounts[0];
            r->loss_brought_forward = e.amounts[1];
            // The same rule as ShowCarriedForward, applied to the stored amounts, so the row
            // agrees with what the dialog displayed.
            r->loss_carried_forward = Positive(r->loss_brought_forward - r->profit_or_loss);
            break;
        }
        case kDividend: {
            auto* r = static_cast<ScheduleDVDividendRow*>(row);
            CopyDescription(r->description, e.description);
            r->net_dividend = e.amounts[0];
            r->withholding_tax = e.amounts[1];
            r->underlying_tax = e.amounts[2];
            r->total_assessable = r->net_dividend + r->withholding_tax + r->underlying_tax;
            break;
        }
        case kInterest: {
            auto* r = static_cast<ScheduleDVInterestRow*>(row);
            CopyDescription(r->description, e.description);
            r->amount_received = e.amounts[0];
            r->withholding_tax = e.amounts[1];
            r->total_assessable = r->amount_received + r->withholding_tax;
            break;
        }
        default: break;
    }
}

// The row comes back untyped because the lists hold three different structs. The caller must cast
// it by the same `type` it passed in.
void* WorkRow(int type, std::uint32_t number) {
    switch (type) {
        case kTrade: return FindRow(g_ScheduleDVTradeWorkList, number);
        case kDividend: return FindRow(g_ScheduleDVDividendWorkList, number);
        case kInterest: return FindRow(g_ScheduleDVInterestWorkList, number);
        case kOverseas: return FindRow(g_ScheduleDVOverseasWorkList, number);
        default: return nullptr;
    }
}

// The reverse of SetRowFigures: amounts come out in the dialog's field order, and derived figures
// are left behind because the dialog works them out again.
Entry EntryOfRow(int type, const void* row) {
    switch (type) {
        case kTrade:
        case kOverseas: {
            const auto* r = static_cast<const ScheduleDVTradeRow*>(row);
            return {r->description, {r->profit_or_loss, r->loss_brought_forward}};
        }
        case kDividend: {
            const auto* r = static_cast<const ScheduleDVDividendRow*>(row);
            return {r->description, {r->net_dividend, r->withholding_tax, r->underlying_tax}};
        }
        case kInterest: {
            const auto* r = static_cast<const ScheduleDVInterestRow*>(row);
            return {r->description, {r->amount_received, r->withholding_tax}};
        }
        default: return {};
    }
}

// Adds a row with the entry's figures and a new number of the type's sequence; 0 when no number could be had.
std::uint32_t AddWorkRow(int type, const Entry& e) {
    CT600ScheduleDV* block = Block();
    if (block == nullptr) return 0;
    // The number is obtained before anything is allocated, so a failure leaves the lists as they
    // were. `type` must already be 0 to 3 here, as it indexes the table ahead of the switch.
    const std::uint32_t number = NextScheduleDVRowNumber(kRecordTypes[type]);
    if (number == 0) return 0;
    switch (type) {
        case kTrade:
        case kOverseas: {
            auto* row = new ScheduleDVTradeRow{};
            row->row_number = number;
            // Figures are set before the row is linked, so the lists don't hold a half-filled row.
            SetRowFigures(type, row, e);
            if (type == kTrade) Append(g_ScheduleDVTradeWorkList, block->trade, row);
            else Append(g_ScheduleDVOverseasWorkList, block->overseas_property, row);
            break;
        }
        case kDividend: {
            auto* row = new ScheduleDVDividendRow{};
            row->row_number = number;
            SetRowFigures(type, row, e);
            Append(g_ScheduleDVDividendWorkList, block->dividends, row);
            break;
        }
        case kInterest: {
            auto* row = new ScheduleDVInterestRow{};
            row->row_number = number;
            SetRowFigures(type, row, e);
            Append(g_ScheduleDVInterestWorkList, block->interest_and_patents, row);
            break;
        }
        default: return 0;
    }
    return number;
}

void ReleaseWorkLists() {
    FreeScheduleDVTradeWorkList();
    FreeScheduleDVDividendWorkList();
    FreeScheduleDVInterestWorkList();
    FreeScheduleDVOverseasWorkList();
}

// ---- The list screen -------------------------------------------------------------------------------------------

long OnSelect(long, long, int);
long OnDelete(long, long, int);
long SaveOnConfirm();
LRESULT ScheduleDVFormProc(HWND, UINT, WPARAM, LPARAM);

// The rows deleted from the list (record type, number): they leave the file with OK, so that Cancel keeps them.
std::vector<std::pair<std::uint16_t, std::uint32_t>> g_deletedRows;

// The income list view has no row here; its clicks arrive as WM_NOTIFY messages in
// ScheduleDVFormProc.
fp_FIELDDEF g_listRows[] = {
    {FPT_LIST, nullptr, nullptr, 256, 0, kTypeList},
    {FPT_BUTTON, OnSelect, nullptr, 0, 0, kSelect},
    {FPT_BUTTON, OnDelete, nullptr, 0, 0, kDelete},
};
fp_FORMDEF g_listForm{kDialog, g_listRows, 3, SaveOnConfirm, ScheduleDVFormProc};

const fp_DIALOG_REGISTRATION kListDialog{{kDialog,
                                          "Overseas Income",
                                          {{22003, "Type of income", fp_CONTROL_KIND::Group},
                                           {kTypeList, "Type of income"},
                                           {22006, "Income type details", fp_CONTROL_KIND::Group},
                                           {kList, "Income", fp_CONTROL_KIND::ListView},
                                           {kSelect, "Select"},
                                           {kDelete, "Delete"},
                                           {1, "OK"},
                                           {2, "Cancel"}}}};

// Found through the open list form at each use, so the helpers built on it are for the time
// between that form's opening and closing.
HWND ListView() { return GetDlgItem(fp_formwpid(&g_listForm), static_cast<int>(kList)); }

// A row added, changed or deleted: Cancel asks before it loses the change.
void MarkChanged() {
    if (fp_FORM* form = fp_formobject(&g_listForm)) form->set_form_data_changed(true);
}
wp::ListViewModel* ListModel() { return wp_listview(ListView()); }

// Pounds with two decimals and no thousands separator: 1234.5 becomes £1234.50.
std::string AmountCell(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "\u00a3%.2f", v);
    return text;
}

// The amount is worked out from the work list and not passed in, so the row must already be there
// with its new figures. AddRow and ChangeRow both update the work list before they come here; a
// number not found would show as £0.00.
void SetCells(int row, int type, const std::string& description, std::uint32_t number) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.set_cell(row, 0, kTypeCells[type]);
    list.set_cell(row, 1, description);
    list.set_cell(row, 2, AmountCell(ScheduleDVRowAmount(kTypeCells[type], number)));
}

void AppendListRow(int type, const std::string& description, std::uint32_t number) {
    wpc_LISTVIEW list;
    list.attach(ListView());
    // The row number travels as the list row's data. ChangeRow and OnDelete use it to get from a
    // screen row back to the work row.
    const int row = list.insert_row("", static_cast<LPARAM>(number));
    SetCells(row, type, description, number);
}

void ClearList() { ClearListView(ListView()); }

void FillScheduleDVScreen(std::int32_t code) {
    // Set before anything else, because Block() finds the CTAP through it.
    g_code = code;
    ClearList();
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.insert_column(0, "Type of income", 200);
    list.insert_column(1, "Description", 160);
    list.insert_column(2, "Amount", 95);
    SetListViewExtendedStyle(ListView(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    (void)list.insert_row(kPromptRow, 0);
    // The type list is emptied first so that filling the screen again doesn't repeat its lines.
    if (fp_FORM* form = fp_formobject(&g_listForm))
        if (auto* combo = dynamic_cast<fp_COMBO_FIELD*>(form->find_field(kTypeList))) combo->clear();
    // Pushed in Type order, which is what lets AddRow use the chosen position as the type.
    for (const char* line : kTypeLines) fp_pushstring(&g_listForm, kTypeList, line);
    // No type is chosen at the start; AddRow does nothing until one is.
    fp_pokeinteger(&g_listForm, kTypeList, -1);
    static_cast<void>(ReadScheduleDVTrade(code, 0));
    ReadScheduleDVDividend(code);
    ReadScheduleDVInterestAndPatents(code);
    static_cast<void>(ReadScheduleDVOverseasProperty(code, 0));
    CT600ScheduleDV* block = Block();
    if (block == nullptr) return;
    // The heads are taken after the reads above, when the CTAP's lists are in place. No rows are
    // copied: from here on the work list and the CTAP's list are the same chain.
    g_ScheduleDVTradeWorkList = block->trade;
    g_ScheduleDVDividendWorkList = block->dividends;
    g_ScheduleDVInterestWorkList = block->interest_and_patents;
    g_ScheduleDVOverseasWorkList = block->overseas_property;
    for (int type = 0; type < 4; ++type)
        ForEachWorkRow(type, [&](const char* d, std::uint32_t n) { AppendListRow(type, d, n); });
}

// Runs the type's dialog over `entry`; a description another row of the type (not `ownNumber`) already has is
// refused with the duplicate message and the dialog runs again. True when confirmed.
bool RunEntryDialog(int type, Entry& entry, std::uint32_t ownNumber, const char* duplicateCaption) {
    fp_FORMDEF* form = &g_entryForms[type];
    // A dialog that can't be opened counts as cancelled, and the caller then changes nothing.
    if (fp_openVV(1, 0, form) != 0) return false;
    fp_pokestring(form, kDescriptionField[type], entry.description.c_str());
    for (std::size_t i = 0; i < kAmountFields[type].size(); ++i)
        fp_pokemoney(form, kAmountFields[type][i], i < entry.amounts.size() ? entry.amounts[i] : 0.0);
    // Fills the calculated field from the amounts just placed; after that the amount fields'
    // callbacks keep it up to date.
    switch (type) {
        case kTrade: TradeFigures(0, 0, 0); break;
        case kDividend: DividendFigures(0, 0, 0); break;
        case kInterest: InterestFigures(0, 0, 0); break;
        default: OverseasFigures(0, 0, 0); break;
    }
    bool confirmed = false;
    // Zero means cancelled and leaves `entry` untouched. The form stays open between rounds, so a
    // refused description can be corrected without keying the amounts again.
    while (fp_proceasy(0, 0) != 0) {
        Entry entered{fp_getstring(form, kDescriptionField[type]), {}};
        for (long id : kAmountFields[type]) entered.amounts.push_back(fp_getmoney(form, id));
        if (IsDuplicate(type, entered.description, ownNumber)) {
            ShowScheduleDVDuplicateWarning(entered.description, duplicateCaption);
            continue;
        }
        // The caller's entry is replaced only after the duplicate check has passed.
        entry = std::move(entered);
        confirmed = true;
        break;
    }
    fp_close();
    return confirmed;
}

void AddRow() {
    const long type = fp_getinteger(&g_listForm, kTypeList);
    if (type < 0 || type > 3) return;
    Entry entry;
    entry.amounts.assign(kAmountFields[type].size(), 0.0);
    // Zero stands for a row that has no number yet. AddWorkRow doesn't give out 0, so the new
    // description is checked against the existing rows of its type.
    if (!RunEntryDialog(static_cast<int>(type), entry, 0, "Warning")) return;
    const std::uint32_t number = AddWorkRow(static_cast<int>(type), entry);
    if (number == 0) {
        (void)MessageBoxA(nullptr, "The row could not be numbered; it has not been added.", "Overseas Income",
                          MB_OK | MB_ICONERROR);
        return;
    }
    AppendListRow(static_cast<int>(type), entry.description, number);
    MarkChanged();
}

// `row` must be a data row, and both callers test for more than 0. `fromSelect` affects nothing
// but the caption of the duplicate message.
void ChangeRow(int row, bool fromSelect) {
    const wp::ListViewModel* l = ListModel();
    const int type = TypeOfCell(l->rows[static_cast<std::size_t>(row)][0]);
    if (type < 0) return;
    const auto number = static_cast<std::uint32_t>(l->row_data[static_cast<std::size_t>(row)]);
    void* work = WorkRow(type, number);
    if (work == nullptr) return;
    // The dialog works on a copy, so cancelling it leaves the work row as it was.
    Entry entry = EntryOfRow(type, work);
    if (!RunEntryDialog(type, entry, number, fromSelect ? "Note:" : "Warning")) return;
    // The work row is changed before the cells, because SetCells reads the amount back from it.
    SetRowFigures(type, work, entry);
    SetCells(row, type, entry.description, number);
    MarkChanged();
}

int SelectedRow() { return SelectedItemRow(ListView()); }

long OnSelect(long, long, int event) {
    // The callback receives other events too; acting on them would open the dialog without the
    // button being pushed.
    if (event != FP_EXIT_PUSHED) return 0;
    const int row = SelectedRow();
    if (row > 0) ChangeRow(row, true);
    return 0;
}

long OnDelete(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const int row = SelectedRow();
    // Row 0 is the prompt and can't be deleted.
    if (row <= 0) return 0;
    const wp::ListViewModel* l = ListModel();
    const int type = TypeOfCell(l->rows[static_cast<std::size_t>(row)][0]);
    if (type < 0) return 0;
    if (MessageBoxA(nullptr, CStringTableDEvu::GetString(510).c_str(), "Delete", MB_YESNO | MB_ICONWARNING) != IDYES)
        return 0;
    const auto number = static_cast<std::uint32_t>(l->row_data[static_cast<std::size_t>(row)]);
    // Queued for SaveOnConfirm instead of deleted from the file now. The number is read from the
    // list row first, since delete_row below takes that row away.
    g_deletedRows.emplace_back(kRecordTypes[type], number);
    MarkChanged();
    CT600ScheduleDV* block = Block();
    // The row leaves the work list at once, so its description is free for another row before OK
    // is pressed.
    if (block != nullptr) {
        switch (type) {
            case kTrade: Unlink(g_ScheduleDVTradeWorkList, block->trade, number); break;
            case kDividend: Unlink(g_ScheduleDVDividendWorkList, block->dividends, number); break;
            case kInterest: Unlink(g_ScheduleDVInterestWorkList, block->interest_and_patents, number); break;
            default: Unlink(g_ScheduleDVOverseasWorkList, block->overseas_property, number); break;
        }
    }
    wpc_LISTVIEW list;
    list.attach(ListView());
    list.delete_row(row);
    return 0;
}

// OK: the CTAP's lists (the work lists' rows) are stored and the work lists released, so that the next read
// rebuilds the lists with their derived figures from the file. A store that fails keeps the screen.
long SaveOnConfirm() {
    // Each entry leaves the queue as soon as its record is deleted, so a second OK resumes where
    // the first stopped. If the second of three fails, the first is gone from the queue and two
    // remain.
    for (auto it = g_deletedRows.begin(); it != g_deletedRows.end();) {
        if (!DeleteScheduleDVRow(it->first, it->second)) {
            (void)MessageBoxA(nullptr,
                              "A deleted row could not be deleted from the file. Nothing on the screen has been lost; "
                              "try again or cancel.",
                              "Overseas Income", MB_OK | MB_ICONERROR);
            // A field id as the answer keeps the screen open, while 0 lets it close.
            return kTypeList;
        }
        it = g_deletedRows.erase(it);
    }
    // The deletions come before this write, and a failed deletion returns without reaching it. An
    // answer of 1 means stored.
    if (WriteScheduleDVAll(g_code, 0) != 1) {
        (void)MessageBoxA(nullptr,
                          "The overseas income could not be saved. Nothing on the screen has been lost; try again or "
                          "cancel.",
                          "Overseas Income", MB_OK | MB_ICONERROR);
        return kTypeList;
    }
    return 0;
}

LRESULT ScheduleDVFormProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    // Notifications from other controls are passed over.
    if (hdr->idFrom != static_cast<UINT_PTR>(kList)) return 0;
    const wp::ListViewModel* l = ListModel();
    if (l == nullptr) return 0;
    // A single click on the prompt row adds, while changing a data row takes a double click, so
    // selecting a row for the buttons doesn't open its dialog.
    if (hdr->code == NM_CLICK && l->selected == 0) AddRow();
    else if (hdr->code == NM_DBLCLK && l->selected > 0) ChangeRow(l->selected, false);
    return 0;
}

}  // namespace

// Gives the amount for the list's third column, from the row in the work lists; an unknown type
// text or row number gives 0.
double ScheduleDVRowAmount(const std::string& typeName, std::uint32_t number) {
    const int type = TypeOfCell(typeName);
    const void* row = type >= 0 ? WorkRow(type, number) : nullptr;
    if (row == nullptr) return 0;
    switch (type) {
        case kTrade:
        case kOverseas: {
            const auto* r = static_cast<const ScheduleDVTradeRow*>(row);
            // The profit left after the loss brought forward, not below zero. A profit of 1500
            // against 1000 gives 500; a profit of 400 against 1000 gives 0, and the other 600
            // shows as loss carried forward.
            return Positive(r->profit_or_loss - r->loss_brought_forward);
        }
        case kDividend: {
            const auto* r = static_cast<const ScheduleDVDividendRow*>(row);
            return r->net_dividend + r->withholding_tax + r->underlying_tax;
        }
        // Only interest and patents reach this branch, as an unknown type has already returned 0.
        default: {
            const auto* r = static_cast<const ScheduleDVInterestRow*>(row);
            return r->amount_received + r->withholding_tax;
        }
    }
}

void ShowScheduleDVDuplicateWarning(const std::string& description, const char* caption) {
    const std::string text = "The Description " + description + " already exists for this type of income.";
    (void)MessageBoxA(nullptr, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

bool EditScheduleDV(std::int32_t code) {
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    g_CurrentCTAPCode = code;
    bool confirmed = false;
    // Emptied before the screen opens, so a deletion queued for one CTAP can't be carried out on
    // the OK of another.
    g_deletedRows.clear();
    if (fp_openVV(1, 0, &g_listForm) == 0) {
        FillScheduleDVScreen(code);
        confirmed = fp_proceasy(0, 0) != 0;
        // After OK the queue is already empty; after Cancel this drops the deletions, and their
        // records stay in the file.
        g_deletedRows.clear();
        ClearList();
        fp_close();
    }
    // Either way the work lists end here: after OK their rows were stored; after Cancel what was added or changed
    // on the screen is dropped. The CTAP's lists are read again from the file at their next read.
    ReleaseWorkLists();
    if (confirmed) {
        // Losses still carried forward travel into the later CTAPs of the period.
        const bool trade = CarryScheduleDVTradeForward();
        // Both carries run before either result is tested, so a failure with trade losses doesn't
        // keep the overseas property losses from being tried. A failure is reported, but the
        // function still answers true because the CTAP's own rows were stored.
        const bool overseas = CarryScheduleDVOverseasPropertyForward();
        if (!trade || !overseas)
            (void)MessageBoxA(nullptr, "The losses carried forward could not be stored in every later CTAP.",
                              "Overseas Income", MB_OK | MB_ICONERROR);
    }
    // Set again after the carries into later CTAPs, so that the CTAP just edited is the current
    // one on return.
    g_CurrentCTAPCode = code;
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    return confirmed;
}
