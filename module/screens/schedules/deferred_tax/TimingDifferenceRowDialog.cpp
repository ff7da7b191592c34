// The timing difference row dialog and the account selection list it browses.
#include "screens/schedules/deferred_tax/TimingDifferenceRowDialog.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bustaxaccounts/ChartAccounts.h"
#include "forms/forms.h"
#include "forms/oldforms.h"
#include "helpers/kqhelpers.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/deferred_tax/TimingDifferenceAccounts.h"
#include "screens/schedules/ListViewStyle.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

constexpr int kRowDialog = 27300;
constexpr long kAccount = 27314;
constexpr long kSourceAccount = 27319;
constexpr long kSourceFreeform = 27320;
constexpr long kAccountLabel = 27321;
constexpr long kDescription = 27302;
constexpr long kOpening = 27303;
constexpr long kClosing = 27304;
constexpr long kOtherAdjustments = 27305;
constexpr long kMovement = 27306;

constexpr int kSelectDialog = 27400;
constexpr long kAccountList = 27401;
constexpr const char* kWarning = "Warning";
constexpr int kBrowse = 4;  // the field handler's event of the browse key

long OnAccountNumberEntry(long field, long word, int event);
long OnRowSourceToggled(long field, long word, int event);
long RecalculateRowMovement(long field, long word, int event);

// Opening, closing and movement share RecalculateRowMovement, so a movement typed by hand is
// replaced by closing less opening once its handler runs. Other adjustments is protected and has
// no handler.
fp_FIELDDEF g_rowFields[] = {
    // The account reference is typed, or chosen from the account list with the field's browse key (F4).
    {FPT_TEXT, OnAccountNumberEntry, nullptr, 10, 0, kAccount},
    {FPT_TICK, OnRowSourceToggled, nullptr, 0, 0, kSourceAccount},
    {FPT_TICK, OnRowSourceToggled, nullptr, 0, 0, kSourceFreeform},
    {FPT_TEXT, nullptr, nullptr, 29, 0, kDescription},
    {FPT_MONEY, RecalculateRowMovement, nullptr, 15, 0, kOpening},
    {FPT_MONEY, RecalculateRowMovement, nullptr, 15, 0, kClosing},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kOtherAdjustments},
    {FPT_MONEY, RecalculateRowMovement, nullptr, 15, 0, kMovement},
};
// The field count is worked out from the array, so a row added to g_rowFields needs no second edit
// here.
fp_FORMDEF g_rowForm{kRowDialog, g_rowFields, static_cast<int>(sizeof g_rowFields / sizeof g_rowFields[0]), nullptr,
                     nullptr};
const fp_DIALOG_REGISTRATION kRowDialogTable{{kRowDialog,
                                              "Short Term Timing Differences",
                                              {{kAccountLabel, "ORBA Account Number", fp_CONTROL_KIND::Static},
                                               {kAccount, "ORBA Account Number"},
                                               {kSourceAccount, "Account"},
                                               {kSourceFreeform, "Freeform values"},
                                               {kDescription, "Description"},
                                               {kOpening, "Opening balance"},
                                               {kClosing, "Closing balance"},
                                               {kOtherAdjustments, "Other Adjustments"},
                                               {kMovement, "Movement"}}}};

LRESULT AccountSelectionDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// This form has no field table (null and 0). Its list is worked through the window procedure and
// the loop in SelectAccountForTimingDifference.
fp_FORMDEF g_selectForm{kSelectDialog, nullptr, 0, nullptr, AccountSelectionDialogProc};
const fp_DIALOG_REGISTRATION kSelectDialogTable{
    {kSelectDialog,
     "Select Account",
     {{-1, "Accounts", fp_CONTROL_KIND::Group}, {kAccountList, "Accounts", fp_CONTROL_KIND::ListView}}}};

// Stays null until SetPreviousEntryProvider is called, and EntryInUse then answers 0.
PreviousEntryProvider g_previousEntry = nullptr;

// The key chosen last and the last chosen account number: kept for the next row.
struct Chosen {
    std::uint32_t account = 0;
    std::uint32_t sub_account = 0;
    // Set only by an accepted choice from the list. A typed number or a refused row leaves it as
    // it was.
    std::uint32_t last_account = 0;
} g_chosen;

