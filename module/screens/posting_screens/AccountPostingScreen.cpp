// The account posting screen: a posting that ties a category to the accounts ledger, either the whole balance of
// one ledger account (an account total) or one ledger posting of an account (a link), with the account chooser
// and the list of the account's ledger postings.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "records/client/ReadAccountTotals.h"
#include "bustaxperiod/SessionGlobals.h"
#include "bustax/writeaccess.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "busobjects/MultipleTrade.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/forms.h"
#include "forms/oldforms.h"
#include "screens/posting_screens/PostingCategories.h"
#include "postings/PostingFile.h"
#include "screens/posting_screens/PostingScreens.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "useragent/useragent.h"
#include "winctl/window.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

constexpr const char* kSource = "AccountPostingScreen";
constexpr int kDialog = 31038;
constexpr long kAccount = 31039, kDescription = 31040, kLookup = 31041, kUseDate = 31042, kTypePrompt = 50009,
               kTypeList = 50010, kTradePrompt = 50011, kTrade = 50012, kGroup = 31093;

// The captions are starting values: LoadStored retitles the group to "Change posting details", and
// SetPrompt renames both type controls to suit charges, income or expenses.
const fp_DIALOG_REGISTRATION kTable{{kDialog,
                                     "Posting",
                                     {{kGroup, "Add new posting details", fp_CONTROL_KIND::Group},
                                      {kAccount, "Account number"},
                                      {kLookup, "Select account"},
                                      {kDescription, "Account description"},
                                      {kTradePrompt, "Trade Name", fp_CONTROL_KIND::Static},
                                      {kTrade, "Trade Name"},
                                      {kTypePrompt, "Type", fp_CONTROL_KIND::Static},
                                      {kTypeList, "Type"},
                                      {kUseDate, "Tick to use the posting date"},
                                      {1, "OK"},
                                      {2, "Cancel"}}}};

// Writes the form that ParseAccountText reads back: account 1200 with sub-account 3 becomes
// "1200/3", and with sub-account 0 just "1200". Keep the two in step, because the account field
// holds only this text and Save parses it again.
std::string AccountText(const BT_ORBA_ACCOUNT& key) {
    char text[32];
    if (key.sub_account != 0)
        std::snprintf(text, sizeof text, "%d/%d", int(key.account), int(key.sub_account));
    else
        std::snprintf(text, sizeof text, "%d", int(key.account));
    return text;
}

std::string Describe(const BT_ORBA_ACCOUNT& key) {
    AccountDescriptionHelper helper;
    return helper.GetAccountDescriptionString(&key);
}

// Group ids that a posting type leaves out of the account check.
bool GroupIgnored(std::int32_t group, std::uint16_t postingType) {
    return (group == 311 && postingType == 13) || (group == 310 && postingType == 8) ||
           (group == 305 && postingType == 16);
}

// True when a group lists exactly this account and sub-account, so a group holding 500/1 does not
// catch plain 500. The walk stops only at the entry whose group_id is -1, so the table must end
// with one. With no table loaded, no account counts as grouped.
bool InAccountGroup(const BT_ORBA_ACCOUNT& key, std::uint16_t postingType) {
    if (g_GroupControl == nullptr) return false;
    for (const GROUP_CONTROL* g = g_GroupControl; g->group_id != -1; ++g) {
        // Skipping the group rather than returning matters: the same account may still be listed
        // in a later group that does count for this posting type.
        if (GroupIgnored(g->group_id, postingType) || g->accounts == nullptr) continue;
        for (std::uint32_t i = 0; i < g->count; ++i)
            if (g->accounts[i].account == key.account && g->accounts[i].sub_account == key.sub_account) return true;
    }
    return false;
}

// ---- The accounts-ledger posting list -------------------------------------------------------------------------------

constexpr int kLedgerDialog = 1560;
constexpr long kLedgerList = 1561;
fp_FIELDDEF g_ledgerRows[] = {{FPT_BUTTON, nullptr, nullptr, 0, 0, 1562}};
long LedgerListExit();
fp_FORMDEF g_ledgerForm{kLedgerDialog, g_ledgerRows, 0, LedgerListExit, nullptr};
const fp_DIALOG_REGISTRATION kLedgerTable{{kLedgerDialog,
                                           "ORBA Posting",
                                           {{1563, "Accounts", fp_CONTROL_KIND::Group},
                                            {kLedgerList, "Ledger postings", fp_CONTROL_KIND::ListView},
                                            {1, "OK"},
                                            {2, "Cancel"}}}};

