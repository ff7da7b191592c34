// The options model of one electronic return: its generation, the XML check, the IRmark and submission records,
// the finalisation through the return viewer, and the figures of the confirmation.
#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"

#include "busobjects/CorpLoan.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <fstream>
#include <sys/stat.h>

#include "base/datafolder.h"
#include "base/folderaccess.h"
#include "forms/format.h"
#include "bustax/ctaxlog.h"
#include "bustax/validation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "taxdata/daynumber.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "computation/capital_allowances/assets/AssetsHeldAtCessation.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/efiling/AttachmentFiles.h"
#include "outputs/efiling/ElectronicReturnFillers.h"
#include "outputs/efiling/ElectronicReturnOutcome.h"
#include "screens/efiling/ElectronicTaxReturnWarningUI.h"
#include "records/efiling/IRMarkDataAccess.h"
#include "electronicreturn/Credentials.h"
#include "electronicreturn/TaxServices.h"
#include "electronicreturn/TaxXmlValidator.h"
#include "electronicreturn/XbrlInterop.h"
#include "busobjects/AboveTheLine.h"
#include "outputs/ct600/CT600MainPages.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "practice/bankdetails.h"
#include "practice/addressbook.h"
#include "practice/agent.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqini.h"
#include "reporting/Reporting.h"
#include "reportwriter/rp.h"
#include "sharedstrings/StringTableDEvu.h"
#include "sharedtypes/dates.h"
#include "outputs/computation_report/TodayDate.h"
#include "suite/hostservices.h"
#include "outputs/tagged/dimensional/GatewayTestReference.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

bool g_FinalisingReturn = false;

namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "ElectronicTaxReturnOptionsModel";
// The channel identifier with which live returns go to the gateway.
constexpr const char* kVendorId = "8204";
constexpr int kReturnTypeCT600 = 1;

CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }

std::string CTaxString(std::uint32_t id) { return CStringTableCTax::GetString(id).c_str(); }

SYSTEMTIME ToSystemTime(long day) {
    SYSTEMTIME t{};
    if (day <= 0) return t;
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    t.wYear = static_cast<std::uint16_t>(d.year);
    t.wMonth = static_cast<std::uint16_t>(d.month);
    t.wDay = static_cast<std::uint16_t>(d.day);
    return t;
}

std::string SuiteFolder() {
    const TKCONF* conf = GetTkConf();
    return conf != nullptr ? std::string(conf->head, strnlen(conf->head, sizeof conf->head)) : std::string();
}

// The folder of the installed schemas and stylesheets under the suite folder.
fs::path ReturnFilesFolder(const std::string& suiteFolder) {
    return fs::path(suiteFolder) / "Tax Files" / "Return Files";
}

void ProcessMessages() { static_cast<void>(wp_proceasynowait()); }  // keeps the window responsive; nothing to check

// The validator's report: each message is shown and logged under the client's id.
void DoXmlValidationReport(const std::vector<ReturnValidationMessage>& messages, const std::string& clientId) {
    std::string text = "The electronic return of " + clientId + " does not meet the tax authority's schema:\n";
    for (const ReturnValidationMessage& m : messages) {
        text += "\n" + m.text;
        CTaxLog::Write("XML check of %s: %s (line %d)\n", clientId.c_str(), m.text.c_str(), m.line);
    }
    NoteElectronicReturnReason(text);
    static_cast<void>(wp_messagebox("XML Validation Report", text.c_str()));
}

// A message that stops the return: shown, and kept as the reason of the outcome.
void ReturnMessage(const std::string& text) {
    NoteElectronicReturnReason(text);
    static_cast<void>(wp_messagebox("Electronic Tax Return", text.c_str()));
}

}  // namespace

bool WithinAmendedReturnWindow(long ctapEnd, long today) {
    if (ctapEnd <= 0) return true;
    const civil::CivilDate e = civil::ToCivil(static_cast<std::int32_t>(ctapEnd));
    const int day = e.month == 2 && e.day == 29 && !civil::IsLeapYear(e.year + 2) ? 28 : e.day;
    return civil::DayNumber(e.year + 2, e.month, day) >= today;
}

int ReturnTaxYear(long ctapStart) {
    if (ctapStart <= 0) return 0;
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(ctapStart));
    return d.month >= 4 ? d.year + 1 : d.year;
}

std::string FormatTaxLiabilityCell(const OptionalAmount& amount, const std::string& unit) {
    if (!amount.present) return "n/a";
    const char* sign = "\xC2\xA3";  // the pound sign
    if (unit == "EUR" || unit == "Euros") sign = "\xE2\x82\xAC";
    else if (unit == "USD" || unit == "Dollars") sign = "$";
    char text[64];
    std::snprintf(text, sizeof text, "%s%.2f", sign, amount.amount);
    return text;
}

// ---- Construction and settings ------------------------------------------------------------------------------------

CElectronicTaxReturnOptionsModel::CElectronicTaxReturnOptionsModel() { static_cast<void>(ReadGatewaySettings()); }

CElectronicTaxReturnOptionsModel::~CElectronicTaxReturnOptionsModel() = default;

bool CElectronicTaxReturnOptionsModel::ReadGatewaySettings() {
    char path[261] = {};
    bool test = false;
    if (kqcomini_path(path, static_cast<int>(sizeof path)) == 0) {
        if (KQ_INI* ini = kq_iniopen(path)) {
            char gateway[3] = {};
            kq_iniread(ini, "CTAX", "GATEWAYTEST", "0", gateway, static_cast<int>(sizeof gateway));
            test = gateway[0] == '1';
            if (test) {
                // The sender's id and password come from the credentials store, never from KQ.INI.
                char uri[12] = {};
                char email[255] = {};
                kq_iniread(ini, "CTAX", "XML_URI", nullptr, uri, static_cast<int>(sizeof uri));
                kq_iniread(ini, "CTAX", "XML_EMAIL", nullptr, email, static_cast<int>(sizeof email));
                channel_uri_ = uri;
                email_ = email;
            }
            char stamp[30] = {};
            kq_iniread(ini, "ChannelRouting", "Timestamp", nullptr, stamp, static_cast<int>(sizeof stamp));
            if (stamp[0] != '\0') timestamp_ = stamp;
            kq_iniclose(ini);
        }
    }
    // The gateway credentials are kept under the GUID of the client's agent in the practice manager.
    const PM_AGENT agent(g_CTaxCurrency.client_ref);
    PM_AGENT_DTLS details;
    const bool hasAgent = agent.get_details(&details) == 0;
    const std::string guid = hasAgent ? PmFieldText(details.guid, sizeof details.guid) : std::string();
    std::string userId;
    std::string password;
    not_ready_reason_.clear();
    credentials_agent_.clear();
    if (!guid.empty()) {
        std::string error;
        if (!credentials::Read(kq::GetDataFolder(), guid, &userId, &password, &error)) {
            CTaxLog::Write("Gateway credentials of the client's agent: %s\n", error.c_str());
            // Credentials kept but not readable are named as such: storing them again is not the answer.
            not_ready_reason_ =
                credentials::Stored(kq::GetDataFolder(), guid)
                    ? "the gateway credentials kept for the client's agent " + guid + " cannot be read: " + error
                    : "no gateway credentials are kept for the client's agent " + guid + ": " + error +
                          " (ctax credentials set)";
        }
    } else if (!hasAgent || agent.status() == kPmAgentNone) {
        not_ready_reason_ = "the client has no agent with a GUID in the practice manager, under which the gateway "
                            "credentials are kept";
    } else {
        CTaxLog::Write("The agent of client %u cannot be read (status %d)\n", g_CTaxCurrency.client_ref.client_no,
                       agent.status());
        not_ready_reason_ = "the agent of the client cannot be read (status " + std::to_string(agent.status()) + ")";
    }
    if (test) {
        sender_id_ = userId;
        if (!password.empty()) credentials_agent_ = guid;
        // The test reference follows the one rule of the test switch (ten digits, each replacement logged).
        tax_reference_ = GatewayTestTaxReference();
        gateway_test_ = 1;
        // The test service takes a submission with the agent's credentials too.
        ready_ = !userId.empty() && !password.empty();
    } else if (!userId.empty() && !password.empty()) {
        sender_id_ = userId;
        credentials_agent_ = guid;
        const CT600Struct* record = GetCT600Struct(g_ComputeCTAPCode);
        tax_reference_ = record != nullptr
                             ? PmFieldText(record->company_information.tax_district,
                                       sizeof record->company_information.tax_district) +
                                   PmFieldText(record->company_information.tax_reference,
                                           sizeof record->company_information.tax_reference)
                             : std::string();
        channel_uri_ = kVendorId;
        gateway_test_ = 0;
        email_ = PmFieldText(details.email, sizeof details.email);
        if (email_.empty() && agent.get_main_Email(&email_) != 0) email_.clear();
        ready_ = true;
    } else {
        gateway_test_ = 0;
        ready_ = false;
    }
    credentials::Wipe(password);
    return ready_;
}

