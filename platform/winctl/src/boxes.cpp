/*
 * Each box function fills a BoxView from its arguments, passes it to ua::ShowBox and turns the
 * button index that comes back into its own kind of answer: a key letter for prompt boxes, an ID
 * for MessageBoxA. A negative index stands for the default button in both. The status line and
 * help ask nothing and only pass their text to the user agent.
 */
#include "winctl/boxes.h"

#include <cctype>
#include <string>
#include <vector>

#include "useragent/useragent.h"

namespace {

// Empty pieces are dropped, so "Yes||No" gives two buttons. The loop runs one step past the end so
// that the last button is stored without a closing bar.
std::vector<std::string> SplitButtons(const char* answers) {
    std::vector<std::string> out;
    std::string s = answers ? answers : "";
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == '|') {
            if (i > start) out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    // Keeps the list non-empty, because wp_promptbox indexes it without a check.
    if (out.empty()) out.push_back("OK");
    return out;
}

bool IsCancelling(const std::string& b) {
    return ua::TextMatches(b, "cancel") || ua::TextMatches(b, "no") || ua::TextMatches(b, "close");
}

// Two passes let a Cancel button win over an earlier No: Yes, No, Cancel gives 2, not 1. With no
// cancelling button the last one is used.
int CancelButton(const std::vector<std::string>& buttons) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (ua::TextMatches(buttons[i], "cancel")) return static_cast<int>(i);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (IsCancelling(buttons[i])) return static_cast<int>(i);
    return static_cast<int>(buttons.size()) - 1;
}

// "^eDisk full" becomes "Disk full", while "^xyz" stays whole because x is no kind letter. The
// letter is dropped, not passed on to the box.
std::string StripKind(const char* text) {
    std::string t = text ? text : "";
    if (t.size() >= 2 && t[0] == '^' && std::string("ewaq").find(static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])))) != std::string::npos)
        t = t.substr(2);
    return t;
}

}  // namespace

// The passes run from the strongest mark to the weakest: "C&ancel" and "cAncel" give 'A', "ok"
// gives 'O', and a text without letters or digits gives 0.
int wp_buttonkey(const char* button) {
    std::string b = button ? button : "";
    // "C&ancel": the letter after the ampersand is the key, whatever its case.
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == '&' && std::isalnum(static_cast<unsigned char>(b[i + 1])))
            return std::toupper(static_cast<unsigned char>(b[i + 1]));
    for (char c : b)
        if (std::isupper(static_cast<unsigned char>(c))) return c;
    for (char c : b)
        if (std::isalnum(static_cast<unsigned char>(c))) return std::toupper(static_cast<unsigned char>(c));
    return 0;
}

int wp_messagebox(const char* title, const char* text) {
    ua::BoxView box;
    box.title = title ? title : "";
    box.text = StripKind(text);
    box.buttons = {"OK"};
    ua::ShowBox(box);
    return 1;
}

// With "Continue|cAncel" and default_key 'A', button 1 becomes the default. A key that matches no
// button leaves the first as default.
int wp_promptbox(const char* title, const char* text, const char* answers, int default_key, int) {
    ua::BoxView box;
    box.title = title ? title : "";
    box.text = StripKind(text);
    box.buttons = SplitButtons(answers);
    box.default_button = 0;
    if (default_key != 0)
        for (size_t i = 0; i < box.buttons.size(); ++i)
            if (std::toupper(wp_buttonkey(box.buttons[i].c_str())) == std::toupper(default_key)) {
                box.default_button = static_cast<int>(i);
                break;
            }
    box.cancel_button = CancelButton(box.buttons);
    const int answer = ua::ShowBox(box);
    return wp_buttonkey(box.buttons[static_cast<size_t>(answer < 0 ? box.default_button : answer)].c_str());
}

int wp_promptbox_with_help(const char* title, const char* text, const char* answers, int default_key,
                           const char*, long) {
    return wp_promptbox(title, text, answers, default_key, 0);
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    ua::BoxView box;
    box.title = caption ? caption : "Error";
    box.text = text ? text : "";
    // Must stay parallel to box.buttons, since the answer's index picks the ID.
    std::vector<int> ids;
    switch (type & 0x0F) {
        case MB_OKCANCEL: box.buttons = {"OK", "Cancel"}; ids = {IDOK, IDCANCEL}; break;
        case MB_YESNOCANCEL: box.buttons = {"Yes", "No", "Cancel"}; ids = {IDYES, IDNO, IDCANCEL}; break;
        case MB_YESNO: box.buttons = {"Yes", "No"}; ids = {IDYES, IDNO}; break;
        case MB_RETRYCANCEL: box.buttons = {"Retry", "Cancel"}; ids = {IDRETRY, IDCANCEL}; break;
        default: box.buttons = {"OK"}; ids = {IDOK}; break;
    }
    int def = 0;
    if (type & MB_DEFBUTTON2) def = 1;
    if (type & MB_DEFBUTTON3) def = 2;
    // MB_OKCANCEL with MB_DEFBUTTON3 asks for index 2 of two buttons, so the first becomes the
    // default.
    if (def >= static_cast<int>(box.buttons.size())) def = 0;
    box.default_button = def;
    box.cancel_button = CancelButton(box.buttons);
    const int answer = ua::ShowBox(box);
    return ids[static_cast<size_t>(answer < 0 ? def : answer)];
}

void wp_display(const char* text) { ua::ShowStatus(text ? text : ""); }
void wp_displaytrivial(const char* text) { ua::ShowStatus(text ? text : ""); }

int wp_help(HWND, int mode, const char* help_name, long topic) {
    ua::Agent().transcript().Add(ua::EntryKind::Note, "help: " + std::string(help_name ? help_name : "") +
                                                          " topic " + std::to_string(topic) + " (mode " +
                                                          std::to_string(mode) + ")");
    return 1;
}

// No is the default button, so a negative answer from the agent also ends as 0.
int ShowYesNoMessageBoxWithLink(const char* text, const char* link_text, const char* title, int, int) {
    const std::string shown = std::string(text != nullptr ? text : "") + "\n\n" + (link_text != nullptr ? link_text : "");
    return wp_promptbox(title, shown.c_str(), "&Yes|&No", 'N', 0) == 'Y' ? 1 : 0;
}
