/*
 * Runs two dialogs on a client's trades: one adds and amends the trades, the other splits account
 * totals between them in per cent. In both, a combo chooses the record on show; the form holds a
 * working copy, and on a change of choice Keep writes the fields to the record shown before Show
 * loads the next. busy_ is raised while the form sets its own fields, so that value_changed does
 * not act on them. The static entry points read the stored records, run the form and store the
 * results only if process() succeeds.
 */
#include "bustaxdialogs/MultipleTradeForms.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/MultipleTradeUITF40Allocation.h"
#include "forms/format.h"
#include "forms/forms.h"
#include "recordstore/btrieve.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;
using Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation;

namespace {

// ---- The trade list ----

using TM = CTradeMaintenance;

const fp_DIALOG_REGISTRATION kTradeDialog{{TM::kDialogId,
                                           "Trade Maintenance",
                                           {{TM::kTrade, "Trade"},
                                            {TM::kTradeId, "Trade id"},
                                            {TM::kName, "Name"},
                                            {TM::kStart, "Started"},
                                            {TM::kEnd, "Ceased"}}}};

// One row of the form's working list, holding the stored record beside the keyed values. A date of
// 0 means none was given.
struct WorkingTrade {
    CMultipleTrade stored;  // as kept (id 0 for a new trade)
    long id = 0;
    std::string name;
    long start = 0;
    long end = 0;
    // Picks the rows to check and to store. A new trade has stored id 0 and counts as changed
    // before its values are compared.
    bool Changed() const {
        return stored.GetMultipleTradeId() == 0 || name != stored.GetName() || start != stored.GetStartDate() ||
               end != stored.GetEndDate();
    }
};

// Can stand for the new trade because NextId starts at 1, so no trade added here gets 0.
constexpr long kNewTrade = 0;

class TradeMaintenanceForm : public fp_FORM {
public:
    explicit TradeMaintenanceForm(std::vector<WorkingTrade> trades) : fp_FORM(TM::kDialogId), trades_(std::move(trades)) {
        id_.set_flag_display_only();
        for (const WorkingTrade& t : trades_) trade_.add_mapping(Label(t), t.id);
        trade_.add_mapping("New trade", kNewTrade);
        const long first = trades_.empty() ? kNewTrade : trades_.front().id;
        busy_ = true;
        (void)trade_.set(first);
        Show(first);
        busy_ = false;
    }
    // Choosing another trade keeps what was keyed for the one shown and shows the one chosen; "New trade" chosen
    // again while a new trade is keyed keeps that one as a trade of its own and shows a new one.
    void value_changed(fp_FIELD& field) override {
        fp_FORM::value_changed(field);
        if (busy_ || &field != &trade_) return;
        const long chosen = trade_.get();
        // Choosing the trade already shown does nothing, apart from New trade with something
        // keyed, which must first become a trade in the list so the fields can be cleared for
        // another.
        if (chosen == shown_ && (chosen != kNewTrade || !NewTradeKeyed())) return;
        busy_ = true;
        // Keep has to come before Show, which overwrites the fields. Keep also rebuilds the combo
        // and selects the trade it kept, so the choice is set again after it.
        Keep();
        (void)trade_.set(chosen);
        Show(chosen);
        busy_ = false;
    }
    // The fields on show may hold values not yet in the list, so they are kept first. Then each
    // changed trade is checked, not just the one on show; unchanged ones will not be stored and
    // are passed over.
    long form_exit() override {
        busy_ = true;
        Keep();
        busy_ = false;
        for (const WorkingTrade& t : trades_) {
            if (!t.Changed()) continue;
            if (t.name.empty()) return Refuse(t.id, TM::kName, "Key the name of trade " + std::to_string(t.id) + ".");
            // The test needs both dates; ceasing on the day of starting is accepted.
            if (t.end != 0 && t.start != 0 && t.end < t.start)
                return Refuse(t.id, TM::kEnd, "The trade \"" + t.name + "\" cannot cease before it started.");
        }
        return 0;
    }
    const std::vector<WorkingTrade>& Trades() const { return trades_; }

private:
    static std::string Label(const WorkingTrade& t) { return std::to_string(t.id) + " " + t.name; }
    // One above the highest id: 1 for an empty list, 6 after 1, 2 and 5. Gaps are not filled.
    long NextId() const {
        long id = 0;
        for (const WorkingTrade& t : trades_) id = std::max(id, t.id);
        return id + 1;
    }
    WorkingTrade* Find(long id) {
        for (WorkingTrade& t : trades_)
            if (t.id == id) return &t;
        return nullptr;
    }
    void Show(long id) {
        shown_ = id;
        const WorkingTrade* t = Find(id);
        id_.set(t != nullptr ? t->id : NextId());
        name_.set(t != nullptr ? t->name : std::string());
        start_.set(t != nullptr ? t->start : 0L);
        end_.set(t != nullptr ? t->end : 0L);
    }
    bool NewTradeKeyed() const {
        return !name_.get().empty() || start_.get().GetDay() != 0 || end_.get().GetDay() != 0;
    }
    // What the fields hold goes to the trade shown; keyed for "New trade", it makes a new trade.
    void Keep() {
        WorkingTrade* t = Find(shown_);
        if (t == nullptr) {
            // An untouched New trade adds no row, so confirming the form without keying one stores
            // nothing extra.
            if (!NewTradeKeyed()) return;
            WorkingTrade added;
            added.id = NextId();
            trades_.push_back(added);
            // Taken after push_back, which may move the rows. shown_ then names the new row, so
            // the next Keep updates it rather than adding a second.
            t = &trades_.back();
            shown_ = t->id;
        }
        t->name = name_.get();
        t->start = start_.get().GetDay();
        t->end = end_.get().GetDay();
        trade_.clear();
        for (const WorkingTrade& w : trades_) trade_.add_mapping(Label(w), w.id);
        trade_.add_mapping("New trade", kNewTrade);
        (void)trade_.set(shown_);
    }
    // Brings the faulty trade onto the form before the message, so the field id returned refers to
    // what the user sees.
    long Refuse(long id, long field, const std::string& text) {
        busy_ = true;
        (void)trade_.set(id);
        Show(id);
        busy_ = false;
        wp_messagebox(title().c_str(), text.c_str());
        return field;
    }