// The list is reached by its control id and not as a form field, and the result can be null, which
// LedgerListExit tests for.
wp::ListViewModel* LedgerModel() { return wp_listview(GetDlgItem(fp_formwpid(&g_ledgerForm), int(kLedgerList))); }

// Runs on OK. Returning the list's id refuses the OK and keeps the form open, while 0 lets it
// through. RunPostingListScreen relies on this: it uses the selected row without testing it again.
long LedgerListExit() {
    const wp::ListViewModel* l = LedgerModel();
    if (l == nullptr || l->selected < 0) {
        wp_messagebox("Warning", "Choose a posting from the list first.");
        return kLedgerList;
    }
    return 0;
}

// The ledger postings of the account on its debit side (ledger key 2), leaving out those flagged 0x10 or 0x20.
std::vector<ORBA_POSTING> LedgerPostingsOf(const BT_ORBA_ACCOUNT& account) {
    std::vector<ORBA_POSTING> out;
    // The postings file is opened on first use and then shared through g_post_fcb. If it cannot be
    // opened the result is empty, just as for an account with no postings.
    if (g_post_fcb == nullptr &&
        ORBAPostingsDataAccess::OpenPostFCB(g_CTaxCurrency.posting_code, g_CTaxCurrency.chart_code) == nullptr)
        return out;
    KQ_FCB* fcb = g_post_fcb;
    // The key starts with the posting entry number plus 9999, so entry 12 is searched for as
    // 10011. The same value is compared with each record read below.
    const std::uint32_t word = g_CTaxCurrency.posting_entry_no + 9999;
    // Clearing the whole key first leaves zeros after the three parts filled in here (entry at
    // byte 0, account at 4, sub-account at 8), so the search starts at the front of this account's
    // postings and no remains of an earlier search take part.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &word, 4);
    std::memcpy(fcb->key + 4, &account.account, 4);
    std::memcpy(fcb->key + 8, &account.sub_account, 4);
    int status = _bt(kBtGetGreaterEqual, fcb, 2, kSource, __LINE__, 0);
    while (status == kBsOk) {
        std::uint32_t w[6];
        std::memcpy(w, fcb->rec, sizeof w);
        // The index runs straight on into the next account or entry, so the first record that
        // differs in any of the three parts ends the walk.
        if (w[0] != word || w[2] != account.account || w[3] != account.sub_account) break;
        // Unpacking works through the shared orba_posting buffer, which the next record
        // overwrites; push_back takes a copy. A record that fails to unpack is passed over and the
        // walk goes on.
        if (UnpackORBAPosting() == 0 && (orba_posting.flags & (kLedgerLineLeftOutA | kLedgerLineLeftOutB)) == 0)
            out.push_back(orba_posting);
        status = _bt(kBtGetNext, fcb, 2, kSource, __LINE__, 0);
    }
    return out;
}

// Reads the account's postings afresh and gives the date of the one with this number, or 0 when
// none matches. Postings that LedgerPostingsOf leaves out are therefore not found here either.
long GetLedgerPostingDate(const BT_ORBA_ACCOUNT& account, std::uint32_t number) {
    for (const ORBA_POSTING& p : LedgerPostingsOf(account))
        if (p.posting_no == number) return static_cast<long>(p.date);
    return 0;
}

