/*
 * Fills and stores the company information page of a CTAP. A read builds one module-wide image
 * step by step from the stored record, the client's name, number, tax reference and address and
 * the CTAP's dates, then copies it into the CTAP's return block. A save goes the other way, from
 * block to image to record. The tax reference is split in a shared work text, so the steps depend
 * on their order and on what the last call left in the module's state.
 */
#include "records/pages/return/CompanyInformationDataAccess.h"

#include <cstdlib>
#include <optional>
#include <cstring>

#include "bustax/ctaxlog.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "companyinfo/CompanyDetails.h"
#include "records/pages/framework/PageRecords.h"
#include "practice/addressbook.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/BusinessObjects.h"
#include "records/client/ClientAddressTables.h"

namespace {

constexpr const char* kSource = "CompanyInformationDataAccess.cpp";
constexpr std::size_t kWorkTextChars = 40;

// The field table holds addresses inside this image, so whatever is to be stored must be placed
// here first, and a read for one CTAP replaces the values of another.
CT600CompanyInformation g_Image{};
// The page of each CTAP as it was read from the record, before the name, address and dates are
// filled in; a read served from here still runs those later steps.
PerCTAPCache<CT600CompanyInformation> g_Cache;
bool g_Loaded = false;
char g_WorkText[kWorkTextChars + 1] = {};
// The office prefix that the work text gave (first three characters of a 13- or 14-character reference).
char g_WorkPrefix[4] = {};

// Field number, width, type and place of each stored field; the empty row ends the table. The
// company name, registration number, address lines and CTAP dates have no row and so are not
// stored with the page.
const FAC_ROW kFields[] = {
    {200, 2, kFacNumber, &g_Image.name_choice},
    {201, 4, kFacText, g_Image.tax_office_prefix},
    {202, 6, kFacText, g_Image.tax_district},
    {203, 6, kFacText, g_Image.tax_reference},
    {204, 2, kFacNumber, &g_Image.address_choice},
    {205, 4, kFacNumber, &g_Image.company_type},
    {206, 4, kFacNumber, &g_Image.company_kind},
    {207, 4, kFacNumber, &g_Image.further_choice},
    {208, 1, kFacNumber, &g_Image.ni_trading_activity},
    {209, 1, kFacNumber, &g_Image.ni_employer},
    {210, 1, kFacNumber, &g_Image.ni_sme},
    {211, 1, kFacNumber, &g_Image.ni_special_circumstances},
    {},
};

bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '/'; }

// Copies a fixed-width text field of `sourceWidth` bytes into `dest` (`destSize` bytes): it stops at the field's
// terminator or its width, never splits a character, and always terminates.
void CopyField(char* dest, std::size_t destSize, const unsigned char* source, std::size_t sourceWidth) {
    // The source need not be terminated within its width. destSize must be at least 1, as one byte
    // is kept back for the terminator.
    const char* s = reinterpret_cast<const char*>(source);
    const std::size_t length = strnlen(s, sourceWidth);
    const std::size_t n = recordstore::fac::Utf8Cut(s, length, destSize - 1);
    std::memset(dest, 0, destSize);
    std::memcpy(dest, s, n);
}

// The six address fields of an address record: their positions and widths.
constexpr std::size_t kAddressOffsets[6] = {0, 41, 82, 123, 149, 170};
// Each field starts where the one before it ends (123 + 26 = 149), and the last ends at 170 + 9 =
// 179, so an address record must have at least 179 bytes.
constexpr std::size_t kAddressWidths[6] = {41, 41, 41, 26, 21, 9};

// Fills the first six address entries of the current client; SetupAddress uses the six after them
// as a fallback.
void AddressIntoClient(const unsigned char* record) {
    for (int i = 0; i < 6; ++i)
        CopyField(g_CTaxCurrency.address[i], sizeof g_CTaxCurrency.address[i], record + kAddressOffsets[i],
                  kAddressWidths[i]);
}

// The practice manager's client-services link: while it is on, the address and the company number are looked up
// in its address book and company records.
bool PracticeManagerLinkOn() {
    const unsigned char* bridge = GetPracticeManagerBridge();
    return bridge != nullptr && bridge[6] != 0;
}

}  // namespace

bool IsCompanyInformationLoaded() { return g_Loaded; }

