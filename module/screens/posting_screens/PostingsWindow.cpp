// The postings window: the business-tax posting entries of the client's accounts-production posting entry, the tree
// of posting categories and the postings of the selected category, with the commands that add, change and delete
// entries and postings.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bustax/writeaccess.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/ClientCollections.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/CTAPAccessors.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/oldforms.h"
#include "menus/listmenu.h"
#include "screens/posting_screens/PostingCategories.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "postings/PostingFile.h"
#include "screens/posting_screens/PostingScreens.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "records/schedules/directors/Directors.h"
#include "records/client/ClientReady.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr const char* kSource = "PostingsWindow";
constexpr int kDialog = 1500;
// A button's id has to agree in three places: its row in g_rows, its control in kTable and its
// case in OnButton. The list views and the tree have no row in g_rows; what happens in them
// arrives through WindowProc instead.
constexpr long kTree = 1501, kAddEntry = 1502, kChangePosting = 1503, kChangeEntry = 1504, kInsert = 1505,
               kDeletePosting = 1506, kPostings = 1507, kEntries = 1508, kDeleteEntry = 1509, kPostingsGroup = 1512;

long OnButton(long field, long word, int event);
LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

fp_FIELDDEF g_rows[] = {
    {FPT_BUTTON, OnButton, nullptr, 0, 0, kAddEntry},      {FPT_BUTTON, OnButton, nullptr, 0, 0, kDeleteEntry},
    {FPT_BUTTON, OnButton, nullptr, 0, 0, kChangeEntry},   {FPT_BUTTON, OnButton, nullptr, 0, 0, kChangePosting},
    {FPT_BUTTON, OnButton, nullptr, 0, 0, kDeletePosting}, {FPT_BUTTON, OnButton, nullptr, 0, 0, kInsert},
};
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), nullptr, WindowProc};

const fp_DIALOG_REGISTRATION kTable{{kDialog,
                                     "Posting",
                                     {{1510, "Posting", fp_CONTROL_KIND::Group},
                                      {kEntries, "Entries", fp_CONTROL_KIND::ListView},
                                      {kAddEntry, "&Add"},
                                      {kDeleteEntry, "&Delete"},
                                      {kChangeEntry, "Chan&ge"},
                                      {1511, "Posting type", fp_CONTROL_KIND::Group},
                                      {kTree, "Categories", fp_CONTROL_KIND::TreeView},
                                      {kPostingsGroup, "Postings", fp_CONTROL_KIND::Group},
                                      {kPostings, "Postings", fp_CONTROL_KIND::ListView},
                                      {kChangePosting, "C&hange"},
                                      {kDeletePosting, "&Delete"},
                                      {kInsert, "&Insert"},
                                      {1, "&Close"}}}};

// The window's state while it is open.
struct WindowState {
    // Tree items hold indexes into this table, so it must stay the same one from the filling of
    // the tree until the window closes.
    const std::vector<PostingCategory>* table = nullptr;
    // Set when OffersLedgerKinds answers false. A category row then takes Insert directly, without
    // a kind row having to be selected under it.
    bool specific_only = false;
    // This flag and delete_allowed depend on the selected tree item and are set by
    // RefreshPostingList. EnablePostingButtons combines them with whether a posting row is
    // selected.
    bool change_allowed = false;
    bool delete_allowed = false;
    bool multiple_trades = false;
    // Each list row carries its index in this vector as row data, so the vector and the postings
    // list have to be cleared and filled together.
    std::vector<BtPostingKey> row_keys;  // the key of each row of the postings list (a director's details record
                                         // for a director row: its number is the director + 1)
} g_state;

HWND Control(long id) { return GetDlgItem(fp_formwpid(&g_form), static_cast<int>(id)); }
wp::ListViewModel* List(long id) { return wp_listview(Control(id)); }
wp::TreeModel* Tree() { return wp_tree(Control(kTree)); }

// Drops the columns as well as the rows, because the fill routines insert their headings afresh
// each time. Setting the selection to -1 makes SelectedEntry and SelectedPostingKey answer "none"
// until a row is picked.
void ClearList(long id) {
    if (wp::ListViewModel* l = List(id)) {
        l->rows.clear();
        l->row_data.clear();
        l->columns.clear();
        l->selected = -1;
    }
}

// Tree item data: 0 the root; else category index * 8 + kind row (0 for the category itself) + 1.
LPARAM ItemData(std::size_t category, std::uint16_t kindRow) { return static_cast<LPARAM>(category * 8 + kindRow + 1); }

// Takes a month from 1 to 12 and cuts its name to three letters, so 9 gives "Sep". Any other
// number gives an empty text instead of reading past the table.
std::string MonthsAbbrev(int month) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? std::string(kMonths[month - 1]).substr(0, 3) : std::string();
}