// The list of the account's ledger postings: writes the link record of the posting picked. True once OK was pressed.
bool RunPostingListScreen(POSTING link, const BT_ORBA_ACCOUNT& account, BtPostingKey* keyOut, bool changing,
                          const BtPostingKey& stored) {
    // Read once before the form opens and not changed after that, because each list row stores its
    // index into this vector as row data.
    const std::vector<ORBA_POSTING> rows = LedgerPostingsOf(account);
    if (fp_openVV(1, 0, &g_ledgerForm) != 0) return false;
    wpc_LISTVIEW list;
    list.attach(GetDlgItem(fp_formwpid(&g_ledgerForm), int(kLedgerList)));
    list.insert_column(0, "Account", 70);
    list.insert_column(1, "Posting", 70);
    list.insert_column(2, "Amount", 70);
    list.insert_column(3, "Description", 100);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ORBA_POSTING& r = rows[i];
        char text[32];
        if (r.debit_sub_account != 0)
            std::snprintf(text, sizeof text, "%3ld/%2ld", long(r.debit_account), long(r.debit_sub_account));
        else
            std::snprintf(text, sizeof text, "%3ld", long(r.debit_account));
        const int row = list.insert_row(text, static_cast<LPARAM>(i));
        std::snprintf(text, sizeof text, "%4ld", long(r.posting_no));
        list.set_cell(row, 1, text);
        // Amounts are shown without decimals: 1234.56 appears as 1235. This affects the display
        // only, since the link record takes no amount from here.
        std::snprintf(text, sizeof text, "%11.0f", r.amount);
        list.set_cell(row, 2, text);
        std::string description = r.narrative;
        // The narrative can hold several lines but a cell shows one, so each line break becomes a
        // space. A replacement cannot form a new break, so the loop ends.
        for (std::size_t at; (at = description.find("\r\n")) != std::string::npos;) description.replace(at, 2, " ");
        if (description.empty()) description = Describe(account);
        list.set_cell(row, 3, description.substr(0, 251));
    }
    bool pressed = false;
    // Only a posting date that is not confirmed leads round again, so that another posting can be
    // picked. Cancel, missing write access and every outcome of the write leave the loop.
    for (;;) {
        if (fp_proceasy(0, 0) == 0) break;
        pressed = true;
        const wp::ListViewModel* l = LedgerModel();
        // Goes from the selected row to its row data and from there to rows, so the display
        // position is never taken for an index into rows. LedgerListExit has already made sure
        // that a row is selected.
        const ORBA_POSTING& chosen = rows[static_cast<std::size_t>(l->row_data[static_cast<std::size_t>(l->selected)])];
        link.number = chosen.posting_no;
        // Reset on each pass, as is use_posting_date below: after a refused date another posting
        // may be picked, and the answers given for the first must not carry over.
        link.trade_flag = 0;
        const std::uint16_t type = static_cast<std::uint16_t>(link.posting_type);
        if (type == 2 &&
            wp_promptbox("Trade", "Is this charge wholly for trade ? ", WP_YESNO, WP_YESKEY, 0) == WP_YESKEY)
            link.trade_flag = 'Y';
        link.use_posting_date = 0;
        // These four types are not asked, matching Layout, which hides the date tick for them. For
        // the other types the question stands in for the tick, which is hidden on the form
        // whenever a ledger posting is linked.
        if (type != 2 && type != 15 && type != 13 && type != 6 &&
            wp_promptbox("Posting Date", "Do you want to use the posting date ? ", WP_YESNO, WP_NOKEY, 0) == WP_YESKEY)
            link.use_posting_date = 1;
        if (link.use_posting_date == 1) {
            const bool trading = type == 4 || type == 3 || type == 10 || type == 16 || type == 5;
            if (!ConfirmPostingDate(GetLedgerPostingDate(account, link.number), trading)) continue;
        }
        KQ_FCB* fcb = ClientBtPostingFile();
        if (!write_access()) {
            (void)bustax::ReportNoWriteAccess("the posting", kSource, __LINE__);  // nothing is stored
            break;
        }
        // For a change, stored is the key the record was read under and link is its new content.
        // The key can differ afterwards, for instance when another ledger posting is picked, so
        // the old one has to be passed along.
        const int status = changing ? UpdateBusinessTaxPosting(fcb, stored, link) : InsertBusinessTaxPosting(fcb, link);
        if (status == kBsOk) {
            // Gives the caller the key of the record just written. It is set only on success and
            // may be null, as it is when an existing posting is changed.
            if (keyOut != nullptr) *keyOut = KeyOfPosting(link);
        } else if (status == kBsDuplicateKey) {
            (void)MessageBoxA(nullptr, "This posting is already linked.", "Warning", MB_OK | MB_ICONWARNING);
        } else {
            _exbt_error(status, fcb, 0, kSource, __LINE__);
        }
        break;
    }
    fp_close();
    return pressed;
}

// ---- The account chooser ------------------------------------------------------------------------------------------

