#pragma once
// The postings window and the screens it opens: the business-tax posting entries of the client's
// accounts-production posting entry, the tree of posting categories, the postings of the selected category, the
// specific posting screen, the account posting screen with its account chooser, and the patent box information.

#include <cstdint>
#include <string>
#include <vector>

#include "busobjects/MultipleTradeAllocation.h"

#include "postings/BusinessTaxPostingFile.h"
#include "windows/windows.h"

// Makes the client ready and its computation current, then shows the postings window with the posting type
// preselected in its tree (0 for none).
void OpenPostingScreen(HWND parent, std::uint16_t postingType);
// Shows the postings window modally.
void BuildPostingsWindow(HWND parent, std::uint16_t postingType);
// The refresh after every insert, change or delete of a posting of the type.
void AfterPostingsChanged(std::uint16_t postingType);

// The business-tax posting entry whose accounts-production entry belongs to the accounting period: none gives 0,
// one is taken as it is, several are offered in a list menu (0 when the person leaves it without a choice).
std::uint32_t ChoosePostingFileEntry(std::uint32_t periodNo);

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

// The directors' details form ("Edit Director") of a director of the directors' category (a ledger slot, 12 for the
// directors not named; on a version-2 chart a position of the first CTAP's directors' figures). True when the
// person pressed OK and the details were stored ("Director successfully changed" on the status line).
bool DirectorsPostingEntry(int director);
// Reads the details record of the open form's director and the trade (0 for a single-trade client) into the shared
// posting buffer; false when there is none (the buffer is then cleared).
bool ReadDirectorDetails(std::uint32_t tradeNo);

// The figures of the directors' details form.
struct DirectorDetailsFigures {
    double salary = 0;            // 1613
    double bonus = 0;             // 1614 bonus, fees or commission
    double total = 0;             // 1615 total remuneration
    double not_paid = 0;          // 1616 not paid by the statutory period (disallowed)
    double allowable = 0;         // 1617 paid by the statutory period (allowable)
    double paye_not_applied = 0;  // 1618
    double brought_forward = 0;   // 1619 unpaid remuneration brought forward
    double now_paid = 0;          // 1620 now paid in the current account period (allowable)
    double voted = 0;             // 1621 voted in the current account period, not paid
    double carried_forward = 0;   // 1622 unpaid remuneration carried forward
};
inline constexpr long kDirectorBonusField = 1614, kDirectorNotPaidField = 1616, kDirectorPayeField = 1618,
                      kDirectorBroughtForwardField = 1619, kDirectorNowPaidField = 1620;
inline constexpr const char* kDirectorFigureTooHigh = "Value cannot exceed total remuneration voted";
// Recalculates the form's figures after the field `left` was left (0: after set-up). On a version-2 chart the total
// is the salary plus the bonus and 1616 and 1618 may not exceed the total shown; otherwise the total is the
// remuneration voted, the salary what the bonus leaves of it, and 1614, 1616 and 1618 may not exceed it. Answers 0,
// or the id of the field whose figure is too high (nothing is then recalculated).
long RecalculateDirectorDetails(DirectorDetailsFigures* f, bool version2, long left);

// A multiple-trade client's remuneration of a director for one trade: of the allocations with an amount, those of
// the trade and the director (its number in the allocations) on the directors' remuneration accounts; sub-account 1 is the
// salary, sub-accounts 2 to 4 the bonus, fees and commission.
struct DirectorRemunerationSplit {
    double salary = 0;
    double bonus = 0;
};
DirectorRemunerationSplit DirectorTradeRemuneration(
    const std::vector<Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation>& allocations, std::uint32_t trade,
    std::uint32_t director);

// The patent box information form; its guidance address.
void ShowPatentBoxAdjustmentInfo();
inline constexpr const char* kPatentBoxGuidanceAddress =
    "https://www.gov.uk/guidance/corporation-tax-calculating-profits-for-the-patent-box";
