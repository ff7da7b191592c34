// The iXBRL checks of the electronic return's attachments: the accounts against their taxonomy and the return's
// registration number and period, their required facts by taxonomy family, and the computation against the return's
// company, tax reference, district, period and partner fact. Each check reads the file inside the accounts
// production's bracket and says in its own words why it refuses.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "outputs/efiling/ElectronicReturnOutcome.h"
#include "outputs/tagged/dimensional/GatewayTestReference.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/efiling/IXBRLInterop.h"
#include "sharedstrings/StringTableDEvu.h"
#include "sharedtypes/dates.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kInvalidAccountsTitle = "Invalid iXBRL Accounts Attached";
constexpr const char* kInvalidComputationTitle = "Invalid iXBRL Computation Attached";
// Both dates are day numbers, comparable directly with parsed facts. The first is an exclusive
// lower limit: a start on 6 April 2008 is accepted, one on 5 April is not.
constexpr long kApril2008 = civil::DayNumber(2008, 4, 6);
constexpr long kJanuary2016 = civil::DayNumber(2016, 1, 1);

// A record field may fill its whole array with no terminating zero, so the length is bounded by
// the size: an array of 8 holding "01234567" gives all 8 characters. Pass sizeof of the array
// itself, not of a pointer. Spaces are kept, which makes the comparisons below exact.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Shown and noted for the caller of an unattended run.
void Refuse(const char* title, const std::string& text) {
    // The "^e" prefix is meant for the message box only; the noted reason drops it, so "^eText" is
    // noted as "Text".
    NoteElectronicReturnReason(text.rfind("^e", 0) == 0 ? text.substr(2) : text);
    wp_messagebox(title, text.c_str());
}

// The same day a year later (29 February gives 28 February).
long OneYearOn(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    // 29 February 2020 has no counterpart in 2021, so the day is lowered to 28 before the new
    // number is worked out.
    const bool leapDay = d.month == 2 && d.day == 29;
    return civil::DayNumber(d.year + 1, d.month, leapDay ? 28 : d.day);
}

// Gives null when no account period is loaded. The callers treat null as a mismatch, not as a
// check passed.
const CCTAP* CTAPOf(CTAPNo ctap) {
    CAccountPeriod* period = g_CTaxCurrency.account_period;
    return period != nullptr ? period->GetCTAPCollection()->Get(ctap) : nullptr;
}

}  // namespace

// Lets anything but iXBRL through, as there are no facts to compare. A bad schema or too early a
// start ends the check at once; the period start and the registration number are both looked at
// before the result is returned. CheckAttachments empties the accounts field on false.
bool CElectronicTaxReturnOptions::ValidateAccountsAttachment(const std::string& path) {
    if (GetAttachmentType(path) != AttachmentType_iXBRL) return true;
    // Must stay alive for all the tag reads below, which work on the file it holds open.
    const ixbrl::AccountsFileBracket bracket(path);
    std::string error;
    // Comes before any fact is read, so the comparisons run only on a document of an accepted
    // schema.
    if (!ixbrl::SanityCheck(path, AccountsSchemaPattern(), &error)) {
        Refuse(kInvalidAccountsTitle, "^e" + error);
        return false;
    }
    const CT600Struct* r = ModelReturnRecord();
    const CCTAP* ctap = CTAPOf(model_->GetCTAPNo());
    const std::string registration = ixbrl::TagValue(path, "UKCompaniesHouseRegisteredNumber");
    const long start = ParseFactDate(ixbrl::TagValue(path, "StartDateForPeriodCoveredByReport"));
    const long end = ParseFactDate(ixbrl::TagValue(path, "EndDateForPeriodCoveredByReport"));
    // A start of 0 stands for none found and is not taken for an early date.
    if (start != 0 && start < kApril2008) {
        Refuse(kInvalidAccountsTitle,
               "iXBRL accounts cannot be attached for accounting periods starting before 06/04/2008, please attach PDF "
               "accounts instead.\nTo attach PDF accounts first select the option 'Accounts attached in PDF format' in "
               "Data Entry | Summary.");
        return false;
    }
    // For a start of 1 January 2020, one year on is 1 January 2021. An end of 31 December 2020 is
    // within it, so the start must equal the CTAP's; an end of 30 June 2021 is beyond it, and the
    // start is not compared, since the accounts may begin before this CTAP.
    bool passed = true;
    // Accounts of a year or less start with the CTAP; longer accounts cover more than one CTAP. Accounts without a
    // start are left to the content check, which asks for one.
    if (start != 0 && OneYearOn(start) >= end && (ctap == nullptr || start != ctap->GetStartDate())) {
        // The mismatch is a question, not a refusal: only the answer N, which is also the default,
        // fails the check and notes a reason. After Yes the registration number must still match.
        const std::string caption = CStringTableDEvu::GetString(540).c_str();
        if (wp_promptbox(caption.c_str(),
                         "^eThe Period Start in the iXBRL document does not match the CT600 Period Start\n\nDo you "
                         "want to continue?",
                         "&Yes|&No", 'N', 0) == 'N') {
            NoteElectronicReturnReason("The Period Start in the iXBRL document does not match the CT600 Period Start");
            passed = false;
        }
    }
    // The number is compared as text, so leading zeros count: "01234567" and "1234567" differ. The
    // separate null test is needed because a missing record gives an empty string, which could
    // otherwise equal an empty tag.
    const std::string expected =
        r != nullptr ? Field(r->company_information.registration_number,
                             sizeof r->company_information.registration_number)
                     : std::string();
    if (r == nullptr || registration != expected) {
        Refuse(kInvalidAccountsTitle,
               "^eThe iXBRL accounts attached do not match the CT600 submission.\nPlease ensure the following item(s) "
               "on the accounts submitted match the CT600;\n\nCompany Registration Number\n");
        passed = false;
    }
    return passed;
}

