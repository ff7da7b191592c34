#pragma once
// The master-user check of chart-level settings, and the description check of old forms.
//
// Kept apart from the client record's headers: the forms library brings its own date value type.

// Form 2706, "Operation needs MASTER login": the field that shows the session user's name.
inline constexpr int kMasterLoginDialog = 2706;
inline constexpr long kMasterLoginUserField = 27061;

// True when the session's user is the master user: the user file's record of the session's user number holds
// the name "MASTER" (exactly so; "master" is another user). Otherwise shows form 2706 with the user's name,
// waits for it to be closed and answers false.
bool CheckMasterRecord();
// The same test without the form.
bool IsMasterUser();

// Field check of old forms for a description field: 0 when the field holds a description; else the message
// "A description is required" and 4, which keeps the focus on the field. A description of spaces only is none.
long RequireDescription(long field_id, long word, int event);