bool StoreCompanyInformationNorthernIrelandOf(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                                              bool tradingActivity, bool sme, bool employer, bool specialCircumstances) {
    // The field table is over the page's image: the image is put back as it was after the store.
    const CT600CompanyInformation kept = g_Image;
    // Starting from a blank image sends the other fields out at their defaults instead of with the
    // values of the page being worked on.
    g_Image = CT600CompanyInformation{};
    g_Image.ni_trading_activity = tradingActivity ? 1 : 0;
    g_Image.ni_sme = sme ? 1 : 0;
    g_Image.ni_employer = employer ? 1 : 0;
    g_Image.ni_special_circumstances = specialCircumstances ? 1 : 0;
    const PageStore op =
        WritePageRecordOf(clientNo, periodId, kCompanyInformationRecordType, code, 0, kFields, kSource);
    g_Image = kept;
    return op != PageStore::Failed;
}

void ResetCompanyInformationState() {
    g_Image = CT600CompanyInformation{};
    g_Cache.ClearAll();
    g_Loaded = false;
    std::memset(g_WorkText, 0, sizeof g_WorkText);
}

// Points into the shared buffer: the text changes with the next read or validation, so a caller
// that needs it longer must copy it.
const char* GetTaxReferenceWorkText() { return g_WorkText; }

// The order matters. SetupTaxReference fills the three parts that SetupCT200Reference copies into
// the CTAP's result, and both SetupCompInfoStructures and SetupAddress test the block's loaded
// flag as an earlier read left it, so the flag is set after them.
int CompanyInformationDataAccess::CT600Read_CompanyInformation(int code, bool force) {
    SetupCompInfoStructures(code, force);
    SetupBusinessNames();
    SetupRegistrationNumber();
    SetupTaxReference(code);
    SetupCT200Reference(code);
    SetupAddress(code);
    SetupCTAPDates(code);
    if (CT600Struct* r = GetCT600StructForCTAP(code); r != nullptr) {
        r->company_information = g_Image;
        // The copy above also overwrites the flag, so it is set afterwards.
        r->company_information.loaded = 1;
    }
    g_Loaded = true;
    return 1;
}

void CompanyInformationDataAccess::CT600Read_CompanyInformation_AllCTAPs() {
    if (g_CTaxCurrency.account_period == nullptr) return;
    const int count = g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    // CTAP numbers start at 1. Each read is forced, so the cache is not used, and the image is
    // left holding the last CTAP read.
    for (int n = 1; n <= count && n <= kMaxCTAPsPerPeriod; ++n)
        CT600Read_CompanyInformation(
            static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n))), true);
}

bool CompanyInformationDataAccess::CT600Save_CompanyInformation(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    // Without a block there is nothing to save, which counts as success.
    if (r == nullptr) return true;
    g_Image = r->company_information;
    const PageStore op = WritePageRecord(kCompanyInformationRecordType, code, 0, kFields, kSource);
    if (IsStored(op)) {
        // With the flag cleared, the next read goes to the stored record instead of the cache,
        // which still holds the page from before this save.
        r->company_information.loaded = 0;
        g_Loaded = false;
    }
    return op != PageStore::Failed;
}

// Both current-CTAP globals are set before the store and the recomputation. The save leaves the
// block's page in the image, from which SetupCT200Reference then takes the reference. The answer
// is 1 only when the store and the recomputation both succeed.
int CompanyInformationDataAccess::CT600Write_CompanyInformation(int code) {
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    bool stored = CT600Save_CompanyInformation(code);
    SetupCT200Reference(code);
    if (!RecomputeCTAPAfterPageSave(code, stored)) stored = false;
    return stored ? 1 : 0;
}

void CompanyInformationDataAccess::CT600Check_CompanyType(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    // Kind 2 makes the company close investment holding; any other kind resets the type to 0,
    // whatever it was before.
    r->company_information.company_type = r->company_information.company_kind == 2 ? kCompanyTypeCloseInvestmentHolding : 0;
    // Without write access the type is kept in the block only (its loaded flag stays, so nothing rereads the page).
    if (!write_access()) return;
    // The store has shown what it could not write; the block keeps the type and its loaded flag for the next save.
    if (!CT600Save_CompanyInformation(code)) CTaxLog::Write("CT600Check_CompanyType: the page could not be stored\n");
}

