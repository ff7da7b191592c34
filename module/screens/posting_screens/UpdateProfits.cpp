/*
 * Keeps a period's turnover, expenses and directors' remuneration in step with the accounts
 * ledger. RunUpdateProfits shows the kept figures and hands the keyed ones to PostUpdateProfits,
 * which posts journals through PostProfitsJournal and stores the new figures in one write batch.
 * Because only differences from the kept figures are posted, a record must change together with
 * its journals. A director's remuneration goes its own way, from a double click to
 * PostDirectorRemuneration, and is posted without waiting for the form's OK. The client and period
 * come from g_CTaxCurrency throughout. CreateAccountsProductionPostingFile separately creates the
 * posting file for the client in the toolbar.
 */
#include "screens/posting_screens/UpdateProfits.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "bustax/writeaccess.h"
#include "records/client/BusinessDetails.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/AccountsProduction.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "records/client/ReadAccountTotals.h"
#include "forms/format.h"
#include "forms/oldforms.h"
#include "records/pages/framework/PageRecords.h"
#include "records/schedules/directors/Directors.h"
#include "postings/AccountsImport.h"
#include "postings/BusinessTaxPostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/recordkeys.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "records/client/HostContext.h"
#include "sharedstrings/StringTableDEvu.h"
#include "suite/toolbar.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

// The frame's menus, through the updates the shell registers (none without the frame).
void GrayMenuCommand(std::uint32_t command) {
    if (g_ClientFrameUpdates.gray_menu_command != nullptr) g_ClientFrameUpdates.gray_menu_command(command);
}
void EnableMenuCommand(std::uint32_t command) {
    if (g_ClientFrameUpdates.enable_menu_command != nullptr) g_ClientFrameUpdates.enable_menu_command(command);
}
void UpdateBusinessTaxAccountsMenuItem() {
    if (g_ClientFrameUpdates.update_business_tax_accounts_menu_item != nullptr)
        g_ClientFrameUpdates.update_business_tax_accounts_menu_item();
}
void UpdateMenusForTradeAllocation(const G_CURRENCY* client) {
    if (g_ClientFrameUpdates.update_menus_for_trade_allocation != nullptr)
        g_ClientFrameUpdates.update_menus_for_trade_allocation(client);
}

}  // namespace

namespace {

constexpr const char* kSource = "UpdateProfits";
constexpr int kDialog = 50054;
constexpr long kPeriods = 50056, kTurnover = 50061, kExpenses = 50062, kZero = 50064, kProfit = 50065,
               kDirectors = 50063;
// Used both for reading the fields and for storing them; the two must agree, or the fields are
// looked for in the wrong place.
constexpr int kPageKeyLength = 18;

constexpr int kDirectorDialog = 50073;
constexpr long kDirectorRemuneration = 50074, kDirectorName = 50076;
// The accounts a director's remuneration journal moves the figure between: the directors' salaries account and the
// expenses account that Update Profits keys.
constexpr std::uint32_t kDirectorSalaryAccount = 43, kDirectorSalarySub = 1, kExpensesAccount = 27;

long OnZeroValues(long field, long word, int event);
LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The profit is protected: it is shown and read back for zeroing, but the user cannot key it.
fp_FIELDDEF g_rows[] = {
    {FPT_MONEY, nullptr, nullptr, 15, 0, kTurnover},
    {FPT_MONEY, nullptr, nullptr, 15, 0, kExpenses},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kProfit},
    {FPT_BUTTON, OnZeroValues, nullptr, 0, 0, kZero},
};
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), nullptr, WindowProc};
const fp_DIALOG_REGISTRATION kTable{{kDialog,
                                     "Update Profits",
                                     {{-1, "Account Period", fp_CONTROL_KIND::Group},
                                      {kPeriods, "Account Period", fp_CONTROL_KIND::ListView},
                                      {-1, "Account Period Details", fp_CONTROL_KIND::Group},
                                      {kTurnover, "&Turnover"},
                                      {kExpenses, "&Expenses"},
                                      {kProfit, "Profit in Vazivudi Rur now"},
                                      {kZero, "&Zero values"},
                                      {-1, "Directors' Remuneration", fp_CONTROL_KIND::Group},
                                      {kDirectors, "Directors' Remuneration", fp_CONTROL_KIND::ListView},
                                      {1, "OK"},
                                      {2, "Cancel"}}}};