// Sets the fact names and the two flags that the computation checks read from the members, so it
// must run for a file before those checks do. Without a taxonomy it returns false before changing
// anything, and the names of an earlier file remain; use them only after true.
bool CElectronicTaxReturnOptions::LoadComputationKeyFacts(const std::string& path) {
    const std::string taxonomy = ixbrl::Taxonomy(path);
    if (taxonomy.empty()) return false;
    const std::int32_t id = GetTaxonomyIdForName(taxonomy);
    for (int i = 0; i < 5; ++i) key_fact_names_[i] = GetTaxonomyKeyFactName(id, static_cast<TaxonomyKeyFact>(i));
    // A dimensional taxonomy is asked which of the two facts it has. For a non-dimensional one the
    // answers are fixed: a tax district is expected and a partner fact is not.
    if (IsNonDimensionalTaxonomy(id) == 0) {
        key_fact_names_[TaxonomyKeyFact_PartnerInAFirm] = GetTaxonomyKeyFactName(id, TaxonomyKeyFact_PartnerInAFirm);
        has_tax_district_fact_ = HasTaxonomyKeyFact(id, TaxonomyKeyFact_TaxDistrict);
        has_partner_fact_ = HasTaxonomyKeyFact(id, TaxonomyKeyFact_PartnerInAFirm);
    } else {
        has_tax_district_fact_ = true;
        has_partner_fact_ = false;
    }
    return true;
}

// Needs the names from LoadComputationKeyFacts. An XBRL instant means the end of its day, so the
// opening of a period is tagged at the day before: for a CTAP starting 1 April 2020 the fact is
// sought at 31 March 2020, but its value must read 1 April 2020.
bool CElectronicTaxReturnOptions::ComputationStartDateMatches(const std::string& path, CTAPNo ctap) {
    const CCTAP* c = CTAPOf(ctap);
    if (c == nullptr) return false;
    const long start = c->GetStartDate();
    return ParseFactDate(ixbrl::TagValueForInstant(path, key_fact_names_[TaxonomyKeyFact_StartOfPeriod], start - 1)) ==
           start;
}

// The closing instant is the last day itself, so nothing is subtracted: an end of 31 March 2021 is
// both where the fact is sought and what it must say.
bool CElectronicTaxReturnOptions::ComputationEndDateMatches(const std::string& path, CTAPNo ctap) {
    const CCTAP* c = CTAPOf(ctap);
    if (c == nullptr) return false;
    const long end = c->GetEndDate();
    return ParseFactDate(ixbrl::TagValueForInstant(path, key_fact_names_[TaxonomyKeyFact_EndOfPeriod], end)) == end;
}

// Asks only whether the question was answered: "true" and "false" both pass, in any mix of
// capitals, while an empty value or "yes" fails. The period begins a day early for the same reason
// as in the start date check.
bool CElectronicTaxReturnOptions::ComputationHasPartnerFlag(const std::string& path, CTAPNo ctap) {
    const CCTAP* c = CTAPOf(ctap);
    if (c == nullptr) return false;
    std::string value = ixbrl::TagValueForPeriod(path, key_fact_names_[TaxonomyKeyFact_PartnerInAFirm],
                                                 c->GetStartDate() - 1, c->GetEndDate());
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return value == "true" || value == "false";
}

