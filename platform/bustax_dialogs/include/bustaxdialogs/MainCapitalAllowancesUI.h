#pragma once
// The shared library's capital allowances menu: a small form of six option buttons, A to F, each with its caption
// beside it. Pushing a button (or keying its letter) calls the matching option operation, which a module derives
// to supply. The form is left with Close (or Esc).

#include <string>

#include "forms/forms.h"

class CMainCapitalAllowancesUI : public fp_FORM {
public:
    static constexpr int kDialogId = 3950;
    // Buttons A to F and their captions: button of option i (0 for A) and the static beside it.
    static constexpr long kFirstButton = 3951;
    static constexpr long kFirstCaption = 3961;
    static constexpr long kClose = 3970;
    static long ButtonOf(int option) { return kFirstButton + option; }
    static long CaptionOf(int option) { return kFirstCaption + option; }

    CMainCapitalAllowancesUI();
    ~CMainCapitalAllowancesUI() override = default;

    long field_pushed(long field, bool& flag) override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;
    // The form as the person sees it: each option button shown with the caption beside it ("A - ..."); a script
    // still pushes the button by its letter.
    void fill_view(ua::FormView& view) const override;

    // Options A to F, in this order.
    virtual void OptionA() {}
    virtual void OptionB() {}
    virtual void OptionC() {}
    virtual void OptionD() {}
    virtual void OptionE() {}
    virtual void OptionF() {}

    // The caption shown beside button C.
    void SetOptionCText(const std::string& text);
    // Button F can no longer be pushed (nor its key used).
    void DisableButtonForOptionF();
    bool IsOptionFEnabled() const { return buttons_[5].is_enabled(); }

    // Runs option 0 to 5 as its button would; another number does nothing.
    void RunOption(int option);

private:
    fp_BUTTON_FIELD buttons_[6] = {fp_BUTTON_FIELD{kFirstButton},     fp_BUTTON_FIELD{kFirstButton + 1},
                                   fp_BUTTON_FIELD{kFirstButton + 2}, fp_BUTTON_FIELD{kFirstButton + 3},
                                   fp_BUTTON_FIELD{kFirstButton + 4}, fp_BUTTON_FIELD{kFirstButton + 5}};
    fp_BUTTON_FIELD close_{kClose};
};
