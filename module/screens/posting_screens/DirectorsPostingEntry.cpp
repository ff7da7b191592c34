// The directors' details form: one director's remuneration voted in the period split into the part paid within the
// statutory period and the part not paid, with unpaid remuneration carried from period to period. The details are a
// record of the business-tax posting file (record type 3, posting type 11, number director + 1, the trade last).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/client/FunctionalCurrency.h"
#include "records/client/ReadAccountTotals.h"
#include "bustax/writeaccess.h"
#include "bustaxaccounts/AccountTotals.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/oldforms.h"
#include "screens/posting_screens/PostingCategories.h"
#include "screens/posting_screens/PostingScreens.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

namespace {

constexpr const char* kSource = "DirectorsPostingEntry";
constexpr int kDialog = 1610;
constexpr long kNiNumber = 1611, kName = 1612, kSalary = 1613, kBonus = kDirectorBonusField, kTotal = 1615,
               kNotPaid = kDirectorNotPaidField, kAllowable = 1617, kPaye = kDirectorPayeField,
               kBroughtForward = kDirectorBroughtForwardField, kNowPaid = kDirectorNowPaidField, kVoted = 1621,
               kCarriedForward = 1622, kTradePrompt = 1643, kTrade = 1644;
constexpr int kNiWidth = 52;

long OnFigure(long field, long word, int event);
long OnTrade(long field, long word, int event);
long FormExit();

fp_FIELDDEF g_rows[] = {
    {FPT_TEXT, nullptr, nullptr, kNiWidth, FP_FLAG_PROTECT, kNiNumber},
    {FPT_TEXT, nullptr, nullptr, 60, FP_FLAG_PROTECT, kName},
    {FPT_LIST, OnTrade, nullptr, 40, 0, kTrade},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kSalary},
    {FPT_MONEY, OnFigure, nullptr, 15, 0, kBonus},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kTotal},
    {FPT_MONEY, OnFigure, nullptr, 15, 0, kNotPaid},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kAllowable},
    {FPT_MONEY, OnFigure, nullptr, 15, 0, kPaye},
    {FPT_MONEY, OnFigure, nullptr, 15, 0, kBroughtForward},
    {FPT_MONEY, OnFigure, nullptr, 15, 0, kNowPaid},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kVoted},
    {FPT_MONEY, nullptr, nullptr, 15, FP_FLAG_PROTECT, kCarriedForward},
};
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), FormExit, nullptr};

const fp_DIALOG_REGISTRATION kTable{
    {kDialog,
     "Edit Director",
     {{-1, "Directors Details", fp_CONTROL_KIND::Group},
      {kNiNumber, "N.I. Number"},
      {kName, "Name"},
      {-1, "Multiple Trade", fp_CONTROL_KIND::Group},
      {kTradePrompt, "Trade Name", fp_CONTROL_KIND::Static},
      {kTrade, "Trade Name"},
      {-1, "Net Remuneration Voted in Current Account Period", fp_CONTROL_KIND::Group},
      {kSalary, "Salary"},
      {kBonus, "Bonus, fees or commission"},
      {kTotal, "Total remuneration"},
      {kNotPaid, "Not paid by statutory period (disallowed)"},
      {kAllowable, "Paid by statutory period (allowable)"},
      {kPaye, "Remuneration to which PAYE has not been applied at date of signing"},
      {-1, "Net Remuneration Voted in Prior Account Periods (not paid by stat. period)", fp_CONTROL_KIND::Group},
      {kBroughtForward, "Unpaid remuneration brought forward"},
      {kNowPaid, "Now paid in current account period (allowable)"},
      {kVoted, "Remuneration voted in current account period"},
      {kCarriedForward, "Unpaid remuneration carried forward"},
      {1, "OK"},
      {2, "Cancel"}}}};

// The form's state while it is open.
struct FormState {
    int director = 0;
    bool multiple_trades = false;
    std::uint32_t trade = 0;  // the trade whose figures are shown
    bool saved_ok = true;     // every save made while the form was open succeeded
} g_state;

bool IsUnspecifiedSlot() { return g_CTaxCurrency.version2 == 0 && g_state.director == kUnspecifiedDirectorsSlot; }

BtPostingKey DetailsKey(std::uint32_t trade) {
    BtPostingKey key;
    key.kind = kKindSpecific;
    key.entry = g_CTaxCurrency.bt_posting_entry;
    key.posting_type = kPostingTypeDirectors;
    key.number = static_cast<std::uint32_t>(g_state.director + 1);
    key.last = trade;
    return key;
}

fp_COMBO_FIELD* TradeList() {
    fp_FORM* form = fp_formobject(&g_form);
    return form != nullptr ? dynamic_cast<fp_COMBO_FIELD*>(form->find_field(kTrade)) : nullptr;
}

