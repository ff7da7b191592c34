// The trade choice box of the shared business-tax library: a combo box of a form listing the client's trades
// carried on in a period, by name, each entry standing for its trade id.
#pragma once

#include <string>

#include "busobjects/MultipleTrade.h"
#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"

class MultipleTradesComboBox {
public:
    // Over the combo field `controlId` of `form` (a list field; without one the box holds nothing and answers 0).
    MultipleTradesComboBox(const PMCO_INT_REF& client, fp_FORM* form, long controlId, long periodStart,
                           long periodEnd);
    // Fills the box with the trades carried on at some time in the period, in trade-id order; nothing chosen.
    void Initialise();
    // Chooses the entry at `index` (from 0); false when there is none.
    bool SetCurSel(int index);
    // Adds the client's trade `tradeId` when the box lacks it (a trade that ended before the period). False when
    // the client has no such trade.
    bool EnsureTradeIsIncluded(long tradeId);
    // Chooses the trade; false when the box does not hold it.
    bool SetSelectedMultipleTradeID(long tradeId);
    // The trade chosen; 0 when none.
    long GetSelectedMultipleTradeID() const;
    // The trade chosen, with its dates; false when none.
    bool GetSelectedMultipleTrade(Orba::Tax::DAL::Wrappers::CMultipleTrade* trade) const;
    void Enable(bool on);
    int Count() const;

private:
    fp_COMBO_FIELD* Combo() const;
    PMCO_INT_REF client_;
    fp_FORM* form_;
    long control_;
    long start_;
    long end_;
};