    std::vector<WorkingTrade> trades_;
    long shown_ = kNewTrade;
    bool busy_ = false;  // the form itself is changing its fields
    fp_COMBO_FIELD trade_{TM::kTrade, 48};
    fp_INTEGER_FIELD id_{TM::kTradeId, 4};
    fp_STRING_FIELD name_{TM::kName, 40};
    fp_DATE_FIELD start_{TM::kStart};
    fp_DATE_FIELD end_{TM::kEnd};
};

// ---- The allocation of the accounts ----

using TA = CTradeAllocationForm;

constexpr double kHundred = 100.0;

// Account 4000, sub account 2, described as Sales, reads 4000/2 Sales; a sub account of 0 and an
// empty description are left out. An account with a UITF40 date is labelled by that date alone.
std::string AccountLabel(const TradeAllocationAccount& a) {
    if (a.uitf40_ctap_end != 0) return "UITF40 adjustment of the CTAP to " + fp::FormatDate(a.uitf40_ctap_end);
    std::string text = std::to_string(a.account);
    if (a.sub_account != 0) text += "/" + std::to_string(a.sub_account);
    if (!a.description.empty()) text += " " + a.description;
    return text;
}

// Holds a table of percentages, one row for each account and one column for each trade, and shows
// one row at a time. Combo values and field order are the row and column indexes, so the three
// lists must keep their order.
class TradeAllocationDialog : public fp_FORM {
public:
    TradeAllocationDialog(const std::vector<CMultipleTrade>& trades, const std::vector<TradeAllocationAccount>& accounts,
                          std::vector<std::vector<double>> percents)
        : fp_FORM(TA::kDialogId), trades_(trades), accounts_(accounts), percents_(std::move(percents)) {
        total_.set_flag_display_only();
        unallocated_.set_flag_display_only();
        for (size_t i = 0; i < trades_.size(); ++i) {
            // The ids must match the captions AllocateBalanceToTrades registers, which count up
            // from kFirstTrade in the same trade order.
            shares_.push_back(std::make_unique<fp_NUMBER_FIELD>(TA::kFirstTrade + static_cast<long>(i), 6, 2));
            shares_.back()->set_flag_no_negatives();
        }
        busy_ = true;
        for (size_t k = 0; k < accounts_.size(); ++k) account_.add_mapping(AccountLabel(accounts_[k]), static_cast<long>(k));
        if (!accounts_.empty()) (void)account_.set(0);
        Show(0);
        busy_ = false;
    }
    // Choosing another account keeps the shares keyed for the one shown and shows the one chosen; a share keyed
    // shows what is left unallocated.
    void value_changed(fp_FIELD& field) override {
        fp_FORM::value_changed(field);
        if (busy_) return;
        busy_ = true;
        // shown_ still names the old account here, so Keep writes to the row the shares were keyed
        // for. A keyed share goes to the second branch, known by an id from kFirstTrade up.
        if (&field == &account_ && account_.get() != shown_) {
            Keep();
            Show(account_.get());
        } else if (field.id() >= TA::kFirstTrade) {
            Keep();
            ShowUnallocated();
        }
        busy_ = false;
    }
    long form_exit() override {
        busy_ = true;
        Keep();
        busy_ = false;
        // Copies the row on show over the others before the sums are checked, so the copied shares
        // are checked too.
        if (every_.get())
            for (std::vector<double>& p : percents_) p = percents_[static_cast<size_t>(shown_)];
        for (size_t k = 0; k < percents_.size(); ++k) {
            double sum = 0;
            for (double p : percents_[k]) sum += p;
            // The small margin lets through sums such as 33.33 + 33.33 + 33.34 that binary
            // rounding could put just over 100. Less than 100 is accepted and leaves a part
            // unallocated.
            if (sum > kHundred + 0.001) {
                busy_ = true;
                (void)account_.set(static_cast<long>(k));
                Show(static_cast<long>(k));
                busy_ = false;
                const std::string text = "The shares of account " + AccountLabel(accounts_[k]) + " come to " +
                                         fp::FormatNumber(sum, 2) + "%: no more than 100% can be allocated.";
                wp_messagebox(title().c_str(), text.c_str());
                return TA::kFirstTrade;
            }
        }
        return 0;
    }
    const std::vector<std::vector<double>>& Percents() const { return percents_; }

private:
    // An index outside the accounts, as 0 is when there are none, shows zeros; Keep ignores such
    // an index.
    void Show(long k) {
        shown_ = k;
        const bool any = k >= 0 && static_cast<size_t>(k) < accounts_.size();
        total_.set(any ? accounts_[static_cast<size_t>(k)].total : 0.0);
        for (size_t i = 0; i < shares_.size(); ++i) shares_[i]->set(any ? percents_[static_cast<size_t>(k)][i] : 0.0);
        ShowUnallocated();
    }
    void Keep() {
        if (shown_ < 0 || static_cast<size_t>(shown_) >= accounts_.size()) return;
        for (size_t i = 0; i < shares_.size(); ++i) percents_[static_cast<size_t>(shown_)][i] = shares_[i]->get();
    }
    void ShowUnallocated() {
        if (shown_ < 0 || static_cast<size_t>(shown_) >= accounts_.size()) return unallocated_.set(0.0);
        double sum = 0;
        for (const auto& f : shares_) sum += f->get();
        const double total = accounts_[static_cast<size_t>(shown_)].total;
        // The share is in per cent, so the product is already in pence and rounds there: 1234.56
        // with 75.5% allocated gives 30246.72, then 30247, shown as 302.47.
        unallocated_.set(std::round(total * (kHundred - sum)) / kHundred);
    }