fp_FIELDDEF g_directorRows[] = {
    {FPT_TEXT, nullptr, nullptr, 33, FP_FLAG_PROTECT, kDirectorName},
    {FPT_MONEY, nullptr, nullptr, 15, 0, kDirectorRemuneration},
};
fp_FORMDEF g_directorForm{kDirectorDialog, g_directorRows,
                          static_cast<int>(sizeof g_directorRows / sizeof g_directorRows[0]), nullptr, nullptr};
const fp_DIALOG_REGISTRATION kDirectorTable{{kDirectorDialog,
                                             "Director details",
                                             {{kDirectorName, "Name"},
                                              {kDirectorRemuneration, "Remuneration"},
                                              {1, "OK"},
                                              {2, "Cancel"}}}};

// A director of the client as the screen lists it, with the remuneration kept for the period.
struct ProfitsDirector {
    std::int32_t handle = 0;  // the ledger's handle of the director (its order key), carried on its journals
    std::uint32_t id = 0;     // the director's analysis id: the key of its remuneration record
    std::string name;
    long appointed = 0;       // day numbers; 0 none
    long resigned = 0;
    double remuneration = 0;
};
// The client's directors while the screen is open.
std::vector<ProfitsDirector> g_directors;

// Both figures at 0 mean the same as having no record; StoreProfits deletes the record in that
// case.
struct Figures {
    double turnover = 0;
    double expenses = 0;
};


// One record for each client and period; the last two parts of the key are always 0 here. Reading
// and storing both build their key from this, so they meet the same record.
CT600RecordKey ProfitsKey() {
    return CT600RecordKey{kProfitsRecordType, g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0, 0};
}

// Reads the profits record; false when there is none (figures 0). *damaged (when asked) tells a record whose data
// could not be read (figures 0 too).
bool ReadProfits(KQ_FCB* fcb, Figures* out, bool* damaged = nullptr) {
    *out = Figures{};
    if (damaged != nullptr) *damaged = false;
    if (fcb == nullptr) return false;
    const CT600RecordKey key = ProfitsKey();
    // The whole key buffer is cleared first, because it may be longer than the key copied in and
    // could still hold the end of an earlier search.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &key, sizeof key);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return false;
    double one = 0;
    // Field 8102 is the marker StoreProfits writes with the figures. It is read into a local and
    // not handed on; the empty row ends the table.
    const FAC_ROW rows[] = {{8100, 8, kFacNumber, &out->turnover}, {8101, 8, kFacNumber, &out->expenses},
                            {8102, 8, kFacNumber, &one}, {}};
    if (get_fac(rows, fcb, kPageKeyLength) != 0) {
        *out = Figures{};
        // The answer stays true, since a record does exist. A caller that posts has to ask for
        // this flag: without it the 0 figures look like nothing kept, and the whole amounts would
        // go to the ledger a second time.
        if (damaged != nullptr) *damaged = true;
    }
    return true;
}

// Stores the profits record: deleted when it holds no figure, else inserted or updated. False when the store failed.
bool StoreProfits(KQ_FCB* fcb, const Figures& f, bool* deleted) {
    *deleted = false;
    if (fcb == nullptr) return false;
    const CT600RecordKey key = ProfitsKey();
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &key, sizeof key);
    // The marker field goes with the figures: a record without a figure holds nothing and is not kept.
    const bool holds = kqdoubcmp(f.turnover, 0.0) != 0 || kqdoubcmp(f.expenses, 0.0) != 0;
    // A turnover of 500 without expenses is stored as 500, 0 and the marker 1. With both figures 0
    // the marker is 0 too, which leaves no field with a value and lets the record be deleted.
    double turnover = holds ? f.turnover : 0.0, expenses = holds ? f.expenses : 0.0, one = holds ? 1.0 : 0.0;
    const FAC_ROW rows[] = {{8100, 8, kFacNumber, &turnover}, {8101, 8, kFacNumber, &expenses},
                            {8102, 8, kFacNumber, &one}, {}};
    recordstore::FieldRecord done = recordstore::FieldRecord::Unchanged;
    // The callback writes the key into the front of the record; the fields follow from the rows.
    // What was done comes back in `done`, so the caller can tell a deletion from an update.
    const int status = recordstore::StoreFieldsOrDelete(
        fcb, rows, kPageKeyLength, true, [&](char* rec) { std::memcpy(rec, &key, sizeof key); }, kSource, __LINE__,
        &done);
    *deleted = done == recordstore::FieldRecord::Deleted;
    return status == kBsOk;
}

