// The specific posting screen: a posting keyed in by hand under a category of the postings window.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bustax/writeaccess.h"
#include "busobjects/MultipleTrade.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/oldforms.h"
#include "screens/posting_screens/PostingCategories.h"
#include "screens/posting_screens/PostingScreens.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

constexpr const char* kSource = "SpecificPostingScreen";
constexpr int kDialog = 1580;
constexpr long kDescription = 1581, kAmount = 1582, kDate = 1583, kTick = 1584, kGroup = 1585, kTickPrompt = 1590,
               kTypePrompt = 1591, kTypeList = 1592, kTradePrompt = 1593, kTradeList = 1594;

long OnTypeList(long field, long word, int event);
long FormExit();

// Only the type list has a callback, OnTypeList. The trade list is read when the form exits and
// again by ReadBack.
fp_FIELDDEF g_rows[] = {
    {FPT_LIST, nullptr, nullptr, 40, 0, kTradeList},   {FPT_LIST, OnTypeList, nullptr, 40, 0, kTypeList},
    {FPT_TEXT, nullptr, nullptr, 60, 0, kDescription}, {FPT_MONEY, nullptr, nullptr, 15, 0, kAmount},
    {FPT_DATE, nullptr, nullptr, 10, 0, kDate},        {FPT_TICK, nullptr, nullptr, 1, 0, kTick},
};
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), FormExit, nullptr};

const fp_DIALOG_REGISTRATION kTable{{kDialog,
                                     "Posting",
                                     {{kGroup, "Posting", fp_CONTROL_KIND::Group},
                                      {kTradePrompt, "Trade Name", fp_CONTROL_KIND::Static},
                                      {kTradeList, "Trade Name"},
                                      {kTypePrompt, "Type", fp_CONTROL_KIND::Static},
                                      {kTypeList, "Type"},
                                      {1586, "Description", fp_CONTROL_KIND::Static},
                                      {kDescription, "Description"},
                                      {1587, "Amount", fp_CONTROL_KIND::Static},
                                      {kAmount, "Amount"},
                                      {1588, "Date", fp_CONTROL_KIND::Static},
                                      {kDate, "Date"},
                                      {kTickPrompt, "", fp_CONTROL_KIND::Static},
                                      {kTick, "Tick"},
                                      {1, "OK"},
                                      {2, "Cancel"}}}};

// The state of the one open screen. The form calls OnTypeList and FormExit without any context of
// ours, so they read it here. It holds good from SetUp until Close; outside that span it is at its
// defaults.
struct ScreenState {
    std::uint16_t posting_type = 0;
    const std::vector<TaggedText>* types = nullptr;  // the list behind the type list, null when it is hidden
    bool trades = false;                             // the trade list is in use
    std::vector<CMultipleTrade> trade_rows;
} g_state;

fp_FORM* Form() { return fp_formobject(&g_form); }
fp_COMBO_FIELD* Combo(long id) { return dynamic_cast<fp_COMBO_FIELD*>(Form()->find_field(id)); }
fp_DATE_FIELD* DateField() { return dynamic_cast<fp_DATE_FIELD*>(Form()->find_field(kDate)); }

// The posting types that show a type list. SetUp offers the trade list for the same types except
// 10, so a change to one of the two sets has to be weighed against the other.
bool UsesTypeList(std::uint16_t t) { return t == 2 || t == 10 || t == 3 || t == 16 || t == 4; }

