// The shared library's reader of business-tax postings and its sign rule.
#pragma once

#include <cstdint>

#include "sharedtypes/client.h"
#include "sharedtypes/ctapdata.h"
#include "sharedtypes/postings.h"

class CPostingsHelper {
public:
    // Reads the next posting of `postingType` of business-tax entry `entry` into the shared `posting` buffer,
    // moving on from the key in btpost_key (key 1: the caller zeroes it and sets the entry and posting type
    // before the first call). Opens the record's business-tax posting file when none is open. A link (kind 4)
    // gets the account, date and amount of its ledger posting; a total (kind 5) gets its account and the
    // account's total from acc_block with the posting type's sign. False at the end of the type.
    static bool GetNextPosting(const G_CURRENCY* record, int postingType, int selector, int calledFrom,
                               std::uint32_t entry);
    // Gives a ledger balance (credits positive) the sign of its posting type: expense-family types (2, 3, 5, 6,
    // 10, 16) are negated, so that an expense shows positive; income-family types keep their sign.
    static void SetSign(int postingType, double* amount);
    // Makes sure the client has a business-tax posting file and an entry for its accounts-production posting
    // entry: creates the file when it does not exist and the entry (number 1 above the highest) when there is
    // none. True when both exist afterwards.
    static bool OpenPostingFiles(G_CURRENCY* record);
    // True when the client's business-tax posting file holds the entry record of its chosen business-tax posting
    // entry (`bt_posting_entry`), that is when there are business-tax postings to compute from. Opens the file
    // when none is open.
    static bool FindPostings(const G_CURRENCY* record);
    // The day (day number, UTC) the client's chosen business-tax posting entry was last used: its entry record's
    // time last used. 0 when the entry has no such time (never stamped) or cannot be read.
    static long GetPostingLastUsedDate(const G_CURRENCY* record);
};

// True when the date lies in the result record's CTAP (its start and end included).
bool in_period(long date, const ctap_datastruct* ctap);