void CElectronicTaxReturnOptionsModel::SetCTAP(long code) {
    ctap_ = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false);
}

void CElectronicTaxReturnOptionsModel::AddReturnPage(std::int32_t code, bool blank) {
    for (std::int32_t p : pages_)
        if (p == code) return;
    pages_.push_back(code);
    if (blank) blank_pages_.push_back(code);
}

void CElectronicTaxReturnOptionsModel::AddAccountsAttachment(const std::string& path, AttachmentType type) {
    attachments_.push_back({path, {}, {}, 2, type, 0});
}
void CElectronicTaxReturnOptionsModel::AddComputationAttachment(const std::string& path, AttachmentType type) {
    attachments_.push_back({path, {}, {}, 1, type, 0});
}
void CElectronicTaxReturnOptionsModel::AddOptionalAttachment(const std::string& path, AttachmentType type) {
    attachments_.push_back({path, {}, {}, 0, type, 0});
}

// ---- The operations the model calls on itself --------------------------------------------------------------------

void CElectronicTaxReturnOptionsModel::GetCTAPCodes(std::int32_t& first, std::int32_t& second) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
    first = code;
    second = code;
}

CT600Struct* CElectronicTaxReturnOptionsModel::GetCT600Struct(std::int32_t code) { return GetCT600StructForCTAP(code); }

void CElectronicTaxReturnOptionsModel::GetControlledForeignCompanyRows(CT600Struct*, ControlledForeignCompanyRow*& out) {
    // The return record's list of companies is the one the page reader keeps for the CTAP.
    static_cast<void>(CountControlledForeignCompanies());
    out = g_ControlledForeignCompanies;
}

CT600Struct* CElectronicTaxReturnOptionsModel::PrepareCTAPForReturn(std::int32_t& first, std::int32_t& second,
                                                                    ControlledForeignCompanyRow*& cursor) {
    GetCTAPCodes(first, second);
    CT600Struct* record = GetCT600Struct(first);
    if (record != nullptr) GetControlledForeignCompanyRows(record, cursor);
    return record;
}

bool CElectronicTaxReturnOptionsModel::PrepareReportOutput(int reportIndex) {
    return ::PrepareReportOutput(reportIndex, nullptr);
}

bool CElectronicTaxReturnOptionsModel::RaisePracticeManagerEvent(int event, const PMCO_INT_REF* client, long date,
                                                                  long& out) {
    return client != nullptr && paeh_simple_event_ex(event, client->kind, client->client_no, date, &out);
}

bool CElectronicTaxReturnOptionsModel::GetJobStage(int event, const PMCO_INT_REF* client, long date,
                                                   std::int32_t* stage) {
    return client != nullptr && GetJobStageFromEvent(event, client->client_no, date, stage);
}

CConfigInfo* CElectronicTaxReturnOptionsModel::GetConfigInfo() { return ::GetConfigInfo(); }

// ---- Generation -------------------------------------------------------------------------------------------------------

void CElectronicTaxReturnOptionsModel::SetReturnMode(bool forFiling) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
    const bool before = CTAPStartsBeforeLegislationDate(code);
    mode_ = before ? (forFiling ? 3 : 0) : (forFiling ? 2 : 1);
}

void CElectronicTaxReturnOptionsModel::SetGatewayDetails(const CT600Struct* record) {
    Library().SetChannelTimestamp(timestamp_);
    long start = record != nullptr ? record->company_information.ctap_start.GetDay() : 0;
    if (start == 0) start = GetCTAPStartDate(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false)));
    const SYSTEMTIME periodStart = ToSystemTime(start);
    // The password is read for this hand-over alone and wiped as soon as the library has it.
    std::string password;
    std::string userId;
    std::string error;
    if (!credentials_agent_.empty() &&
        !credentials::Read(kq::GetDataFolder(), credentials_agent_, &userId, &password, &error))
        CTaxLog::Write("Gateway credentials of the client's agent: %s\n", error.c_str());
    // The library's answer tells nothing the generation acts on.
    static_cast<void>(Library().SetGatewayDetails(sender_id_, password, tax_reference_, channel_uri_, &periodStart,
                                                  gateway_test_, test_return_ ? 1 : 0, email_));
    credentials::Wipe(password);
}

void CElectronicTaxReturnOptionsModel::WriteReturnType() {
    Library().SetTextElement(CTaxString(30500), CTaxString(30501),
                             CStringTableDEvu::GetString(new_return_ ? 473 : 474).c_str());
}

void CElectronicTaxReturnOptionsModel::WriteShortReturnIndicator(CT600Struct* record) {
    if (!NeedsDetailedReturn(record)) {
        Library().SetTextElement(CTaxString(30523), CTaxString(30524), CStringTableDEvu::GetString(591).c_str());
        if (mode_ == 2) AddReturnPage(kShortReturnPage, false);
    } else if (mode_ == 2) {
        AddReturnPage(kMainReturnPage, false);
    }
}