constexpr int kSelectDialog = 1540;
constexpr long kSelectList = 1541;
long SelectAccountExit();
fp_FIELDDEF g_selectRows[] = {{FPT_BUTTON, nullptr, nullptr, 0, 0, 1542}};
fp_FORMDEF g_selectForm{kSelectDialog, g_selectRows, 0, SelectAccountExit, nullptr};
const fp_DIALOG_REGISTRATION kSelectTable{{kSelectDialog,
                                           "Select Account",
                                           {{kSelectList, "Accounts", fp_CONTROL_KIND::ListView},
                                            {1, "OK"},
                                            {2, "Cancel"}}}};
// The account behind each chooser row, found through the index kept as the row's data. These three
// variables are shared because SelectAccountExit takes no arguments; SelectAccount resets them
// before the form runs.
std::vector<BT_ORBA_ACCOUNT> g_selectKeys;
BT_ORBA_ACCOUNT g_selectTaken{};
bool g_selectDone = false;

long SelectAccountExit() {
    const wp::ListViewModel* l = wp_listview(GetDlgItem(fp_formwpid(&g_selectForm), int(kSelectList)));
    // Cleared before the checks, so a refused OK leaves no account behind from an earlier attempt.
    g_selectTaken = BT_ORBA_ACCOUNT{};
    if (l == nullptr || l->selected < 0) {
        wp_messagebox("Warning", "Select an account from the list.");
        return kSelectList;
    }
    const auto& row = l->rows[static_cast<std::size_t>(l->selected)];
    // The mark is read from the displayed text, so it must stay the first character of the first
    // column, where SelectAccount puts it. An account in a group stays visible in the list but
    // cannot be taken.
    if (!row.empty() && !row[0].empty() && row[0][0] == '*') {
        wp_display("That account is mapped to an account group and cannot be posted.");
        return kSelectList;
    }
    g_selectTaken = g_selectKeys[static_cast<std::size_t>(l->row_data[static_cast<std::size_t>(l->selected)])];
    g_selectDone = true;
    return 0;
}

// ---- The account posting form ---------------------------------------------------------------------------------------

class CAccountPostingScreenUI : public fp_FORM {
public:
    // Both entry points build the form here. The usual course is constructor, LoadStored when
    // changing, then process, during which form_exit calls Save; saved() afterwards tells whether
    // a posting was stored.
    CAccountPostingScreenUI(std::uint32_t entry, std::uint32_t apEntry, std::uint16_t postingType, std::uint16_t kind,
                            BtPostingKey* keyOut)
        : fp_FORM(kDialog),
          account_(kAccount, 30),
          description_(kDescription, 30, FP_FLAG_PROTECT),
          lookup_(kLookup),
          use_date_(kUseDate),
          type_list_(kTypeList, 80),
          trade_(kTrade, 40),
          entry_(entry),
          ap_entry_(apEntry),
          posting_type_(postingType),
          kind_(kind),
          key_out_(keyOut) {
        // Emptied at the start, so that a caller whose user cancels gets a blank key and not
        // whatever the variable held before.
        if (key_out_ != nullptr) *key_out_ = BtPostingKey{};
        open(true);
        // Must be known before Layout, which uses it to decide whether the trade list is filled or
        // hidden.
        multiple_trades_ = MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
        Layout();
    }

    // Fills the form from the stored record for a change.
    bool LoadStored(const BtPostingKey& key) {
        // Runs after the constructor, since it needs the lists Layout has filled, and before
        // process. When the record cannot be read, nothing on the form has been touched and
        // changing_ stays false.
        POSTING p{};
        if (ReadBusinessTaxPosting(ClientBtPostingFile(), key, &p) != kBsOk) return false;
        stored_ = key;
        changing_ = true;
        BT_ORBA_ACCOUNT account{};
        // The meaning of number depends on the kind. In an account total, number and last_field
        // are the account and sub-account. In a link, number is a ledger posting, so the account
        // is looked up from that posting; if this fails the field shows "0".
        if (kind_ == kKindAccountTotal) {
            account.account = p.number;
            account.sub_account = p.last_field;
        } else {
            POSTING ledger = p;
            if (ORBAPostingsDataAccess::GetORBAPosting(&g_CTaxCurrency, ap_entry_, p.number, &ledger))
                account = ledger.account;
        }
        account_.set(AccountText(account));
        description_.set(Describe(account));
        use_date_.set(p.use_posting_date == 1);
        // List ids are positions counted from 1, not tags, so the stored tag is translated. A tag
        // missing from the table leaves Layout's unselected entry in place, and form_exit then
        // asks for a choice.
        if (type_table_ != nullptr && p.tag > 0)
            if (const int pos = PositionOfTag(*type_table_, p.tag); pos > 0) (void)type_list_.set(pos);
        // Charges have no type table; their list ids are the tag plus 1, so tag 0 is entry 1.
        // ChosenTag takes the 1 off again.
        if (posting_type_ == 2) (void)type_list_.set(p.tag + 1);
        if (p.trade_no > 0) (void)trade_.set(static_cast<long>(p.trade_no));
        set_control_text(kGroup, "Change posting details");
        return true;
    }

