/*
 * Recognises the taxonomy an iXBRL document refers to, reads dates from its facts and words the
 * findings about attached accounts. Location tables in a short notation are turned into regular
 * expressions by PathPattern and Alternatives; the three schema functions hand these out, and
 * AccountsTaxonomyFamilyOf uses the charities one itself. The family it returns is the key to
 * AccountsFamilyElementsOf, which names the elements that family uses. ParseFactDate turns text
 * into a day number through CheckedDay. The state kept between calls is constant: patterns and
 * compiled expressions, built on first use.
 */
#include "outputs/efiling/AttachmentValidation.h"

#include <cctype>
#include <cstdio>
#include <regex>

#include "sharedtypes/dates.h"

namespace {

// The hosts are regular expressions already, with their dots escaped and both http and https
// allowed. Alternatives puts them in as they are and sends just the paths through PathPattern.
constexpr const char* kJurisdictionHost = R"(https?://www\.xbrl\.org)";
constexpr const char* kTaxAuthorityHost = R"(https?://www\.hmrc\.gov\.uk)";
constexpr const char* kStandardsBodyHost = R"(https?://xbrl\.frc\.org\.uk)";

// A location path as the tables write it: dots literal, D a date (four, two and two digits), YYYY a year, N.N.N a
// version of one or two digits each, "10[12]" as it stands.
std::string PathPattern(const std::string& path) {
    // D stands for a date only as a token of its own, after a slash, a hyphen or the start and
    // before a slash, dot, hyphen or the end. So "/char/D/char-D.xsd" becomes "/char/", a date,
    // "/char-", a date and "\.xsd", while a D inside a word stays a letter. The two dates are
    // matched separately and need not agree.
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path.compare(i, 4, "YYYY") == 0) {
            out += R"(\d{4})";
            // One less than the token's length, as the loop adds the last step itself.
            i += 3;
        } else if (path.compare(i, 5, "N.N.N") == 0) {
            // Tested ahead of the single dot, so the whole version is taken as one token: "vN.N.N"
            // matches "v1.0.12".
            out += R"(\d{1,2}\.\d{1,2}\.\d{1,2})";
            i += 4;
        } else if (path[i] == 'D' && (i + 1 == path.size() || path[i + 1] == '/' || path[i + 1] == '.' ||
                                      path[i + 1] == '-') &&
                   (i == 0 || path[i - 1] == '/' || path[i - 1] == '-')) {
            out += R"(\d{4}-\d{2}-\d{2})";
        } else if (path[i] == '.') {
            out += R"(\.)";
        } else {
            // Other characters go through unescaped. That is how "10[12]" works as a character
            // class matching 101 or 102, and it means a new table entry must not hold other
            // special characters meant literally.
            out += path[i];
        }
    }
    return out;
}

// Each location gets its own group, so the bar separates whole addresses and not parts of them.
// The groups don't capture, which keeps group numbers free for an expression built around the
// pattern. Nothing anchors the result: whoever uses it chooses between a search and a full match.
std::string Alternatives(const std::vector<std::pair<const char*, const char*>>& locations) {
    std::string pattern;
    for (const auto& [host, path] : locations) {
        if (!pattern.empty()) pattern += '|';
        pattern += "(?:" + std::string(host) + PathPattern(path) + ")";
    }
    return pattern;
}

// The comparison is case-sensitive, which the family test relies on: "FRS-102" and "frs-102-dpl"
// are listed as separate marks.
bool Contains(const std::string& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (text.find(p) != std::string::npos) return true;
    return false;
}

// Returns 0 for a date that does not exist. The range test alone would let 31 April through;
// turning the day number back into a date gives a different day or month there, so it is refused.
// A year left at 0 by a failed parse stops at the range test.
long CheckedDay(int year, int month, int day) {
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    const auto number = civil::DayNumber(year, month, day);
    const civil::CivilDate back = civil::ToCivil(number);
    return back.year == year && back.month == month && back.day == day ? number : 0;
}

}  // namespace

const std::string& AccountsSchemaPattern() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::string pattern = Alternatives({
        {kJurisdictionHost, "/uk/gaap/core/D/uk-gaap-full-D.xsd"},
        {kJurisdictionHost, "/uk/ifrs/core/D/uk-ifrs-full-D.xsd"},
        {kJurisdictionHost, "/uk/char/core/D/uk-char-full-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/full-gaap-dpl-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/full-ifrs-dpl-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/char-dpl-D.xsd"},
        {kStandardsBodyHost, "/FRS-101/D/FRS-101-D.xsd"},
        {kStandardsBodyHost, "/FRS-102/D/FRS-102-D.xsd"},
        {kStandardsBodyHost, "/IFRS/D/IFRS-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/dpl/D/dpl-gaap-main-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/dpl/D/dpl-ifrs-main-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/dpl/D/dpl-frc-core-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/frs-101-dpl-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/frs-102-dpl-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/frs-full-dpl-D.xsd"},
        {kStandardsBodyHost, "/char/D/char-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/dpl-YYYY-frs-10[12]-YYYY-vN.N.N.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/dpl-YYYY-char-YYYY-vN.N.N.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/combined/D/dpl-YYYY-ifrs-YYYY-vN.N.N.xsd"},
    });
    return pattern;
}