void CElectronicTaxReturnOptionsModel::FillElectronicReturn(CT600Struct* record) {
    if (mode_ == 1) Library().SetFlagElement("PDFPrintOptions", "PDFPrintOnly", 1);
    for (const ElectronicReturnFillerEntry& f : MainReturnFillers()) {
        if (f.fill != nullptr) static_cast<void>(f.fill(nullptr, 2));  // fillers answer true; they write or not
        else if (f.fill_mode != nullptr) static_cast<void>(f.fill_mode(2, mode_));
        ProcessMessages();
    }
    if (ElectronicReturnFiller extra = ElectronicReturnTestFiller()) static_cast<void>(extra(nullptr, 2));
    static_cast<void>(LoadCT600DataAndRequiredPages(false));  // always 0
    const bool before = mode_ == 0 || mode_ == 3;
    for (const SupplementaryPageFillers& page : SupplementaryReturnFillers()) {
        const bool required = record->summary.supplementary_page_required[page.page] == 1;
        const bool niData = page.page == kPageG && mode_ != 2 && record->northern_ireland.has_data == 1;
        if (!required && !niData) continue;
        if (required && (mode_ == 2 || page.page == kPageL) && !(page.page == kPageG && before))
            AddReturnPage(page.code, false);
        for (const ElectronicReturnFillerEntry& f : page.fillers) {
            if (f.fill != nullptr) static_cast<void>(f.fill(nullptr, 2));
            else if (f.fill_mode != nullptr) static_cast<void>(f.fill_mode(2, mode_));
        }
        ProcessMessages();
    }
}

namespace {

// Shows one warning of the return's checks and waits for it; true when it was closed through OK.
bool ShowWarning(CTAPNo ctap, const std::string& title, const std::string& text, int screen,
                 const char* buttonText = nullptr, bool* linkFollowed = nullptr) {
    NoteElectronicReturnReason(text);
    ElectronicTaxReturnWarningUI form(ctap, title, text, screen);
    if (buttonText != nullptr) form.SetButtonText(buttonText);
    const bool ok = form.process();
    if (linkFollowed != nullptr) *linkFollowed = form.LinkFollowed();
    return ok;
}

std::string Shared(std::uint32_t id) { return CStringTableDEvu::GetString(id).c_str(); }

std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

bool CElectronicTaxReturnOptionsModel::ValidateDeclaration(G_CURRENCY*) {
    const CT600Struct* record =
        GetCT600Struct(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false)));
    if (record == nullptr) return false;
    const CT600Declaration& d = record->declaration;
    const bool name = CValidation::ValidateDeclarationName(Field(d.declarant_name, sizeof d.declarant_name));
    const bool status = CValidation::ValidateDeclarationStatus(Field(d.declarant_status, sizeof d.declarant_status));
    if (name && status) return true;
    static_cast<void>(ShowWarning(ctap_, "Electronic Tax Return Warning",
                                  "The declaration Name and / or Status length is invalid. Please go to Data Entry | "
                                  "Declaration.",
                                  3));
    return false;
}

