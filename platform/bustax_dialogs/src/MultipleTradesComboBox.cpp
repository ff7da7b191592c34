/*
 * Fills a combo box on a caller's form with a client's trades for a date range, and reads or sets
 * the chosen trade by its id. The field is not cached: each operation looks it up afresh through
 * Combo(), and with no form or no matching field it does nothing or gives false or 0.
 */
#include "bustaxdialogs/MultipleTradesComboBox.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

MultipleTradesComboBox::MultipleTradesComboBox(const PMCO_INT_REF& client, fp_FORM* form, long controlId,
                                               long periodStart, long periodEnd)
    : client_(client), form_(form), control_(controlId), start_(periodStart), end_(periodEnd) {}

fp_COMBO_FIELD* MultipleTradesComboBox::Combo() const {
    // A control of another kind fails the cast and is treated like a missing one.
    return form_ != nullptr ? dynamic_cast<fp_COMBO_FIELD*>(form_->find_field(control_)) : nullptr;
}

void MultipleTradesComboBox::Initialise() {
    fp_COMBO_FIELD* combo = Combo();
    if (combo == nullptr) return;
    // Clearing first keeps a repeated call from listing the trades twice.
    combo->clear();
    for (const CMultipleTrade& t : CMultipleTrade::ReadTrades(client_, start_, end_))
        combo->add_mapping(t.GetName(), t.GetMultipleTradeId());
}

bool MultipleTradesComboBox::SetCurSel(int index) {
    fp_COMBO_FIELD* combo = Combo();
    return combo != nullptr && combo->set_index(index);
}

bool MultipleTradesComboBox::EnsureTradeIsIncluded(long tradeId) {
    fp_COMBO_FIELD* combo = Combo();
    if (combo == nullptr || tradeId <= 0) return false;
    const int kept = combo->get_index();
    // set() doubles as the test for whether the trade is already listed. It moves the selection
    // when it succeeds, so the earlier index is put back.
    if (combo->set(tradeId)) {
        (void)combo->set_index(kept);
        return true;
    }
    CMultipleTrade trade;
    if (!CMultipleTrade::FindTrade(client_, tradeId, &trade)) return false;
    combo->add_mapping(trade.GetName(), trade.GetMultipleTradeId());
    (void)combo->set_index(kept);
    return true;
}

bool MultipleTradesComboBox::SetSelectedMultipleTradeID(long tradeId) {
    fp_COMBO_FIELD* combo = Combo();
    return combo != nullptr && combo->set(tradeId);
}

long MultipleTradesComboBox::GetSelectedMultipleTradeID() const {
    const fp_COMBO_FIELD* combo = Combo();
    const long id = combo != nullptr ? combo->get() : -1;
    // A missing combo (-1) and any other non-positive id both become 0, which
    // GetSelectedMultipleTrade takes as no trade.
    return id > 0 ? id : 0;
}

bool MultipleTradesComboBox::GetSelectedMultipleTrade(CMultipleTrade* trade) const {
    const long id = GetSelectedMultipleTradeID();
    return id > 0 && CMultipleTrade::FindTrade(client_, id, trade);
}

void MultipleTradesComboBox::Enable(bool on) {
    if (fp_COMBO_FIELD* combo = Combo()) combo->enable(on);
}

int MultipleTradesComboBox::Count() const {
    const fp_COMBO_FIELD* combo = Combo();
    return combo != nullptr ? combo->count() : 0;
}