    // Returning a field's id holds the user in that field, and 0 lets the move go ahead. Leaving
    // the form as a whole is not checked here, since form_exit does its own checks on OK.
    long field_exit(long field, unsigned long*, int exit_code, bool&) override {
        if (exit_code == FP_EXIT_FORM) return 0;
        if (field == kAccount) {
            if (account_.get().empty()) return 0;  // asked for when the form is confirmed
            const BT_ORBA_ACCOUNT key = ParseAccountText(account_.get());
            if (!IsAccountAvailableForPosting(key, posting_type_, 1)) {
                wp_messagebox("Warning", "This account cannot take a posting of this type.");
                return kAccount;
            }
            description_.set(Describe(key));
            if (exit_code == FP_EXIT_PUSHED) DateCheck();
        } else if (field == kUseDate && exit_code == FP_EXIT_PUSHED) {
            DateCheck();
        } else if (field == kTypeList && posting_type_ == 4 &&
                   TagAtPosition(IncomeTypes(), static_cast<int>(type_list_.get())) == kPatentBoxIncomeType) {
            ShowPatentBoxAdjustmentInfo();
        }
        return 0;
    }

    // An account picked in the chooser replaces both number and description. When the chooser is
    // cancelled, SelectAccount returns false and the text already typed stays.
    long field_pushed(long field, bool&) override {
        if (field != kLookup) return 0;
        BT_ORBA_ACCOUNT key{};
        if (SelectAccount(&key, posting_type_)) {
            account_.set(AccountText(key));
            description_.set(Describe(key));
        }
        return 0;
    }

    // Each failed check returns the control to go back to, so the first problem found is the one
    // reported. After Save the form closes whether or not something was stored, which is why
    // callers also ask saved().
    long form_exit() override {
        if (account_.get().empty()) {
            wp_messagebox("Warning", "You must enter an account number.");
            return kAccount;
        }
        // The list is visible only for clients with several trades and types that carry one. Its
        // unselected entry has id 0, hence the test for zero or less.
        if (trade_.is_visible() && trade_.get() <= 0) {
            wp_messagebox("Warning", "A 'Trade Name' must be selected.");
            return kTradePrompt;
        }
        // For income and expenses the last table entry stands for no choice and is not counted in
        // type_count_. With six entries the count is 5, so ids 1 to 5 pass and 6 is refused.
        if (type_list_.is_visible() && type_list_.get() > static_cast<long>(type_count_)) {
            const std::string prompt = caption_of(kTypePrompt).substr(0, 32);
            wp_messagebox("Warning", ("An '" + prompt + "' must be selected.").c_str());
            return kTypePrompt;
        }
        Save();
        return 0;
    }