// The text replaces the shared work text, and its padded form stays there after the call for
// GetTaxReferenceWorkText.
bool CompanyInformationDataAccess::ValidateShortTaxDistTest(const std::string& text) {
    strncpy2(g_WorkText, text.c_str(), static_cast<int>(sizeof g_WorkText));
    return ValidateShortTaxDist();
}

void CompanyInformationDataAccess::SetupCompInfoStructures(int code, bool force) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    CT600CompanyInformation* cache = g_Cache.For(code);
    // An unforced call for a loaded block takes the cached page and does not touch the record; for
    // a code without a cache the image stays as it is.
    if (!force && r != nullptr && r->company_information.loaded == 1) {
        if (cache != nullptr) g_Image = *cache;
        return;
    }
    // The image is shared by all CTAPs, so it is cleared first: a field that the read does not
    // fill would otherwise keep another CTAP's value.
    g_Image = CT600CompanyInformation{};
    if (cache != nullptr) *cache = CT600CompanyInformation{};
    ReadPageRecord(kCompanyInformationRecordType, code, 0, kFields, kSource);
    if (cache != nullptr) *cache = g_Image;
}

void CompanyInformationDataAccess::SetupBusinessNames() {
    // A choice outside the range falls back to the company name, so the default case below is that
    // choice alone.
    if (g_Image.name_choice < kNameChoiceBusinessName || g_Image.name_choice > kNameChoiceCompanyName)
        g_Image.name_choice = kNameChoiceCompanyName;
    const std::optional<CCompanyBusinessName> names = taxdata::bo::GetCompanyBusinessName(g_CTaxCurrency.client_ref);
    if (!names) return;
    std::string name;
    switch (g_Image.name_choice) {
        case kNameChoiceBusinessName: name = names->GetBusinessName(); break;
        case kNameChoiceTradingName: name = names->GetTradingName(0, false); break;
        default:
            name = names->GetRegisteredName();
            // A client without a registered name is shown under its business name.
            if (name.empty()) name = names->GetBusinessName();
            break;
    }
    strncpy2(g_Image.company_name, name.c_str(), static_cast<int>(sizeof g_Image.company_name));
}

void CompanyInformationDataAccess::SetupRegistrationNumber() {
    // With the link off or no client selected, the number already in the image is left alone.
    if (!PracticeManagerLinkOn() || g_CTaxCurrency.client_no == 0) return;
    const std::string number = GetCompanyRegNo(static_cast<long>(g_CTaxCurrency.client_no), kClientKindCompany);
    strncpy2(g_Image.registration_number, number.c_str(), static_cast<int>(sizeof g_Image.registration_number));
}

std::string CompanyInformationDataAccess::GetCompanyRegNo(long clientNo, unsigned char kind) {
    return companyinfo::GetCompanyNumber(PMCO_INT_REF{kind, static_cast<std::uint32_t>(clientNo)});
}

// Splits the client's reference into office prefix, district and reference. For "123/12345/67890"
// the stripped text has 13 characters, giving 123, 12345 and 67890; "12345 67890" has 10 and gives
// no prefix. A prefix held in the period data wins over one found in the text.
void CompanyInformationDataAccess::SetupTaxReference(int /*code*/) {
    strncpy2(g_WorkText, g_PeriodData.client_text_300, static_cast<int>(sizeof g_WorkText));
    char periodPrefix[4] = {};
    strncpy2(periodPrefix, g_PeriodData.field_10, static_cast<int>(sizeof periodPrefix));
    const bool periodGivesPrefix = periodPrefix[0] != '\0';
    if (periodGivesPrefix) std::memcpy(g_Image.tax_office_prefix, periodPrefix, sizeof periodPrefix);

    if (g_WorkText[0] == '\0') {
        if (!periodGivesPrefix) std::memset(g_Image.tax_office_prefix, 0, sizeof g_Image.tax_office_prefix);
        std::memset(g_Image.tax_district, 0, sizeof g_Image.tax_district);
        std::memset(g_Image.tax_reference, 0, sizeof g_Image.tax_reference);
        return;
    }
    // This must come before the stripping: it needs the separators to judge positions, and the
    // zeros it adds count towards the length tested below.
    const bool shortDistrict = ValidateShortTaxDist();
    char stripped[kWorkTextChars + 1] = {};
    StripTaxRef(stripped);
    const int n = GetTaxRefSize(stripped);
    std::memset(g_WorkPrefix, 0, sizeof g_WorkPrefix);
    // Thirteen characters are ambiguous: normally three of prefix and ten of reference, but with
    // the short-district flag ten of reference and a tail. Only the first form yields a prefix.
    if ((n == 13 && !shortDistrict) || n >= 14) {
        strncpy2(g_WorkPrefix, stripped, static_cast<int>(sizeof g_WorkPrefix));
        StoreTaxRef(stripped, shortDistrict);
    } else if (n == 10 || n == 13) {
        StoreTaxRef(stripped, shortDistrict);
    } else {
        ChkInvalidTaxRef(stripped, g_WorkPrefix, shortDistrict ? 1 : 0);
    }
    // The work prefix is blank unless the branch for a prefixed reference filled it, so this also
    // clears a prefix left from the stored record.
    if (!periodGivesPrefix) std::memcpy(g_Image.tax_office_prefix, g_WorkPrefix, sizeof g_WorkPrefix);
}