// Turns seconds since 1970 into a UTC date and time: 86400 gives "2 Jan 1970, 00:00". Zero means
// no time is recorded and leaves the cell blank.
std::string LastUsedText(std::uint32_t seconds) {
    if (seconds == 0) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d %.3s %d, %2.2d:%2.2d", tm.tm_mday, MonthsAbbrev(tm.tm_mon + 1).c_str(),
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
    return text;
}

// Rebuilds the entries list; false when the client has no entry of its accounts-production posting entry.
bool FillEntryRows() {
    ClearList(kEntries);
    wpc_LISTVIEW list;
    list.attach(Control(kEntries));
    list.insert_column(0, "Entry", 70);
    list.insert_column(1, std::string("Description                  Chart: ") + g_CTaxCurrency.chart_code, 356);
    list.insert_column(2, "Last used", 115);
    KQ_FCB* fcb = ClientBtPostingFile();
    // The headings are already in place here, so a file that cannot be opened leaves an empty but
    // labelled list.
    if (fcb == nullptr) return false;
    (void)ForEachBusinessTaxEntry(fcb, [&](const BtEntryRecord& e) {  // a read that fails ends the list
        // Entries of other accounts-production entries share the file. Answering true passes over
        // them and keeps the walk going.
        if (e.ap_entry != g_CTaxCurrency.posting_entry_no) return true;
        const int row = list.insert_row(std::to_string(e.entry), static_cast<LPARAM>(e.entry));
        list.set_cell(row, 1, e.description);
        list.set_cell(row, 2, LastUsedText(e.last_used));
        return true;
    });
    return list.row_count() > 0;
}

// Answers the entry number held as row data, not the row's position. 0 stands for no selection,
// which is why callers test for it before they act.
std::uint32_t SelectedEntry() {
    const wp::ListViewModel* l = List(kEntries);
    if (l == nullptr || l->selected < 0 || static_cast<std::size_t>(l->selected) >= l->row_data.size()) return 0;
    return static_cast<std::uint32_t>(l->row_data[static_cast<std::size_t>(l->selected)]);
}

// Makes the entry the current one. The number is stored before any file is opened, so the choice
// stands even when one of the messages below is shown, and the posting lists read it from
// g_CTaxCurrency.
void SelectPostingEntry(std::uint32_t entry) {
    g_CTaxCurrency.bt_posting_entry = entry;
    if (g_post_fcb == nullptr &&
        ORBAPostingsDataAccess::OpenPostFCB(g_CTaxCurrency.posting_code, g_CTaxCurrency.chart_code) == nullptr) {
        wp_display("The accounts posting file could not be opened.");
        return;
    }
    PostingEntryRecord ap;
    if (ReadPostingEntryRecord(g_post_fcb, g_CTaxCurrency.posting_entry_no, &ap) != kBsOk)
        wp_display("The accounts posting entry of the client could not be found.");
    (void)ReadBusinessTaxEntry(ClientBtPostingFile(), entry, g_CTaxCurrency.posting_entry_no, nullptr);  // shown only
}

// Fills the entries list and selects its first entry; false when there is still none (the window closes).
bool FillPostingEntryList() {
    // The first attempt lists what is already in the file. Only when that finds nothing are the
    // posting files opened through the helper and the list filled a second time; a second empty
    // result is final.
    if (!FillEntryRows()) {
        if (!CPostingsHelper::OpenPostingFiles(&g_CTaxCurrency) || !FillEntryRows()) return false;
    }
    wpc_LISTVIEW list;
    list.attach(Control(kEntries));
    // The row has to be selected before SelectedEntry is asked, since that reads the list's
    // selection and would otherwise answer 0.
    list.select(0);
    SelectPostingEntry(SelectedEntry());
    return true;
}

void FillPostingCategoryTree(std::uint16_t preselect) {
    wpc_TREEVIEW tree;
    tree.attach(Control(kTree));
    tree.clear();
    const HTREEITEM root = tree.insert(nullptr, "Posting categories", 0);
    HTREEITEM chosen = nullptr;
    for (std::size_t i = 0; i < g_state.table->size(); ++i) {
        const PostingCategory& c = (*g_state.table)[i];
        // The item data packs the category and the kind row into one number: category 2 gives 2 *
        // 8 + 0 + 1 = 17, and its kind row 5 gives 22. The added 1 keeps category 0 apart from the
        // root, whose data is 0.
        const HTREEITEM item = tree.insert(root, c.name, ItemData(i, 0));
        // Only a category without a kind of its own gets the kind rows as children. The others
        // stay leaves, which is what lets a double-click on them start an insert.
        if (c.kind == 0)
            for (std::uint16_t kind : kKindRows) (void)tree.insert(item, PostingKindName(kind), ItemData(i, kind));
        // Should several categories share the posting type, the first one in the table is
        // preselected.
        if (preselect != 0 && c.posting_type == preselect && chosen == nullptr) chosen = item;
    }
    if (chosen != nullptr) {
        tree.select(chosen);
        tree.expand(chosen);
    }
    tree.expand(root);
}