// These codes become part of a file name, so separators, dots and blanks must not get through;
// null and empty codes are refused as well. The cast is needed because isalnum is undefined for
// negative character values.
bool IsLetterOrDigitCode(const char* code) {
    if (code == nullptr || *code == '\0') return false;
    for (const char* c = code; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
    return true;
}

// Posts the difference between the figure kept and the figure keyed as Update Profits does: nothing when they are
// equal; otherwise the reversal of the kept figure (when not 0), then the new one (when not 0). `sign` turns a
// figure into the amount handed to the journal: 1 for turnover, -1 for expenses and remuneration.
template <class Post>
void PostDifference(double now, double kept, double sign, Post&& post) {
    // With sign 1, a kept 1000 and a new 1200 give post(-1000) and then post(1200), a net 200.
    // With sign -1, a kept 300 and a new 500 give post(300) and then post(-500). A new figure of 0
    // leaves just the reversal, and a kept figure of 0 just the new amount.
    if (kqdoubcmp(now, kept) == 0) return;
    if (kqdoubcmp(kept, 0.0) != 0) post(-sign * kept);
    if (kqdoubcmp(now, 0.0) != 0) post(sign * now);
}

// The remuneration kept for the director in the period (0 when none is); false when the record could not be read
// (the table not open, or its data damaged), the figure then being 0.
bool ReadDirectorRemuneration(std::uint32_t id, double* value) {
    *value = 0;
    const FAC_ROW rows[] = {{kDirectorRemunerationField, 8, kFacNumber, value}, {}};
    const int status =
        ReadPageRecord(kDirectorRemunerationRecordType, static_cast<std::int32_t>(id), 0, rows, kSource);
    // A failed read may have left something in the value, so it is set back to 0.
    if (status != 0) *value = 0;
    // A director without a record is a normal case: the kept figure is 0 and the full remuneration
    // is then due. Other failures answer false, so that PostDirectorRemuneration does not mistake
    // them for 0.
    return status == 0 || status == kBsKeyNotFound;
}
double DirectorRemunerationShown(std::uint32_t id) {
    double value = 0;
    (void)ReadDirectorRemuneration(id, &value);  // shown as 0 when unreadable; posting checks again
    return value;
}

// Builds the list afresh, including directors who did not serve in the period; FillDirectorsList
// leaves those out when it shows the rows.
void ReadDirectors() {
    g_directors.clear();
    for (const DIR_REC& d : CBT2021DataAccess::GetDirectors(g_CTaxCurrency.client_ref)) {
        ProfitsDirector p;
        p.handle = d.order_key;
        p.id = d.analysis_id;
        // The length is bounded by the size of the member, because a name that fills it has no
        // closing zero.
        p.name = std::string(d.name, strnlen(d.name, sizeof d.name));
        p.appointed = d.commenced;
        p.resigned = d.ceased;
        p.remuneration = DirectorRemunerationShown(d.analysis_id);
        g_directors.push_back(p);
    }
}

// The pointer leads into g_directors and goes stale when the list is rebuilt or cleared. Null when
// the id is not listed, which is also the case while the screen is closed.
ProfitsDirector* FindDirector(std::uint32_t id) {
    for (ProfitsDirector& d : g_directors)
        if (d.id == id) return &d;
    return nullptr;
}

wpc_LISTVIEW DirectorsList() {
    wpc_LISTVIEW list;
    list.attach(GetDlgItem(fp_formwpid(&g_form), int(kDirectors)));
    return list;
}

void FillDirectorsList() {
    wpc_LISTVIEW list = DirectorsList();
    list.clear();
    const long start = g_CTaxCurrency.period_start.GetDay(), end = g_CTaxCurrency.period_end.GetDay();
    for (const ProfitsDirector& d : g_directors) {
        // Directors left out here make the row numbers differ from the positions in g_directors.
        // That is why each row carries the director's id, which EditDirectorRemuneration uses to
        // find the director again.
        if (!DirectorServedInPeriod(d.appointed, d.resigned, start, end)) continue;
        const int row = list.insert_row(d.name, static_cast<LPARAM>(d.id));
        char amount[64];
        std::snprintf(amount, sizeof amount, "\u00a3%.2f", d.remuneration);
        list.set_cell(row, 1, amount);
    }
}

void FillPeriodList(bool updated) {
    wpc_LISTVIEW list;
    list.attach(GetDlgItem(fp_formwpid(&g_form), int(kPeriods)));
    list.clear();
    // The columns are emptied as well, since OnZeroValues fills this list a second time and the
    // three columns would otherwise be added again.
    if (wp::ListViewModel* m = wp_listview(GetDlgItem(fp_formwpid(&g_form), int(kPeriods)))) m->columns.clear();
    list.insert_column(0, "Period ending", 170);
    list.insert_column(1, "Updated", 170);
    list.insert_column(2, "Update File", 170);
    const int row = list.insert_row(fp::FormatDate(g_CTaxCurrency.period_end.GetDay()),
                                    static_cast<LPARAM>(g_CTaxCurrency.period_id));
    list.set_cell(row, 1, updated ? "Yes" : "No");
    // The file name is put together for display only; the journals get their path from
    // LedgerPostingFilePath.
    list.set_cell(row, 2, std::string("ELTD") + g_CTaxCurrency.posting_code + "P.KQL");
    list.select(row);
}

// A double click on a director keys the director's remuneration.
LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    // Other messages are passed over with 0, and so are notifications from any control but the
    // directors list.
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (static_cast<long>(hdr->idFrom) != kDirectors || hdr->code != NM_DBLCLK) return 0;
    const wp::ListViewModel* model = wp_listview(GetDlgItem(fp_formwpid(&g_form), int(kDirectors)));
    // A double click below the last row leaves nothing selected, and there is then no director to
    // edit.
    if (model == nullptr || model->selected < 0) return 0;
    EditDirectorRemuneration(model->selected);
    FillDirectorsList();
    return 0;
}