// Gathers every mismatch before refusing, so that one message lists them all. Only a failed schema
// check ends it early.
bool CElectronicTaxReturnOptions::ValidateComputationAttachment(const std::string& path) {
    if (GetAttachmentType(path) != AttachmentType_iXBRL) return true;
    const ixbrl::AccountsFileBracket bracket(path);
    std::string error;
    if (!ixbrl::SanityCheck(path, ComputationSchemaPattern(), &error)) {
        Refuse(kInvalidComputationTitle, "^e" + error);
        return false;
    }
    const CTAPNo ctap = model_->GetCTAPNo();
    // The global is set before the record is fetched with the same code, and keeps this CTAP's
    // code after the method returns.
    g_ComputeCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    const CT600CompanyInformation* c = r != nullptr ? &r->company_information : nullptr;
    // The full reference is the two fields joined: "123" and "4567890" give "1234567890". Without
    // a record it stays empty.
    std::string expectedReference =
        c != nullptr ? Field(c->tax_district, sizeof c->tax_district) + Field(c->tax_reference, sizeof c->tax_reference)
                     : std::string();
    const bool keyFacts = LoadComputationKeyFacts(path);
    // Gives an empty string when the taxonomy was not recognised or has no name for the fact, so a
    // missing fact shows up as a failed item in the list instead of a lookup without a name.
    const auto fact = [&](TaxonomyKeyFact f) {
        return keyFacts && !key_fact_names_[f].empty() ? ixbrl::TagValue(path, key_fact_names_[f]) : std::string();
    };
    const std::string name = fact(TaxonomyKeyFact_CompanyName);
    const std::string district = fact(TaxonomyKeyFact_TaxDistrict);
    const std::string reference = fact(TaxonomyKeyFact_TaxReference);
    // The gateway's test settings: a test computation carries the test reference, whatever the client.
    gateway_test_reference_used_ = false;
    // Replaces the client's reference only; the name, district, dates and partner fact are still
    // checked against the return.
    if (const std::string test = GatewayTestTaxReference(); !test.empty()) {
        expectedReference = test;
        gateway_test_reference_used_ = true;
        dsp("Gateway test settings in force: the computation is checked against the test tax reference");
        CTaxLog::Write("GATEWAYTEST: the computation %s is checked against the test tax reference\n", path.c_str());
    }
    std::vector<const char*> failed;
    if (c == nullptr || name != Field(c->company_name, sizeof c->company_name)) failed.push_back("Company Name\n");
    // The district passes in three ways: the taxonomy has no such fact, the document says "000",
    // or it equals the tax office prefix. The prefix is a different field from the district that
    // begins the expected reference.
    if (c == nullptr || !(!has_tax_district_fact_ || district == "000" ||
                          district == Field(c->tax_office_prefix, sizeof c->tax_office_prefix)))
        failed.push_back("Tax District\n");
    // An empty reference fails by itself, since without a record the expected one is empty too and
    // the two would be equal.
    const bool referenceFailed = reference.empty() || reference != expectedReference;
    if (referenceFailed) failed.push_back("Unique Tax Reference (UTR)\n");
    // A computation ticked as being for a different period cannot carry this CTAP's dates, so both
    // date checks are left out. The other items still apply.
    const bool differentPeriod = r != nullptr && r->summary.computation_for_different_period != 0;
    if (!differentPeriod && !(keyFacts && ComputationStartDateMatches(path, ctap)))
        failed.push_back("Return Period Start Date\n");
    if (!differentPeriod && !(keyFacts && ComputationEndDateMatches(path, ctap)))
        failed.push_back("Return Period End Date\n");
    // Asked only where the taxonomy has the fact; otherwise its absence would fail each
    // computation of that kind.
    if (has_partner_fact_ && !(keyFacts && ComputationHasPartnerFlag(path, ctap)))
        failed.push_back("Company Is A Partner In A Firm\n");
    if (failed.empty()) return true;
    std::string text =
        "^eThe iXBRL Computation attached does not match the CT600 Submission.\nPlease ensure the following item(s) "
        "on the computation submitted match the CT600\n\n";
    for (const char* item : failed) text += item;
    // The references compared, so that a computation of another company shows whose it is.
    if (referenceFailed)
        text += "\nThe computation's tax reference: " + (reference.empty() ? std::string("none") : reference) +
                "\nThe return's tax reference: " + expectedReference + "\n";
    Refuse(kInvalidComputationTitle, text);
    // The flag stays true only for a computation that passes, so a refused one does not count as
    // accepted under the test reference.
    gateway_test_reference_used_ = false;
    return false;
}

// Opens no bracket of its own: CheckAccountsContent calls it with one already in force.
AccountsTaxonomyFamily CElectronicTaxReturnOptions::GetAccountsTaxonomyFamily(const std::string& path) {
    return AccountsTaxonomyFamilyOf(ixbrl::Taxonomy(path));
}

