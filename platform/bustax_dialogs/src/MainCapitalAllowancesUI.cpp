/*
 * Offers a menu of six options, A to F, each reachable by its button or its letter key. Both
 * routes, field_pushed and key_pressed, turn their input into an option number from 0 to 5, check
 * that the button is enabled and call RunOption. The same number links an option to its button,
 * its caption and its letter, so the order must agree in all of them.
 */
#include "bustaxdialogs/MainCapitalAllowancesUI.h"

#include "useragent/keying.h"

namespace {

const fp_DIALOG_REGISTRATION kMenuTable{
    {CMainCapitalAllowancesUI::kDialogId,
     "Capital Allowances",
     {{CMainCapitalAllowancesUI::ButtonOf(0), "&A"},
      {CMainCapitalAllowancesUI::CaptionOf(0), "A - Maintain assets details", fp_CONTROL_KIND::Static},
      {CMainCapitalAllowancesUI::ButtonOf(1), "&B"},
      {CMainCapitalAllowancesUI::CaptionOf(1), "B - Re-calculate individual assets (current period)", fp_CONTROL_KIND::Static},
      {CMainCapitalAllowancesUI::ButtonOf(2), "&C"},
      {CMainCapitalAllowancesUI::CaptionOf(2), "C - Maintain individual assets (current period)", fp_CONTROL_KIND::Static},
      {CMainCapitalAllowancesUI::ButtonOf(3), "&D"},
      {CMainCapitalAllowancesUI::CaptionOf(3), "D - Re-calculate assets pools (current period)", fp_CONTROL_KIND::Static},
      {CMainCapitalAllowancesUI::ButtonOf(4), "&E"},
      {CMainCapitalAllowancesUI::CaptionOf(4), "E - Maintain asset pools (current period)", fp_CONTROL_KIND::Static},
      {CMainCapitalAllowancesUI::ButtonOf(5), "&F"},
      {CMainCapitalAllowancesUI::CaptionOf(5), "F - Change annual investment allowance limit", fp_CONTROL_KIND::Static},
      {CMainCapitalAllowancesUI::kClose, "Close"}}}};

}  // namespace

CMainCapitalAllowancesUI::CMainCapitalAllowancesUI() : fp_FORM(kDialogId) {
    for (unsigned key = 'A'; key <= 'F'; ++key) takeover_key_in_form(key);
}

void CMainCapitalAllowancesUI::RunOption(int option) {
    switch (option) {
        case 0: OptionA(); break;
        case 1: OptionB(); break;
        case 2: OptionC(); break;
        case 3: OptionD(); break;
        case 4: OptionE(); break;
        case 5: OptionF(); break;
        default: break;
    }
}

long CMainCapitalAllowancesUI::field_pushed(long field, bool& /*flag*/) {
    if (field == kClose) {
        press_ok();  // the menu has nothing to confirm: Close leaves it as OK would
        return 0;
    }
    const long option = field - kFirstButton;
    // Buttons are numbered from kFirstButton on, so the difference is the option. The range test
    // comes first in the condition, as another field's id could index outside buttons_.
    if (option >= 0 && option < 6 && buttons_[option].is_enabled()) RunOption(static_cast<int>(option));
    return 0;
}

long CMainCapitalAllowancesUI::key_pressed(long /*field*/, unsigned long& key, bool&, bool&, bool&) {
    // Lower case is folded by hand: c becomes C and so option 2. key itself is left unchanged.
    const unsigned long upper = key >= 'a' && key <= 'f' ? key - 'a' + 'A' : key;
    if (upper >= 'A' && upper <= 'F') {
        const int option = static_cast<int>(upper - 'A');
        if (buttons_[option].is_enabled()) RunOption(option);
        // The letter is answered with 1 even when its option is disabled; other keys get 0.
        return 1;
    }
    return 0;
}

void CMainCapitalAllowancesUI::fill_view(ua::FormView& view) const {
    fp_FORM::fill_view(view);
    // A button shows only its letter: the person reads the option by the caption beside it.
    for (ua::FieldView& field : view.fields) {
        // The base class has filled the view already, so only the option buttons are given new
        // captions; field is a reference, and the change lands in view.
        const long option = field.id - kFirstButton;
        if (field.kind == "button" && option >= 0 && option < 6)
            field.caption = ua::DisplayText(caption_of(CaptionOf(static_cast<int>(option))));
    }
}

void CMainCapitalAllowancesUI::SetOptionCText(const std::string& text) { set_control_text(CaptionOf(2), text); }

void CMainCapitalAllowancesUI::DisableButtonForOptionF() { buttons_[5].disable(); }