const std::string& ComputationSchemaPattern() {
    static const std::string pattern = Alternatives({
        {kTaxAuthorityHost, "/schemas/ct/comp/taxonomies/D/ct-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/comp/D/ct-D.xsd"},
        {kTaxAuthorityHost, "/schemas/ct/comp/D/ct-comp-YYYY.xsd"},
    });
    return pattern;
}

const std::string& FRSCharitiesSchemaPattern() {
    // The same location also stands in the accounts table. It has its own pattern here so that the
    // family test can tell it from the rest; a change to one entry belongs in both.
    static const std::string pattern = Alternatives({{kStandardsBodyHost, "/char/D/char-D.xsd"}});
    return pattern;
}

// Looks for marks in the file name first and falls back on the charities expression, because a
// plain "char" with a date can't be told by a fixed piece of text. For example, a location ending
// in "FRS-102-2014-09-01.xsd" holds "FRS-102" and gives the FRS family.
AccountsTaxonomyFamily AccountsTaxonomyFamilyOf(const std::string& taxonomy) {
    if (taxonomy.empty()) return AccountsTaxonomyFamily_NotRecognised;
    if (Contains(taxonomy, {"uk-gaap-full", "full-gaap-dpl"})) return AccountsTaxonomyFamily_UKGAAP;
    if (Contains(taxonomy, {"uk-ifrs-full", "full-ifrs-dpl"})) return AccountsTaxonomyFamily_UKIFRS;
    if (Contains(taxonomy, {"uk-char-full"})) return AccountsTaxonomyFamily_UKCharities;
    if (Contains(taxonomy, {"FRS-101", "FRS-102", "IFRS-2014", "frs-101-dpl", "frs-102-dpl", "frs-full-dpl",
                            "dpl-2018-frs-101", "dpl-2018-frs-102", "dpl-2018-ifrs", "dpl-2018-char"}))
        return AccountsTaxonomyFamily_FRS;
    static const std::regex charities(FRSCharitiesSchemaPattern());
    // A search, not a full match, so the location may stand inside a longer text.
    if (std::regex_search(taxonomy, charities)) return AccountsTaxonomyFamily_FRSCharities;
    return AccountsTaxonomyFamily_NotRecognised;
}

// Accepts three notations after trimming and gives the day number, or 0 when the text is blank, in
// another form or no real date. Callers have to treat 0 as no date.
long ParseFactDate(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0;
    const std::string t = text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
    int year = 0;
    int month = 0;
    int day = 0;
    std::smatch m;
    // Each form must match the whole trimmed text. In the ISO form a time after the T is accepted
    // and ignored, so "2008-04-06T00:00:00" is 6 April 2008.
    static const std::regex iso(R"((\d{4})-(\d{2})-(\d{2})(?:T.*)?)");
    // The day comes first: "06/04/2008" is 6 April, not 4 June. A dot may stand in place of either
    // slash.
    static const std::regex numeric(R"((\d{1,2})[/.](\d{1,2})[/.](\d{4}))");
    static const std::regex written(R"((\d{1,2})\s+([A-Za-z]+)\s+(\d{4}))");
    if (std::regex_match(t, m, iso)) {
        // The expressions allow at most four digits, so stoi can neither overflow nor meet a
        // non-digit.
        year = std::stoi(m[1]);
        month = std::stoi(m[2]);
        day = std::stoi(m[3]);
    } else if (std::regex_match(t, m, numeric)) {
        day = std::stoi(m[1]);
        month = std::stoi(m[2]);
        year = std::stoi(m[3]);
    } else if (std::regex_match(t, m, written)) {
        static const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                              "july",    "august",   "september", "october", "november", "december"};
        std::string name = m[2];
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Takes the full name or exactly its first three letters, in either case: "April" and
        // "APR" both give 4. Another spelling, such as "Sept", leaves the month at 0 and
        // CheckedDay then refuses the date.
        for (int i = 0; i < 12; ++i)
            if (name == kMonths[i] || (name.size() == 3 && std::string(kMonths[i]).compare(0, 3, name) == 0))
                month = i + 1;
        day = std::stoi(m[1]);
        year = std::stoi(m[3]);
    }
    return CheckedDay(year, month, day);
}