// A button is enabled only when a row is selected and the tree item allows the command. Both flags
// must therefore be set before this is called.
void EnablePostingButtons(bool rowSelected) {
    if (rowSelected && g_state.change_allowed)
        fp_enablefield(&g_form, kChangePosting, 1);
    else
        fp_disablefield(&g_form, kChangePosting, 1, 0);
    if (rowSelected && g_state.delete_allowed)
        fp_enablefield(&g_form, kDeletePosting, 1);
    else
        fp_disablefield(&g_form, kDeletePosting, 1, 0);
}

void AddPostingRows(const PostingCategory& c, std::uint16_t kind) {
    KQ_FCB* fcb = ClientBtPostingFile();
    const std::uint32_t entry = g_CTaxCurrency.bt_posting_entry;
    if (fcb == nullptr || entry == 0) return;
    wpc_LISTVIEW list;
    list.attach(Control(kPostings));
    std::vector<POSTING> rows;
    // The postings are collected first and the list is filled after the walk has ended. A failed
    // read is reported, but the postings read up to then are still shown.
    const int status = ForEachBusinessTaxPosting(fcb, entry, c.posting_type, kind, [&](const POSTING& p) {
        rows.push_back(p);
        return true;
    });
    if (status != 0) wp_display("Some postings could not be read.");
    for (POSTING p : rows) {
        const BtPostingKey key = KeyOfPosting(p);
        std::vector<std::string> cells = PostingRowCells(c.columns, p, g_state.multiple_trades);
        // The row data is the size of row_keys before this posting's key is added, so it is the
        // index the key gets below. As FillPostingList calls this once per kind, the count runs
        // on: after three rows of the first kind, the next kind starts at 3.
        const int row = list.insert_row(cells.empty() ? std::string() : cells[0],
                                        static_cast<LPARAM>(g_state.row_keys.size()));
        for (std::size_t col = 1; col < cells.size(); ++col) list.set_cell(row, static_cast<int>(col), cells[col]);
        g_state.row_keys.push_back(key);
    }
}

// The key of a director's details record of the selected entry (trade 0).
BtPostingKey DirectorDetailsKey(int director) {
    BtPostingKey key;
    key.kind = kKindSpecific;
    key.entry = g_CTaxCurrency.bt_posting_entry;
    key.posting_type = kPostingTypeDirectors;
    // The record number is one above the director's slot, so slot 0 is stored as 1 and slot 12 as
    // 13. ChangePosting takes the 1 off again before it opens the details form.
    key.number = static_cast<std::uint32_t>(director + 1);
    return key;
}

// One row per director with content; the row's key names the director's details record.
void AddDirectorRows() {
    KQ_FCB* fcb = ClientBtPostingFile();
    if (fcb == nullptr || g_CTaxCurrency.bt_posting_entry == 0) return;
    ReadDirectorsSorted();
    if (g_CTaxCurrency.version2 != 0) (void)ReadDirectorsRemuneration(6);  // the first CTAP's figures, once
    wpc_LISTVIEW list;
    list.attach(Control(kPostings));
    // The loop has two ends. On a version-2 chart it stops at the first position without a
    // director; otherwise it runs through the fixed slots up to and including the one for
    // directors not named.
    for (int director = 0;; ++director) {
        if (g_CTaxCurrency.version2 != 0 ? DirectorNodeAt(director) == nullptr
                                         : director > kUnspecifiedDirectorsSlot)
            break;
        const BtPostingKey key = DirectorDetailsKey(director);
        POSTING details{};
        const bool found = ReadBusinessTaxPosting(fcb, key, &details) == kBsOk;
        // A director can be listed without a details record, when there is other content to show.
        // The first column then stays blank instead of showing "Y".
        if (!DirectorRowHasContent(director, details, found)) continue;
        const int row = list.insert_row(DirectorRowName(director), static_cast<LPARAM>(g_state.row_keys.size()));
        list.set_cell(row, 1, found ? "Y" : "");
        char amount[32];
        // Amounts are shown in whole units, rounded and padded to ten characters, so 1234.56
        // appears as 1235 with six spaces before it.
        std::snprintf(amount, sizeof amount, "%10.0f", GetDirectorRemunerationAvailable(director, details));
        list.set_cell(row, 2, amount);
        std::snprintf(amount, sizeof amount, "%10.0f", GetDirectorRemunerationPosted(director, details));
        list.set_cell(row, 3, amount);
        g_state.row_keys.push_back(key);
    }
}