std::uint32_t SelectedTrade() {
    if (!g_state.multiple_trades) return 0;
    fp_COMBO_FIELD* list = TradeList();
    const long id = list != nullptr ? list->get() : 0;
    return id > 0 ? static_cast<std::uint32_t>(id) : 0;
}

DirectorDetailsFigures ReadForm() {
    DirectorDetailsFigures f;
    f.salary = fp_getmoney(&g_form, kSalary);
    f.bonus = fp_getmoney(&g_form, kBonus);
    f.total = fp_getmoney(&g_form, kTotal);
    f.not_paid = fp_getmoney(&g_form, kNotPaid);
    f.allowable = fp_getmoney(&g_form, kAllowable);
    f.paye_not_applied = fp_getmoney(&g_form, kPaye);
    f.brought_forward = fp_getmoney(&g_form, kBroughtForward);
    f.now_paid = fp_getmoney(&g_form, kNowPaid);
    f.voted = fp_getmoney(&g_form, kVoted);
    f.carried_forward = fp_getmoney(&g_form, kCarriedForward);
    return f;
}

void ShowForm(const DirectorDetailsFigures& f) {
    const std::pair<long, double> values[] = {
        {kSalary, f.salary},         {kBonus, f.bonus},     {kTotal, f.total},
        {kNotPaid, f.not_paid},      {kAllowable, f.allowable}, {kPaye, f.paye_not_applied},
        {kBroughtForward, f.brought_forward}, {kNowPaid, f.now_paid}, {kVoted, f.voted},
        {kCarriedForward, f.carried_forward}};
    for (const auto& [id, value] : values) {
        fp_pokemoney(&g_form, id, value);
        fp_dispfield(&g_form, id);
    }
}

// The director's line of the first CTAP's directors' figures: on a version-2 chart the line at the form's
// position, otherwise the line of the ledger slot; null when the director has none.
const CT600DirectorNode* DirectorNode() {
    if (g_CTaxCurrency.version2 != 0) return DirectorNodeAt(g_state.director);
    for (const CT600DirectorNode* node = DirectorNodeAt(0); node != nullptr; node = node->next)
        if (node->directorNumber == g_state.director) return node;
    return nullptr;
}

// The director's number in the trade allocations: the place of the director in the ledger's director list, from 1
// (a version-2 line carries it; another chart's line carries the slot).
std::uint32_t DirectorNumber(const CT600DirectorNode& node) {
    return static_cast<std::uint32_t>(g_CTaxCurrency.version2 != 0 ? node.directorNumber : node.directorNumber + 1);
}

// A multiple-trade client: the salary and bonus of the trade chosen are the director's allocations of the
// directors' remuneration accounts to that trade.
void ShowTradeAllocation() {
    if (!g_state.multiple_trades || TradeList() == nullptr) return;
    const CT600DirectorNode* node = DirectorNode();
    if (node == nullptr) return;
    const DirectorRemunerationSplit split =
        DirectorTradeRemuneration(CMultipleTradeAllocation::ReadTradeAllocationList(g_CTaxCurrency.client_ref,
                                                                                    g_CTaxCurrency.posting_entry_no),
                                  SelectedTrade(), DirectorNumber(*node));
    fp_pokemoney(&g_form, kSalary, split.salary);
    fp_pokemoney(&g_form, kBonus, split.bonus);
    fp_pokemoney(&g_form, kTotal, split.salary + split.bonus);
}

// Recalculates the form after the field was left (0: no field); the id of a field that keeps the focus, else 0.
long Recalculate(long left) {
    ShowTradeAllocation();
    DirectorDetailsFigures f = ReadForm();
    const long held = RecalculateDirectorDetails(&f, g_CTaxCurrency.version2 != 0, left);
    if (held != 0) {
        wp_display(kDirectorFigureTooHigh);
        return held;
    }
    ShowForm(f);
    return 0;
}

// The four figures of the details record in the posting buffer go into the form.
void ShowDetailFigures() {
    fp_pokemoney(&g_form, kNotPaid, posting.directors[1]);
    fp_pokemoney(&g_form, kPaye, posting.directors[2]);
    fp_pokemoney(&g_form, kBroughtForward, posting.directors[3]);
    fp_pokemoney(&g_form, kNowPaid, posting.directors[4]);
}

