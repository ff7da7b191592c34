#pragma once
// What the checks of an attached iXBRL document know without reading it: the schema patterns its taxonomy
// reference must match (accounts, computation), the family of an accounts taxonomy, the dates of its facts, and the
// texts of the accounts content check.

#include <cstdint>
#include <string>
#include <vector>

// The family of an accounts taxonomy, from its reference.
enum AccountsTaxonomyFamily : std::int32_t {
    AccountsTaxonomyFamily_UKGAAP = 0,
    AccountsTaxonomyFamily_UKIFRS = 1,
    AccountsTaxonomyFamily_UKCharities = 2,
    AccountsTaxonomyFamily_FRS = 3,
    AccountsTaxonomyFamily_FRSCharities = 4,
    AccountsTaxonomyFamily_NotRecognised = 5,
};

// Regular expressions a whole schema reference must match: the accounts taxonomies (UK GAAP, UK IFRS, UK charities
// of the UK jurisdiction; the tax authority's combined and detailed-profit-and-loss sets; the financial reporting
// standards body's FRS 101, FRS 102, IFRS and charities sets), the computation taxonomies, and the FRS charities
// set alone. Each location starts with its publisher's scheme (http or https) and host. Built once.
const std::string& AccountsSchemaPattern();
const std::string& ComputationSchemaPattern();
const std::string& FRSCharitiesSchemaPattern();

// The family of a taxonomy reference; not recognised for an empty one.
AccountsTaxonomyFamily AccountsTaxonomyFamilyOf(const std::string& taxonomy);

// The day number of a fact's date: "yyyy-mm-dd" (a time after it is ignored), "dd/mm/yyyy", "dd.mm.yyyy" or
// "d Month yyyy"; 0 when the text is no date.
long ParseFactDate(const std::string& text);

// The accounts content check's findings, by number, and the text that lists them for the person.
enum AccountsContentFinding : int {
    AccountsContent_NoCompanyName = 0,
    AccountsContent_NoPeriodStart = 1,
    AccountsContent_StartBeforeApril2008 = 2,
    AccountsContent_NoPeriodEnd = 3,
    AccountsContent_NoBalanceSheetDate = 4,
    AccountsContent_NoApprovalDate = 5,
    AccountsContent_NoDirectorApproving = 6,
    AccountsContent_NoDormantIndicator = 7,
    AccountsContent_NoTradingIndicator = 8,
    AccountsContent_NoTrusteeSigningReport = 10,
    AccountsContent_NoTrusteeApproving = 11,
    AccountsContent_UseFRSTaxonomy = 12,
};
const char* AccountsContentFindingText(AccountsContentFinding finding);
// "The Accounts attached to this Return do not pass HMRC validation ..." with each finding, in the order given.
std::string AccountsContentFindingsText(const std::vector<AccountsContentFinding>& findings);

// The elements the content check requires of a family (empty: not required of it).
struct AccountsFamilyElements {
    const char* approval_date;
    const char* director_approving;
    const char* dormant;
    const char* trading;
};
AccountsFamilyElements AccountsFamilyElementsOf(AccountsTaxonomyFamily family);