void CompanyInformationDataAccess::SplitClientTaxReference(std::string* officePrefix, std::string* district,
                                                           std::string* reference) {
    // SetupTaxReference works on module state, so the image, work text and work prefix are saved
    // here and put back at the end; a page being worked on is left undisturbed. The three result
    // pointers must not be null.
    const CT600CompanyInformation image = g_Image;
    char workText[sizeof g_WorkText];
    char workPrefix[sizeof g_WorkPrefix];
    std::memcpy(workText, g_WorkText, sizeof workText);
    std::memcpy(workPrefix, g_WorkPrefix, sizeof workPrefix);
    // The code is ignored by SetupTaxReference, so 0 will do.
    SetupTaxReference(0);
    const auto text = [](const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); };
    *officePrefix = text(g_Image.tax_office_prefix, sizeof g_Image.tax_office_prefix);
    *district = text(g_Image.tax_district, sizeof g_Image.tax_district);
    *reference = text(g_Image.tax_reference, sizeof g_Image.tax_reference);
    g_Image = image;
    std::memcpy(g_WorkText, workText, sizeof workText);
    std::memcpy(g_WorkPrefix, workPrefix, sizeof workPrefix);
}

void CompanyInformationDataAccess::StripLeadingSpaces() {
    std::size_t skip = 0;
    while (g_WorkText[skip] == ' ') ++skip;
    // The extra byte moves the terminator along; a text of spaces alone becomes empty.
    if (skip > 0) std::memmove(g_WorkText, g_WorkText + skip, std::strlen(g_WorkText + skip) + 1);
}

// Pads a one- or two-character office prefix to three in the work text and tells whether a
// separator stands at position 10 or 11. "1/12345/67890" becomes "001/12345/67890", which strips
// to the 13 characters of a prefixed reference.
bool CompanyInformationDataAccess::ValidateShortTaxDist() {
    if (g_WorkText[0] == ' ') StripLeadingSpaces();
    std::string text = g_WorkText;
    bool shortDistrict = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsSeparator(text[i])) continue;
        if (i == 1 || i == 2) {
            text.insert(0, i == 1 ? "00" : "0");
            i += i == 1 ? 2 : 1;  // the separator moved on with the padding
        }
        // Positions are those of the padded text. "1234567890 A01" has its separator at 10, so its
        // 13 stripped characters are split from the start into 12345 and 67890, and A01 is
        // dropped.
        if (i == 10 || i == 11) shortDistrict = true;
    }
    // The padded text stays within the work text's 40 characters.
    strncpy2(g_WorkText, text.c_str(), static_cast<int>(sizeof g_WorkText));
    return shortDistrict;
}

// The buffer must take 41 bytes: up to 40 characters and the terminator.
char* CompanyInformationDataAccess::StripTaxRef(char* out) {
    std::size_t n = 0;
    for (const char* p = g_WorkText; *p != '\0' && n < kWorkTextChars; ++p)
        if (!IsSeparator(*p)) out[n++] = *p;
    out[n] = '\0';
    return out;
}

int CompanyInformationDataAccess::GetTaxRefSize(char* text) { return static_cast<int>(std::strlen(text)); }