// Zeroes the figures at once, without waiting for OK. The two fields are set to 0 as well, so that
// after a successful zeroing a later OK finds 0 keyed against 0 kept and has no difference to
// post.
long OnZeroValues(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    fp_pokemoney(&g_form, kTurnover, 0.0);
    fp_pokemoney(&g_form, kExpenses, 0.0);
    const double profit = fp_getmoney(&g_form, kProfit);
    if (!PostUpdateProfits(0.0, 0.0, profit, true))
        wp_messagebox("Update Profits", "^eThe figures could not all be posted; see the messages given.");
    Figures stored;
    PageFile table(kSource);
    // Read again from the file, so the "Updated" column shows what is really stored: after a
    // successful zeroing the record is gone and the column says "No".
    FillPeriodList(ReadProfits(table.get(), &stored));
    return 0;
}

}  // namespace

// Builds the path of the client's posting file: chart code ELTD with posting code AB1 gives
// ELTDAB1p.kql in the posting folder. On failure the path stays empty and the reason holds a
// sentence for the user; on success the reason is left alone.
bool LedgerPostingFilePath(const char* chartCode, const char* postingCode, std::string* path, std::string* reason) {
    path->clear();
    if (!IsLetterOrDigitCode(chartCode) || !IsLetterOrDigitCode(postingCode)) {
        *reason = "The chart code and the posting code may hold only letters and digits.";
        return false;
    }
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) {
        *reason = "The posting folder is too long.";
        return false;
    }
    const std::string full =
        (std::filesystem::path(folder) / (std::string(chartCode) + postingCode + "p.kql")).string();
    // Equal length is refused too, because the closing zero needs a byte of the field.
    // PostProfitsJournal copies the path without a further check and depends on this one.
    if (full.size() >= sizeof(AIMP_IMPORT{}.path)) {
        *reason = "The path of the posting file is longer than 255 characters.";
        return false;
    }
    *path = full;
    return true;
}