bool CElectronicTaxReturnOptionsModel::ValidateReturn(G_CURRENCY* client) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
    CT600Struct* record = GetCT600Struct(code);
    if (record == nullptr) return false;
    // The page fillers have just read the pages into the record: the checks read the record as the return has it.
    const CT600CompanyInformation& c = record->company_information;
    const std::string lines[4] = {Field(c.address[0], 41), Field(c.address[1], 41), Field(c.address[2], 41),
                                  Field(c.address[3], 41)};
    // The return states the lines that hold text, in their order: an empty line kept between two others is left
    // out, as the company information writes them. The lines are checked together as the return has them.
    std::string filed[4];
    std::size_t given = 0;
    for (const std::string& line : lines)
        if (!line.empty()) filed[given++] = line;
    const std::string postcode = Field(c.address[5], sizeof c.address[5]);
    const bool addressGiven = c.address_choice == 30;  // an address not on the return is not checked
    const CT600Summary& sum = record->summary;
    const long start = GetCTAPStartDate(code);
    const long end = GetCTAPEndDate(code);

    // The repayment account: its texts, or none when no account is chosen (then every bank check passes).
    const std::int32_t accountId = static_cast<std::int32_t>(GetCT600Repayments(*record).bank_account_id);
    const bool hasAccount = accountId != 0;
    BankAccountTexts bank;
    if (hasAccount) bank = ReadBankAccountTexts(accountId, GetTkConf());
    const bool accountNumber = !hasAccount || CValidation::ValidateAccountNumber(bank.account_number);
    const bool accountName = !hasAccount || CValidation::ValidateAccountName(bank.account_name, true);
    const bool reference = !hasAccount || CValidation::ValidateBuildingSocietyRef(bank.building_society_reference, true);
    const bool sortCode = !hasAccount || CValidation::ValidateSortCode(bank.sort_code);
    const bool bankName = !hasAccount || CValidation::ValidateBankName(bank.bank_name);
    // A building-society account with a usable name but no bank of its own can still be repaid to.
    const bool repaymentAccountUsable = hasAccount && !(!bankName && !sortCode && accountName && !reference);
    const std::string charityNumber = record->charities.RegistrationNumber();
    const bool charity = CValidation::ValidateCCRNumber(charityNumber);

    // The return states accounts and a computation only when they go with it (boxes 80 and 85); otherwise the
    // Summary page must give the reason (box 90). A live return without either is stopped; a test return is
    // written with the warning.
    const ElectronicReturnEnclosures& enclosed = g_ElectronicReturnEnclosures;
    const bool accountsStated = (!enclosed.known || enclosed.accounts) &&
                                (sum.accounts_for_return_period != 0 || sum.accounts_for_different_period != 0);
    const bool computationStated = (!enclosed.known || enclosed.computation) &&
                                   (sum.computation_for_return_period != 0 || sum.computation_for_different_period != 0);
    const bool testSubmission = IsTestSubmission();
    if (testSubmission) {
        std::string warning;
        if (!accountsStated && sum.no_accounts_reason == 0) warning += "\n" + Shared(457);
        if (!computationStated && sum.no_computation_reason == 0) warning += "\n" + Shared(592);
        if (!warning.empty())
            NoteElectronicReturnWarning("the test return is written without accounts or computation, or the "
                                        "reason for none (Summary page):" + warning);
    }
    // A surrender as group relief of more than is available to surrender, and a tax refund surrendered within the
    // group above the repayment due, would file what the company does not have: the return is not made.
    if (const std::vector<std::string> above = SurrendersAboveAvailable(code); !above.empty()) {
        static_cast<void>(ShowWarning(ctap_, "Electronic Tax Return Warning",
                                      "The " + above.front() + ". Change the surrender on Group and Consortium.", 24));
        return false;
    }
    static_cast<void>(ReadRepayments(code));  // the repayment as the figures now stand
    if (const std::string above =
            SurrenderAboveRefundDue(GetCT600RepaymentClaims(*record).surrendered, TaxRefundDue(*record));
        !above.empty()) {
        static_cast<void>(ShowWarning(ctap_, "Electronic Tax Return Warning",
                                      above + " Change the surrender on Overpayments and Repayments.", 78));
        return false;
    }
    // A claim or relief keyed above what it may relieve goes out as the computation limits it, and is said.
    for (const std::string& limited : ReliefLimitWarnings(code, false)) NoteElectronicReturnWarning(limited);
    // So does a disposal value taken as nil for plant still held when the trade ceased.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr)
        for (const std::string& held : AssetsHeldAtCessation(g_CTaxCurrency, *result)) NoteElectronicReturnWarning(held);
    // A claim to group relief with no profits left for it to relieve has no place in the return: box 310 or 312 is
    // then 0 beside the claim.
    const CT600DeductionsAndReliefs& relieved = record->deductions_and_reliefs;
    for (const auto& [claimed, taken, box] :
         {std::tuple{record->schedule_c_part_1.total_claimed, relieved.GroupRelief, "310"},
          std::tuple{record->schedule_c_part_1.total_bf_claimed, relieved.GroupReliefForCarriedForwardLosses, "312"}}) {
        if (!(claimed > 0.005) || taken > 0.005) continue;
        static_cast<void>(ShowWarning(ctap_, "Electronic Tax Return Warning",
                                      std::string("The claims to group relief (box ") + box + ") of " +
                                          fp::FormatMoney(claimed, 2, true) +
                                          " have no profits left to relieve: the most they may relieve is " +
                                          fp::FormatMoney(0.0, 2, true) + ". Remove them on Group and Consortium.",
                                      22));
        return false;
    }
    // The Northern Ireland answers of the company information (boxes 5 to 8) are taken by the return only for a
    // period ending on or after 1 April 2050, from when the Northern Ireland rate may apply (HMRC's rule 9102).
    if ((c.ni_trading_activity == 1 || c.ni_sme == 1 || c.ni_employer == 1 || c.ni_special_circumstances == 1) &&
        GetCTAPEndDate(code) < taxdata::DayNumber(2050, 4, 1)) {
        static_cast<void>(ShowWarning(ctap_, "Electronic Tax Return Warning",
                                      "Boxes 5, 6, 7 and 8 (Northern Ireland) can only be completed if the return "
                                      "period ends on or after 01/04/2050: untick them on Company Information to "
                                      "make the return.",
                                      22));
        return false;
    }
    struct Check {
        bool passed;
        std::uint32_t text;
    };
    struct Group {
        int screen;
        std::vector<Check> checks;
    };
    const Group groups[] = {
        {41,
         {{CValidation::ValidateForEfiling(FlattenMultiLineText(Field(c.company_name, sizeof c.company_name).c_str()),
                                           false),
           471},
          {!addressGiven || CValidation::ValidateAddressLine(lines[0]), 445},
          {!addressGiven || CValidation::ValidateAddressLine(lines[1]), 446},
          {!addressGiven || CValidation::ValidateAddressLine(lines[2]), 447},
          {!addressGiven || CValidation::ValidateAddressLine(lines[3]), 448},
          {!addressGiven || CValidation::ValidateAddressPostCode(postcode, true), 449},
          {!addressGiven || CValidation::ValidateAddressLines(filed[0], filed[1], filed[2], filed[3], postcode), 485},
          {CValidation::ValidateRegistrationNumber(Field(c.registration_number, sizeof c.registration_number)), 456},
          {CValidation::ValidateUTRLength(Field(c.tax_district, sizeof c.tax_district) +
                                          Field(c.tax_reference, sizeof c.tax_reference)),
           461}}},
        {2, {{accountsStated || sum.no_accounts_reason != 0 || testSubmission, 457},
             {computationStated || sum.no_computation_reason != 0 || testSubmission, 592}}},
        {3,
         {{CValidation::ValidateDeclarationName(Field(record->declaration.declarant_name,
                                                      sizeof record->declaration.declarant_name)),
           581},
          {CValidation::ValidateDeclarationStatus(Field(record->declaration.declarant_status,
                                                        sizeof record->declaration.declarant_status)),
           583}}},
        {4, {{CValidation::ValidateTurnoverIsPositive(GetCT600Turnover(*record).OnReturn()), 539}}},
        {1, {{CValidation::ValidateEndDate(start, end), 586}}},
        {0,
         {{bankName, 521},
          {sortCode, 522},
          {accountNumber, 523},
          {accountName, 524},
          {reference, 525},
          // A number that is not valid hides the message about its length.
          {charity, 467},
          {!charity || CValidation::ValidateCCRNumberLength(charityNumber), 527},
          {CValidation::ValidateEUFTClaimedConsentNoticeChkBox(record->schedule_c_part_3.EUFTClaimed,
                                                               record->schedule_c_part_3.NoticeOfConsentToBeAttached != 0),
           593}}},
    };
    bool result = true;
    for (const Group& g : groups)
        for (const Check& k : g.checks) result = result && k.passed;
    if (!result) {
        // The groups are listed in order until one that names its page has failed: the person mends that page
        // first, and the later groups are reported once it passes.
        std::string message = Shared(455);
        int screen = 0;
        for (const Group& g : groups) {
            if (screen != 0) break;
            for (const Check& k : g.checks) {
                if (k.passed) continue;
                message += "\n" + Shared(k.text);
                screen = g.screen;
            }
        }
        message += "\n\n" + Shared(460);
        static_cast<void>(ShowWarning(ctap_, Shared(143), message, screen));
    }
    // An amended return outside its filing window (two years from the CTAP's end) is asked about, whatever the
    // checks found.
    if (!new_return_ && end > 0) {
        if (!WithinAmendedReturnWindow(end, g_TodayDate) &&
            wp_promptbox("Electronic Tax Return",
                         "Amended return has been selected but this return falls\noutside the amended return filing "
                         "window (usually 24 months\nafter the accounting period end date).\n\nIf this return is "
                         "generated and then transmitted to HMRC, the\nsubmission may result in an HMRC rejection."
                         "\n\nDo you want to continue and generate an amended return?",
                         "&Yes|&No", 'N', 0) != 'Y')
            result = false;
    }
    // A repayment due on a version-3 return: the account to pay it into, or the person to pay it to.
    if (result && !CTAPStartsBeforeLegislationDate(code)) {
        const double due = CalculateRepaymentDue(*record, start);
        const CT600PaymentToPersonTexts person = GetCT600PaymentToPerson(*record);
        int screen = 0;
        std::uint32_t text = 0;
        if (!CValidation::ValidateRepaymentBankDetails(due, repaymentAccountUsable)) {
            screen = 18;
            text = 359;
        } else if (!CValidation::ValidateRepaymentToPersonDetails(person.authorised, person.address[0], person.postcode,
                                                                  person.nominee_reference)) {
            screen = 79;
            text = 633;
        }
        if (screen != 0) {
            bool followed = false;
            const bool ok = ShowWarning(ctap_, Shared(143), Shared(text), screen, "Continue", &followed);
            // Going to the page to mend it stops the generation; Continue goes on.
            if (!ok || followed) result = false;
        }
    }
    // Ring fence profits on page 37 without box 320: the return is made as it stands, with the reason told.
    if (result) {
        const std::string ringFence = RingFenceProfitsOutsideBox320(code);
        if (!ringFence.empty()) {
            NoteElectronicReturnWarning(ringFence);
            wp_messagebox("Ring fence profits", ringFence.c_str());
        }
    }
    // CT600L: the tax authority's filing system may reject a return with an R&D expenditure credit brought forward,
    // or notional tax brought forward not fully discharged; the person decides whether to go on.
    if (record->summary.supplementary_page_required[kPageL] != 0 && client != nullptr) {
        const int ctapNo = client->ctap_data != nullptr ? static_cast<int>(client->ctap_data->ctap_no) : 1;
        const counted_ptr<CAboveTheLine> atl =
            busobjects::GetAboveTheLine(client->client_ref, client->period_id, ctapNo, 0);
        // A CTAP without stored figures has none brought forward: nothing to ask.
        if (atl && atl->EnsurePopulated(false) && (atl->GetBfwdExpenditureCredit() > 0.0 || atl->GetNotionalTaxBfwd() > atl->GetCorpTaxDischarged())) {
            const std::string text =
                std::string("Due to an error on HMRC\u2019s filing system, customers may receive a rejection when "
                            "submitting a return where the following entries are present:\n\n") +
                "- RDEC B/fwd credit from prior AP\n" +
                "- Notional tax B/fwd that has not been fully discharged against the CT Liability for this period\n\n" +
                "In order to file this return prior to HMRC resolving this issue, you will need to file your tax "
                "return by paper.\n\n" +
                "Do you wish to continue?";
            if (ShowYesNoMessageBoxWithLink(text.c_str(), "For more information, click here.", "CT600L Validation", 2,
                                            0) != 1) {
                // Unattended the question takes its default, No: the run says why no return was made.
                NoteElectronicReturnReason(
                    "The return was not made: the question \"CT600L Validation\" was answered No (its default). The "
                    "CTAP has an R&D expenditure credit brought forward, or notional tax brought forward not fully "
                    "discharged, which HMRC's filing system may reject; file the return on paper, or make it from a "
                    "keying script that answers Yes to go on.");
                result = false;
            }
        }
    }
    return result;
}