// Collects what the accounts lack and lets the user decide, unlike ValidateAccountsAttachment,
// which runs later and can refuse outright. True means nothing was found or the user chose to
// continue.
bool CElectronicTaxReturnOptions::CheckAccountsContent(const std::string& path) {
    if (GetAttachmentType(path) != AttachmentType_iXBRL) return true;
    std::vector<AccountsContentFinding> findings;
    std::string errorsMarker;
    {
        // The inner block ends the bracket before the prompts, so the file is not held while the
        // user decides. The findings and the marker are declared outside it to outlive it.
        const ixbrl::AccountsFileBracket bracket(path);
        const AccountsTaxonomyFamily family = GetAccountsTaxonomyFamily(path);
        // Tests that the tag exists, not that it has a usable value.
        const auto absent = [&](const char* element) { return !ixbrl::TagPresent(path, element); };
        if (absent("EntityCurrentLegalOrRegisteredName")) findings.push_back(AccountsContent_NoCompanyName);
        if (!absent("StartDateForPeriodCoveredByReport")) {
            const long start = ParseFactDate(ixbrl::TagValue(path, "StartDateForPeriodCoveredByReport"));
            // Continuing past this finding does not get the accounts accepted:
            // ValidateAccountsAttachment applies the same limit as a refusal.
            if (start != 0 && start < kApril2008) findings.push_back(AccountsContent_StartBeforeApril2008);
            // Concerns the two older families only, and the limit is inclusive: a start of 1
            // January 2016 is reported, one of 31 December 2015 is not.
            if ((family == AccountsTaxonomyFamily_UKGAAP || family == AccountsTaxonomyFamily_UKIFRS) && start != 0 &&
                start >= kJanuary2016)
                findings.push_back(AccountsContent_UseFRSTaxonomy);
        } else {
            findings.push_back(AccountsContent_NoPeriodStart);
        }
        if (absent("EndDateForPeriodCoveredByReport")) findings.push_back(AccountsContent_NoPeriodEnd);
        if (absent("BalanceSheetDate")) findings.push_back(AccountsContent_NoBalanceSheetDate);
        // The names of the remaining elements depend on the family, so an unrecognised one is
        // checked for the common tags only.
        if (family != AccountsTaxonomyFamily_NotRecognised) {
            const AccountsFamilyElements e = AccountsFamilyElementsOf(family);
            // An empty name means the family has no such element, and nothing is reported for it.
            if (*e.approval_date != '\0' && absent(e.approval_date)) findings.push_back(AccountsContent_NoApprovalDate);
            // Charities are signed for by trustees, so two trustee tags take the place of the
            // director's.
            if (family == AccountsTaxonomyFamily_UKCharities) {
                if (absent("TrusteeSigningReport")) findings.push_back(AccountsContent_NoTrusteeSigningReport);
                if (absent("NameTrusteeSigningAccounts")) findings.push_back(AccountsContent_NoTrusteeApproving);
            } else if (*e.director_approving != '\0' && absent(e.director_approving)) {
                findings.push_back(AccountsContent_NoDirectorApproving);
            }
            if (absent(e.dormant)) findings.push_back(AccountsContent_NoDormantIndicator);
            if (absent(e.trading)) findings.push_back(AccountsContent_NoTradingIndicator);
        }
        errorsMarker = ixbrl::MetaTagContent(path, "AccountsContainsErrorsLikelyToCauseRejection");
    }
    // Only the answer C goes on; Cancel is the default and any other answer stops the return.
    // Without findings the prompt is not shown.
    if (!findings.empty() && wp_promptbox("Internet Filing Validation", AccountsContentFindingsText(findings).c_str(),
                                          "&Continue|C&ancel", 'a', 0) != 'C') {
        NoteElectronicReturnReason("The Accounts attached to this Return do not pass HMRC validation.");
        return false;
    }
    // A question of its own, asked after the findings have been accepted. Only a marker of Y or y
    // raises it, so accounts without the marker pass silently.
    if ((errorsMarker == "Y" || errorsMarker == "y") &&
        wp_promptbox("iXBRL Accounts Attachment",
                     "The iXBRL accounts attached have been generated via ORBA Ruvizevo Duzedorada with ERRORS which "
                     "are likely to cause a rejection.  \nIt is advised that the accounts are reviewed via the "
                     "Tag/iXBRL Editor within Ruvizevo Duzedorada \nand the errors addressed before submitting.",
                     "&Continue|C&ancel", 'a', 0) != 'C') {
        NoteElectronicReturnReason("The iXBRL accounts attached have been generated with errors.");
        return false;
    }
    return true;
}