// Posts one journal between two accounts to the client's posting file. It opens no write batch
// itself: the callers wrap their journals and their record in one, so a false answer must make
// them take the batch back.
bool PostProfitsJournal(double amount, std::uint32_t firstAccount, std::uint32_t firstSub, std::uint32_t secondAccount,
                        std::uint32_t secondSub, std::uint32_t firstExtra, std::uint32_t secondExtra) {
    // Charity charts get no journal, yet this counts as success, so the figures are still stored.
    // Callers therefore test the chart again before they treat a journal as posted.
    if (IsCharityBaseChart(g_CTaxCurrency.base_chart)) return true;
    if (!write_access()) return bustax::ReportNoWriteAccess("the profits journal", kSource, __LINE__);
    std::string path, reason;
    if (!LedgerPostingFilePath(g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code, &path, &reason)) {
        wp_messagebox("Update Profits", ("^e" + reason + " Nothing has been posted.").c_str());
        return false;
    }
    // The blocks are zeroed, and the texts are copied with one byte less than the field, so each
    // text ends in a zero.
    AIMP_JOURNAL journal{};
    journal.first_account = firstAccount;
    journal.first_sub_account = firstSub;
    journal.second_account = secondAccount;
    journal.second_sub_account = secondSub;
    // Each journal carries this same day number, whatever the period.
    journal.date = 37255;
    // The sign turns here: a new turnover of 1200 arrives as 1200 and is written as -1200, while
    // new expenses of 500 arrive as -500 and are written as 500.
    journal.amount = -amount;
    std::strncpy(journal.narrative, "Generated by ORBA Standalone", sizeof journal.narrative - 1);
    std::strncpy(journal.source, "Vazivudi Rur", sizeof journal.source - 1);
    journal.first_extra = firstExtra;
    journal.second_extra = secondExtra;
    AIMP_ENTRY entry{};
    entry.posting_entry_no = g_CTaxCurrency.posting_entry_no;
    // The blocks point at each other and live on the stack, so they must stay in place until
    // AIMPImportStruct has returned.
    entry.journal = &journal;
    AIMP_IMPORT block{};
    std::strncpy(block.source, "ORBA-CORP-TAX", sizeof block.source - 1);
    // The closing zero is not copied; it is there because the block was zeroed and the path is
    // shorter than the field.
    std::memcpy(block.path, path.c_str(), path.size());
    block.client_no = g_CTaxCurrency.client_no;
    block.entry = &entry;
    const int status = AIMPImportStruct(&block, nullptr, nullptr, nullptr);
    if (status != 0) {
        wp_messagebox("Update Profits", "^eA journal could not be posted to the accounts posting file.");
        return false;
    }
    return true;
}