bool CElectronicTaxReturnOptionsModel::ValidateReturnXml(const std::string& xml, const std::string& schemaFolder,
                                                         bool* reportShown) {
    const std::string clientId(g_CTaxCurrency.visible_id, strnlen(g_CTaxCurrency.visible_id, sizeof g_CTaxCurrency.visible_id));
    TaxXmlValidator validator(3, [&](const std::vector<ReturnValidationMessage>& m) { DoXmlValidationReport(m, clientId); },
                              schemaFolder);
    return validator.ValidateXML(xml, reportShown);
}

std::string CElectronicTaxReturnOptionsModel::BuildReturnDirectory(const std::string& dataFolder) const {
    return (fs::path(dataFolder) / "Internet" / return_name_).string() + "/";
}

std::string CElectronicTaxReturnOptionsModel::GeneratedComputationPath(const std::string& dataFolder) const {
    return (fs::path(dataFolder) / "Internet" / (return_name_ + "_computation.html")).string();
}

std::string CElectronicTaxReturnOptionsModel::SelectStylesheet(const std::string& suiteFolder) {
    const fs::path folder = ReturnFilesFolder(suiteFolder);
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
    if (CTAPStartsBeforeLegislationDate(code)) return (folder / stylesheet_).string();
    const int year = ReturnTaxYear(GetCTAPStartDate(code));
    std::error_code ec;
    if (year - 1 >= 2015 && fs::is_regular_file(folder / "ct600_v3.xsl", ec)) stylesheet_ = "ct600_v3.xsl";
    else if (fs::is_regular_file(folder / "ct600.xsl", ec)) stylesheet_ = "ct600.xsl";
    return (folder / stylesheet_).string();
}

CCTAP* CElectronicTaxReturnOptionsModel::GetModelCTAP(G_CURRENCY* client) const {
    CAccountPeriod* period = client != nullptr ? client->account_period : nullptr;
    CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
    return ctaps != nullptr ? ctaps->Get(ctap_) : nullptr;
}

long CElectronicTaxReturnOptionsModel::ModelCTAPEnd(G_CURRENCY* client) const {
    const CCTAP* ctap = GetModelCTAP(client);
    return ctap != nullptr ? ctap->GetEndDate() : 0;
}

