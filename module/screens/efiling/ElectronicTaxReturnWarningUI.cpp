/*
 * Builds a warning form whose window is sized to its message, with an optional link to a
 * data-entry page. The constructor opens the form and puts the controls at base positions; SetUp
 * then composes the link text, and LayOut measures the texts, resizes the window and stacks
 * message, link and OK button. Sizes come from a fixed character cell, not from a device context.
 * Page id 0 stands for "no link" in the layout and in the handling of pushed fields alike.
 */
#include "screens/efiling/ElectronicTaxReturnWarningUI.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "screens/navigation/PageDispatcher.h"
#include "winctl/window.h"

namespace {

// The dialog font's cell: every character is as wide, every line as high.
constexpr int kCharacterWidth = 6;
constexpr int kLineHeight = 13;

const fp_DIALOG_REGISTRATION kDialog(fp_DIALOG{
    kWarningDialogId,
    "Electronic Tax Return Warning",
    {
        {kWarningDescription, "Warning Description", fp_CONTROL_KIND::Field},
        {kWarningLink, "Warning Link", fp_CONTROL_KIND::Field},
        {kWarningOkButton, "OK", fp_CONTROL_KIND::Field},
    },
});

// The screens a link may name, by page id of the page dispatcher.
const std::map<int, const char*>& WarningScreenNames() {
    static const std::map<int, const char*> names = {
        {1, "Company Information"},          {2, "Summary"},
        {3, "Declaration"},                  {4, "Turnover"},
        {18, "Overpayments and Repayments"}, {41, "Client Maintenance"},
        {79, "Overpayments and Repayments"},
    };
    return names;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

RECT ControlRect(HWND form, long id) {
    RECT r{};
    static_cast<void>(GetWindowRect(GetDlgItem(form, static_cast<int>(id)), &r));  // a missing control is 0 by 0
    return r;
}

void Place(HWND form, long id, int x, int y, int width, int height) {
    if (HWND control = GetDlgItem(form, static_cast<int>(id))) static_cast<void>(MoveWindow(control, x, y, width, height, TRUE));
}

}  // namespace

const std::vector<long> g_WarningLinkFieldIds = {kWarningLink};

// The pointer is to a string literal, so it stays valid and the caller does not free it.
const char* WarningScreenName(int pageId) {
    const auto it = WarningScreenNames().find(pageId);
    return it != WarningScreenNames().end() ? it->second : nullptr;
}

// Width is the longest line, height counts every line, an empty one included. "Ab\ncde" has two
// lines of at most 3 characters and gives 18 by 26. An empty text gives 0 by 13, which LayOut uses
// to get the height of one line; a closing line break adds an empty line.
TextExtent MeasureTextLines(const std::string& text) {
    TextExtent extent;
    int lines = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int characters = 0;
        // UTF-8 continuation bytes (binary 10xxxxxx) are not counted, so a pound sign of two bytes
        // is as wide as one letter.
        for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
        extent.width = std::max(extent.width, characters * kCharacterWidth);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    extent.height = kLineHeight * lines;
    return extent;
}

// The description field is sized to the message in bytes, and to at least 1 so that an empty
// message does not ask for a field of length 0.
ElectronicTaxReturnWarningUI::ElectronicTaxReturnWarningUI(CTAPNo ctap, const std::string& title,
                                                           const std::string& message, int pageId)
    : fp_FORM(kWarningDialogId),
      title_text_(title),
      message_(message),
      description_(kWarningDescription, static_cast<int>(std::max<std::size_t>(message.size(), 1)), FP_FLAG_PROTECT),
      link_(kWarningLink),
      ok_(kWarningOkButton),
      ctap_(ctap),
      page_id_(pageId),
      section_(g_WarningLinkFieldIds) {
    description_.set_flag_display_only(true);
    if (!open(true)) return;  // a form that cannot open shows nothing and its process cancels
    // The dialog as it is drawn before it is sized to its text.
    static_cast<void>(MoveWindow(window(), 0, 0, 320, 110, TRUE));
    // These positions are more than a first drawing: LayOut takes the margins around the text from
    // them, so a change here changes the size of the finished form.
    Place(window(), kWarningDescription, 40, 12, 260, kLineHeight);
    Place(window(), kWarningLink, 40, 38, 260, kLineHeight);
    Place(window(), kWarningOkButton, 135, 70, 50, 14);
    SetUp();
}

ElectronicTaxReturnWarningUI::~ElectronicTaxReturnWarningUI() { section_.Uninitialise(); }

void ElectronicTaxReturnWarningUI::SetButtonText(const std::string& text) { set_control_text(kWarningOkButton, text); }

// The order matters: LayOut measures the link text and shows or hides the section, so both must be
// ready before it runs.
void ElectronicTaxReturnWarningUI::SetUp() {
    set_title(title_text_);
    if (page_id_ != 0)
        if (const char* screen = WarningScreenName(page_id_))
            link_text_ = std::string("Click here to go to the ") + screen + " screen.";
    section_.Initialise(window());
    LayOut();
}

void ElectronicTaxReturnWarningUI::LayOut() {
    const HWND form = window();
    const TextExtent text = MeasureTextLines(message_);
    TextExtent link;
    if (page_id_ != 0) {
        link = MeasureTextLines(link_text_);
        // The 5 extra pixels belong to the link's height, so they enter the form's height and push
        // the OK button down as well.
        link.height += 5;
    }
    const int contentWidth = std::max(text.width, link.width);
    const int contentHeight = text.height + link.height;

    RECT client{};
    static_cast<void>(GetClientRect(form, &client));
    // The rectangles are read before anything is moved, because the margins below are the client
    // area less the controls at their base sizes.
    const RECT textRect = ControlRect(form, kWarningDescription);
    const RECT linkRect = ControlRect(form, kWarningLink);
    const int marginWidth = Width(client) - std::max(Width(textRect), Width(linkRect));
    const int marginHeight = Height(client) - (Height(textRect) + Height(linkRect));
    const int lineHeight = MeasureTextLines(std::string()).height;  // one line of the message's font
    const int formWidth = contentWidth + marginWidth;
    // Without a link its height is 0, and one line is added in its place. A message of two lines
    // then needs 26 + 13 pixels besides the margin.
    const int formHeight = contentHeight + marginHeight + (page_id_ == 0 ? lineHeight : 0);
    static_cast<void>(MoveWindow(form, 0, 0, formWidth, formHeight, TRUE));

    Place(form, kWarningDescription, textRect.left, textRect.top, contentWidth, text.height);
    description_.set(message_);
    // bottom runs down the form as controls are placed. With a text top of 12 and a one-line
    // message it is 25; the link starts at 38 and is 18 high, which makes it 56, and the OK button
    // goes to 69.
    int bottom = textRect.top + text.height;
    if (page_id_ != 0) {
        const int top = bottom + lineHeight;  // one line of the link's text below the message
        Place(form, kWarningLink, textRect.left, top, contentWidth, link.height);
        link_.set(link_text_);
        section_.Show();
        bottom = top + link.height;
    } else {
        section_.Hide();
    }
    const RECT okRect = ControlRect(form, kWarningOkButton);
    // Centred across the new width: a form 320 wide with a button 50 wide puts it at 135.
    Place(form, kWarningOkButton, (formWidth - Width(okRect)) / 2, bottom + lineHeight, Width(okRect), Height(okRect));
}

// OK closes the form, the link opens its page first and then closes it the same way. With page id
// 0 a push on the link field is left to the base class like that of any other field.
long ElectronicTaxReturnWarningUI::field_pushed(long field, bool& flag) {
    if (field == kWarningOkButton) {
        press_ok();
        return 0;
    }
    if (page_id_ == 0 || field != kWarningLink) return fp_FORM::field_pushed(field, flag);
    SectionRunContext context(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap_);
    // The page is opened only when the dispatcher has a screen for it; otherwise the form stays open.
    if (!PlanDataEntrySection(DrilldownTarget{page_id_, 0, 0, 0}, window(), ctap_).has_value()) return 0;
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    // Without a current account period the page is run with day 0 as its period end.
    const fpw_DATE_VALUE end = fpw_DATE_VALUE::FromDay(period != nullptr ? static_cast<std::int32_t>(period->GetEndDate()) : 0);
    static_cast<void>(context.RunSection(page_id_, window(), end, ctap_));  // the page's own answer: it was opened
    // Set before the form closes, since process() gives true for plain OK too and only this flag
    // tells the two apart.
    link_followed_ = true;
    press_ok();
    return 0;
}