// Rebuilds the list from nothing: rows and keys go together, then the columns for the category,
// then the rows. The order of the kinds given is the order of the rows. For directors the kinds
// play no part, since the rows come from the directors themselves.
void FillPostingList(const PostingCategory& c, const std::vector<std::uint16_t>& kinds) {
    ClearList(kPostings);
    g_state.row_keys.clear();
    wpc_LISTVIEW list;
    list.attach(Control(kPostings));
    const auto columns = PostingColumns(c.columns, c.posting_type, g_state.multiple_trades);
    for (std::size_t i = 0; i < columns.size(); ++i)
        list.insert_column(static_cast<int>(i), columns[i].heading, columns[i].width);
    if (c.posting_type == kPostingTypeDirectors) {
        AddDirectorRows();
        return;
    }
    for (std::uint16_t kind : kinds) AddPostingRows(c, kind);
}

// The selected tree item: its category (null for the root or none) and kind row (0 for a category row).
const PostingCategory* SelectedCategory(std::uint16_t* kindRow, bool* any) {
    *kindRow = 0;
    *any = false;
    wp::TreeModel* t = Tree();
    if (t == nullptr || t->selected == nullptr) return nullptr;
    *any = true;
    // Undoes the packing of ItemData. With 22, (22 - 1) / 8 gives category 2 and the remainder 5
    // the kind row; 0 is the root and yields no category.
    const LPARAM data = t->selected->param;
    if (data <= 0) return nullptr;
    const std::size_t index = static_cast<std::size_t>((data - 1) / 8);
    *kindRow = static_cast<std::uint16_t>((data - 1) % 8);
    return index < g_state.table->size() ? &(*g_state.table)[index] : nullptr;
}

void SetPostingsTitle(const std::string& title) {
    if (fp_FORM* form = fp_formobject(&g_form)) form->set_control_text(kPostingsGroup, title);
}

// Brings the list, its title and the Insert, Change and Delete buttons into line with the selected
// tree item. It works from the tree and the current entry alone, so it can be called after any
// change to either.
void RefreshPostingList() {
    std::uint16_t kindRow = 0;
    bool any = false;
    const PostingCategory* c = SelectedCategory(&kindRow, &any);
    // Without an entry or a tree item there is nothing to list, and the postings list and the
    // buttons are left as they are.
    if (SelectedEntry() == 0 || !any) return;
    // The root is selected: it belongs to no posting type, so the list is emptied and all three
    // posting commands are switched off.
    if (c == nullptr) {
        ClearList(kPostings);
        g_state.row_keys.clear();
        fp_disablefield(&g_form, kInsert, 1, 0);
        g_state.change_allowed = g_state.delete_allowed = false;
    } else if (kindRow != 0) {
        FillPostingList(*c, {kKindLedgerPosting, kKindAccountTotal, kKindSpecific});
        SetPostingsTitle(std::string(PostingKindName(kindRow)) + "s for " + c->name);
        fp_enablefield(&g_form, kInsert, 1);
        g_state.delete_allowed = true;
        // Account totals can be changed only for posting types 3, 4 and 16. On the account-total
        // row of type 5, for example, Change stays off while Delete remains possible; on the other
        // kind rows Change is allowed.
        g_state.change_allowed =
            !(kindRow == kKindAccountTotal && c->posting_type != 4 && c->posting_type != 3 && c->posting_type != 16);
    } else {
        SetPostingsTitle(std::string("Postings for ") + c->name);
        g_state.change_allowed = g_state.delete_allowed = true;
        // The later tests below override this one, so their order matters. A category whose own
        // kind is the account total gets Insert even when ledger kinds are offered, and the
        // directors' category loses it last, because its rows follow the directors and are not
        // inserted by hand.
        if (g_state.specific_only)
            fp_enablefield(&g_form, kInsert, 1);
        else
            fp_disablefield(&g_form, kInsert, 1, 0);
        if (c->posting_type == kPostingTypeDirectors)
            FillPostingList(*c, {c->kind});
        else
            FillPostingList(*c, {kKindLedgerPosting, kKindAccountTotal, kKindSpecific});
        if (c->kind == kKindAccountTotal) fp_enablefield(&g_form, kInsert, 1);
        if (c->posting_type == kPostingTypeDirectors) fp_disablefield(&g_form, kInsert, 1, 0);
    }
    // The list has just been refilled and has no selected row, so Change and Delete start switched
    // off until one is picked.
    EnablePostingButtons(false);
}

// Answers a pointer into g_state.row_keys, which is valid only until the list is next refilled. A
// caller that goes on to refresh has to copy the key first.
const BtPostingKey* SelectedPostingKey() {
    const wp::ListViewModel* l = List(kPostings);
    if (l == nullptr || l->selected < 0 || static_cast<std::size_t>(l->selected) >= l->row_data.size()) return nullptr;
    const auto index = static_cast<std::size_t>(l->row_data[static_cast<std::size_t>(l->selected)]);
    return index < g_state.row_keys.size() ? &g_state.row_keys[index] : nullptr;
}