bool CElectronicTaxReturnOptionsModel::GenerateReturn(G_CURRENCY* client, std::int32_t* first, std::int32_t* second,
                                                      ControlledForeignCompanyRow** cursor, bool forFiling,
                                                      DrillDownRequest* request) {
    if (client == nullptr || first == nullptr || second == nullptr || cursor == nullptr) return false;
    if (request != nullptr) *request = DrillDownRequest{};
    SetReturnMode(forFiling);
    // A CTAP under the CT600 before its version 3 has no electronic return the tax authority still takes.
    if (mode_ == 3) {
        ReturnMessage(kEarlierReturnNotFiledText);
        return false;
    }
    CConfigInfo* config = GetConfigInfo();
    CT600Struct* record = PrepareCTAPForReturn(*first, *second, *cursor);
    if (record == nullptr) {
        ReturnMessage("The CTAP has no return to generate: compute the client first.");
        return false;
    }
    // The page fillers work on the model's CTAP.
    const std::int32_t savedCompute = g_ComputeCTAPCode;
    g_ComputeCTAPCode = *first;
    struct Restore {
        std::int32_t saved;
        ~Restore() {
            g_ComputeCTAPCode = saved;
            g_ElectronicReturnEnclosures = ElectronicReturnEnclosures{};
        }
    } restore{savedCompute};
    // A return for filing states what goes with it; one only looked at shows the Summary page's answers.
    if (mode_ == 2) {
        g_ElectronicReturnEnclosures.known = true;
        for (const AttachmentRecord& a : attachments_) {
            if (a.kind == 2) g_ElectronicReturnEnclosures.accounts = true;
            if (a.kind == 1) g_ElectronicReturnEnclosures.computation = true;
        }
    }

    if (!Library().StartReturn(1)) return false;
    SetGatewayDetails(record);
    WriteReturnType();
    WriteShortReturnIndicator(record);
    if (mode_ != 0 && config != nullptr) config->SetReportingContext(2);
    const int loansUnreadBefore = busobjects::CorpLoanReadFailures();
    FillElectronicReturn(record);
    // Loans to participators that could not be read would leave the CT600A out of the return: nothing is written
    // (the read has named the file).
    if (busobjects::CorpLoanReadFailures() != loansUnreadBefore) {
        NoteElectronicReturnReason("The loans to participators could not be read: the return was not written.");
        return false;
    }
    if (forFiling && (!ValidateDeclaration(client) || !ValidateReturn(client))) return false;
    if (mode_ == 2 || mode_ == 3)
        for (const AttachmentRecord& a : attachments_) Library().AddAttachment(&a);

    // Without the configuration record the return's folder is unknown: nothing is written anywhere.
    const TKCONF* conf = GetTkConf();
    if (conf == nullptr) {
        _exgen_error(10, "Failure to read config file.", 0, kSource, __LINE__);
        NoteElectronicReturnReason("Failure to read config file.");
        return false;
    }
    // A return only looked at (the print driver names none) gets a name of its own, so that viewing it never
    // overwrites, and then removes, the stored return of the CTAP.
    if (return_name_.empty())
        return_name_ = "CT" + std::to_string(client->client_no) + "_" + std::to_string(ModelCTAPEnd(client)) + "_view";
    const std::string dataFolder = kq::GetDataFolder();
    const std::string returnFolder = BuildReturnDirectory(dataFolder.empty() ? std::string(".") : dataFolder);
    const std::string name = GetReturnName();
    const std::string suite = SuiteFolder();
    const std::string stylesheet = SelectStylesheet(suite);
    if (mode_ == 2 || mode_ == 3) client->report_status = test_return_ ? 1 : 3;

    // A return for filing is written under a passing name, beside its attachments in the folder it is made in; it
    // takes the return's name and goes into the return's folder with them last, once its IRmark and its submission
    // are kept, so that a return under its name is always a whole one and a stopped one leaves nothing there.
    const bool filing = mode_ == 2;
    const std::string folder = filing ? ReturnStagingMessageFolderOf(returnFolder) : returnFolder;
    // A link planted where the return goes (its folder, the folder it is made in, the message's place) would send
    // the return out of the data folder: nothing is written through one.
    for (const std::string& place : {returnFolder + name + ".xml", folder + name + kPartialSuffix + ".xml"}) {
        const std::string link = kq::LinkInDataFolder(place);
        if (link.empty()) continue;
        const std::string why = "The electronic return could not be written: " + link +
                                " is a link, and a return is never written through one (remove it and make the "
                                "return again)";
        ReturnMessage(why);
        CTaxLog::Write("%s\n", why.c_str());
        return false;
    }
    std::string irmark;
    std::string xml;
    if (!Library().WriteReturn(folder, filing ? name + kPartialSuffix : name, stylesheet, irmark, xml)) {
        const std::string why = "The electronic return could not be written: " + Library().LastError();
        ReturnMessage(why);
        CTaxLog::Write("%s\n", why.c_str());
        return false;
    }
    for (const std::string& line : Library().Log()) CTaxLog::Write("Electronic return: %s\n", line.c_str());
    if (Library().WroteEarlierReturn())
        CTaxLog::Write("Electronic return %s: a return before the CT-2014 return keeps the module's element names; "
                       "only its envelope is checked\n", name.c_str());

    // The debugging copy: only "y" or "Y" (a longer value does not fit the two-character setting).
    const char* debug = std::getenv("KQ_DEBUG_XML");
    if (debug != nullptr && (debug[0] == 'y' || debug[0] == 'Y') && debug[1] == '\0') {
        const std::string copy = folder + "debugCT600.xml";
        // Made as the return itself (never through a link); the copy holds no password.
        if (!kq::WriteFileWhole(copy, xml))
            CTaxLog::Write("The debugging copy of the return could not be written: %s\n",
                           kq::WriteFailure(copy, errno).c_str());
    }

    if (mode_ == 2 || mode_ == 3) {
        bool reportShown = false;
        if (!ValidateReturnXml(xml, ReturnFilesFolder(suite).string(), &reportShown)) {
            if (reportShown) {
                if (config != nullptr) config->SetReportingContext(3);
                static_cast<void>(PrepareReportOutput(10));  // the internet-filing report tells its own outcome
            }
            if (filing) DiscardReturnSet(client, folder, name);
            DeleteGeneratedReturn(client);
            return false;
        }
    }
    // The person chose to replace a stored return: it goes before the new one's records are written over its
    // own, so that its name never stands for a message whose records are the new one's.
    if (filing) {
        std::error_code ec;
        fs::remove(fs::path(returnFolder) / (name + ".xml"), ec);  // none there is what is asked for
    }
    const bool stored = StoreIRmark(client, irmark, xml, folder, request);
    if (mode_ == 0 || mode_ == 1) return stored;
    if (!stored) {
        DiscardReturnSet(client, folder, name);
        return false;
    }
    return KeepReturnSet(client, folder, name, irmark, xml);
}

bool CElectronicTaxReturnOptionsModel::KeepReturnSet(G_CURRENCY* client, const std::string& folder,
                                                     const std::string& name, const std::string& irmark,
                                                     const std::string& xml) {
    const long end = ModelCTAPEnd(client);
    const fs::path partial = fs::path(folder) / (name + kPartialSuffix + ".xml");
    const fs::path final = fs::path(folder) / (name + ".xml");
    // The transmission sends the stored submission with its IRmark: a return without them is not ready to file.
    std::string why;
    bool kept = dvartxco::SaveIRmark(client->client_ref.client_no, end, irmark, kReturnTypeCT600, !test_return_, &why);
    if (!kept) ReturnMessage("The IRmark of the electronic return could not be kept: " + why);
    kept = kept && WriteSubmissionRecord(client, xml);
    if (kept) {
        kept = kq::RenameInDataFolder(partial.string(), final.string());
        if (!kept)
            ReturnMessage("The electronic return could not be put in its place: " +
                          kq::WriteFailure(final.string(), errno));
    }
    // The message goes into the return's folder with what was written beside it (the stylesheet), the message last:
    // the return's folder holds a whole return or nothing of this one.
    const std::string dataFolder = kq::GetDataFolder();
    const std::string returnFolder = BuildReturnDirectory(dataFolder.empty() ? std::string(".") : dataFolder);
    std::string reason;
    if (kept && !MoveStagedReturnIntoPlace(folder, returnFolder, name + ".xml", &reason)) {
        ReturnMessage("The electronic return could not be written into its folder " + returnFolder + ": " + reason);
        DiscardReturnSet(client, returnFolder, name);
        kept = false;
    }
    if (!kept) {
        DiscardReturnSet(client, folder, name);
        return false;
    }
    NoteElectronicReturnKept((fs::path(returnFolder) / (name + ".xml")).string());
    return true;
}

void CElectronicTaxReturnOptionsModel::DiscardReturnSet(G_CURRENCY* client, const std::string& folder,
                                                        const std::string& name) {
    std::error_code ec;
    fs::remove(fs::path(folder) / (name + kPartialSuffix + ".xml"), ec);
    fs::remove(fs::path(folder) / (name + ".xml"), ec);
    const long end = ModelCTAPEnd(client);
    if (end == 0) return;
    static_cast<void>(dvartxco::DeleteIRmark(client->client_ref.client_no, end, kReturnTypeCT600));
    ClientIRSubmissionData data;
    data.client_no = client->client_ref.client_no;
    data.ctap_end = static_cast<std::int32_t>(end);
    static_cast<void>(ClientIRSubmission().Delete(data));  // none there is what is asked for
}

