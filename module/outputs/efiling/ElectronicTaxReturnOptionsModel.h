#pragma once
// One electronic CT600 of one CTAP while it is prepared: its gateway settings, pages, attachments and mode, and the
// run that fills the electronic-return library from the page fillers, writes the return into its folder with its
// stylesheet, checks it, keeps its IRmark and submission record and finalises it (the return viewer, the tracked
// document, the practice manager's events). The CT600 print driver builds it to view a return; the options form
// builds it to file one.

#include <cstdint>
#include <string>
#include <vector>

#include "outputs/ct600/CT600Facsimile.h"
#include "reportwriter/rp.h"
#include "outputs/ct600/Drilldown.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CConfigInfo;
class CCTAP;

// The format of an attachment.
enum AttachmentType : std::int32_t { AttachmentType_PDF = 0, AttachmentType_iXBRL = 1 };

// An amount that a document may not give.
struct OptionalAmount {
    bool present = false;
    double amount = 0.0;
};

// Set while a generated return is finalised (viewed or printed with its IRmark kept).
extern bool g_FinalisingReturn;
// The name a return for filing is written under until its IRmark and submission are kept ("<name>.partial.xml").
inline constexpr const char* kPartialSuffix = ".partial";
// Why a CTAP under the CT600 before its version 3 is not filed electronically.
inline constexpr const char* kEarlierReturnNotFiledText =
    "A return for a CTAP starting before 1 April 2015 cannot be filed electronically: the tax authority takes only "
    "the CT600 version 3 (the CT-2014 return), which covers periods starting on or after 1 April 2015. File this "
    "return on paper.";

// The page codes of a return: 42 main (detailed), 43 main (short), 44-53 pages A to J, 59 K, 60 L.
inline constexpr std::int32_t kMainReturnPage = 42, kShortReturnPage = 43, kPageCodeK = 59, kPageCodeL = 60;

class CElectronicTaxReturnOptionsModel {
public:
    CElectronicTaxReturnOptionsModel();
    virtual ~CElectronicTaxReturnOptionsModel();
    CElectronicTaxReturnOptionsModel(const CElectronicTaxReturnOptionsModel&) = delete;
    CElectronicTaxReturnOptionsModel& operator=(const CElectronicTaxReturnOptionsModel&) = delete;

    // ---- Operations the model calls on itself (tests replace them to watch) ----
    virtual void GetCTAPCodes(std::int32_t& first, std::int32_t& second);
    virtual CT600Struct* GetCT600Struct(std::int32_t code);
    virtual void GetControlledForeignCompanyRows(CT600Struct* record, ControlledForeignCompanyRow*& out);
    virtual CT600Struct* PrepareCTAPForReturn(std::int32_t& first, std::int32_t& second,
                                              ControlledForeignCompanyRow*& cursor);
    virtual bool PrepareReportOutput(int reportIndex);
    virtual bool RaisePracticeManagerEvent(int event, const PMCO_INT_REF* client, long date, long& out);
    virtual bool GetJobStage(int event, const PMCO_INT_REF* client, long date, std::int32_t* stage);
    virtual CConfigInfo* GetConfigInfo();