    bool saved() const { return saved_; }

private:
    void Layout() {
        // Links ask about the posting date on the list screen instead, and these four types do not
        // use it. Save treats a hidden tick as not set.
        if (kind_ == kKindLedgerPosting || posting_type_ == 2 || posting_type_ == 15 || posting_type_ == 13 ||
            posting_type_ == 6)
            HideField(kUseDate);
        const std::uint16_t t = posting_type_;
        const bool typeTrades = t == 2 || t == 10 || t == 3 || t == 16 || t == 4;
        if (t == 2) {
            SetPrompt("Charge on income source");
            const auto& kinds = ChargeKinds();
            // Ids are shifted by one so that a kind with tag 0 does not get list id 0. LoadStored
            // and ChosenTag use the same shift, so all three must change together.
            for (std::size_t i = 0; i < kinds.size(); ++i) type_list_.add_mapping(kinds[i].text, kinds[i].tag + 1);
            type_count_ = static_cast<std::uint32_t>(kinds.size());
            (void)type_list_.set(1);
        } else if (t == 10 || t == 3 || t == 16 || t == 4) {
            // Stays null for charges and for types without a list, and LoadStored and ChosenTag
            // test for that.
            type_table_ = t == 4 ? &IncomeTypes() : &ExpenseTypes();
            SetPrompt(t == 4 ? "Income Type" : "Expense Type");
            type_count_ = static_cast<std::uint32_t>(type_table_->size() - 1);
            for (std::size_t i = 0; i < type_table_->size(); ++i)
                type_list_.add_mapping((*type_table_)[i].text, static_cast<long>(i + 1));
            (void)type_list_.set(static_cast<long>(type_count_ + 1));
        } else {
            HideField(kTypeList);
            show_field(kTypePrompt, false);
        }
        if (typeTrades && multiple_trades_) {
            for (const CMultipleTrade& tr : CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref))
                trade_.add_mapping(tr.GetName(), tr.GetMultipleTradeId());
            trade_.add_mapping(kNotSelected, 0);
            (void)trade_.set(0);
        } else {
            HideField(kTrade);
            show_field(kTradePrompt, false);
        }
    }
    void HideField(long id) {
        if (fp_FIELD* f = find_field(id)) f->hide();
    }
    void SetPrompt(const char* text) {
        set_control_text(kTypePrompt, text);
        set_control_text(kTypeList, text);
    }
    // Looks at every ledger posting of the account that LedgerPostingsOf returns; a single date
    // outside the period is enough to raise the question. Any answer but Yes clears may_save_,
    // which Save tests first. An account without postings raises no question.
    void DateCheck() {
        if (account_.get().empty() || !use_date_.is_visible() || !use_date_.get()) return;
        const bool trading = UsesTradingPeriod(posting_type_);
        const BT_ORBA_ACCOUNT key = ParseAccountText(account_.get());
        bool inside = true;
        for (const ORBA_POSTING& p : LedgerPostingsOf(key)) {
            const long day = static_cast<long>(p.date);
            if (!(trading ? IsDateInTradingPeriod(day) : IsDateInAccountingPeriod(day))) inside = false;
        }
        if (!inside && wp_promptbox("Posting Date", PostingDateQuestion(trading), WP_YESNO, WP_NOKEY, 0) != WP_YESKEY)
            may_save_ = false;
    }
    // Turns the list choice back into the tag that is stored: the id less 1 for charges, a lookup
    // by position for income and expenses, and 0 for types that have no list.
    std::int32_t ChosenTag() const {
        if (posting_type_ == 2) return static_cast<std::int32_t>(type_list_.get() - 1);
        if (type_table_ != nullptr) return TagAtPosition(*type_table_, static_cast<int>(type_list_.get()));
        return 0;
    }
    // Stamps the entry with the current time after a posting has been stored. A failure here is
    // only reported; the posting itself stays.
    void Touch() {
        if (TouchBusinessTaxEntry(ClientBtPostingFile(), entry_, ap_entry_,
                                  static_cast<std::uint32_t>(std::time(nullptr))) != kBsOk)
            wp_display("The entry's time last used could not be stored.");
    }
    void Save() {
        if (!may_save_) return;
        if (!write_access()) {
            (void)bustax::ReportNoWriteAccess("the posting", kSource, __LINE__);  // nothing is stored
            return;
        }
        const BT_ORBA_ACCOUNT key = ParseAccountText(account_.get());
        // Starts from zeros, so whatever is not filled in below, such as the trade number of a
        // client with a single trade, is stored as 0.
        POSTING p{};
        p.kind = kind_;
        p.entry = entry_;
        p.posting_type = posting_type_;
        p.tag = ChosenTag();
        const std::uint16_t t = posting_type_;
        if (multiple_trades_ && (t == 2 || t == 10 || t == 3 || t == 16 || t == 4) && trade_.get() > 0)
            p.trade_no = static_cast<std::uint32_t>(trade_.get());
        // A link still lacks its ledger posting at this point. The list screen gets this partly
        // filled record, adds the posting number and flags and does the writing itself, so the
        // code below serves account totals only.
        if (kind_ == kKindLedgerPosting) {
            if (RunPostingListScreen(p, key, key_out_, changing_, stored_)) {
                saved_ = true;
                Touch();
            }
            return;
        }
        // For an account total these two fields hold the account itself: 1200/3 is stored as
        // number 1200 and last_field 3, which LoadStored turns back into text.
        p.number = key.account;
        p.last_field = key.sub_account;
        p.use_posting_date = use_date_.is_visible() && use_date_.get() ? 1 : 0;
        if (t == 2 &&
            MessageBoxA(nullptr, "Is this charge wholly for trade ?", "Trade", MB_YESNO | MB_ICONQUESTION) == IDYES)
            p.trade_flag = 'Y';
        KQ_FCB* fcb = ClientBtPostingFile();
        const int status = changing_ ? UpdateBusinessTaxPosting(fcb, stored_, p) : InsertBusinessTaxPosting(fcb, p);
        if (status == kBsOk) {
            saved_ = true;
            if (key_out_ != nullptr) *key_out_ = KeyOfPosting(p);
            Touch();
            wp_display("Posting saved");
        } else if (status == kBsDuplicateKey) {
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(), CStringTableDEvu::GetString(319).c_str());
        } else {
            _exbt_error(status, fcb, 0, kSource, __LINE__);
        }
    }

    fp_STRING_FIELD account_;
    fp_STRING_FIELD description_;
    fp_BUTTON_FIELD lookup_;
    fp_TICK_FIELD use_date_;
    fp_COMBO_FIELD type_list_;
    fp_COMBO_FIELD trade_;
    std::uint32_t type_count_ = 0;
    bool multiple_trades_ = false;
    std::uint32_t entry_;
    std::uint32_t ap_entry_;
    std::uint16_t posting_type_;
    std::uint16_t kind_;
    BtPostingKey* key_out_;
    bool may_save_ = true;
    bool changing_ = false;
    bool saved_ = false;
    // The key the record was read under, needed to find it again when an update changes the key.
    // It means something only while changing_ is true.
    BtPostingKey stored_{};
    const std::vector<TaggedText>* type_table_ = nullptr;
};

}  // namespace

