// The accounts-production module's chooser of a client's posting entries.
#pragma once

#include <vector>

struct AP_POST_ENTRY_SELECTION {
    long entry = 0;         // posting entry number
    bool selected = false;  // the entry the chooser starts on
};

// Shows the entries as a list menu titled "Select Posting Entry" (one row per entry, the selected one marked and
// under the cursor). *chosen is the entry number of the row the person chose, or 0 when the list was closed or
// has no rows. Answers 0 when a row was chosen, 1 otherwise.
int ap_list_post_entries(long clientNo, const char* chartCode, int mode, int reserved, long* chosen,
                         const std::vector<AP_POST_ENTRY_SELECTION>& entries);