// Without write access the answer is whatever the report returns; the text names what could not be
// written.
bool MayWrite(const char* what) {
    if (write_access()) return true;
    return bustax::ReportNoWriteAccess(what, kSource, __LINE__);
}

void InsertPosting() {
    std::uint16_t kindRow = 0;
    bool any = false;
    const PostingCategory* c = SelectedCategory(&kindRow, &any);
    if (c == nullptr || !MayWrite("the posting")) return;
    // A selected kind row decides the kind; on a category row the category's own kind is used. A
    // category without one has kind 0, which is neither ledger kind and so leads to the specific
    // posting screen.
    const std::uint16_t kind = kindRow != 0 ? kindRow : c->kind;
    if (kind == kKindLedgerPosting || kind == kKindAccountTotal) {
        BtPostingKey key;
        (void)RunAccountPostingScreen(g_CTaxCurrency.bt_posting_entry, g_CTaxCurrency.posting_entry_no,
                                      c->posting_type, kind, &key);  // the list below shows what was written
    } else if (c->posting_type != kPostingTypeDirectors) {
        (void)InsertSpecificPosting(c->posting_type);  // the list below shows what was written
    }
    // The list is refilled and the figures are refreshed even when the screen was left without a
    // posting, as the result of the screens is not looked at here.
    RefreshPostingList();
    AfterPostingsChanged(c->posting_type);
}

void ChangePosting() {
    const BtPostingKey* selected = SelectedPostingKey();
    if (selected == nullptr) return;
    // The key is copied because the refresh below clears the vector that the pointer leads into.
    const BtPostingKey key = *selected;
    if (!MayWrite("the posting")) return;
    const std::uint16_t type = key.posting_type;
    bool edited = false;
    // The screen is chosen from the stored key and not from the tree, since a category's list
    // mixes postings of several kinds. Directors are tested first because their records also carry
    // the specific kind.
    if (type == kPostingTypeDirectors) {
        edited = DirectorsPostingEntry(static_cast<int>(key.number) - 1);
    } else if (key.kind == kKindSpecific) {
        edited = ChangeSpecificPosting(type, key);
    } else if ((key.kind == kKindAccountTotal && (type == 10 || type == 4 || type == 3 || type == 16)) ||
               (key.kind == kKindLedgerPosting && (type == 4 || type == 3 || type == 16))) {
        edited = ChangeAccountPosting(g_CTaxCurrency.bt_posting_entry, g_CTaxCurrency.posting_entry_no, type, key.kind,
                                      key);
    } else {
        // No screen edits this combination of kind and type, so a message from the string table is
        // shown and the posting stays as it was.
        wp_display(CStringTableDEvu::GetString(246).c_str());
    }
    // The list is rebuilt only when something was stored, which otherwise keeps the selected row.
    // The refresh of the figures follows in either case.
    if (edited) RefreshPostingList();
    AfterPostingsChanged(type);
}

// Removes the stored details only, not the director. The row comes back after the refresh, without
// its "Y", if the director still has content to show.
void DeleteDirectorDetails(KQ_FCB* fcb, const BtPostingKey& key) {
    POSTING p{};
    // A row may stand for a director without a details record, so this is an ordinary outcome and
    // gets a plain message.
    if (fcb == nullptr || ReadBusinessTaxPosting(fcb, key, &p) != kBsOk) {
        wp_display("No details to delete for director");
        return;
    }
    if (wp_promptbox("Delete", "Delete director details ? ", WP_YESNO, WP_YESKEY, 0) != WP_YESKEY) return;
    if (DeleteBusinessTaxRecord(fcb, key) != kBsOk) _exbt_error(548, fcb, 0, kSource, __LINE__);
    RefreshPostingList();
    AfterPostingsChanged(key.posting_type);
}

void DeletePosting() {
    const BtPostingKey* selected = SelectedPostingKey();
    if (selected == nullptr) return;
    const BtPostingKey key = *selected;
    if (!MayWrite("the deletion of the posting")) return;
    KQ_FCB* fcb = ClientBtPostingFile();
    if (key.posting_type == kPostingTypeDirectors) {
        DeleteDirectorDetails(fcb, key);
        return;
    }
    // The record is read before the question is asked, so that nobody confirms the deletion of a
    // posting that is no longer in the file.
    POSTING p{};
    if (fcb == nullptr || ReadBusinessTaxPosting(fcb, key, &p) != kBsOk) {
        _exbt_error(kBsKeyNotFound, fcb, 0, kSource, __LINE__);
        return;
    }
    if (wp_promptbox("Delete", "Delete this posting ? ", WP_YESNO, WP_YESKEY, 0) != WP_YESKEY) {
        wp_display("Not deleted");
        return;
    }
    // A failed deletion does not end the routine: the refresh still runs and shows what the file
    // really holds.
    if (DeleteBusinessTaxRecord(fcb, key) != kBsOk) wp_display("The posting could not be deleted.");
    RefreshPostingList();
    AfterPostingsChanged(key.posting_type);
}