    std::vector<CMultipleTrade> trades_;
    std::vector<TradeAllocationAccount> accounts_;
    std::vector<std::vector<double>> percents_;  // by account, then by trade
    long shown_ = -1;
    bool busy_ = false;  // the form itself is changing its fields
    fp_COMBO_FIELD account_{TA::kAccount, 60};
    fp_MONEY_FIELD total_{TA::kTotal, 14, 2};
    fp_MONEY_FIELD unallocated_{TA::kUnallocated, 14, 2};
    fp_TICK_FIELD every_{TA::kEveryAccount};
    std::vector<std::unique_ptr<fp_NUMBER_FIELD>> shares_;
};

}  // namespace

bool CTradeMaintenance::MaintainTrades(const PMCO_INT_REF& client) {
    std::vector<WorkingTrade> trades;
    for (const CMultipleTrade& t : CMultipleTrade::ReadTrades(client)) {
        WorkingTrade w;
        w.stored = t;
        w.id = t.GetMultipleTradeId();
        w.name = t.GetName();
        w.start = t.GetStartDate();
        w.end = t.GetEndDate();
        trades.push_back(w);
    }
    TradeMaintenanceForm form(std::move(trades));
    if (!form.process()) return false;
    // Every trade changed is kept, or none (one write batch).
    const bool ownBatch = !recordstore::InWriteBatch();
    // Inside a batch that is already open, none is begun or ended here, and whoever opened it
    // settles the outcome.
    if (ownBatch && recordstore::BeginWriteBatch() != kBsOk) return false;
    bool stored = true;
    for (const WorkingTrade& t : form.Trades()) {
        if (!t.Changed()) continue;
        const std::string visible = t.stored.GetMultipleTradeId() != 0 ? t.stored.GetVisibleId() : std::string();
        // A visible id that only repeats the number is passed as empty; one that differs from it
        // is passed on unchanged.
        const std::string kept = visible == std::to_string(t.id) ? std::string() : visible;
        stored = stored && CMultipleTrade::StoreTrade(client, CMultipleTrade(t.id, t.name, t.start, t.end, kept));
    }
    // The batch is ended on failure too, with false passed to it; success needs both the stores
    // and the ending to work.
    if (ownBatch) stored = recordstore::EndWriteBatch(stored) == kBsOk && stored;
    return stored;
}