// The provider is asked on each call and its answer is not kept, so last year's balances follow
// the entry in use at that moment.
std::uint32_t EntryInUse() { return g_previousEntry != nullptr ? g_previousEntry() : 0; }

// The accounting period before the current one; -1 when the client has none.
std::int32_t PreviousPeriodNumber() {
    return AccountPeriodHelper().GetPeriodNumber(&g_CTaxCurrency, g_CTaxCurrency.period_start.GetDay(), true);
}

// While this holds the dialog leans to freeform: a new row starts with source 2, and
// EnableBySource disables the account fields whatever is ticked.
bool Posted() { return g_CTaxCurrency.has_profits_record != 0; }

// Source 1 is an account and 2 is freeform. Both ticks are written together so that one being set
// clears the other.
void SetSource(int source) {
    fp_setcheckbox(&g_rowForm, kSourceAccount, source == 1 ? 1 : 0);
    fp_setcheckbox(&g_rowForm, kSourceFreeform, source == 2 ? 1 : 0);
}

// The two groups of fields are opposites: enabling one disables the other. The freeform tick is in
// neither group. That matters because the account tick is disabled in freeform mode, and clearing
// the freeform tick is then the way back to an account.
void EnableFor(bool account) {
    for (long id : {kAccount, kSourceAccount, kAccountLabel}) {
        if (account)
            fp_enablefield(&g_rowForm, id, 1);
        else
            fp_disablefield(&g_rowForm, id, 1, 0);
    }
    for (long id : {kDescription, kOpening, kClosing}) {
        if (account)
            fp_disablefield(&g_rowForm, id, 1, 0);
        else
            fp_enablefield(&g_rowForm, id, 1);
    }
}

// Enables the fields by the posted-to-accounts flag and the source chosen.
void EnableBySource() {
    // The posted flag is tested before the ticks, so it wins over them.
    if (Posted()) {
        EnableFor(false);
        return;
    }
    // Account mode means "freeform is not ticked", so a form with neither tick set counts as an
    // account row.
    EnableFor(fp_getcheckbox(&g_rowForm, kSourceFreeform) == 0);
}

// Gives the form that ParseTypedAccount reads back: 510 with sub-account 1 becomes "510/1", and
// 510 with sub-account 0 becomes "510". Two ten-digit numbers, the slash and the terminator take
// 22 bytes, so 32 are enough.
std::string AccountText(std::uint32_t account, std::uint32_t sub) {
    char text[32];
    if (sub != 0)
        std::snprintf(text, sizeof text, "%u/%u", account, sub);
    else
        std::snprintf(text, sizeof text, "%u", account);
    return text;
}

// OnAccountNumberEntry treats an empty result as an account that cannot be used.
std::string Description(std::uint32_t account, std::uint32_t sub) {
    const BT_ORBA_ACCOUNT key{account, sub, 0, 0};
    return AccountDescriptionHelper().GetAccountDescriptionString(&key);
}

// An account already allocated to one of the client's account groups.
bool InValidGroup(std::uint32_t account, std::uint32_t sub) {
    // With no group table loaded no account counts as allocated, so nothing in the list is marked.
    if (g_GroupControl == nullptr) return false;
    // The table carries no row count; the row whose group_id is -1 ends it, and the loop relies on
    // that row being there.
    for (const GROUP_CONTROL* row = g_GroupControl; row->group_id != -1; ++row) {
        // A group that does not apply to the client's business type is passed over, so an account
        // held only by such a group can still be chosen. The null test keeps the inner loop from
        // reading a missing account array.
        if (!GetIsValidGroupControlCTax(*row, g_CTaxCurrency.business_type) || row->accounts == nullptr) continue;
        for (std::uint32_t i = 0; i < row->count; ++i)
            if (row->accounts[i].account == account && row->accounts[i].sub_account == sub) return true;
    }
    return false;
}

// The sign of a negative amount follows the pound sign: -5 is shown as £-5.00.
std::string PoundCell(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "\u00a3%0.2f", amount);
    return text;
}

// ---- The account selection list ---------------------------------------------------------------------------------

struct ListedAccount {
    std::uint32_t account;
    std::uint32_t sub_account;
    double current;
    double last;
    // Holds the InValidGroup result. The "*" at the start of the row's text shows the same thing.
    bool marked;
};
// Each list row carries its index into this vector as row data. The vector and the list must
// therefore be emptied and filled together, or a row would lead to the wrong account.
std::vector<ListedAccount> g_listed;