void AddEntry() {
    if (!write_access()) return;
    KQ_FCB* fcb = ClientBtPostingFile();
    if (fcb == nullptr) return;
    // A second entry makes every later load of the client ask which entry its figures come from.
    if (wp_promptbox("Posting",
                     "Add a new posting entry? The client will then have several, and each time it is loaded the "
                     "entry to use has to be chosen.  OK (Y/N)? ",
                     WP_YESNO, WP_NOKEY, 0) != WP_YESKEY)
        return;
    // The new number is one above the highest in the whole file, including entries of other
    // accounts-production entries, so it clashes with none that was read. Entries 1, 2 and 5 give
    // 6; an empty file gives 1.
    std::uint32_t highest = 0;
    (void)ForEachBusinessTaxEntry(fcb, [&](const BtEntryRecord& e) {  // a failed read leaves the highest seen
        highest = std::max(highest, e.entry);
        return true;
    });
    if (WriteBusinessTaxEntry(fcb, highest + 1, g_CTaxCurrency.posting_entry_no, "No description",
                              static_cast<std::uint32_t>(std::time(nullptr))) != kBsOk) {
        wp_display("The posting entry could not be added.");
        return;
    }
    (void)FillPostingEntryList();  // it holds the entry just written
    // Refilling the entries selected the first row, which need not be the new entry, so the
    // postings shown are those of that first one.
    RefreshPostingList();
}

void DeleteEntry() {
    if (!write_access()) return;
    const std::uint32_t entry = SelectedEntry();
    if (entry == 0) return;
    if (wp_promptbox("Posting", "All postings for this entry will go.  OK (Y/N)? ", WP_YESNO, WP_YESKEY, 0) !=
        WP_YESKEY)
        return;
    if (DeleteBusinessTaxEntry(ClientBtPostingFile(), entry) != 0)
        wp_display("Some records of the entry could not be deleted.");
    // The first remaining entry becomes the current one. When none is left and none can be set up,
    // 0 is stored so that nothing goes on using the deleted number.
    if (!FillPostingEntryList()) g_CTaxCurrency.bt_posting_entry = 0;
    RefreshPostingList();
    // Type 0 runs the general refresh without the extra recalculations for particular types, since
    // a deleted entry may have held postings of many types.
    AfterPostingsChanged(0);
}

// The description dialog of an entry.
constexpr int kDescriptionDialog = 1520;
constexpr long kDescriptionField = 1521;
fp_FIELDDEF g_descriptionRows[] = {{FPT_TEXT, nullptr, nullptr, 40, 0, kDescriptionField}};
fp_FORMDEF g_descriptionForm{kDescriptionDialog, g_descriptionRows, 1, nullptr, nullptr};
const fp_DIALOG_REGISTRATION kDescriptionTable{
    {kDescriptionDialog, "Change Description", {{kDescriptionField, "Description"}, {1, "OK"}, {2, "Cancel"}}}};

// Asks for a new description and stores it, cut to 40 characters. The stored last-used time is
// written back unchanged, so renaming an entry does not count as using it.
void ChangeEntryDescription(bool fromButton) {
    const std::uint32_t entry = SelectedEntry();
    KQ_FCB* fcb = ClientBtPostingFile();
    BtEntryRecord e;
    if (entry == 0 || fcb == nullptr || ReadBusinessTaxEntry(fcb, entry, g_CTaxCurrency.posting_entry_no, &e) != 0)
        return;
    if (fp_openVV(1, 0, &g_descriptionForm) != 0) return;
    fp_pokestring(&g_descriptionForm, kDescriptionField, e.description);
    const bool ok = fp_proceasy(0, 0) != 0;
    // The text has to be fetched while the form is still open, before fp_close ends it.
    std::string text = fp_getstring(&g_descriptionForm, kDescriptionField);
    fp_close();
    if (ok) {
        if (!write_access()) {
            (void)bustax::ReportNoWriteAccess("the entry's description", kSource, __LINE__);
        } else if (WriteBusinessTaxEntry(fcb, entry, g_CTaxCurrency.posting_entry_no, text.substr(0, 40).c_str(),
                                         e.last_used) != kBsOk) {
            wp_display("The description could not be stored.");
        }
    }
    // Refilling the list loses the selection, so the row is remembered and selected again. This
    // runs after Cancel too.
    const long selected = List(kEntries)->selected;
    (void)FillEntryRows();
    wpc_LISTVIEW list;
    list.attach(Control(kEntries));
    list.select(static_cast<int>(selected));
    RefreshPostingList();
    // Only the button goes on to refresh the client's figures. The double-click in the entries
    // list ends with the refreshed postings list.
    if (fromButton) {
        std::uint16_t kindRow = 0;
        bool any = false;
        const PostingCategory* c = SelectedCategory(&kindRow, &any);
        AfterPostingsChanged(c != nullptr ? c->posting_type : 0);
    }
}

