// Message and prompt boxes, the status line and help. Every box is shown through the session's UserAgent.
#pragma once

#include "windows/windows.h"

// The forms library's yes/no choices and their keys.
inline constexpr const char* WP_YESNO = "Yes|No";
inline constexpr int WP_YESKEY = 'Y';
inline constexpr int WP_NOKEY = 'N';

// A box with the title and text and one OK button. A leading "^" and a letter in the text choose the kind
// (e error, w warning, a notice, q question); they are not shown. Returns 1.
int wp_messagebox(const char* title, const char* text);

// A box with buttons given as "Continue|cAncel" or "Yes|No". Returns the key letter of the button taken: the first
// upper-case letter of its text ('A' for "cAncel"), or its first letter in upper case. default_key chooses the
// default button by its key letter; 0 makes the first button the default.
int wp_promptbox(const char* title, const char* text, const char* answers, int default_key, int reserved);
int wp_promptbox_with_help(const char* title, const char* text, const char* answers, int default_key,
                           const char* help_file, long help_context);

// The standard message box: buttons from the type (OK, OK/Cancel, Yes/No, Yes/No/Cancel, Retry/Cancel); returns
// IDOK, IDCANCEL, IDYES, IDNO or IDRETRY.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// The status line.
void wp_display(const char* text);
void wp_displaytrivial(const char* text);

// Help: recorded in the transcript.
int wp_help(HWND window, int mode, const char* help_name, long topic);

// A Yes/No box whose text is followed by a link to further information (shown under the text; following it opens
// the information and leaves the box open). Answers 1 for Yes, 0 for No or closing.
int ShowYesNoMessageBoxWithLink(const char* text, const char* link_text, const char* title, int icon, int link_behaviour);

// The key letter of a prompt-box button text: the letter after its '&' in capitals ("C&ancel" gives 'A'), else
// its first capital, else its first letter or digit in capitals.
int wp_buttonkey(const char* button);
