/*
 * Carries a CTAP's company information from its return record to a form and back. The free
 * function ShowCompanyInformation reads the page, gathers names, references and choices into a
 * CompInfoWrapper and hands it to the form's method of the same name. That method fills the
 * fields, runs the form and, on OK, copies the editable answers to the wrapper, then to the return
 * record, and stores them through CompanyInformationDataAccess. Names, address lines and
 * references are protected fields and are not copied back. JumpCompanyInformation enters the same
 * path from the shared current CTAP code.
 */
#include "screens/pages/return/CompanyInformationUI.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "taxdata/BusinessObjects.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Company Information";

const fp_DIALOG_REGISTRATION kDialog{{kCompanyInformationDialog,
                                      kTitle,
                                      {{kCIFieldNameChoice, "Name on return"},
                                       {kCIFieldRegisteredName, "Company name"},
                                       {kCIFieldBusinessName, "Business name"},
                                       {kCIFieldTradingName, "Trading name"},
                                       {kCIFieldRegistrationNumber, "Company registration number"},
                                       {kCIFieldTaxReference, "Tax reference"},
                                       {kCIFieldAddress1, "Address line 1"},
                                       {kCIFieldAddress1 + 1, "Address line 2"},
                                       {kCIFieldAddress1 + 2, "Address line 3"},
                                       {kCIFieldAddress1 + 3, "Address line 4"},
                                       {kCIFieldAddress1 + 4, "Address line 5"},
                                       {kCIFieldAddress1 + 5, "Address line 6"},
                                       {kCIFieldAddressOnReturn, "Show the address on the return"},
                                       {kCIFieldTypeCode, "Company type code"},
                                       {kCIFieldNITradingActivity, "Northern Ireland trading activity"},
                                       {kCIFieldNISME, "Northern Ireland SME"},
                                       {kCIFieldNIEmployer, "Northern Ireland employer"},
                                       {kCIFieldNISpecialCircumstances, "Northern Ireland special circumstances"}}}};

constexpr long kTypeCodeLimit = 10;  // the return's company "Type" box takes codes below 11

// Both ends are accepted: 0 and 10 pass, while -1 and 11 are refused with a message. The message
// is given here so that the field check and the form check word it alike.
bool TypeCodeAccepted(long code) {
    if (code >= 0 && code <= kTypeCodeLimit) return true;
    wp_messagebox(kTitle, "^eThe company type code must be from 0 to 10");
    return false;
}

}  // namespace


// The client and period are kept so that the store can confirm they are still the loaded ones.
// Each mapping ties a text in the list to the code that is stored for it.
CompanyInformationWrapper::CompanyInformationWrapper(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo)
    : fp_FORM(kCompanyInformationDialog), client_no_(clientNo), period_id_(periodId), ctap_no_(ctapNo) {
    name_choice.add_mapping("Company name", kNameChoiceCompanyName);
    name_choice.add_mapping("Business name", kNameChoiceBusinessName);
    name_choice.add_mapping("Trading name", kNameChoiceTradingName);
}

long CompanyInformationWrapper::field_exit(long field, unsigned long*, int exitCode, bool&) {
    // Leaving the field because the form is closing is passed over, as form_exit makes the same
    // check and the person would otherwise be told twice.
    if (field == kCIFieldTypeCode && exitCode != FP_EXIT_FORM && !TypeCodeAccepted(type_code.get()))
        return kCIFieldTypeCode;
    return 0;
}

long CompanyInformationWrapper::form_exit() { return TypeCodeAccepted(type_code.get()) ? 0 : kCIFieldTypeCode; }