// Prepares the form for one posting type. It has to run after the form is opened, since it works
// on the live controls, and before stored values are put in, since it sets the starting choice of
// both lists.
void SetUp(std::uint16_t type, bool changing) {
    g_state = ScreenState{};
    g_state.posting_type = type;
    fp_FORM* form = Form();
    const bool tradeTypes = type == 4 || type == 3 || type == 16 || type == 2;
    if (tradeTypes && MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref)) {
        g_state.trades = true;
        g_state.trade_rows = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_start.GetDay(),
                                                        g_CTaxCurrency.period_end.GetDay());
        fp_COMBO_FIELD* trades = Combo(kTradeList);
        for (const CMultipleTrade& t : g_state.trade_rows) trades->add_mapping(t.GetName(), t.GetMultipleTradeId());
        // The extra entry carries -1 and is chosen at the start, so the user has to make a choice:
        // FormExit refuses it by its text, and ReadBack would store any value that is not above 0
        // as trade 0.
        trades->add_mapping(kNotSelected, -1);
        (void)trades->set(-1);
    } else {
        // Hiding the list is more than a matter of looks: IsNotSelected answers false for a field
        // that is not visible, so a hidden list cannot block the exit.
        form->show_field(kTradePrompt, false);
        form->show_field(kTradeList, false);
    }
    const char* title = type == 13 ? (changing ? "Change loan relationship posting" : "Add loan relationship posting")
                                   : (changing ? "Change posting details" : "Add new posting details");
    form->set_control_text(kGroup, title);
    if (type == 2) {
        form->set_control_text(kTickPrompt, "Wholly for trade");
        form->set_control_text(kTick, "Wholly for trade");
    } else if (type == 5) {
        form->set_control_text(kTickPrompt, "For the trade");
        form->set_control_text(kTick, "For the trade");
    } else {
        // The tick has a meaning for types 2 and 5 alone; ReadBack reads it only for those two.
        fp_disablefield(&g_form, kTick, 1, 0);
    }
    fp_COMBO_FIELD* list = Combo(kTypeList);
    if (type == 2) {
        g_state.types = &ChargeKinds();
        form->set_control_text(kTypePrompt, "Charge on income source");
        form->set_control_text(kTypeList, "Charge on income source");
        // List values are positions counted from 1: the first kind gets 1, the second 2. ReadBack
        // hands the value to TagAtPosition, and ChangeSpecificPosting turns a tag back with
        // PositionOfTag, so the numbering must stay the same in all three places.
        for (std::size_t i = 0; i < ChargeKinds().size(); ++i)
            list->add_mapping(ChargeKinds()[i].text, static_cast<long>(i + 1));
        (void)list->set(1);
    } else if (UsesTypeList(type)) {
        // Types 3, 10 and 16 share the expense list. The entry chosen at the start is the last
        // one, found by the size of the list, so "Not selected" must stay at the end of both
        // lists; a new type goes in before it.
        g_state.types = type == 4 ? &IncomeTypes() : &ExpenseTypes();
        const char* prompt = type == 4 ? "Income Type" : "Expense Type";
        form->set_control_text(kTypePrompt, prompt);
        form->set_control_text(kTypeList, prompt);
        for (std::size_t i = 0; i < g_state.types->size(); ++i)
            list->add_mapping((*g_state.types)[i].text, static_cast<long>(i + 1));
        (void)list->set(static_cast<long>(g_state.types->size()));  // "Not selected"
    } else {
        form->show_field(kTypePrompt, false);
        form->show_field(kTypeList, false);
    }
}

// Compares the text and not the value, because the two lists number the entry differently: -1 in
// the trade list, the last position in the type list. A missing or hidden field counts as
// answered.
bool IsNotSelected(long id) {
    fp_COMBO_FIELD* c = Combo(id);
    return c != nullptr && c->is_visible() && c->get_text() == kNotSelected;
}

// Shows the patent box information when an income posting (type 4) has that income type, on making
// the choice as well as on leaving the field. It never refuses the event: the answer is 0 either
// way.
long OnTypeList(long, long, int event) {
    if (g_state.posting_type == 4 && (event == FP_EXIT_CHOICE || event == FP_EXIT_LEFT) &&
        TagAtPosition(IncomeTypes(), static_cast<int>(Combo(kTypeList)->get())) == kPatentBoxIncomeType)
        ShowPatentBoxAdjustmentInfo();
    return 0;
}