long OnButton(long field, long, int event) {
    // Other events of the same buttons also arrive here; only a completed push may start a
    // command.
    if (event != FP_EXIT_PUSHED) return 0;
    switch (field) {
        case kAddEntry: AddEntry(); break;
        case kDeleteEntry: DeleteEntry(); break;
        case kChangeEntry: ChangeEntryDescription(true); break;
        case kInsert: InsertPosting(); break;
        case kChangePosting: ChangePosting(); break;
        case kDeletePosting: DeletePosting(); break;
        default: break;
    }
    return 0;
}

LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    const long id = static_cast<long>(hdr->idFrom);
    if (id == kEntries) {
        // The clicked entry has to become the current one before the list is refilled, because the
        // rows are read for the entry number stored in g_CTaxCurrency.
        if (hdr->code == NM_CLICK) {
            ORBAPostingsDataAccess::CloseNEPostFCB();
            SelectPostingEntry(SelectedEntry());
            RefreshPostingList();
        } else if (hdr->code == NM_DBLCLK) {
            ChangeEntryDescription(false);
        }
    } else if (id == kTree) {
        if (hdr->code == TVN_SELCHANGED) RefreshPostingList();
        if (hdr->code == NM_DBLCLK) {
            wp::TreeModel* t = Tree();
            // Only an item without children starts an insert. A double-click on a category that
            // has kind rows leaves the choice of the kind open.
            if (t != nullptr && t->selected != nullptr && t->selected->children.empty()) {
                RefreshPostingList();
                InsertPosting();
            }
        }
    } else if (id == kPostings) {
        // Selecting or deselecting a row arrives here, so Change and Delete follow the selection
        // without the list being refilled.
        if (hdr->code == LVN_ITEMCHANGED) EnablePostingButtons(SelectedPostingKey() != nullptr);
        if (hdr->code == NM_DBLCLK && SelectedPostingKey() != nullptr) ChangePosting();
    }
    return 0;
}

}  // namespace

KQ_FCB* ClientBtPostingFile() {
    // Both codes identify the file, so a client lacking either has none. Callers get null and
    // treat it as having no entries.
    if (g_CTaxCurrency.chart_code[0] == '\0' || g_CTaxCurrency.posting_code[0] == '\0') return nullptr;
    return FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
}

std::uint32_t ChoosePostingFileEntry(std::uint32_t periodNo) {
    KQ_FCB* bt = ClientBtPostingFile();
    if (bt == nullptr) return 0;
    // The period is held in the accounts-production entry and not in the business-tax entry, so
    // both files are needed to find the matches.
    if (g_post_fcb == nullptr &&
        ORBAPostingsDataAccess::OpenPostFCB(g_CTaxCurrency.posting_code, g_CTaxCurrency.chart_code) == nullptr)
        return 0;
    std::vector<BtEntryRecord> matches;
    (void)ForEachBusinessTaxEntry(bt, [&](const BtEntryRecord& e) {  // a failed read ends the walk
        PostingEntryRecord ap;
        if (ReadPostingEntryRecord(g_post_fcb, e.ap_entry, &ap) == kBsOk && ap.period_id == periodNo)
            matches.push_back(e);
        return true;
    });
    if (matches.empty()) return 0;
    if (matches.size() == 1) return matches.front().entry;
    // The placeholder is written into the shared client data, not just into the menu heading, and
    // so remains there after the menu has closed.
    if (g_CTaxCurrency.entry_description[0] == '\0')
        std::snprintf(g_CTaxCurrency.entry_description, sizeof g_CTaxCurrency.entry_description, "%s",
                      "No description");
    MP_MENU menu;
    menu.title = "Select last year's Vazivudi Rur posting file entry";
    menu.width = 78;
    char heading[160];
    std::snprintf(heading, sizeof heading, "  ORBA entry:  %-40s        Chart:  %s", g_CTaxCurrency.entry_description,
                  g_CTaxCurrency.chart_code);
    menu.headings = {heading, "\tSelect last year's Vazivudi Rur posting file entry\tLast used"};
    menu.buttons = {{"&Select", 1}, {"&Close", 2}};
    for (const BtEntryRecord& e : matches) {
        // The leading tab lines the row up with the second heading. Entry 7 is printed as "   7",
        // four characters wide, and the number itself travels as row data, so the choice does not
        // depend on this text.
        char row[160];
        std::snprintf(row, sizeof row, "\t% 4ld %-40s\t%s", static_cast<long>(e.entry), e.description,
                      LastUsedText(e.last_used).c_str());
        menu.rows.push_back({row, static_cast<long>(e.entry), {}});
    }
    (void)_open_menu2(&menu);  // a menu that cannot open answers no choice below
    const int answer = _MpProc(&menu, 0);
    const MP_ROW* chosen = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    // The entry number is read from the chosen row before _MpClose ends the menu. Closing it
    // without a choice gives 0.
    const std::uint32_t entry = chosen != nullptr ? static_cast<std::uint32_t>(chosen->data) : 0;
    _MpClose(&menu);
    return entry;
}