    // ---- Settings ----
    // Reads the gateway settings (KQ.INI's test keys, the credentials kept under the GUID of the client's agent in the
    // practice manager); the ready flag.
    bool ReadGatewaySettings();
    bool CanProceed() const { return ready_; }
    // Why the gateway settings are not complete (no agent, no credentials kept); empty when they are.
    const std::string& NotReadyReason() const { return not_ready_reason_; }
    void SetCTAP(long code);
    void SetCTAPNo(const CTAPNo& ctap) { ctap_ = ctap; }
    CTAPNo GetCTAPNo() const { return ctap_; }
    void SetActiveReturnStatus(std::uint32_t status) { active_status_ = status; }
    void SetReturnName(std::string name) { return_name_ = std::move(name); }
    std::string GetReturnName() const { return return_name_; }
    std::string GetReturnFileName() const { return return_name_ + ".xml"; }
    void SetTestReturn(bool test) { test_return_ = test; }
    void SetNewReturn(bool fresh) { new_return_ = fresh; }
    void AddReturnPage(std::int32_t code, bool blank);
    bool HasReturnPages() const { return !pages_.empty(); }
    const std::vector<std::int32_t>& GetReturnPages() const { return pages_; }
    const std::vector<std::int32_t>& GetBlankPages() const { return blank_pages_; }
    void ClearAttachments() { attachments_.clear(); }
    void AddAccountsAttachment(const std::string& path, AttachmentType type);
    void AddComputationAttachment(const std::string& path, AttachmentType type);
    void AddOptionalAttachment(const std::string& path, AttachmentType type);
    const std::vector<AttachmentRecord>& GetAttachments() const { return attachments_; }
    int GetReturnMode() const { return mode_; }
    const std::string& GetStylesheet() const { return stylesheet_; }
    bool IsGatewayTest() const { return gateway_test_ != 0; }
    const std::string& GetSenderId() const { return sender_id_; }
    const std::string& GetTaxReference() const { return tax_reference_; }
    const std::string& GetEmail() const { return email_; }
    // A submission to the gateway's test service: chosen on the form, or the gateway is set to test (KQ.INI).
    bool IsTestSubmission() const { return test_return_ || gateway_test_ != 0; }
    // Removes what a generation stopped half-way left of the return of the model's CTAP (its message under its
    // passing name, or its IRmark and submission without the message); true when something was removed.
    bool RemoveHalfMadeReturn(G_CURRENCY* client);

    // ---- The run ----
    // Generates the return of the model's CTAP; `first`, `second` and `cursor` receive the CTAP codes and the
    // CT600B rows the page fillers work on. True when the return was generated and its IRmark stored.
    [[nodiscard]] bool GenerateReturn(G_CURRENCY* client, std::int32_t* first, std::int32_t* second,
                                      ControlledForeignCompanyRow** cursor, bool forFiling, DrillDownRequest* request);
    void DeleteGeneratedReturn(G_CURRENCY* client);
    [[nodiscard]] bool RetrieveStoredReturnXML(std::string& out);
    CCTAP* GetModelCTAP(G_CURRENCY* client) const;
    // The stylesheet path for the model's CTAP under the suite folder (the name stays in the model).
    std::string SelectStylesheet(const std::string& suiteFolder);
    // The return's folder under the data folder: "Internet/<return name>/".
    std::string BuildReturnDirectory(const std::string& dataFolder) const;
    // The tagged computation made for the return: beside the return's folder, under the return's name.
    std::string GeneratedComputationPath(const std::string& dataFolder) const;

    // ---- The "CT600 Additional Information" document (a PDF written through the report writer) ----
    // Starts the document "CT600 Additional Information (<name>)" at `path`; output kind 0 and 1 write a PDF, -1
    // starts nothing (a later section is then ignored). A document still open is dropped first.
    void BeginAdditionalInformationDocument(const std::string& name, const std::string& path, int outputKind);
    // A titled section: the heading, then the text line by line (split at "\n"; a line longer than the page is
    // wrapped at its blanks), then a blank line. Ignored while no document is open.
    void AddAdditionalInformationSection(const std::string& heading, const std::string& text);
    // Ends the document and writes it: false when no document was open or the file could not be written.
    [[nodiscard]] bool EndAdditionalInformationDocument();
    // Begin, one section, end.
    [[nodiscard]] bool CreateAdditionalInformationDocument(const std::string& name, const std::string& path,
                                                           const std::string& heading, const std::string& text,
                                                           int outputKind);

    // ---- The three figures of the confirmation ----
    OptionalAmount GetReturnTaxLiability();
    OptionalAmount GetAccountsTaxLiability(G_CURRENCY* client, std::string& unit);
    OptionalAmount GetComputationTaxLiability(G_CURRENCY* client, std::string& unit);