// Answers 0 when nothing is missing, else the control number of the prompt beside the list that
// needs a choice. The trade is checked first, so the user gets one warning at a time.
long FormExit() {
    if (g_state.trades && IsNotSelected(kTradeList)) {
        wp_messagebox("Warning", "A 'Trade Name' must be selected.");
        return kTradePrompt;
    }
    // Type 2 is left out because its list starts on the first charge and not on a "Not selected"
    // entry.
    if (g_state.types != nullptr && g_state.posting_type != 2 && IsNotSelected(kTypeList)) {
        // The wording follows the caption SetUp gave the prompt, cut to 32 characters: type 4
        // gives "An 'Income Type' must be selected."
        const std::string prompt = Form()->caption_of(kTypePrompt).substr(0, 32);
        wp_messagebox("Warning", ("An '" + prompt + "' must be selected.").c_str());
        return kTypePrompt;
    }
    return 0;
}

// The form's values into the posting buffer.
void ReadBack(POSTING& p) {
    // Only what the form holds is written to the buffer; the other members keep what the caller
    // put there. ChangeSpecificPosting relies on this to carry the kind, the entry and the number
    // through unchanged.
    p.amount = fp_getmoney(&g_form, kAmount);
    // A negative day becomes 0, since the member is unsigned and would otherwise hold a huge day
    // number. CheckSpecificPostingDate takes 0 as no date.
    p.date = static_cast<std::uint32_t>(std::max(0L, static_cast<long>(DateField()->get().day)));
    // Clearing the whole member first removes the tail of a longer old description, and copying
    // one byte less than its size keeps the closing zero when the text is too long.
    std::memset(p.description, 0, sizeof p.description);
    const std::string text = fp_getstring(&g_form, kDescription);
    std::strncpy(p.description, text.c_str(), sizeof p.description - 1);
    const std::uint16_t type = g_state.posting_type;
    if (type == 2) {
        p.trade_flag = fp_getcheckbox(&g_form, kTick) != 0 ? 'Y' : 0;
        p.tag = TagAtPosition(ChargeKinds(), static_cast<int>(Combo(kTypeList)->get()));
    }
    // The member is the opposite of the tick: ticked "For the trade" stores 0, not ticked stores
    // 1. ChangeSpecificPosting turns it round again when it fills the form.
    if (type == 5) p.not_trade = fp_getcheckbox(&g_form, kTick) != 0 ? 0 : 1;
    if (type == 10 || type == 3 || type == 16 || type == 4)
        p.tag = TagAtPosition(*g_state.types, static_cast<int>(Combo(kTypeList)->get()));
    // Without a trade list the number is reset to 0, also on a changed posting that had one. With
    // the list, trade 3 is stored as 3 and the -1 of "Not selected" as 0.
    p.trade_no = 0;
    if (g_state.trades) {
        const long trade = Combo(kTradeList)->get();
        p.trade_no = trade > 0 ? static_cast<std::uint32_t>(trade) : 0;
    }
}

// Resetting the state drops the trades read for this client, so the next screen cannot start with
// them.
void Close() {
    fp_close();
    g_state = ScreenState{};
}

// True means stop: the user has been told and the caller must not write.
bool NoWriteAccess() {
    if (write_access()) return false;
    (void)bustax::ReportNoWriteAccess("the posting", kSource, __LINE__);  // answers false: nothing was stored
    return true;
}

}  // namespace

// A posting without a date, or without a type, passes unasked. For the rest the type decides
// whether the date is held against the trading period.
bool CheckSpecificPostingDate(long date, std::uint16_t postingType) {
    if (date == 0 || postingType == 0) return true;
    return ConfirmPostingDate(date, UsesTradingPeriod(postingType));
}

