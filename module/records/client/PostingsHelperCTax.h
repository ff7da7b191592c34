#pragma once
// Whether a business-tax posting belongs to a CTAP and with which amount, and the cursor over the postings of a
// type.

#include <cstdint>

#include "sharedtypes/ctapdata.h"
#include "sharedtypes/postings.h"

class CCTAP;

// The next posting of the type of the loaded client's business-tax entry into the shared `posting` buffer.
// A link to a ledger posting (kind 4) with no text of its own is captioned as the ledger list showed it: by the
// ledger posting's narrative, else by its account's description.
bool GetNextPostingCTax(std::int32_t postingType, std::int32_t selector, std::int32_t postingEntry);
// Captions a link posting just read (its ledger posting in `orba_posting`): the narrative on one line without its
// outer blanks, else the account's description; left empty when neither is there.
void CaptionLinkedPosting(POSTING& link);

// Apportioned posting types (1, 3, 4, 5, 8, 10, 16, 18).
bool IsPostingInCTAPApportioned(POSTING* posting, ctap_datastruct* ctap);
void ApportionPostingToCTAP(POSTING* posting, ctap_datastruct* ctap);
// Dated posting types (2, 6, 13).
bool IsPostingInCTAPDated(POSTING* posting, ctap_datastruct* ctap);
void PostingAmountForCTAPDated(POSTING* posting, ctap_datastruct* ctap);

// An account's total over the ledger lines that fall in the CTAP (credits positive), kept per CTAP.
double AccountTotalInCTAPDated(ctap_datastruct* ctap, const BT_ORBA_ACCOUNT* key, std::uint8_t roundEachLine);
double AccountTotalInCTAPApportioned(ctap_datastruct* ctap, const BT_ORBA_ACCOUNT* key, std::uint8_t usePostingDates,
                                     std::int32_t postingType, std::uint8_t roundEachLine);
// The share in the CTAP of the ledger line in the posting file's record buffer.
double LedgerLineAmountDated(CCTAP* ctap, std::uint8_t round);
double LedgerLineAmountApportioned(CCTAP* ctap, std::uint8_t round, std::uint8_t usePostingDates,
                                   std::int32_t postingType);