    // Steps of the run, reachable for tests.
    [[nodiscard]] bool StoreIRmark(G_CURRENCY* client, const std::string& irmark, const std::string& xml,
                                   const std::string& folder, DrillDownRequest* request);
    [[nodiscard]] bool FinaliseReturn(G_CURRENCY* client, const std::string& xml, const std::string& folder,
                                      const std::string& irmark, DrillDownRequest* request);
    void UpdatePracticeManagerJobStage(const PMCO_INT_REF* client, long ctapEnd);

private:
    void SetReturnMode(bool forFiling);
    void SetGatewayDetails(const CT600Struct* record);
    void WriteReturnType();
    void WriteShortReturnIndicator(CT600Struct* record);
    void FillElectronicReturn(CT600Struct* record);
    bool ValidateDeclaration(G_CURRENCY* client);
    // The return record's data against the filing rules (company, attachments, declaration, turnover, period end,
    // then bank details, charity number and EUFT consent), the failures of the first failing group shown in the
    // warning form with the page that mends them; an amended return past its two-year window is asked about; a
    // repayment due without usable details and a CT600L the tax authority may reject are warned of. False stops the
    // generation.
    bool ValidateReturn(G_CURRENCY* client);
    bool ValidateReturnXml(const std::string& xml, const std::string& schemaFolder, bool* reportShown);
    // Stores the generated return as the client's submission for the CTAP; false when it could not be written.
    [[nodiscard]] bool WriteSubmissionRecord(G_CURRENCY* client, const std::string& xml);
    long ModelCTAPEnd(G_CURRENCY* client) const;
    // Keeps the IRmark and the submission of the return written under its passing name, then gives it its name;
    // anything that fails removes the set and answers false.
    [[nodiscard]] bool KeepReturnSet(G_CURRENCY* client, const std::string& folder, const std::string& name,
                                     const std::string& irmark, const std::string& xml);
    // Removes the return of the model's CTAP under its name and under its passing name, its IRmark and its
    // submission.
    void DiscardReturnSet(G_CURRENCY* client, const std::string& folder, const std::string& name);
    OptionalAmount TaxLiabilityOfAttachment(std::int32_t kind, const std::vector<const char*>& names, long from,
                                            long to, std::string& unit) const;

    std::uint32_t gateway_test_ = 0;
    std::string sender_id_;
    // The agent whose gateway password is handed to the library: the password itself is read from the credentials
    // store only as it is handed over and wiped at once, never kept for the run.
    std::string credentials_agent_;
    std::string tax_reference_;
    std::string channel_uri_;
    std::string email_;
    std::string timestamp_;
    bool ready_ = false;
    std::string not_ready_reason_;
    std::string return_name_;
    std::string stylesheet_ = "ct600.xsl";
    CTAPNo ctap_ = static_cast<CTAPNo>(-1);
    std::vector<AttachmentRecord> attachments_;
    bool test_return_ = false;
    bool new_return_ = true;
    int mode_ = 0;
    std::vector<std::int32_t> pages_;
    std::vector<std::int32_t> blank_pages_;
    std::uint32_t active_status_ = 0;
    // The additional information document while it is open (the report writer keeps the settings block).
    bool information_open_ = false;
    RP_INIT_t information_block_{};
};

// The text of one cell of the confirmation: "n/a" for an absent amount, else the amount with two decimals and no
// thousands separators after "€" for the units "EUR" and "Euros", "$" for "USD" and "Dollars", "£" otherwise.
std::string FormatTaxLiabilityCell(const OptionalAmount& amount, const std::string& unit);

// Whether an amended return of a CTAP ending on the day may still be filed on `today`: until the same day and
// month two years on (28 February for 29 February).
bool WithinAmendedReturnWindow(long ctapEnd, long today);

// The tax year of a return: the year of the CTAP's start, plus one when it starts in April or later.
int ReturnTaxYear(long ctapStart);