// Adds a posting to the current entry. True only when the record was written; no file, no entry, a
// cancelled form, a refused date, missing write access and a failed insert all give false.
bool InsertSpecificPosting(std::uint16_t postingType) {
    KQ_FCB* fcb = ClientBtPostingFile();
    const std::uint32_t entry = g_CTaxCurrency.bt_posting_entry;
    if (fcb == nullptr || entry == 0) return false;
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    SetUp(postingType, false);
    bool written = false;
    if (fp_proceasy(0, 0) != 0) {
        // Zeroed, so that the members ReadBack does not set for this posting type are stored as 0.
        POSTING p{};
        ReadBack(p);
        // The date is asked about first; write access is looked at, and its refusal reported, only
        // once the date is accepted. Either refusal ends the screen without storing what was
        // keyed.
        if (CheckSpecificPostingDate(static_cast<long>(p.date), postingType) && !NoWriteAccess()) {
            p.kind = kKindSpecific;
            p.entry = entry;
            p.posting_type = postingType;
            // Numbers run on within the entry, posting type and kind: if the last one is 4, this
            // posting gets 5.
            p.number = LastBusinessTaxPostingNumber(fcb, entry, postingType, kKindSpecific) + 1;
            p.last_field = 0;
            const int status = InsertBusinessTaxPosting(fcb, p);
            if (status == kBsOk) {
                written = true;
                (void)TouchBusinessTaxEntry(fcb, entry, g_CTaxCurrency.posting_entry_no,
                                            static_cast<std::uint32_t>(std::time(nullptr)));  // only the time shown
            } else {
                _exbt_error(status, fcb, 0, kSource, __LINE__);
            }
        }
    }
    // Each path that opened the form comes through here, and the confirmation is shown only after
    // the form has gone.
    Close();
    if (written) wp_display("Posting added");
    return written;
}

// Changes the posting found under the key and writes it back under the same key. The form opens
// before the read, so a failed read still leaves a form that has to be run and closed.
bool ChangeSpecificPosting(std::uint16_t postingType, const BtPostingKey& key) {
    KQ_FCB* fcb = ClientBtPostingFile();
    if (fcb == nullptr) return false;
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    SetUp(postingType, true);
    POSTING p{};
    const int read = ReadBusinessTaxPosting(fcb, key, &p);
    if (read != kBsOk) {
        // A posting that cannot be read is not changed: the form shows empty and writes nothing.
        _exbt_error(read != 0 ? read : kBsKeyNotFound, fcb, 0, kSource, __LINE__);
    } else {
        // SetUp has already chosen the starting entries; the stored values now replace them where
        // there are any.
        fp_pokemoney(&g_form, kAmount, p.amount);
        DateField()->set(static_cast<long>(p.date));
        fp_pokestring(&g_form, kDescription, p.description);
        if (postingType == 2) {
            fp_setcheckbox(&g_form, kTick, p.trade_flag == 'Y' ? 1 : 0);
            if (const int pos = PositionOfTag(ChargeKinds(), p.tag); pos > 0) (void)Combo(kTypeList)->set(pos);
        }
        if (postingType == 5) fp_setcheckbox(&g_form, kTick, p.not_trade == 0 ? 1 : 0);
        // A stored trade number of 0 leaves the list on "Not selected", so a trade has to be
        // chosen before the posting can be accepted.
        if (g_state.trades && p.trade_no > 0) (void)Combo(kTradeList)->set(static_cast<long>(p.trade_no));
        // A tag that is not in the list leaves the choice on "Not selected", which FormExit does
        // not let through.
        if ((postingType == 10 || postingType == 3 || postingType == 16 || postingType == 4) && p.tag != 0)
            if (const int pos = PositionOfTag(*g_state.types, p.tag); pos > 0) (void)Combo(kTypeList)->set(pos);
    }
    bool written = false;
    if (fp_proceasy(0, 0) != 0 && read == kBsOk) {
        // Starts from the record as read, so what the form does not show goes back to the file as
        // it was.
        POSTING changed = p;
        ReadBack(changed);
        if (CheckSpecificPostingDate(static_cast<long>(changed.date), postingType) && !NoWriteAccess()) {
            const int status = UpdateBusinessTaxPosting(fcb, key, changed);
            if (status == kBsOk)
                written = true;
            else
                _exbt_error(status, fcb, 0, kSource, __LINE__);
        }
    }
    Close();
    if (written) wp_display("Posting changed");
    return written;
}