// "1200/3" gives account 1200 and sub-account 3; without a slash the whole text is the account and
// the sub-account stays 0. Text that does not start with a number gives account 0, which
// IsAccountAvailableForPosting refuses.
BT_ORBA_ACCOUNT ParseAccountText(const std::string& text) {
    BT_ORBA_ACCOUNT key{};
    const std::size_t slash = text.find('/');
    key.account = static_cast<std::uint32_t>(std::strtoul(text.substr(0, slash).c_str(), nullptr, 10));
    if (slash != std::string::npos)
        key.sub_account = static_cast<std::uint32_t>(std::strtoul(text.substr(slash + 1).c_str(), nullptr, 10));
    return key;
}

// The cheap refusals come first: no accounts block, account 0, or an account held by a group that
// counts for this type. After that the description lookup decides, and the text it fetches is
// dropped.
bool IsAccountAvailableForPosting(const BT_ORBA_ACCOUNT& key, std::uint16_t postingType, std::uint32_t) {
    if (acc_block == nullptr || key.account == 0) return false;
    if (InAccountGroup(key, postingType)) return false;
    char description[61] = {};
    return AccountDescriptions::GetAccountDescriptionCTax(g_CTaxCurrency.client_ref, g_CTaxCurrency.version2, &key,
                                                          g_CTaxCurrency.chart_code, description);
}