bool CTradeAllocationForm::AllocateBalanceToTrades(const PMCO_INT_REF& client, std::uint32_t postingEntry,
                                                   long periodStart, long periodEnd,
                                                   const std::vector<TradeAllocationAccount>& accounts) {
    const std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(client, periodStart, periodEnd);
    if (trades.empty()) {
        wp_messagebox("Multiple Trades", "The company carries on no trade in this period: add its trades first.");
        return false;
    }
    // Each trade's field is captioned with the trade's name.
    fp_DIALOG dialog{kDialogId,
                     "Multiple Trade - Vazivudi Rur Allocation",
                     {{kAccount, "Account"}, {kTotal, "Account total"}}};
    for (size_t i = 0; i < trades.size(); ++i)
        dialog.controls.push_back({kFirstTrade + static_cast<long>(i), trades[i].GetName() + " %"});
    dialog.controls.push_back({kUnallocated, "Unallocated"});
    dialog.controls.push_back({kEveryAccount, "Apply to every account"});
    // The captions depend on the client's trades, so the dialog is registered at each call, before
    // the form is built on its id.
    fp_registerdialog(dialog);

    // The shares kept so far, in per cent of each account's total.
    const std::vector<CMultipleTradeAllocation> kept = CMultipleTradeAllocation::ReadTradeAllocationList(client, postingEntry);
    std::vector<std::vector<double>> percents(accounts.size(), std::vector<double>(trades.size(), 0.0));
    // Gives per cent to two decimals, without sign: 333.33 of 1000 comes to 3333.3, rounded to
    // 3333, then 33.33.
    const auto percentOf = [](double part, double total) {
        return std::round(std::fabs(part / total) * 10000.0) / kHundred;
    };
    for (size_t k = 0; k < accounts.size(); ++k) {
        // A total under half a penny would mean dividing by zero or near it, so its shares stay at
        // 0.
        if (std::fabs(accounts[k].total) < 0.005) continue;
        if (accounts[k].uitf40_ctap_end != 0) {
            for (const CMultipleTradeUITF40Allocation& a :
                 CMultipleTradeUITF40Allocation::ReadTradeUITF40AllocationList(client, accounts[k].uitf40_ctap_end))
                for (size_t i = 0; i < trades.size(); ++i)
                    if (trades[i].GetMultipleTradeId() == a.GetMultipleTradeId())
                        percents[k][i] = percentOf(a.GetAmount(), accounts[k].total);
            continue;
        }
        // Only rows with director order number 0 count. A kept amount for a trade not in this
        // period's list matches no column and is not shown.
        for (const CMultipleTradeAllocation& a : kept) {
            if (a.GetAccountNumber() != accounts[k].account || a.GetSubAccountNumber() != accounts[k].sub_account ||
                a.GetDirectorOrderNumber() != 0)
                continue;
            for (size_t i = 0; i < trades.size(); ++i)
                if (trades[i].GetMultipleTradeId() == a.GetMultipleTradeId())
                    percents[k][i] = percentOf(a.GetAmount(), accounts[k].total);
        }
    }
    TradeAllocationDialog form(trades, accounts, std::move(percents));
    if (!form.process()) return false;
    bool stored = true;
    for (size_t k = 0; k < accounts.size(); ++k)
        for (size_t i = 0; i < trades.size(); ++i) {
            // The reverse of percentOf: 33.33% of 1000 is 33330, then 333.30. Zero shares are
            // passed to the store as well, so a share taken away goes in as 0.
            const double amount = std::round(accounts[k].total * form.Percents()[k][i]) / kHundred;
            if (accounts[k].uitf40_ctap_end != 0) {
                // The old value of stored comes last in the condition so that each store is tried
                // even after one has failed, while the result remains false.
                stored = CMultipleTradeUITF40Allocation::StoreTradeUITF40Allocation(
                             client, accounts[k].uitf40_ctap_end, {trades[i].GetMultipleTradeId(), amount}) &&
                         stored;
                continue;
            }
            stored = CMultipleTradeAllocation::StoreTradeAllocation(
                         client, postingEntry,
                         {accounts[k].account, accounts[k].sub_account, trades[i].GetMultipleTradeId(), amount}) &&
                     stored;
        }
    return stored;
}