bool CElectronicTaxReturnOptionsModel::RemoveHalfMadeReturn(G_CURRENCY* client) {
    const long end = ModelCTAPEnd(client);
    if (end == 0 || client == nullptr) return false;
    const std::string name = "CT" + std::to_string(client->client_ref.client_no) + "_" + std::to_string(end);
    const std::string dataFolder = kq::GetDataFolder();
    const fs::path folder = fs::path(dataFolder.empty() ? std::string(".") : dataFolder) / "Internet" / name;
    std::error_code ec;
    const bool whole = fs::is_regular_file(folder / (name + ".xml"), ec);
    // A message under its passing name: where a return for filing is made, or in the return's folder as earlier
    // versions made it.
    const fs::path staged =
        fs::path(ReturnStagingMessageFolderOf(folder.string() + "/")) / (name + kPartialSuffix + ".xml");
    const bool stagedPartial = fs::exists(staged, ec);
    if (stagedPartial) fs::remove(staged, ec);
    const bool partial = stagedPartial || fs::exists(folder / (name + kPartialSuffix + ".xml"), ec);
    std::string irmark;
    const bool marked = dvartxco::ReadIRmark(client->client_ref.client_no, end, kReturnTypeCT600, &irmark, nullptr);
    ClientIRSubmissionData data;
    data.client_no = client->client_ref.client_no;
    data.ctap_end = static_cast<std::int32_t>(end);
    const bool submitted = ClientIRSubmission().Read(data);
    if (whole) {
        if (partial) fs::remove(folder / (name + kPartialSuffix + ".xml"), ec);
        return partial;
    }
    if (!partial && !marked && !submitted) return false;
    // A generation stopped half-way left part of a return: none of it counts.
    DiscardReturnSet(client, folder.string() + "/", name);
    CIRMarkDataAccess access;
    const int returnType = kReturnTypeCT600;
    static_cast<void>(access.SaveIRmark(&client->client_ref, end, g_CurrentCTAPCode, std::string(), &returnType,
                                        false));  // the print's mark of a finalisation that was stopped, if kept
    CTaxLog::Write("The half-made electronic return %s was removed\n", name.c_str());
    return true;
}

bool CElectronicTaxReturnOptionsModel::WriteSubmissionRecord(G_CURRENCY* client, const std::string& xml) {
    ClientIRSubmissionData data;
    data.client_no = client->client_ref.client_no;
    data.ctap_end = static_cast<std::int32_t>(ModelCTAPEnd(client));
    data.date_generated = static_cast<std::int32_t>(g_TodayDate);
    data.xml = xml;
    try {
        auto submission = std::make_unique<ClientIRSubmission>();
        const bool written = submission->Read(data) ? submission->Update(data) : submission->Create(data);
        if (!written) CTaxLog::Write("The submission record of the return could not be written\n");
        return written;
    } catch (const std::exception& e) {
        NoteElectronicReturnReason(e.what());
        static_cast<void>(wp_messagebox("Software Exception", e.what()));
        return false;
    }
}

void CElectronicTaxReturnOptionsModel::DeleteGeneratedReturn(G_CURRENCY* client) {
    const CCTAP* ctap = GetModelCTAP(client);
    if (ctap == nullptr) return;
    const std::string dataFolder = kq::GetDataFolder();
    const std::string folder = dataFolder.empty() ? std::string(".") : dataFolder;
    Library().DeleteReturn(BuildReturnDirectory(folder), GetReturnName());
    // The computation made for the return goes with it.
    std::error_code ec;
    fs::remove(GeneratedComputationPath(folder), ec);
    ClientIRSubmissionData data;
    data.client_no = client->client_ref.client_no;
    data.ctap_end = static_cast<std::int32_t>(ctap->GetEndDate());
    if (ClientIRSubmission().Delete(data))
        static_cast<void>(Delete_XML_DVAR4000(data.client_no, ctap->GetEndDate(), false, kReturnTypeCT600));
}

bool CElectronicTaxReturnOptionsModel::RetrieveStoredReturnXML(std::string& out) {
    out.clear();
    const long end = ModelCTAPEnd(&g_CTaxCurrency);
    if (GetModelCTAP(&g_CTaxCurrency) == nullptr) return false;
    ClientIRSubmissionData data;
    data.client_no = g_CTaxCurrency.client_ref.client_no;
    data.ctap_end = static_cast<std::int32_t>(end);
    return ClientIRSubmission().RetrieveXML(data, out);
}

// ---- IRmark and finalisation ---------------------------------------------------------------------------------------

bool CElectronicTaxReturnOptionsModel::StoreIRmark(G_CURRENCY* client, const std::string& irmark, const std::string& xml,
                                                   const std::string& folder, DrillDownRequest* request) {
    const CCTAP* ctap = GetModelCTAP(client);
    if (ctap == nullptr) return false;
    const int returnType = kReturnTypeCT600;
    CIRMarkDataAccess access;
    // The printed return shows the IRmark while the return is finalised; without the record it shows none.
    if (!access.SaveIRmark(&client->client_ref, ctap->GetEndDate(), g_CurrentCTAPCode, irmark, &returnType, test_return_))
        CTaxLog::Write("The IRmark of the return could not be kept for its print\n");
    g_FinalisingReturn = true;
    const bool result = FinaliseReturn(client, xml, folder, irmark, request);
    g_FinalisingReturn = false;
    if (!access.SaveIRmark(&client->client_ref, ctap->GetEndDate(), g_CurrentCTAPCode, std::string(), &returnType,
                           test_return_))
        CTaxLog::Write("The IRmark kept for the return's print could not be removed\n");
    return result;
}

namespace {

struct ReturnViewerSession {
    G_CURRENCY* client = nullptr;
    std::string temporary_path;
    std::uint32_t tracked_handle = 0;
    std::uint8_t completed = 0;
    std::string write_failure;  // why the viewer could not write the tracked document (empty when it did)
};

// Opens the tracked document of the return shown, so that the viewer renders straight into the copy that is kept
// (its XML beside it): the transcript then names files that stay. False, with the viewer left to its temporary
// file, when no tracked document could be opened.
bool OpenTrackedDocument(ReturnViewerSession& session, long ctapEnd) {
    TrackedReportDescriptor descriptor;
    descriptor.client_no = session.client->client_no;
    descriptor.ctap_end = static_cast<std::int32_t>(ctapEnd);
    char path[260] = {};
    session.tracked_handle = rpug_prepare_for_ZRN_tracked_report(&descriptor, path, 200, 5, 0, 0, 0);
    if (session.tracked_handle == 0) return false;
    if (path[0] == '\0') {
        rpug_ZRN_tracked_report_abandoned(session.tracked_handle);
        session.tracked_handle = 0;
        return false;
    }
    session.temporary_path = path;
    return true;
}

bool ShowReturnInViewer(ReturnViewerSession& session, const std::string& xml, const std::vector<std::int32_t>& pages,
                        const std::vector<std::int32_t>& blankPages, int taxYear, const std::string& irmark,
                        DrillDownRequest* request, long trackedCTAPEnd) {
    if (xml.empty()) return false;
    if (trackedCTAPEnd == 0 || !OpenTrackedDocument(session, trackedCTAPEnd))
        session.temporary_path = GetTemporaryFilePath();
    TaxInteropReturnData data;
    data.xml = xml;
    data.pages = pages;
    data.blank_pages = blankPages;
    data.output_path = session.temporary_path;
    data.tax_year = static_cast<std::uint32_t>(taxYear);
    data.client_id.assign(session.client->visible_id, strnlen(session.client->visible_id, sizeof session.client->visible_id));
    data.irmark = irmark;
    RP_SESSIONDATA sessionData{};
    GetSessionData(&sessionData);
    data.user_section = rp_getusersection(sessionData.staff);
    data.data_folder = kq::GetDataFolder();
    data.suite_folder = SuiteFolder();
    data.box_key_in = request != nullptr ? request->key : std::string();
    data.client_kind = session.client->client_ref.kind;
    data.client_no = session.client->client_ref.client_no;
    static_cast<void>(CreateTaxReturn(data));  // its answer is not used
    ViewTaxReturn(data);
    session.write_failure = data.write_failure_out;
    if (request != nullptr) {
        request->key = data.box_key_out;
        request->path = data.element_path_out;
    }
    return true;
}

// Keeps the rendering the viewer wrote into the tracked document (and the XML beside it), or, when the person went
// on to a box instead or the rendering is not there, gives the document up and removes what the viewer wrote. A
// viewer without a tracked document leaves its temporary files as they are. False, *why saying why, when the tracked
// document could not be written or listed whole (a link planted in its place is named).
bool FinishTrackedDocument(ReturnViewerSession& session, bool keep, std::string* why) {
    if (session.tracked_handle == 0) return true;
    std::error_code ec;
    bool whole = session.write_failure.empty();
    if (!whole) *why = session.write_failure;
    if (whole && keep && fs::is_regular_file(fs::symlink_status(session.temporary_path, ec))) {
        // (The XML and the rendering were made with the mode of a file the program makes: its owner's alone, or the
        // group's in a shared folder.)
        whole = rpug_ZRN_tracked_report_completed(session.tracked_handle, session.completed, why);
        if (whole) {
            session.tracked_handle = 0;
            return true;
        }
    }
    rpug_ZRN_tracked_report_abandoned(session.tracked_handle);
    session.tracked_handle = 0;
    // What the viewer wrote goes; a link planted in the place of either is left for the person to see (it is named).
    for (const fs::path& file :
         {fs::path(session.temporary_path), fs::path(session.temporary_path).replace_extension(".xml")})
        if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
    return whole;
}

}  // namespace