// Fills the chooser from the accounts block and returns the account taken. The caller's key is
// cleared at once, so it holds zeros whenever the result is false.
bool SelectAccount(BT_ORBA_ACCOUNT* key, std::uint16_t postingType) {
    if (key != nullptr) *key = BT_ORBA_ACCOUNT{};
    if (fp_openVV(1, 0, &g_selectForm) != 0) return false;
    g_selectKeys.clear();
    g_selectTaken = BT_ORBA_ACCOUNT{};
    g_selectDone = false;
    wpc_LISTVIEW list;
    list.attach(GetDlgItem(fp_formwpid(&g_selectForm), int(kSelectList)));
    list.insert_column(0, "Account", 70);
    list.insert_column(1, "Description", 150);
    list.insert_column(2, "Credit", 95);
    list.insert_column(3, "Debit", 95);
    const int count = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < count; ++i) {
        BT_ORBA_ACCOUNT k{};
        double total = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(i, &k, &total, &flags) || k.account == 0) continue;
        const char marker = InAccountGroup(k, postingType) ? '*' : ' ';
        char text[40];
        if (k.sub_account != 0)
            std::snprintf(text, sizeof text, "%c %3d/%2d", marker, int(k.account), int(k.sub_account));
        else
            std::snprintf(text, sizeof text, "%c %3d", marker, int(k.account));
        // The row data is the size of g_selectKeys before the push, which is the index the key
        // gets on the next line. Swapping the two lines would point each row one key too far.
        const int row = list.insert_row(text, static_cast<LPARAM>(g_selectKeys.size()));
        g_selectKeys.push_back(k);
        list.set_cell(row, 1, Describe(k));
        std::snprintf(text, sizeof text, "%.2f", std::fabs(total));
        // The sign picks the column and the amount is shown without it: 250 appears as 250.00
        // under Credit, -250 as 250.00 under Debit. A zero total goes under Debit.
        list.set_cell(row, total > 0 ? 2 : 3, text);
    }
    const bool ok = fp_proceasy(0, 0) != 0;
    fp_close();
    // Only an account actually taken counts: Cancel leaves nothing to post to.
    const bool taken = ok && g_selectDone && g_selectTaken.account != 0;
    if (taken && key != nullptr) *key = g_selectTaken;
    g_selectKeys.clear();
    return taken;
}

// True only when the form was confirmed and a posting was recorded as saved; OK alone is not
// enough, because Save can return without storing.
bool RunAccountPostingScreen(std::uint32_t entry, std::uint32_t apEntry, std::uint16_t postingType, std::uint16_t kind,
                             BtPostingKey* keyOut) {
    CAccountPostingScreenUI form(entry, apEntry, postingType, kind, keyOut);
    const bool ok = form.process();
    return ok && form.saved();
}

// Opens the same form on an existing posting. If the record under key cannot be read, the form is
// never run and the result is false.
bool ChangeAccountPosting(std::uint32_t entry, std::uint32_t apEntry, std::uint16_t postingType, std::uint16_t kind,
                          const BtPostingKey& key) {
    CAccountPostingScreenUI form(entry, apEntry, postingType, kind, nullptr);
    if (!form.LoadStored(key)) return false;
    const bool ok = form.process();
    return ok && form.saved();
}

// ---- Patent box information -------------------------------------------------------------------------------------------

namespace {

constexpr int kPatentBoxDialog = 31090;
constexpr long kPatentBoxLink = 50133;
const fp_DIALOG_REGISTRATION kPatentBoxTable{
    {kPatentBoxDialog,
     "Patent Box Adjustment",
     {{-1,
       "Legislation dictates where a Patent Box Adjustment is made a detailed calculation is required. Please use the "
       "iXBRL Editor to show these workings. ",
       fp_CONTROL_KIND::Static},
      {-1, "Guidance on how to calculate the Patent Box Adjustment can be found here:", fp_CONTROL_KIND::Static},
      {kPatentBoxLink, "The Patent Box - calculating relevant profits"},
      {1, "OK"}}}};

class CPatentBoxAdjustmentInfo : public fp_FORM {
public:
    CPatentBoxAdjustmentInfo() : fp_FORM(kPatentBoxDialog), link_(kPatentBoxLink, kPatentBoxGuidanceAddress) {
        open(true);
    }
    long field_pushed(long field, bool&) override {
        // No browser here: the address that would open is noted for the person.
        if (field == kPatentBoxLink)
            ua::Agent().transcript().Add(ua::EntryKind::Note, std::string("open ") + link_.get());
        return 0;
    }

private:
    fp_LINK_FIELD link_;
};

}  // namespace

void ShowPatentBoxAdjustmentInfo() {
    CPatentBoxAdjustmentInfo form;
    (void)form.process();  // OK is the only way out
}