HWND SelectList() { return GetDlgItem(fp_formwpid(&g_selectForm), static_cast<int>(kAccountList)); }

void SetUpAccountSelectionColumns() {
    wp::ListViewModel* model = wp_listview(SelectList());
    // Called both on WM_INITDIALOG and after the form opens. The test on existing columns makes
    // the later call do nothing, where it would otherwise add the four columns twice.
    if (model == nullptr || !model->columns.empty()) return;
    wpc_LISTVIEW view;
    view.attach(SelectList());
    view.insert_column(0, "Account", 70);
    view.insert_column(1, "Description", 150);
    view.insert_column(2, "Current", 95);
    view.insert_column(3, "Last", 95);
    SetListViewExtendedStyle(SelectList(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

void FillAccountSelectionList() {
    g_listed.clear();
    wpc_LISTVIEW view;
    view.attach(SelectList());
    view.clear();
    // Without an earlier period the last balances stay 0 in the row, and the "Last" cell is left
    // blank so that it does not read as a real balance of £0.00.
    const bool earlier = PreviousPeriodNumber() != -1;
    // Both sets of totals are fetched once, before the loop, and each row takes its balances from
    // them.
    const AccountTotals current = CurrentAccountTotals();
    const AccountTotals last = earlier ? AccountTotalsOfEntry(EntryInUse()) : AccountTotals{};
    for (const BT_ORBA_ACCOUNT& key : AccountKeysInTotalsOrder()) {
        // Accounts 500 to 999 inclusive are listed; 499 and 1000 are passed over.
        if (key.account < 500 || key.account > 999) continue;
        const bool marked = InValidGroup(key.account, key.sub_account);
        // A marked 510 with sub-account 1 reads "* 510/ 1", and an unmarked 510 reads "  510". The
        // first character must remain the mark, because AccountSelectionDialogProc tests it.
        char text[40];
        if (key.sub_account == 0)
            std::snprintf(text, sizeof text, "%c %3u", marked ? '*' : ' ', key.account);
        else
            std::snprintf(text, sizeof text, "%c %3u/%2u", marked ? '*' : ' ', key.account, key.sub_account);
        const ListedAccount row{key.account, key.sub_account,
                                TimingDifferenceBalance(current, key.account, key.sub_account),
                                earlier ? TimingDifferenceBalance(last, key.account, key.sub_account) : 0.0, marked};
        // The row data is the vector's size before the push below, which is the index this account
        // is about to get. Keys passed over by the range test use up no index.
        const int at = view.insert_row(text, static_cast<LPARAM>(g_listed.size()));
        view.set_cell(at, 1, Description(key.account, key.sub_account));
        view.set_cell(at, 2, PoundCell(row.current));
        view.set_cell(at, 3, earlier ? PoundCell(row.last) : std::string());
        g_listed.push_back(row);
    }
}

LRESULT AccountSelectionDialogProc(HWND, UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetUpAccountSelectionColumns();
        return 0;
    }
    // Apart from the setup above, only notifications from the account list matter here; anything
    // else returns 0.
    if (message != WM_NOTIFY || lparam == 0) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
    if (hdr->idFrom != static_cast<UINT_PTR>(kAccountList)) return 0;
    // A double click presses OK, so it goes through the same checks in
    // SelectAccountForTimingDifference as the button does.
    if (hdr->code == NM_DBLCLK) fp_buttonclick(&g_selectForm, IDOK, 0);
    if (hdr->code == LVN_ITEMCHANGING) {
        // A marked account (one an account group holds) cannot become the selection.
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
        const wp::ListViewModel* model = wp_listview(SelectList());
        // A notification may carry item -1, and the item must lie within the model's rows before
        // its cells are read.
        if (model != nullptr && change->iItem >= 0 && static_cast<std::size_t>(change->iItem) < model->rows.size()) {
            const auto& cells = model->rows[static_cast<std::size_t>(change->iItem)];
            if (!cells.empty() && !cells[0].empty() && cells[0][0] == '*') {
                dsp("Cannot select this account");
                // A non-zero answer to LVN_ITEMCHANGING tells the list view to refuse the change,
                // so the earlier selection stays.
                return 1;
            }
        }
    }
    return 0;
}

struct Balances {
    double current;
    double last;
};

// The account chosen from the list, with its balances; none when the person cancelled.
std::optional<Balances> SelectAccountForTimingDifference() {
    // When the form does not open there is nothing to close, and the caller sees the same empty
    // result as for a cancel.
    if (fp_openVV(1, 0, &g_selectForm) != 0) return std::nullopt;
    SetUpAccountSelectionColumns();
    FillAccountSelectionList();
    std::optional<Balances> result;
    // A refused choice goes round again with the dialog still open. The loop ends on a cancel,
    // which leaves the result empty, or on an accepted row.
    for (;;) {
        if (fp_proceasy(0, 0) == 0) break;
        const wp::ListViewModel* model = wp_listview(SelectList());
        const int row = model != nullptr ? model->selected : -1;
        if (row < 0 || static_cast<std::size_t>(row) >= model->row_data.size()) {
            // The key is cleared so that an earlier choice is not taken for this one.
            g_chosen.account = g_chosen.sub_account = 0;
            wp_messagebox(kWarning, "You must select an account");
            continue;
        }
        // The selected row gives its row data, and that gives the index into g_listed. The
        // reference stays good because the vector is not refilled before the function returns.
        const ListedAccount& listed =
            g_listed[static_cast<std::size_t>(model->row_data[static_cast<std::size_t>(row)])];
        // Tests the stored flag and not the cell text, so a marked row is refused here even if it
        // did become the selection.
        if (listed.marked) {
            dsp("Cannot select this account");
            g_chosen.account = g_chosen.sub_account = 0;
            continue;
        }
        g_chosen.account = listed.account;
        g_chosen.sub_account = listed.sub_account;
        g_chosen.last_account = listed.account;
        // The balances are handed back by value; the account key itself travels in g_chosen.
        result = Balances{listed.current, listed.last};
        break;
    }
    fp_close();
    return result;
}

// ---- The row dialog's handlers ----------------------------------------------------------------------------------

long OnRowSourceToggled(long field, long, int) {
    // The two ticks act as one choice.
    if (field == kSourceAccount)
        SetSource(fp_getcheckbox(&g_rowForm, kSourceAccount) != 0 ? 1 : 2);
    else
        SetSource(fp_getcheckbox(&g_rowForm, kSourceFreeform) != 0 ? 2 : 1);
    // Must come after SetSource, since it reads the freeform tick. Clearing the account tick gives
    // source 2, and clearing the freeform tick gives source 1, so a click always moves to one of
    // the two.
    EnableBySource();
    return 0;
}

// Opening 100 and closing 250 show a movement of 150. Other adjustments are not taken off here;
// RunTimingDifferenceRowDialog does that when it stores the values.
long RecalculateRowMovement(long, long, int) {
    fp_pokemoney(&g_rowForm, kMovement, fp_getmoney(&g_rowForm, kClosing) - fp_getmoney(&g_rowForm, kOpening));
    return 0;
}

// Works in two ways: the browse key fills the row from the account list, and any other event looks
// up the typed text. Returns the field's own id when the typed account is refused, otherwise 0.
long OnAccountNumberEntry(long field, long, int event) {
    if (event == kBrowse) {
        const std::optional<Balances> chosen = SelectAccountForTimingDifference();
        // After a cancel the fields keep their contents and just have their enabled state set
        // again.
        if (!chosen) {
            EnableBySource();
            return 0;
        }
        // SelectAccountForTimingDifference has already put the chosen key in g_chosen. Closing
        // takes the current balance and opening takes last year's.
        fp_pokestring(&g_rowForm, kAccount, AccountText(g_chosen.account, g_chosen.sub_account).c_str());
        fp_pokestring(&g_rowForm, kDescription, Description(g_chosen.account, g_chosen.sub_account).c_str());
        fp_pokemoney(&g_rowForm, kClosing, chosen->current);
        fp_pokemoney(&g_rowForm, kOpening, chosen->last);
        fp_pokemoney(&g_rowForm, kMovement, chosen->current - chosen->last);
        return 0;
    }
    const std::string text = fp_getstring(&g_rowForm, kAccount);
    // An empty field is accepted and leaves the description and amounts alone.
    if (text.empty()) return 0;
    const TypedAccount typed = ParseTypedAccount(text);
    g_chosen.account = typed.account;
    g_chosen.sub_account = typed.sub_account;
    fp_pokestring(&g_rowForm, kDescription, Description(typed.account, typed.sub_account).c_str());
    const double current = TimingDifferenceBalance(CurrentAccountTotals(), typed.account, typed.sub_account);
    const double last = TimingDifferenceBalance(AccountTotalsOfEntry(EntryInUse()), typed.account, typed.sub_account);
    fp_pokemoney(&g_rowForm, kClosing, current);
    fp_pokemoney(&g_rowForm, kOpening, last);
    fp_pokemoney(&g_rowForm, kMovement, current - last);
    // A typed account is refused when a valid group already holds it, the case the list marks with
    // "*", or when no description is found for it.
    const bool noDescription = Description(typed.account, typed.sub_account).empty();
    if (InValidGroup(typed.account, typed.sub_account) || noDescription) {
        wp_messagebox(kWarning, "This account can not be selected");
        return field;
    }
    return 0;
}

}  // namespace

bool TimingDifferenceValues::Empty() const {
    return account.empty() && description.empty() && kqdoubcmp(opening, 0.0) == 0 && kqdoubcmp(closing, 0.0) == 0 &&
           kqdoubcmp(other_adjustments, 0.0) == 0 && kqdoubcmp(movement, 0.0) == 0;
}

// Null is accepted and takes the provider away again, because EntryInUse tests for it.
void SetPreviousEntryProvider(PreviousEntryProvider provider) { g_previousEntry = provider; }

TypedAccount ParseTypedAccount(const std::string& text) {
    TypedAccount typed;
    const std::size_t slash = text.find('/');
    // Without a slash, find gives npos and the whole text is taken. strtoul stops at the first
    // character that is not a digit and gives 0 when there is no number. So "510/1/2" gives 510
    // and 1, and "/1" gives 0 and 1.
    typed.account = static_cast<std::uint32_t>(std::strtoul(text.substr(0, slash).c_str(), nullptr, 10));
    if (slash != std::string::npos)
        typed.sub_account = static_cast<std::uint32_t>(std::strtoul(text.substr(slash + 1).c_str(), nullptr, 10));
    return typed;
}

bool RunTimingDifferenceRowDialog(bool adding, TimingDifferenceValues* values) {
    // A form that does not open counts as not confirmed, and the values are left untouched.
    if (fp_openVV(1, 0, &g_rowForm) != 0) return false;
    // When adding, the incoming values are not shown; just the source and the enabled fields are
    // set up.
    if (adding) {
        SetSource(Posted() ? 2 : 1);
        EnableFor(!Posted());
    } else {
        fp_pokestring(&g_rowForm, kAccount, values->account.c_str());
        fp_pokestring(&g_rowForm, kDescription, values->description.c_str());
        fp_pokemoney(&g_rowForm, kOpening, values->opening);
        fp_pokemoney(&g_rowForm, kClosing, values->closing);
        fp_pokemoney(&g_rowForm, kOtherAdjustments, 0);
        fp_pokemoney(&g_rowForm, kMovement, values->closing - values->opening);
        // An empty account is what marks a stored row as freeform. The "||" binds before the "?:",
        // so either condition gives source 2.
        SetSource(Posted() || values->account.empty() ? 2 : 1);
        EnableFor(!values->account.empty());
    }
    const bool confirmed = fp_proceasy(0, 0) != 0;
    // The fields are read before fp_close and only on confirmation, so a cancel leaves the
    // caller's values as they were.
    if (confirmed) {
        values->account = fp_getstring(&g_rowForm, kAccount);
        values->description = fp_getstring(&g_rowForm, kDescription);
        values->opening = fp_getmoney(&g_rowForm, kOpening);
        values->closing = fp_getmoney(&g_rowForm, kClosing);
        values->other_adjustments = fp_getmoney(&g_rowForm, kOtherAdjustments);
        // Worked out afresh and not read from the movement field. Closing 250, opening 100 and
        // other adjustments 20 give 130.
        values->movement = values->closing - values->opening - values->other_adjustments;
    }
    fp_close();
    return confirmed;
}