// Brings the ledger and the profits record to the given figures and answers true only when the
// batch was kept. With zeroValues the turnover and expenses handed in are ignored, and the current
// profit is what gets posted.
bool PostUpdateProfits(double turnover, double expenses, double currentProfit, bool zeroValues) {
    if (!write_access()) return bustax::ReportNoWriteAccess("the profit figures", kSource, __LINE__);
    // The journals and the profits record are kept together or not at all: a journal that fails takes back the
    // ones posted before it, so the ledger never holds half an update that the stored figures do not explain.
    if (recordstore::BeginWriteBatch() != kBsOk) {
        wp_messagebox("Update Profits", "^eThe figures could not be posted: another update is in progress.");
        return false;
    }
    PageFile table(kSource);
    Figures stored;
    // Only differences are posted: figures kept that cannot be read would have the whole figures posted again.
    bool damaged = false;
    (void)ReadProfits(table.get(), &stored, &damaged);  // none: the stored figures are 0
    if (damaged) wp_messagebox("Update Profits", "^eThe profit figures kept could not be read; nothing has been posted.");
    // Starting with false for a damaged record turns the journals and the store below into steps
    // that do nothing, while the batch is still ended properly.
    bool ok = !damaged, posted = false;
    // After the first failed journal the remaining ones are skipped. `posted` records whether a
    // journal really went in, which stays false for charity charts.
    auto post = [&](double amount, std::uint32_t account) {
        if (!ok) return;
        ok = PostProfitsJournal(amount, account, 0, kLedgerBalancingAccount, 0, 0, 0);
        posted = posted || (ok && !IsCharityBaseChart(g_CTaxCurrency.base_chart));
    };
    Figures next = stored;
    if (zeroValues) {
        // One journal on the expenses account takes the profit out: a profit of 700 is handed over
        // as -700 and written as 700. The empty figures then cause the record to be deleted.
        post(-currentProfit, 27);
        next = Figures{};
    } else {
        // Only differences are posted: a reversal of what was kept, then the new figure.
        PostDifference(turnover, stored.turnover, 1.0, [&](double amount) { post(amount, 1); });
        // Expenses kept at 300 and keyed as 500 reach the journals as 300 and -500, and are
        // written as -300 and 500.
        PostDifference(expenses, stored.expenses, -1.0, [&](double amount) { post(amount, kExpensesAccount); });
        next.turnover = turnover;
        next.expenses = expenses;
    }
    // The commands are grayed before the outcome is known. Further down, 11877 and 40013 are
    // enabled again, but only after a successful update that leaves both figures at 0.
    for (std::uint32_t command : {11877u, 11863u, 40013u}) GrayMenuCommand(command);
    // The figures are kept whenever a journal went in (or none was due), so the next OK posts only differences.
    bool deleted = false;
    // Stored only when all the journals went in; a failed store makes the batch take those
    // journals back.
    if (ok && !StoreProfits(table.get(), next, &deleted)) {
        wp_messagebox("Update Profits", "^eThe profit figures could not be stored.");
        ok = false;
    }
    // Has to be reached on every path after the batch was begun, or the batch would stay open and
    // later updates would be told that another one is in progress. The argument decides between
    // keeping the writes and taking them back.
    const int ended = recordstore::EndWriteBatch(ok);
    // Keeping the batch can itself fail, and then nothing was stored although every step before
    // succeeded. The other branch speaks only when there were journals to take back; the remaining
    // failures have already given their own message.
    if (ok && ended != kBsOk) {
        wp_messagebox("Update Profits", "^eThe figures could not be stored; nothing has been posted.");
        ok = false;
    } else if (!ok && posted) {
        wp_messagebox("Update Profits", "^eNothing has been posted; the journals already made were taken back.");
    }
    if (!ok) return false;
    // Besides a deletion this covers the case where there was no record to begin with and both
    // figures are still 0.
    if (deleted || (kqdoubcmp(next.turnover, 0.0) == 0 && kqdoubcmp(next.expenses, 0.0) == 0)) {
        EnableMenuCommand(11877);
        UpdateBusinessTaxAccountsMenuItem();
        EnableMenuCommand(40013);
    }
    g_SavedToolbarSelection.posting_entry = 0;
    g_AccountsPostingsWritten = 1;
    // Charity charts and unchanged figures post no journal, so the trade allocation menus are left
    // as they are.
    if (posted) UpdateMenusForTradeAllocation(&g_CTaxCurrency);
    return ok;
}

// Both ends count, and 0 stands for an open end. For a period from day 100 to day 200, a director
// who resigned on day 100 served in it, and one appointed on day 201 did not.
bool DirectorServedInPeriod(long appointed, long resigned, long start, long end) {
    return (appointed == 0 || appointed <= end) && (resigned == 0 || resigned >= start);
}

