// The shared library's tax return options screen: the practice's choice of what the return-identification box of a
// printed return holds (the client's code, the company's tax reference, or nothing). OK keeps the choice in the
// settings file; Cancel keeps what was there.
#pragma once

#include "forms/forms.h"

class CTaxReturnOptionsUI : public fp_FORM {
public:
    static constexpr int kDialogId = 4480;
    static constexpr long kReturnId = 4481;

    CTaxReturnOptionsUI();
    // Shows the screen with the practice's options; true when the person confirmed and the choice was kept.
    bool doTaxReturnOptionsScreen();
    long form_exit() override;

private:
    fp_COMBO_FIELD return_id_{kReturnId, 30};
};