void CompanyInformationDataAccess::StoreTaxRef(char* stripped, bool shortDistrict) {
    const std::string text = stripped;
    const std::size_t n = text.size();
    // This test must stay the same as the one in SetupTaxReference that takes the prefix, or the
    // prefix would be skipped without being kept, or be read as part of the district.
    const std::size_t start = ((n == 13 && !shortDistrict) || n >= 14) ? 3 : 0;
    // The bounds are tested first because substr throws when the start lies beyond the end.
    // Characters after the tenth from the start are dropped.
    const std::string district = start < n ? text.substr(start, 5) : std::string();
    const std::string reference = start + 5 < n ? text.substr(start + 5, 5) : std::string();
    strncpy2(g_Image.tax_district, district.c_str(), static_cast<int>(sizeof g_Image.tax_district));
    strncpy2(g_Image.tax_reference, reference.c_str(), static_cast<int>(sizeof g_Image.tax_reference));
}

// Keeps what it can of an incomplete reference: "1234567" gives district 12345 and reference 67.
// The prefix is cleared, and the text comes back unchanged.
char* CompanyInformationDataAccess::ChkInvalidTaxRef(char* stripped, char* prefix, int /*shortDistrict*/) {
    std::memset(prefix, 0, 4);
    // Any length other than a full reference is split from its start: its first ten characters at most.
    const std::string text = stripped;
    strncpy2(g_Image.tax_district, text.substr(0, 5).c_str(), static_cast<int>(sizeof g_Image.tax_district));
    const std::string reference = text.size() > 5 ? text.substr(5, 5) : std::string();
    strncpy2(g_Image.tax_reference, reference.c_str(), static_cast<int>(sizeof g_Image.tax_reference));
    return stripped;
}

// Copies from the image, so SetupTaxReference or a save must have filled it for this CTAP first.
void CompanyInformationDataAccess::SetupCT200Reference(int code) {
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return;
    strncpy2(result->field_10, g_Image.tax_office_prefix, static_cast<int>(sizeof result->field_10));
    strncpy2(result->field_11, g_Image.tax_district, static_cast<int>(sizeof result->field_11));
    strncpy2(result->field_12, g_Image.tax_reference, static_cast<int>(sizeof result->field_12));
}

// With the link on, the client's address comes from the address book, with a fallback when all six
// entries are still empty. With the link off only the address choice is put in order.
void CompanyInformationDataAccess::SetupAddress(int code) {
    if (PracticeManagerLinkOn()) {
        if (g_CTaxCurrency.client_no != 0) {
            if (unsigned char* record = GetClientAddress(g_CTaxCurrency.client_no, 0, kClientKindCompany)) {
                AddressIntoClient(record);
                // The caller owns the record the lookup returns and frees it once its fields are
                // copied.
                std::free(record);
            }
        }
        bool empty = true;
        for (int i = 0; i < 6; ++i) empty = empty && g_CTaxCurrency.address[i][0] == '\0';
        if (empty) {
            const CT600Struct* r = GetCT600StructForCTAP(code);
            // This is the state before the current read: a page not yet loaded gets the default
            // address, a loaded one the second set of six entries.
            const bool loaded = r != nullptr && r->company_information.loaded == 1;
            if (!loaded) {
                if (unsigned char* record = GetDefaultAddress(g_CTaxCurrency.client_no, 0, kClientKindCompany,
                                                              GetTkConf())) {
                    AddressIntoClient(record);
                    std::free(record);
                }
            } else {
                for (int i = 0; i < 6; ++i)
                    std::memcpy(g_CTaxCurrency.address[i], g_CTaxCurrency.address[i + 6], sizeof g_CTaxCurrency.address[i]);
            }
        }
        for (int i = 0; i < 6; ++i)
            CopyField(g_Image.address[i], sizeof g_Image.address[i],
                      reinterpret_cast<const unsigned char*>(g_CTaxCurrency.address[i]), sizeof g_CTaxCurrency.address[i]);
    }
    // Any unknown choice counts as leaving the address off the return.
    if (g_Image.address_choice != kAddressOnReturn && g_Image.address_choice != kAddressNotOnReturn)
        g_Image.address_choice = kAddressNotOnReturn;
}

// The dates are taken afresh at every read, so a changed period shows without the page being
// stored again.
void CompanyInformationDataAccess::SetupCTAPDates(int code) {
    g_Image.ctap_start.SetDay(static_cast<std::int32_t>(GetCTAPStartDate(code)));
    g_Image.ctap_end.SetDay(static_cast<std::int32_t>(GetCTAPEndDate(code)));
}