bool CElectronicTaxReturnOptionsModel::FinaliseReturn(G_CURRENCY* client, const std::string& xml,
                                                      const std::string& folder, const std::string& irmark,
                                                      DrillDownRequest* request) {
    CConfigInfo* config = GetConfigInfo();
    const CCTAP* ctap = GetModelCTAP(client);
    const long ctapEnd = ctap != nullptr ? ctap->GetEndDate() : 0;
    if ((mode_ == 2 || mode_ == 3) && config != nullptr) config->SetReportingContext(3);
    bool result = false;
    bool goOn = false;
    if (mode_ == 1 || mode_ == 2) {
        const std::string viewerIRmark = mode_ == 2 ? irmark : std::string();
        const int taxYear = ReturnTaxYear(ctap != nullptr ? ctap->GetStartDate() : 0);
        const DOC_MANAGER_3WI documents;  // the document links live while the return is shown
        ReturnViewerSession session;
        session.client = client;
        // A return finalised or filed is kept as a tracked document: the viewer renders straight into it.
        const bool tracked = mode_ == 2 || (mode_ == 1 && client->report_status == 3);
        result = ShowReturnInViewer(session, xml, pages_, blank_pages_, taxYear, viewerIRmark, request,
                                    tracked ? ctapEnd : 0);
        goOn = mode_ == 2;
        const bool shownWhole = request == nullptr || request->key.empty();
        std::string why;
        if (!FinishTrackedDocument(session, shownWhole, &why)) {
            ReturnMessage("The electronic return could not be kept as a tracked document: " + why);
            result = false;
            goOn = false;
        }
        if (tracked && shownWhole && telemetry::IsEnabled()) telemetry::TaxReturnFinalised(3, taxYear);
    } else {
        goOn = PrepareReportOutput(10);
        result = false;
    }
    if (goOn) {
        result = true;
        long out = 0;
        if (client->report_status == 3 && !RaisePracticeManagerEvent(1005, &client->client_ref, ctapEnd, out))
            CTaxLog::Write("The practice manager's event 1005 could not be raised\n");
        UpdatePracticeManagerJobStage(&client->client_ref, ctapEnd);
    } else {
        Library().DeleteReturn(folder, GetReturnFileName());
        if (active_status_ == 0 || (active_status_ >= 5 && active_status_ <= 8))
            static_cast<void>(Delete_XML_DVAR4000(client->client_ref.client_no, ctapEnd, false, kReturnTypeCT600));
    }
    return result;
}

void CElectronicTaxReturnOptionsModel::UpdatePracticeManagerJobStage(const PMCO_INT_REF* client, long ctapEnd) {
    std::int32_t stage = 0;
    if (!GetJobStage(1007, client, ctapEnd, &stage) || stage <= 0) return;  // no job of the client to move on
    JobStageCallBlock block;
    block.client_no = client->client_no;
    block.date = static_cast<std::int32_t>(ctapEnd);
    block.stage = stage;
    if (!sdco004_call_DLL(2129, &block))
        CTaxLog::Write("The practice manager's job of client %u could not be moved on a stage\n", client->client_no);
}

// ---- Figures of the confirmation ------------------------------------------------------------------------------------

OptionalAmount CElectronicTaxReturnOptionsModel::GetReturnTaxLiability() {
    const CT600Struct* record = GetCT600Struct(g_ComputeCTAPCode);
    if (record == nullptr) return {};
    return {true, record->reconciliation.TaxPayable};
}

OptionalAmount CElectronicTaxReturnOptionsModel::TaxLiabilityOfAttachment(std::int32_t kind,
                                                                         const std::vector<const char*>& names,
                                                                         long from, long to, std::string& unit) const {
    const AttachmentRecord* attachment = nullptr;
    for (const AttachmentRecord& a : attachments_)
        if (a.kind == kind && a.format == AttachmentType_iXBRL) {
            attachment = &a;
            break;
        }
    if (attachment == nullptr) return {};
    for (const char* name : names) {
        XBRL_NUMERIC_TAG tag;
        if (!GetXbrlTagValueForPeriodAsNumberTag(attachment->path, name, from, to, tag)) continue;
        double amount = tag.value;
        for (int i = 0; i < tag.scale && i < 30; ++i) amount *= 10.0;
        for (int i = 0; i > tag.scale && i > -30; --i) amount /= 10.0;
        unit = tag.unit;
        return {true, amount};
    }
    return {};
}

OptionalAmount CElectronicTaxReturnOptionsModel::GetAccountsTaxLiability(G_CURRENCY* client, std::string& unit) {
    const CAccountPeriod* period = client != nullptr ? client->account_period : nullptr;
    if (period == nullptr) return {};
    return TaxLiabilityOfAttachment(2,
                                    {":TaxTaxCreditOnProfitOrLossOnOrdinaryActivities",
                                     ":TaxOnProfitOrLossOnOrdinaryActivities", ":TaxExpenseIncome"},
                                    period->GetStartDate(), period->GetEndDate(), unit);
}

OptionalAmount CElectronicTaxReturnOptionsModel::GetComputationTaxLiability(G_CURRENCY* client, std::string& unit) {
    const CCTAP* ctap = GetModelCTAP(client);
    if (ctap == nullptr) return {};
    // A computation may start its contexts one day before the CTAP; the one this module makes for the return
    // starts them on the CTAP's first day. Either gives the CTAP's figure.
    for (const long from : {ctap->GetStartDate() - 1, ctap->GetStartDate()}) {
        const OptionalAmount amount = TaxLiabilityOfAttachment(
            1, {"ct-comp:TaxPayable", "ct-Tax:CalculationOfCTLiabilityAmountDue"}, from, ctap->GetEndDate(), unit);
        if (amount.present) return amount;
    }
    return {};
}
