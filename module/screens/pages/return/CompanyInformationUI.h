#pragma once
// The company information screen: the headless form of the suite's company information screen
// (`CompanyInformationWrapper`), its runner for the page dispatcher (page id 1) and the menu command 19000.

#include <cstdint>
#include <string>

#include "forms/forms.h"
#include "windows/windows.h"

inline constexpr int kCompanyInformationDialog = 19000;
inline constexpr long kCompanyInformationMenuCommand = 19000;

// Field ids of the screen.
inline constexpr long kCIFieldNameChoice = 19001;
inline constexpr long kCIFieldRegisteredName = 19002;
inline constexpr long kCIFieldBusinessName = 19003;
inline constexpr long kCIFieldTradingName = 19004;
inline constexpr long kCIFieldRegistrationNumber = 19005;
inline constexpr long kCIFieldTaxReference = 19006;
inline constexpr long kCIFieldAddress1 = 19007;  // to 19012 for the six lines
inline constexpr long kCIFieldAddressOnReturn = 19013;
inline constexpr long kCIFieldTypeCode = 19014;
// The Northern Ireland answers of the return's company information (boxes 5 to 8).
inline constexpr long kCIFieldNITradingActivity = 19015;
inline constexpr long kCIFieldNISME = 19016;
inline constexpr long kCIFieldNIEmployer = 19017;
inline constexpr long kCIFieldNISpecialCircumstances = 19018;

// What the screen shows of a CTAP's company information.
struct CompInfoWrapper {
    std::string registered_name;
    std::string business_name;
    std::string trading_name;
    std::string registration_number;
    std::string tax_reference;  // tax district followed by the tax reference
    std::string address[6];
    std::uint16_t name_choice = 29;
    std::uint16_t address_choice = 31;
    std::int32_t type_code = 0;
    bool ni_trading_activity = false;
    bool ni_sme = false;
    bool ni_employer = false;
    bool ni_special_circumstances = false;
};

// The screen of one CTAP of the client's period. `ShowCompanyInformation` runs it and, on OK, stores the choices
// through CompanyInformationDataAccess: the company type is set from the type code, the page is stored, the CT200
// reference copied and the CTAP recomputed.
class CompanyInformationWrapper : public fp_FORM {
public:
    CompanyInformationWrapper(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo);

    // Runs the screen on the record; true when the person confirmed with OK and the choices were stored.
    bool ShowCompanyInformation(HWND parent, HWND owner, CompInfoWrapper& record);

    // A type code above 10 is refused where it is keyed and when the form is left.
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override;

    fp_COMBO_FIELD name_choice{kCIFieldNameChoice, 40};
    fp_STRING_FIELD registered_name{kCIFieldRegisteredName, 122, FP_FLAG_PROTECT};
    fp_STRING_FIELD business_name{kCIFieldBusinessName, 122, FP_FLAG_PROTECT};
    fp_STRING_FIELD trading_name{kCIFieldTradingName, 122, FP_FLAG_PROTECT};
    fp_STRING_FIELD registration_number{kCIFieldRegistrationNumber, 20, FP_FLAG_PROTECT};
    fp_STRING_FIELD tax_reference{kCIFieldTaxReference, 10, FP_FLAG_PROTECT};
    fp_STRING_FIELD address1{kCIFieldAddress1, 40, FP_FLAG_PROTECT};
    fp_STRING_FIELD address2{kCIFieldAddress1 + 1, 40, FP_FLAG_PROTECT};
    fp_STRING_FIELD address3{kCIFieldAddress1 + 2, 40, FP_FLAG_PROTECT};
    fp_STRING_FIELD address4{kCIFieldAddress1 + 3, 40, FP_FLAG_PROTECT};
    fp_STRING_FIELD address5{kCIFieldAddress1 + 4, 40, FP_FLAG_PROTECT};
    fp_STRING_FIELD address6{kCIFieldAddress1 + 5, 40, FP_FLAG_PROTECT};
    fp_TICK_FIELD address_on_return{kCIFieldAddressOnReturn};
    fp_INTEGER_FIELD type_code{kCIFieldTypeCode, 2};
    fp_TICK_FIELD ni_trading_activity{kCIFieldNITradingActivity};
    fp_TICK_FIELD ni_sme{kCIFieldNISME};
    fp_TICK_FIELD ni_employer{kCIFieldNIEmployer};
    fp_TICK_FIELD ni_special_circumstances{kCIFieldNISpecialCircumstances};

private:
    std::uint32_t client_no_;
    std::uint32_t period_id_;
    int ctap_no_;
};

// Page id 1 and menu command 19000: the company information of the CTAP number (1-4). False when the CTAP has no
// return record or the person cancelled. Every CTAP is read again afterwards.
bool ShowCompanyInformation(int ctapNo, HWND parent, HWND owner);

// The menu command 19000 handler for the shell's command table: the company information of the CTAP the page
// screens work on (g_CurrentCTAPCode). 1 when the person confirmed, else 0.
int JumpCompanyInformation(HWND window, int reserved);