// The window handles are not used. The record goes in with the values to show and, once OK is
// accepted, comes out with the choices made.
bool CompanyInformationWrapper::ShowCompanyInformation(HWND, HWND, CompInfoWrapper& record) {
    name_choice.set(record.name_choice);
    registered_name.set(record.registered_name);
    business_name.set(record.business_name);
    trading_name.set(record.trading_name);
    registration_number.set(record.registration_number);
    tax_reference.set(record.tax_reference);
    // The six address lines are separate fields; the array of pointers lets them be filled by
    // index from the record.
    fp_STRING_FIELD* lines[6] = {&address1, &address2, &address3, &address4, &address5, &address6};
    for (int i = 0; i < 6; ++i) lines[i]->set(record.address[i]);
    address_on_return.set(record.address_choice == kAddressOnReturn);
    type_code.set(record.type_code);
    ni_trading_activity.set(record.ni_trading_activity);
    ni_sme.set(record.ni_sme);
    ni_employer.set(record.ni_employer);
    ni_special_circumstances.set(record.ni_special_circumstances);

    // On Cancel neither the caller's record nor the return record has been touched.
    if (!process()) return false;
    // The form does not close on a code out of range; a second check keeps a bad value from being stored.
    if (type_code.get() < 0 || type_code.get() > kTypeCodeLimit) return false;

    // With nothing chosen in the list the value is not above zero, and the company name is stored
    // as the choice.
    record.name_choice = static_cast<std::uint16_t>(name_choice.get() > 0 ? name_choice.get() : kNameChoiceCompanyName);
    record.address_choice = address_on_return.get() ? kAddressOnReturn : kAddressNotOnReturn;
    record.type_code = static_cast<std::int32_t>(type_code.get());
    record.ni_trading_activity = ni_trading_activity.get();
    record.ni_sme = ni_sme.get();
    record.ni_employer = ni_employer.get();
    record.ni_special_circumstances = ni_special_circumstances.get();

    const int code = static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctap_no_)));
    CT600Struct* r = GetCT600StructForCTAP(code);
    // The return record belongs to the client and period now loaded. If either differs from those
    // the form was made for, nothing is stored, so the answers cannot land on another client's
    // return.
    if (r == nullptr || client_no_ != g_CTaxCurrency.client_no || period_id_ != g_CTaxCurrency.period_id) return false;
    // The two calls below are given the CTAP code and not the record, so the answers have to be in
    // the return record before they run.
    r->company_information.name_choice = record.name_choice;
    r->company_information.address_choice = record.address_choice;
    r->company_information.company_kind = record.type_code;
    r->company_information.ni_trading_activity = record.ni_trading_activity ? 1 : 0;
    r->company_information.ni_sme = record.ni_sme ? 1 : 0;
    r->company_information.ni_employer = record.ni_employer ? 1 : 0;
    r->company_information.ni_special_circumstances = record.ni_special_circumstances ? 1 : 0;
    CompanyInformationDataAccess access;
    // The company type is settled from the new type code before the page is written, so that the
    // stored page carries both.
    access.CT600Check_CompanyType(code);
    access.CT600Write_CompanyInformation(code);
    return true;
}

// Answers false without opening the form when the CTAP has no return record.
bool ShowCompanyInformation(int ctapNo, HWND parent, HWND owner) {
    const int code = static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    CompanyInformationDataAccess access;
    // Read again before the form is filled, so that the fields start from the stored page.
    access.CT600Read_CompanyInformation(code, false);

    CompInfoWrapper record;
    // If no names are found for the client, the three name fields are shown empty and the rest of
    // the form still works.
    if (const std::optional<CCompanyBusinessName> names = taxdata::bo::GetCompanyBusinessName(g_CTaxCurrency.client_ref)) {
        record.registered_name = names->GetRegisteredName();
        record.business_name = names->GetBusinessName();
        record.trading_name = names->GetTradingName(0, false);
    }
    const CT600CompanyInformation& block = r->company_information;
    record.registration_number = block.registration_number;
    // District and reference are joined with nothing between them: 123 and 45678 show as 12345678.
    record.tax_reference = std::string(block.tax_district) + block.tax_reference;
    for (int i = 0; i < 6; ++i) record.address[i] = block.address[i];
    record.name_choice = block.name_choice;
    record.address_choice = block.address_choice;
    record.type_code = block.company_kind;
    // Only a stored 1 shows as ticked. On OK the four Northern Ireland answers are written back as
    // 1 or 0, so another stored value becomes 0 if its box is left unticked.
    record.ni_trading_activity = block.ni_trading_activity == 1;
    record.ni_sme = block.ni_sme == 1;
    record.ni_employer = block.ni_employer == 1;
    record.ni_special_circumstances = block.ni_special_circumstances == 1;

    bool confirmed = false;
    {
        CompanyInformationWrapper screen(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, ctapNo);
        confirmed = screen.ShowCompanyInformation(parent, owner, record);
    }
    // Runs after Cancel too, and once the form has gone, so the return records of the CTAPs are
    // brought back in line with what is stored.
    access.CT600Read_CompanyInformation_AllCTAPs();
    return confirmed;
}

int JumpCompanyInformation(HWND window, int /*reserved*/) {
    // The shared code is normalised before it is turned into a CTAP number, because other screens
    // set it and the conversion expects a regular code.
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(NormaliseCTAPCode(g_CurrentCTAPCode));
    return ShowCompanyInformation(static_cast<int>(ctap), window, nullptr) ? 1 : 0;
}