// Stores the figures shown as the details of the trade: updated, inserted, or deleted when they hold nothing.
// False when a write failed (reported through the record store's error function).
bool SaveDetails(std::uint32_t trade) {
    KQ_FCB* fcb = ClientBtPostingFile();
    if (fcb == nullptr) return false;
    if (!write_access()) return bustax::ReportNoWriteAccess("the director's details", kSource, __LINE__);
    const BtPostingKey key = DetailsKey(trade);
    POSTING stored{};
    const bool exists = ReadBusinessTaxPosting(fcb, key, &stored) == kBsOk;
    const double figures[5] = {fp_getmoney(&g_form, kBonus), fp_getmoney(&g_form, kNotPaid),
                               fp_getmoney(&g_form, kPaye), fp_getmoney(&g_form, kBroughtForward),
                               fp_getmoney(&g_form, kNowPaid)};
    const std::string ni = fp_getstring(&g_form, kNiNumber).substr(0, kNiWidth);
    bool content = std::string(stored.description).substr(0, kNiWidth) != ni;
    for (double v : figures) content = content || kqdoubcmp(v, 0.0) != 0;
    if (!content) {
        if (!exists) return true;
        if (DeleteBusinessTaxRecord(fcb, key) == kBsOk) return true;
        _exbt_error(547, fcb, 0, kSource, __LINE__);
        return false;
    }
    POSTING p = exists ? stored : POSTING{};
    p.kind = key.kind;
    p.entry = key.entry;
    p.posting_type = key.posting_type;
    p.number = key.number;
    p.last_field = key.last;
    if (!IsUnspecifiedSlot()) {
        std::memset(p.description, 0, sizeof p.description);
        std::snprintf(p.description, sizeof p.description, "%s", ni.c_str());
    }
    for (int i = 0; i < 5; ++i) p.directors[i] = figures[i];
    p.trade_no = trade;
    if (exists) {
        if (UpdateBusinessTaxPosting(fcb, key, p) == kBsOk) return true;
        _exbt_error(546, fcb, 0, kSource, __LINE__);
        return false;
    }
    if (InsertBusinessTaxPosting(fcb, p) == kBsOk) return true;
    _exbt_error(548, fcb, 0, kSource, __LINE__);
    return false;
}

long OnFigure(long field, long, int event) {
    if (event != FP_EXIT_LEFT) return 0;
    return Recalculate(field);
}

// A new trade chosen: the figures shown are kept for the trade they belong to, then the new trade's are shown.
long OnTrade(long, long, int event) {
    if (event != FP_EXIT_CHOICE || !g_state.multiple_trades) return 0;
    const std::uint32_t next = SelectedTrade();
    if (next == g_state.trade) return 0;
    if (!SaveDetails(g_state.trade)) g_state.saved_ok = false;
    g_state.trade = next;
    if (!ReadDirectorDetails(next)) std::memset(posting.directors, 0, sizeof posting.directors);
    ShowDetailFigures();
    (void)Recalculate(0);  // no field was left: nothing to refuse
    return 0;
}

// OK: every editable figure is checked again, so that a figure refused when it was left cannot be saved.
long FormExit() {
    const bool version2 = g_CTaxCurrency.version2 != 0;
    for (long id : {kBonus, kNotPaid, kPaye}) {
        if (id == kBonus && version2) continue;
        DirectorDetailsFigures f = ReadForm();
        if (RecalculateDirectorDetails(&f, version2, id) != 0) {
            wp_display(kDirectorFigureTooHigh);
            return id;
        }
    }
    return 0;
}

void SetNames(const POSTING& details, bool found) {
    fp_FORM* form = fp_formobject(&g_form);
    if (g_state.director == kUnspecifiedDirectorsSlot) {
        if (form != nullptr) form->show_field(kNiNumber, false);
        fp_pokestring(&g_form, kName, CStringTableDEvu::GetString(240).c_str());
        return;
    }
    const DIR_REC* slot = g_state.director < kDirectorsTableSize ? &g_DirectorsTable[g_state.director] : nullptr;
    const std::string ni = slot != nullptr ? std::string(slot->ni_number, strnlen(slot->ni_number, sizeof slot->ni_number))
                                           : std::string();
    const std::string name =
        slot != nullptr ? std::string(slot->name, strnlen(slot->name, sizeof slot->name)) : std::string();
    fp_pokestring(&g_form, kNiNumber, !ni.empty() || !found ? ni.c_str() : details.description);
    fp_pokestring(&g_form, kName, !name.empty() ? name.c_str() : CStringTableDEvu::GetString(426).c_str());
}

