#pragma once
// The postings window and the screens it opens: the business-tax posting entries of the client's
// accounts-production posting entry, the tree of posting categories, the postings of the selected category, the
// specific posting screen, the account posting screen with its account chooser, and the patent box information.

#include <cstdint>
#include <string>

#include "postings/BusinessTaxPostingFile.h"
#include "windows/windows.h"

// Makes the client ready and its computation current, then shows the postings window with the posting type
// preselected in its tree (0 for none).
void OpenPostingScreen(HWND parent, std::uint16_t postingType);
// Shows the postings window modally.
void BuildPostingsWindow(HWND parent, std::uint16_t postingType);
// The refresh after every insert, change or delete of a posting of the type.
void AfterPostingsChanged(std::uint16_t postingType);

// The business-tax posting file of the loaded client's chart and posting code (opened when needed); null when it
// cannot be opened.
KQ_FCB* ClientBtPostingFile();

// The specific posting screen: adds a posting of the type to the selected entry (true when one was written), or
// changes the posting stored under the key (true when it was rewritten).
bool InsertSpecificPosting(std::uint16_t postingType);
bool ChangeSpecificPosting(std::uint16_t postingType, const BtPostingKey& key);
// False only when the date lies outside the period that applies to the type and the person declines to save.
bool CheckSpecificPostingDate(long date, std::uint16_t postingType);

// The account posting screen for ledger account totals (kind 5) and ledger posting links (kind 4).
bool RunAccountPostingScreen(std::uint32_t entry, std::uint32_t apEntry, std::uint16_t postingType, std::uint16_t kind,
                             BtPostingKey* keyOut);
bool ChangeAccountPosting(std::uint32_t entry, std::uint32_t apEntry, std::uint16_t postingType, std::uint16_t kind,
                          const BtPostingKey& key);
// Reads "account" or "account/sub-account" (the sub-account text is everything after the first slash, read as a
// whole number up to the first character that is not a digit).
BT_ORBA_ACCOUNT ParseAccountText(const std::string& text);
// Whether the account may take a posting of the type: it is in the client's account totals with a flag of the mask,
// is not mapped to an account group valid for the business type, and the chart describes it.
bool IsAccountAvailableForPosting(const BT_ORBA_ACCOUNT& key, std::uint16_t postingType, std::uint32_t mask);
// The "Select Account" list: true when an account was taken into *key (Cancel, or OK without a usable row, takes
// none and answers false).
bool SelectAccount(BT_ORBA_ACCOUNT* key, std::uint16_t postingType);

// The patent box information form; its guidance address.
void ShowPatentBoxAdjustmentInfo();
inline constexpr const char* kPatentBoxGuidanceAddress =
    "https://www.gov.uk/guidance/corporation-tax-calculating-profits-for-the-patent-box";