void AfterPostingsChanged(std::uint16_t postingType) {
    // The posting entries held in memory are emptied first, so that the refresh cannot work with
    // those from before the change.
    if (g_CTaxCurrency.posting_entries != nullptr) g_CTaxCurrency.posting_entries->RemoveAll();
    ClientSetup setup(&g_CTaxCurrency);
    setup.RefreshPostings();
    // The next computation works every CTAP out again; the figures the pages show of the kinds below are brought
    // up to date now.
    NoteComputationInputsChanged();
    if (postingType == 1) {
        // The page's figures are worked out again from the postings and stored.
        (void)ReadScheduleDVI(g_CurrentCTAPCode);  // always 1
        if (WriteScheduleDVI(g_CurrentCTAPCode) == 0)
            wp_display("The miscellaneous losses carried forward could not be stored.");
    } else if (postingType == 5) {
        // The code is kept because the calls below work with the shared g_ComputeCTAPCode. It is
        // put back before the income is calculated, so the remaining steps use the same CTAP
        // throughout.
        const std::int32_t code = g_ComputeCTAPCode;
        ctap_datastruct* result = GetCTAPDataForCTAP(code);
        // Without computation data for the CTAP only these two steps are passed over; the income
        // and the property losses are still worked out.
        if (result != nullptr) {
            do_sdc1(&g_CTaxCurrency, result);
            do_sa(&g_CTaxCurrency, result);
        }
        g_ComputeCTAPCode = code;
        if (CT600Struct* record = GetCT600StructForCTAP(code)) CalculateIncome(record, code);
        (void)ReadDeductionsAndReliefs(code);  // 1 whatever it read
        const auto ctapNo = static_cast<std::int32_t>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
        if (RecalculateScheduleALosses(ctapNo) == 0)
            wp_display("The property losses carried forward could not be stored.");
    }
}

// Sets up the shared state, shows the window and tidies up after it. The state must be complete
// before the form opens, since filling the tree and the lists reads it. The parent window is not
// used.
void BuildPostingsWindow(HWND, std::uint16_t postingType) {
    const bool withKinds = OffersLedgerKinds(g_CTaxCurrency);
    g_state = WindowState{};
    g_state.table = &PostingCategoryTable(g_CTaxCurrency.subtype == 1, withKinds);
    g_state.specific_only = !withKinds;
    g_state.multiple_trades = MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
    if (fp_openVV(1, 0, &g_form) != 0) return;
    (void)fp_load_position(&g_form, "Vazivudi Rur", "PostingsCTax");  // no screen: nothing to restore
    // Nothing is selected yet, so the posting commands start switched off; RefreshPostingList
    // enables them according to the tree item.
    for (long id : {kInsert, kChangePosting, kDeletePosting}) fp_disablefield(&g_form, id, 1, 0);
    // When the client has no entry and none can be set up, the form is closed again without
    // waiting for input.
    if (FillPostingEntryList()) {
        FillPostingCategoryTree(postingType);
        RefreshPostingList();
        (void)fp_proceasy(0, 0);  // Close and Esc both end the window
        (void)fp_save_position(&g_form, "Vazivudi Rur", "PostingsCTax");
    }
    fp_close();
    // Drops the table pointer and the row keys once the form is closed, as they mean something
    // only while it is open.
    g_state = WindowState{};
    // The client's postings are reloaded after every closing of the window, whether or not
    // anything was changed in it.
    if (g_CTaxCurrency.posting_entries != nullptr) g_CTaxCurrency.posting_entries->RemoveAll();
    ClientSetup setup(&g_CTaxCurrency);
    setup.RefreshPostings();
    (void)CNCDBroker::Instance().Reset(&g_CTaxCurrency);
}

void OpenPostingScreen(HWND parent, std::uint16_t postingType) {
    // The client is checked first, and the computation only if that succeeds. If either check
    // fails, no window is shown.
    if (!EnsureClientReady() || !EnsureComputationCurrentFromMenu()) return;
    BuildPostingsWindow(parent, postingType);
}