void SetUp() {
    g_state.multiple_trades = MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
    g_state.trade = 0;
    g_state.saved_ok = true;
    if (g_state.multiple_trades) {
        // The form's definition outlives it: a single-trade client's form before this one left the trade disabled.
        fp_enablefield(&g_form, kTradePrompt, 0);
        fp_enablefield(&g_form, kTrade, 0);
        fp_COMBO_FIELD* list = TradeList();
        const std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(
            g_CTaxCurrency.client_ref, g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay());
        for (const CMultipleTrade& t : trades) list->add_mapping(t.GetName(), t.GetMultipleTradeId());
        if (!trades.empty()) (void)list->set(trades.front().GetMultipleTradeId());
        g_state.trade = SelectedTrade();
    } else {
        fp_disablefield(&g_form, kTradePrompt, 1, 0);
        fp_disablefield(&g_form, kTrade, 1, 0);
    }
    ReadDirectorsSorted();
    // The first CTAP's directors' figures name the director of a version-2 row and of the trade allocations.
    if (g_CTaxCurrency.version2 != 0 || g_state.multiple_trades) (void)ReadDirectorsRemuneration(6);  // always 1
    const bool found = ReadDirectorDetails(g_state.trade);
    if (g_CTaxCurrency.version2 != 0) {
        // The salary and bonus come from the ledger's analysis: only the figures of the details are keyed.
        fp_fifset(&g_form, kBonus, FP_FLAG_PROTECT);
        const CT600DirectorNode* node = DirectorNodeAt(g_state.director);
        if (node == nullptr) return;
        fp_pokestring(&g_form, kName, node->name);
        fp_pokestring(&g_form, kNiNumber, node->niNumber);
        if (!g_state.multiple_trades) {
            fp_pokemoney(&g_form, kSalary, node->salary);
            fp_pokemoney(&g_form, kBonus, node->bonus);
            fp_pokemoney(&g_form, kTotal, node->salary + node->bonus);
        }
        ShowDetailFigures();
        if (CAccountTotalHelper::GetPostingCurrency() != 0) {
            (void)GetAverageExchangeRate();  // the note prints the rate it leaves
            wp_display(GetScreenCurrencyConversionNote().c_str());
        }
    } else {
        fp_fifclear(&g_form, kBonus, FP_FLAG_PROTECT);
        SetNames(posting, found);
        if (found) {
            fp_pokemoney(&g_form, kBonus, posting.directors[0]);
            ShowDetailFigures();
        }
        fp_pokemoney(&g_form, kTotal, -GetAccountTotalByNumber(DirectorSlotAccount(g_state.director)));
    }
    (void)Recalculate(0);  // no field was left: nothing to refuse
}

}  // namespace

long RecalculateDirectorDetails(DirectorDetailsFigures* f, bool version2, long left) {
    const bool checked = left == kDirectorNotPaidField || left == kDirectorPayeField ||
                         (!version2 && left == kDirectorBonusField);
    if (checked) {
        const double value = left == kDirectorBonusField ? f->bonus
                             : left == kDirectorNotPaidField ? f->not_paid
                                                             : f->paye_not_applied;
        if (kqdoubcmp(value, f->total) > 0) return left;
    }
    double total = 0, salary = 0;
    if (version2) {
        total = f->salary + f->bonus;
        salary = f->salary;
    } else {
        total = f->total;
        salary = total - f->bonus;
    }
    f->salary = salary;
    f->allowable = total - f->not_paid;
    f->voted = f->not_paid;
    f->total = total;
    f->carried_forward = f->brought_forward - f->now_paid + f->not_paid;
    return 0;
}

DirectorRemunerationSplit DirectorTradeRemuneration(
    const std::vector<Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation>& allocations, std::uint32_t trade,
    std::uint32_t director) {
    DirectorRemunerationSplit split;
    for (const CMultipleTradeAllocation& a : allocations) {
        if (kqdoubcmp(a.GetAmount(), 0.0) == 0 || a.GetMultipleTradeId() != static_cast<long>(trade) ||
            a.GetDirectorOrderNumber() != director ||
            std::find(std::begin(kDirectorsRemunerationAccounts), std::end(kDirectorsRemunerationAccounts),
                      a.GetAccountNumber()) == std::end(kDirectorsRemunerationAccounts))
            continue;
        const std::uint32_t sub = a.GetSubAccountNumber();
        if (sub == 1)
            split.salary += a.GetAmount();
        else if (sub >= 2 && sub <= 4)
            split.bonus += a.GetAmount();
    }
    return split;
}

bool ReadDirectorDetails(std::uint32_t tradeNo) {
    posting = POSTING{};
    KQ_FCB* fcb = ClientBtPostingFile();
    return fcb != nullptr && ReadBusinessTaxPosting(fcb, DetailsKey(tradeNo), &posting) == kBsOk;
}

bool DirectorsPostingEntry(int director) {
    if (director < 0) return false;
    g_state = FormState{};
    g_state.director = director;
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    SetUp();
    const bool ok = fp_proceasy(0, 0) != 0;
    bool saved = false;
    if (ok) saved = SaveDetails(SelectedTrade()) && g_state.saved_ok;
    fp_close();
    g_state = FormState{};
    if (saved) wp_display("Director successfully changed");
    return saved;
}