// Posts the change in one director's remuneration and stores the new figure, in a batch of its
// own. True means both were kept, or that no journal was due and the figure was stored.
bool PostDirectorRemuneration(std::uint32_t directorId, double remuneration) {
    if (!write_access()) return bustax::ReportNoWriteAccess("the director's remuneration", kSource, __LINE__);
    std::int32_t handle = 0;
    bool known = false;
    // The directors are read from the records and not taken from g_directors, so the id is checked
    // against the current data and the function also works while the screen is closed.
    for (const DIR_REC& d : CBT2021DataAccess::GetDirectors(g_CTaxCurrency.client_ref)) {
        if (d.analysis_id != directorId) continue;
        handle = d.order_key;
        known = true;
    }
    if (!known) {
        wp_messagebox("Update Profits", "^eThe director is not one of the client's directors; nothing has been posted.");
        return false;
    }
    // As for the profit figures: the journals and the record are kept together or not at all.
    if (recordstore::BeginWriteBatch() != kBsOk) {
        wp_messagebox("Update Profits", "^eThe remuneration could not be posted: another update is in progress.");
        return false;
    }
    // Only differences are posted: a kept figure that cannot be read would have the whole figure posted again.
    double kept = 0;
    // If the kept figure cannot be read, `ok` is false from the start: the journals and the store
    // are skipped, and the batch is ended without keeping anything.
    bool ok = ReadDirectorRemuneration(directorId, &kept), posted = false;
    if (!ok) wp_messagebox("Update Profits", "^eThe director's remuneration kept could not be read.");
    PostDifference(remuneration, kept, -1.0, [&](double amount) {
        if (!ok) return;
        // The salaries account carries the director's id and the expenses account the ledger's
        // handle. A rise from 1000 to 1500 hands over 1000 and then -1500, which are written as
        // -1000 and 1500.
        ok = PostProfitsJournal(amount, kDirectorSalaryAccount, kDirectorSalarySub, kExpensesAccount, 0, directorId,
                                static_cast<std::uint32_t>(handle));
        posted = posted || (ok && !IsCharityBaseChart(g_CTaxCurrency.base_chart));
    });
    if (ok) {
        double value = remuneration;
        const FAC_ROW rows[] = {{kDirectorRemunerationField, 8, kFacNumber, &value}, {}};
        if (WritePageRecord(kDirectorRemunerationRecordType, static_cast<std::int32_t>(directorId), 0, rows,
                            kSource) == PageStore::Failed) {
            wp_messagebox("Update Profits", "^eThe director's remuneration could not be stored.");
            ok = false;
        }
    }
    const int ended = recordstore::EndWriteBatch(ok);
    if (ok && ended != kBsOk) {
        wp_messagebox("Update Profits", "^eThe remuneration could not be stored; nothing has been posted.");
        ok = false;
    } else if (!ok && posted) {
        wp_messagebox("Update Profits", "^eNothing has been posted; the journals already made were taken back.");
    }
    if (!ok) return false;
    // Changed only after the batch was kept, so the list never shows a figure that was taken back.
    // While the screen is closed there is no entry to update.
    if (ProfitsDirector* d = FindDirector(directorId)) d->remuneration = remuneration;
    if (posted) {
        g_SavedToolbarSelection.posting_entry = 0;
        g_AccountsPostingsWritten = 1;
    }
    return true;
}

// Goes from the row to the id stored with it, and from there to the director. A row outside the
// list, or an id no longer listed, ends the call without a message.
void EditDirectorRemuneration(std::int32_t row) {
    const wp::ListViewModel* model = wp_listview(GetDlgItem(fp_formwpid(&g_form), int(kDirectors)));
    if (model == nullptr || row < 0 || static_cast<std::size_t>(row) >= model->row_data.size()) return;
    const auto id = static_cast<std::uint32_t>(model->row_data[static_cast<std::size_t>(row)]);
    const ProfitsDirector* director = FindDirector(id);
    if (director == nullptr) return;
    const std::string name = director->name;
    if (fp_openVV(1, 0, &g_directorForm) != 0) return;
    fp_pokestring(&g_directorForm, kDirectorName, name.c_str());
    // The figure is read afresh from its record and not taken from the list.
    fp_pokemoney(&g_directorForm, kDirectorRemuneration, DirectorRemunerationShown(id));
    const bool ok = fp_proceasy(0, 0) != 0;
    // Read before the form closes, because the field belongs to the form. After a cancel the value
    // is simply not used.
    const double remuneration = fp_getmoney(&g_directorForm, kDirectorRemuneration);
    fp_close();
    if (ok && !PostDirectorRemuneration(id, remuneration))
        wp_messagebox("Update Profits", "^eThe remuneration could not all be posted; see the messages given.");
}

// Runs the screen and answers whether the user pressed OK. The answer stays true when the posting
// then fails; that is reported by message only.
bool RunUpdateProfits(bool zeroValues) {
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    PageFile table(kSource);
    Figures stored;
    const bool updated = ReadProfits(table.get(), &stored);
    FillPeriodList(updated);
    ReadDirectors();
    // The columns have to be in place before FillDirectorsList sets cells in them. They are added
    // once here, since later refills only clear the rows.
    wpc_LISTVIEW directors = DirectorsList();
    directors.insert_column(0, "Director's Name", 170);
    directors.insert_column(1, "Remuneration", 170);
    FillDirectorsList();
    fp_pokemoney(&g_form, kTurnover, stored.turnover);
    fp_pokemoney(&g_form, kExpenses, stored.expenses);
    fp_pokemoney(&g_form, kProfit, g_net_profit);
    const bool ok = fp_proceasy(0, 0) != 0;
    // All three figures are fetched while the form is still open. The profit is needed only for
    // zeroing, but it is passed on either way.
    const double turnover = fp_getmoney(&g_form, kTurnover), expenses = fp_getmoney(&g_form, kExpenses),
                 profit = fp_getmoney(&g_form, kProfit);
    fp_close();
    // The list belongs to the open screen; once it is cleared, FindDirector finds nobody.
    g_directors.clear();
    if (ok && !PostUpdateProfits(turnover, expenses, profit, zeroValues))
        wp_messagebox("Update Profits", "^eThe figures could not all be posted; see the messages given.");
    return ok;
}

