// The shared library's AIA limit dialog: shows the statutory annual investment allowance limit of a CTAP and lets
// the person confirm or change the limit in force.
#pragma once

#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"

class CAIALimitDlg : public fp_FORM {
public:
    static constexpr int kDialogId = 4460;
    static constexpr long kStatutory = 4461;  // display only
    static constexpr long kLimit = 4462;

    CAIALimitDlg(const G_CURRENCY* client, double statutory);
    // Runs the dialog with `limit` as the starting value; true when confirmed, with the confirmed limit in `limit`.
    bool Show(double& limit);
    long form_exit() override;

private:
    fp_MONEY_FIELD statutory_{kStatutory, 14, 0};
    fp_MONEY_FIELD limit_{kLimit, 14, 0};
};

// The shared library's trade picker: the client's trades of a period; the chosen trade's id, -1 when none.
class CTradePicker {
public:
    static constexpr int kDialogId = 4470;
    static constexpr long kTrade = 4471;
    static long SelectTrade(const PMCO_INT_REF& client, long periodStart, long periodEnd);
};
