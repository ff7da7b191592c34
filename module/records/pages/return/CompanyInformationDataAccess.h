#pragma once
// The company information page (record type 5 of the page data table): which business name and whether the
// address go on the return, the company type, and the Northern Ireland answers. The names, registration number,
// tax reference, address and CTAP dates are rebuilt from the business objects, the practice manager and the
// accounting period at every read.
//
// The class has no state of its own: the page's record image, its per-CTAP caches and the module-wide loaded flag
// are shared by every object, so objects are built on the stack wherever the company details are needed.

#include <cstdint>
#include <string>

inline constexpr std::uint16_t kCompanyInformationRecordType = 5;

// Name choices: which business name goes on the return.
inline constexpr std::uint16_t kNameChoiceBusinessName = 27;
inline constexpr std::uint16_t kNameChoiceTradingName = 28;
inline constexpr std::uint16_t kNameChoiceCompanyName = 29;
// Address choices: 30 the address goes on the return, 31 it does not.
inline constexpr std::uint16_t kAddressOnReturn = 30;
inline constexpr std::uint16_t kAddressNotOnReturn = 31;

// Stores the Northern Ireland answers (fields 208 to 211) of the company information page of a client's period that
// need not be loaded (the practice import); the page's other stored choices as a new client's. False when the store
// failed (reported by the store).
[[nodiscard]] bool StoreCompanyInformationNorthernIrelandOf(std::uint32_t clientNo, std::uint32_t periodId,
                                                            std::int32_t code, bool tradingActivity, bool sme,
                                                            bool employer, bool specialCircumstances);

class CompanyInformationDataAccess {
public:
    CompanyInformationDataAccess() = default;
    CompanyInformationDataAccess(const CompanyInformationDataAccess&) {}
    CompanyInformationDataAccess& operator=(const CompanyInformationDataAccess&) { return *this; }
    virtual ~CompanyInformationDataAccess() = default;

    // Reads the page for the CTAP code into its return record; with force false a loaded block is rebuilt from
    // the CTAP's cache of the stored choices. 1.
    int CT600Read_CompanyInformation(int code, bool force);
    // A forced read of every CTAP of the current accounting period; nothing without one.
    void CT600Read_CompanyInformation_AllCTAPs();
    // Stores the CTAP's block as record type 5 (deleting it when every stored field is empty); after a store the
    // block's loaded flag and the module-wide flag are cleared.
    [[nodiscard]] bool CT600Save_CompanyInformation(int code);
    // Makes the CTAP current, stores it, copies the CT200 reference into the CTAP's result record and recomputes
    // the CTAP. 1.
    int CT600Write_CompanyInformation(int code);
    // Company type 17 when the type code is 2, else 0; then stores the page.
    void CT600Check_CompanyType(int code);
    // Takes at most 40 characters of the text as the tax-reference work text and normalises it: true when it
    // begins with a ten-character reference followed by a separator.
    bool ValidateShortTaxDistTest(const std::string& text);
    // The loaded client's corporation-tax reference split as the page splits it: the office prefix (the
    // period's own prefix when it has one) and the two five-character halves. The page's image and work text
    // are left as they were.
    void SplitClientTaxReference(std::string* officePrefix, std::string* district, std::string* reference);

private:
    void SetupCompInfoStructures(int code, bool force);
    void SetupBusinessNames();
    void SetupRegistrationNumber();
    std::string GetCompanyRegNo(long clientNo, unsigned char kind);
    void SetupTaxReference(int code);
    void StripLeadingSpaces();
    bool ValidateShortTaxDist();
    char* StripTaxRef(char* out);
    int GetTaxRefSize(char* text);
    void StoreTaxRef(char* stripped, bool shortDistrict);
    char* ChkInvalidTaxRef(char* stripped, char* prefix, int shortDistrict);
    void SetupCT200Reference(int code);
    void SetupAddress(int code);
    void SetupCTAPDates(int code);
};

// True while the company information read since the last store is in hand (cleared at module start).
bool IsCompanyInformationLoaded();
// Module start: clears the page's record image, caches and loaded flag.
void ResetCompanyInformationState();
// The tax-reference work text as the last read or check left it.
const char* GetTaxReferenceWorkText();