// Sub type 2 decides first, whatever the business type: such a client gets ACAD even if its type
// is 8 or 9. A client without a number skips that test, and all types other than 8 and 9 end with
// ELTD.
std::string DefaultChartCodeForClient(const char* visibleId) {
    const std::int32_t number = GetClientNumberForVisibleId(visibleId);
    if (number != 0 && BusinessTypeDataAccess::GetBusinessSubTypeFromBusinessNumber(static_cast<std::uint32_t>(number)) == 2)
        return "ACAD";
    const std::int32_t type = BusinessTypeDataAccess::GetBusinessType(visibleId);
    if (type == 8) return "ICHA";
    if (type == 9) return "UCHA";
    return "ELTD";
}

// Creates the posting file and a first entry for the client shown in the toolbar. The caller's
// chart code is emptied at the start and filled only on success, so an empty code goes with every
// false answer.
bool CreateAccountsProductionPostingFile(std::string* chartCode) {
    chartCode->clear();
    const TBCTRL* toolbar = GetToolBar();
    char visible[12] = {};
    std::memcpy(visible, toolbar->visible_id, sizeof toolbar->visible_id);
    // The toolbar's id may be padded with blanks, which are cut from the end before the look-up:
    // "AB12  " becomes "AB12".
    for (std::size_t n = std::strlen(visible); n > 0 && visible[n - 1] == ' '; --n) visible[n - 1] = '\0';
    const std::int32_t number = GetClientNumberForVisibleId(visible);
    if (number <= 0) return false;
    const auto clientNo = static_cast<std::uint32_t>(number);
    char found[5] = {};
    std::string chart;
    // An answer of 0 means the client has no chart yet, and the default for its business is used.
    // The buffer has room for four characters and the closing zero.
    if (ap_find_client_chart(clientNo, 1, found, 0, 0, 0) == 0) {
        chart = DefaultChartCodeForClient(visible);
    } else if (std::strcmp(found, "ORBA") == 0) {
        wp_messagebox(CStringTableDEvu::GetString(143).c_str(), CStringTableDEvu::GetString(516).c_str());
        return false;
    } else {
        chart = found;
    }
    // The ledger's path goes into a fixed field of the import block: only codes of letters and digits, within it.
    std::string path, reason;
    const std::string code = ap_client_posting_code(clientNo, chart.c_str());
    // Checked before anything is created, so a code that PostProfitsJournal would later refuse
    // does not leave a posting file behind. The path itself is not used further here.
    if (!LedgerPostingFilePath(chart.c_str(), code.c_str(), &path, &reason)) {
        wp_messagebox("Posting file", ("^e" + reason + " No posting file has been created.").c_str());
        return false;
    }
    std::uint32_t file = 0, entry = 0;
    std::uint32_t hostValue = 0;
    // Copied byte by byte, since offset 46 is not a multiple of four and a direct read could be
    // misaligned. Without a host record the value stays 0.
    if (g_HostContext != nullptr && g_HostContext->host_record != nullptr)
        std::memcpy(&hostValue, static_cast<const char*>(g_HostContext->host_record) + 46, sizeof hostValue);
    // These two calls answer nonzero for success, unlike the status codes elsewhere. The entry is
    // tried only when the file was created.
    const bool created = ap_new_post_file(clientNo, chart.c_str(), 0, &file) != 0 &&
                         ap_new_post_entry_called_from_devu(clientNo, chart.c_str(), &entry, 0, 1, hostValue) != 0;
    CloseClientChartFiles();
    FCBBroker::Release(10);
    if (!created) return false;
    // The chart files were closed above, so they are opened again here for the chart just set up,
    // before its code is handed to the caller.
    ReopenClientChartFiles(chart.c_str());
    *chartCode = chart;
    return true;
}