const char* AccountsContentFindingText(AccountsContentFinding finding) {
    // Without a default branch the compiler can warn when a new finding has no text. The line
    // breaks inside the texts are part of the layout shown to the user.
    switch (finding) {
        case AccountsContent_NoCompanyName:
            return "The iXBRL Accounts attached do not contain a 'Company Name' they must \nbe corrected before this "
                   "return can be produced.";
        case AccountsContent_NoPeriodStart:
            return "The iXBRL Accounts attached do not contain a 'Period Start Date' they \nmust be corrected before "
                   "this return can be produced.";
        case AccountsContent_StartBeforeApril2008:
            return "The iXBRL Accounts attached have a 'Period Start Date' which is earlier \nthan 6 April 2008, they "
                   "must be corrected before this return can be produced.";
        case AccountsContent_NoPeriodEnd:
            return "The iXBRL Accounts attached do not contain a 'Period End Date' they must \nbe corrected before "
                   "this return can be produced.";
        case AccountsContent_NoBalanceSheetDate:
            return "The iXBRL Accounts attached do not contain a 'Balance Sheet Date' they must\n be corrected before "
                   "this return can be produced.";
        case AccountsContent_NoApprovalDate:
            return "The iXBRL Accounts attached do not contain a 'Balance Sheet Date of Approval'\n they must be "
                   "corrected before this return can be produced.";
        case AccountsContent_NoDirectorApproving:
            return "The iXBRL Accounts attached do not contain the 'Name of the Director Approving\n the Balance "
                   "Sheet' they must be corrected before this return can be produced.";
        case AccountsContent_NoDormantIndicator:
            return "The iXBRL Accounts attached do not contain a 'Dormant/Non-Dormant' they must\n be corrected "
                   "before this return can be produced.";
        case AccountsContent_NoTradingIndicator:
            return "The iXBRL Accounts attached do not contain a 'Trading/Non-Trading indicator' \nthey must be "
                   "corrected before this return can be produced.";
        case AccountsContent_NoTrusteeSigningReport:
            return "The iXBRL Accounts attached do not contain a 'Name of the Trustee signing the \nReport of the "
                   "Trustees' they must be corrected before this return can be produced.";
        case AccountsContent_NoTrusteeApproving:
            return "The iXBRL Accounts attached do not contain the 'Name of the Trustee Approving\n the Balance "
                   "Sheet' they must be corrected before this return can be produced.";
        case AccountsContent_UseFRSTaxonomy:
            return "The iXBRL Accounts cover a period starting on or after 01/01/2016 and have been\n generated using "
                   "either UK GAAP or UK IFRS taxonomy.\n Please regenerate these accounts using an FRS taxonomy.";
    }
    // Reached only by a value that is none of the cases above.
    return "";
}

// Lists the findings in the order given, duplicates included. The opening and closing sentences
// are written even for an empty list, so the caller should ask for this text only when there are
// findings.
std::string AccountsContentFindingsText(const std::vector<AccountsContentFinding>& findings) {
    std::string text =
        "The Accounts attached to this Return do not pass HMRC validation and may\ncause this Return to be "
        "rejected:\n\n";
    for (AccountsContentFinding f : findings) text += std::string("- ") + AccountsContentFindingText(f) + "\n\n";
    return text + "For any assistance required in amending your Accounts please contact\nyour Accounts provider";
}

// The values are filled by position: approval date, approving person, dormant indicator, trading
// indicator. A new field or a changed order in the struct must be carried through each return
// here.
AccountsFamilyElements AccountsFamilyElementsOf(AccountsTaxonomyFamily family) {
    switch (family) {
        case AccountsTaxonomyFamily_UKGAAP:
            return {"DateApprovalAccounts", "NameDirectorSigningAccounts", "EntityDormant", "EntityTrading"};
        case AccountsTaxonomyFamily_UKIFRS:
            return {"DateAuthorisationFinancialStatementsForIssue", "ExplanationOfBodyOfAuthorisation", "EntityDormant",
                    "EntityTrading"};
        case AccountsTaxonomyFamily_UKCharities: return {"", "", "EntityDormant", "EntityTrading"};
        // Both FRS families share one set, whose dormant and trading names differ from those of
        // the three older families.
        case AccountsTaxonomyFamily_FRS:
        case AccountsTaxonomyFamily_FRSCharities:
            return {"", "DirectorSigningFinancialStatements", "EntityDormantTruefalse", "EntityTradingStatus"};
        case AccountsTaxonomyFamily_NotRecognised: break;
    }
    return {"", "", "", ""};
}
