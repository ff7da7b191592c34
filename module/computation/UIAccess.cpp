#include "computation/UIAccess.h"

#include "bustax/uistrings.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace Orba::Tax {

void CWrapUIAccessWithDialogs::StartProgress(const char*, bool) {}
void CWrapUIAccessWithDialogs::EndProgress(const char*, bool) {}
void CWrapUIAccessWithDialogs::EndLaunchedTask(HWND, bool) {}

void CWrapUIAccessWithDialogs::ShowPoolsRecalculated() { wp_messagebox("Complete", "Re-calculation complete"); }
void CWrapUIAccessWithDialogs::ShowAssetsRecalculated() { wp_messagebox("Complete", "Re-calculation complete"); }

void CWrapUIAccessWithDialogs::WarnMissingExchangeRates(long period) {
    if (UnattendedRunCheck().IsUnattended()) return;
    g_CurrentCTAPCode = NormaliseCTAPCode(g_CurrentCTAPCode);
    const auto ctap = static_cast<std::uint32_t>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_CurrentCTAPCode));
    const CExchangeRate rate =
        CTaxBusinessObjectBroker::GetExchangeRate(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(period), ctap);
    if (kqdoubcmp(rate.GetExchangeRate(), 0) == 0)
        wp_messagebox("Exchange Rate",
                      "Please make sure appropriate Exchange Rates are entered before running the reports.\n"
                      "This can be entered via Edit | Conversion Rate screen.");
}

void CWrapUIAccessWithDialogs::ShowPracticeManagementTaskErrors() {
    if (UnattendedRunCheck().IsUnattended()) return;
    PMErrors errors;
    errors.CheckPMTasksForErrorsPrintWarnings();
}

void CWrapUIAccessTestWithoutDialogs::StartProgress(const char*, bool) {}
void CWrapUIAccessTestWithoutDialogs::EndProgress(const char*, bool) {}
void CWrapUIAccessTestWithoutDialogs::EndLaunchedTask(HWND window, bool close) {
    if (close && window != nullptr) SendMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace Orba::Tax

namespace {
Orba::Tax::IWrapUIAccess* g_accessOverride = nullptr;
}  // namespace

Orba::Tax::IWrapUIAccess* GetWrapUIAccess() {
    static Orba::Tax::CWrapUIAccessWithDialogs access;
    return g_accessOverride != nullptr ? g_accessOverride : &access;
}

Orba::Tax::IWrapUIAccess* SetWrapUIAccess(Orba::Tax::IWrapUIAccess* access) {
    Orba::Tax::IWrapUIAccess* previous = g_accessOverride;
    g_accessOverride = access;
    return previous;
}

namespace {
std::string Shared(std::uint32_t id) { return CStringTableDEvu::GetString(id).c_str(); }
constexpr const char* kNIData = "Please be aware it is not currently possible to file a CT600 with any Northern Ireland data entered";
}  // namespace

void CTaxWarningMessages::ShowNITradingActivityRequired() {
    wp_messagebox("Northern Ireland Trading Activity",
                  "NI Trading Activity must be selected when entering Northern Ireland profits included.\n"
                  "To select this option go to 'Company Information'");
}

void CTaxWarningMessages::ShowNIProfitsExceedChargeable() {
    wp_messagebox("Northern Ireland profits included",
                  "Northern Ireland profits included cannot exceed Profits chargeable to Corporation Tax.");
}

void CTaxWarningMessages::ShowRingFenceProfitsExceedChargeable() {
    wp_messagebox("Ring Fence profits included",
                  "Ring fenced profits included cannot exceed Profits chargeable to Corporation Tax.");
}

void CTaxWarningMessages::ShowRingFenceAndNIProfitsExceedChargeable() {
    wp_messagebox("Ring Fence and Northern Ireland profits included",
                  "The accumulative value within 'Northern Ireland' and 'Ring fenced profits included' cannot exceed "
                  "'Profits chargeable to Corporation Tax'");
}

void CTaxWarningMessages::ShowNIGroupReliefReminder() {
    wp_messagebox("Northern Ireland Information",
                  "Please ensure that group relief (Box 310) has been claimed prior to completing 'Northern Ireland "
                  "information' (Boxes 856 - 858)");
}

bool CTaxWarningMessages::ConfirmNIDataCannotBeFiled(bool ask) {
    if (ask)
        return wp_promptbox("Northern Ireland data entered", (std::string("^a") + kNIData).c_str(), "Continue|cAncel",
                            'A', 0) != 'C';
    wp_messagebox("Northern Ireland data entered", kNIData);
    return false;
}

void CTaxWarningMessages::ShowMultipleTradeDatesInvalid() {
    wp_messagebox("Multiple Trades",
                  "At least one date entered for a multiple trade is invalid\n\nPlease ensure that the multiple trade "
                  "start date is not the same as the CTAP end date");
}

void CTaxWarningMessages::ShowFYATaxCreditWarning(double a, double b, double c, double d) {
    const std::string text =
        UserInterfaceStringGenerator::GetCapitalAllowanceFYATaxCreditWarning(a, g_CTaxCurrency.subtype, b, c, d);
    wp_messagebox(Shared(143).c_str(), text.c_str());
}
