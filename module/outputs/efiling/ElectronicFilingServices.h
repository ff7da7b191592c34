#pragma once
// What the module's shell calls of electronic filing: the electronic return's options form (the iXBRL editor's form
// is screens/efiling/IxbrlEditor.h), and the check of the stored returns' version before a transmission.

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outputs/ct600/Drilldown.h"
#include "outputs/efiling/AttachmentValidation.h"
#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"
#include "forms/forms.h"
#include "practice/documents.h"
#include "winctl/controls.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kElectronicTaxReturnOptionsDialog = 113;
inline constexpr long kOptionsLive = 1079, kOptionsTest = 1078, kOptionsNew = 1080, kOptionsAmended = 1083;
inline constexpr long kOptionsIncludeAccounts = 1074, kOptionsComputationNotIncluded = 1075;
inline constexpr long kOptionsCTAPPicker = 1088;
// The accounts sources (group values 5 to 7) and the accounts file; the computation sources (9 to 11) and its file.
inline constexpr long kOptionsHMRCCopy = 1235, kOptionsAccountsFromTracking = 1180, kOptionsAccountsFromFile = 1179;
inline constexpr long kOptionsAccountsFile = 4140;
inline constexpr long kOptionsGenerateComputation = 1093, kOptionsComputationFromFile = 1094,
                      kOptionsComputationFromTracking = 1177, kOptionsComputationFile = 1096;
// Buttons: the external PDF, Remove, the Communication Tracking choosers; the optional attachments list; labels.
inline constexpr long kOptionsExternalPDF = 1178, kOptionsRemove = 1082, kOptionsViewComputation = 1175,
                      kOptionsChooseAccounts = 1174, kOptionsOptionalFromTracking = 1176,
                      kOptionsViewAccounts = 1236;
inline constexpr long kOptionsOptionalList = 1092, kOptionsAttachmentLabel = 1181, kOptionsIncludeAccountsLabel = 1183;
inline constexpr long kAccountsHMRCCopy = 5, kAccountsFromTracking = 6, kAccountsFromFile = 7;
inline constexpr long kComputationFromTracking = 9, kComputationGenerate = 10, kComputationFromFile = 11;

// What an attachment file's extension makes it: -1 not valid, else an AttachmentType.
inline constexpr int kAttachmentTypeNotValid = -1;

// The texts an attachment field holds in place of a file.
inline constexpr const char* g_MultipleVersionsText = "Multiple versions exist - select applicable attachment";
inline constexpr const char* g_HMRCCopyNotFoundText = "HMRC Copy of the iXBRL Accounts were not found";
inline constexpr const char* g_ComputationNotFoundText = "Computation document was not found in Communication Tracking";
// Communication Tracking's document templates: the accounts copies (0x4147000B and 0x4147000D the HMRC copies, the
// second the group parent's), the PDF accounts, the computations.
inline constexpr std::uint32_t kTemplatePDFAccounts = 0x41470001, kTemplateHMRCCopy = 0x4147000B,
                               kTemplateAccountsCopy = 0x4147000C, kTemplateGroupHMRCCopy = 0x4147000D,
                               kTemplateGroupAccountsCopy = 0x4147000E;
inline constexpr std::uint32_t kTemplateComputations[] = {0x58430002, 0x58430003, 0x58430007};

// The "Electronic Tax Return Options" form of one client's period: which CTAP, live or test, new or amended. OK
// checks that a return may be generated, names and generates it and shows it stored with its tax figures; once
// confirmed, the tax is posted to the client account. The accounts come from the HMRC copy found in Communication
// Tracking, a document chosen there or an external file; the computation is made now, chosen in Communication
// Tracking or an external file; further PDF files (and the reasons document for no iXBRL made at open) go in the
// optional attachments list. The chosen files are copied into the return's folder and handed to the model at OK.
class CElectronicTaxReturnOptions : public fp_FORM {
public:
    CElectronicTaxReturnOptions(const PMCO_INT_REF& client, long periodStart, long periodEnd);
    ~CElectronicTaxReturnOptions() override;
    // Whether a return can be prepared for the client's period (the gateway settings were read).
    bool CanProceed();
    // Why a return cannot be prepared (the model's reason); empty when it can.
    std::string NotReadyReason() const { return model_->NotReadyReason(); }
    // Runs the options form for the CTAP.
    void OpenForm(CTAPNo ctap);
    // Whether the stored returns of the loaded period's CTAPs may be transmitted: false when a CTAP's stored return
    // was generated in a format older than 11.9.0.0 and its computation holds chargeable gains, which must be
    // generated again (one message for each such CTAP; every CTAP is checked).
    bool CheckGeneratedReturnsVersion();

    // Generates the CTAP's return without the form, as its defaults and OK would (a test submission when the
    // gateway is set to test, a new return), and keeps it without the confirmation. True when it was kept.
    bool GenerateUnattended(CTAPNo ctap);

    // OK: 1 keeps the form open, 0 closes it.
    long form_exit() override;
    long field_entry(long field, bool& flag) override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    bool dialog_procedure(unsigned message, unsigned long wparam, long lparam) override;

    // ---- The attachment groups (they follow the model's CTAP's Summary page) ----
    void RefreshAccountsFields();
    void RefreshComputationFields();
    // The type of a file by its extension, without regard to case: 0 PDF, 1 iXBRL, -1 not valid.
    int GetAttachmentType(const std::string& path) const;
    // A PDF file is taken only when the Summary page says the accounts are in PDF (or the module was started
    // before the iXBRL-only date), an iXBRL file only when it does not; a refused file empties the accounts field.
    bool CheckAccountsFormatOption(const std::string& path);
    // The browse filters of the two file fields (description, patterns), as set at construction and refresh.
    const std::vector<std::pair<std::string, std::string>>& AccountsFilters() const { return accounts_filters_; }
    const std::vector<std::pair<std::string, std::string>>& ComputationFilters() const {
        return computation_filters_;
    }

    // ---- Communication Tracking ----
    void SelectHMRCCopyOfAccounts();
    // The latest iXBRL accounts copy of the period in Communication Tracking (only the HMRC copies when `hmrcOnly`;
    // `severalKinds` is set, and nothing found, when HMRC copies of both kinds are there); client number 0 when none.
    CommunicationTrackingDocument FindLatestAccountsCopy(bool* severalKinds, bool hmrcOnly);
    CommunicationTrackingDocument FindLatestComputationDocument();
    // False when a more recent accounts copy (computation) than the stamp exists and the person does not go on.
    bool ConfirmLatestAccountsCopy(const PMCO_TIMESTAMP& stamp);
    bool ConfirmLatestComputationDocument(const PMCO_TIMESTAMP& stamp);
    // The local file of a chosen document: its local path when it is not stored, else the store's copy (call 2502).
    static std::string DocumentPath(const CommunicationTrackingDocument& document);

    // ---- The iXBRL checks of an attached file (a file that is not iXBRL passes them at once) ----
    // The accounts: a taxonomy accepted for accounts, a period start from 6 April 2008 (a start other than the
    // CTAP's is asked about for accounts of a year at most), the return's registration number.
    bool ValidateAccountsAttachment(const std::string& path);
    // The computation: a computation taxonomy, and its company name, tax reference (with the gateway's test settings,
    // the test reference), tax district, period dates and partner fact matching the return of the model's CTAP.
    bool ValidateComputationAttachment(const std::string& path);
    // The facts the tax authority requires of accounts of the file's taxonomy family, the FRS rule for periods from
    // 1 January 2016 and the accounts production's error marker; the person may go on past the findings.
    bool CheckAccountsContent(const std::string& path);
    AccountsTaxonomyFamily GetAccountsTaxonomyFamily(const std::string& path);
    // The computation's key-fact element names by its taxonomy; false (the names as they were) when it names none.
    bool LoadComputationKeyFacts(const std::string& path);
    bool ComputationStartDateMatches(const std::string& path, CTAPNo ctap);
    bool ComputationEndDateMatches(const std::string& path, CTAPNo ctap);
    bool ComputationHasPartnerFlag(const std::string& path, CTAPNo ctap);
    // Whether a computation was last checked against the gateway's test tax reference: the return is then a test.
    bool CheckedAgainstGatewayTestReference() const { return gateway_test_reference_used_; }

    // ---- The attachment rules at OK ----
    // Empties the model's attachment list.
    void ResetAttachments();
    // Every rule on the accounts, the Summary page, the optional attachments and the computation, in that order; the
    // first that fails says why and stops the check (false). The files accepted are handed to the model and copied
    // into the return's folder.
    bool CheckAttachments();
    // The accounts production's "HMRC copy created" record against the copy chosen automatically or by hand: false
    // when the person does not go on with an out-of-date copy.
    bool CheckAutomaticHMRCCopy();
    bool CheckSelectedHMRCCopy();

    // ---- The return's folder and its files ----
    // The return folder of the model's CTAP, made when missing; empty (and said) when the configuration record
    // cannot be read or the folder cannot be made.
    std::string GetOutputDirectory();
    // Copies a chosen file into the return folder (nothing when it lies there or the folder is unknown); a copy
    // made joins the files deleted with the form. True when the file is in the folder afterwards.
    bool CopyAttachmentToOutputDirectory(const std::string& path);
    // Deletes the regular files of the return folder that match the pattern (nothing without a folder).
    int DeleteOutputFiles(const std::string& pattern);
    // The PDF of the Summary page's reasons for attaching no iXBRL, listed among the optional attachments.
    void CreateNoIXBRLReasonDocuments();
    const std::string& ReasonsDocumentPath() const { return reasons_document_; }
    // The chosen files handed to the model (and copied into the return folder): the accounts when included, the
    // computation chosen in Communication Tracking or on disk, every optional attachment. False when a file could
    // not be put into the return folder (said).
    bool AttachChosenFiles();
    // The optional attachments list: rows of file name and full path.
    std::vector<std::pair<std::string, std::string>> OptionalAttachments() const;
    const std::vector<std::string>& TemporaryFiles() const { return temporary_files_; }

    // The checks before a return is generated: losses brought forward the gateway cannot take yet, Northern
    // Ireland data, and a return already stored for the CTAP.
    bool CheckBeforeGeneration();
    // Names the return "CT<client number>_<CTAP end day>".
    void BuildReturnName();
    bool PrepareAndGenerateReturn();
    // The computation that goes with the return: when the CTAP's Summary page says a computation is attached, the
    // tagged computation of the CTAP is made now as an iXBRL document and handed to the model. False when it could
    // not be made (the report told why).
    bool AttachGeneratedComputation();
    CElectronicTaxReturnOptionsModel& Model() { return *model_; }

private:
    // The checks, the attachments, the generation and the confirmation (when `confirm`); true when kept.
    bool GenerateAndKeep(bool confirm);
    bool TestChosen();
    long ReturnTypeChosen();

    const CT600Struct* ModelReturnRecord() const;
    // Copies the file into the return's folder and hands it to the model (kind 2 accounts, 1 computation, 0
    // optional); false, said, when it cannot be put into the folder.
    [[nodiscard]] bool CopyAndHandOver(const std::string& path, int kind, AttachmentType type);
    // The warning form of a refused attachment rule, with the link to the Summary page; the groups follow the page
    // again when it closes through OK.
    void AttachmentWarning(const char* title, const char* text);
    void SetAccountsFilters(bool pdfAccounts);
    void AddOptionalRow(const std::string& path);
    void ChooseExternalPDF();
    void ChooseAccountsFromTracking();
    void ChooseComputationFromTracking();
    void ChooseOptionalFromTracking();
    void ChooseHMRCCopyVersion();
    // Unattended: the HMRC copy of the iXBRL accounts the form would take by default goes with the return.
    [[nodiscard]] bool AttachDefaultAccounts();
    void SelectComputationAutomatically();
    void RemoveOptionalRow();
    // Call 2365 for the form's client with the request kind, template and categories.
    std::vector<CommunicationTrackingDocument> ChooseDocuments(std::uint16_t kind, std::uint32_t templateCode,
                                                               std::initializer_list<std::uint32_t> categories,
                                                               std::uint32_t date, bool lookUp);
    long AccountsPeriodEnd() const;
    long ModelCTAPEnd() const;

    bool unattended_ = false;
    PMCO_INT_REF client_;
    long period_start_;
    long period_end_;
    fp_RADIO_GROUP status_;
    fp_RADIO_FIELD live_;
    fp_RADIO_FIELD test_;
    fp_RADIO_GROUP return_type_;
    fp_RADIO_FIELD new_;
    fp_RADIO_FIELD amended_;
    fp_RADIO_GROUP accounts_source_;
    fp_RADIO_FIELD hmrc_copy_;
    fp_RADIO_FIELD accounts_from_tracking_;
    fp_RADIO_FIELD accounts_from_file_;
    fp_TICK_FIELD include_accounts_;
    std::unique_ptr<fp_FILENAME_FIELD> accounts_file_;
    fp_RADIO_GROUP computation_source_;
    fp_TICK_FIELD computation_not_included_;
    fp_RADIO_FIELD generate_computation_;
    fp_RADIO_FIELD computation_from_file_;
    fp_RADIO_FIELD computation_from_tracking_;
    std::unique_ptr<fp_FILENAME_FIELD> computation_file_;
    std::string computation_path_;
    fp_COMBO_FIELD picker_;
    fp_BUTTON_FIELD external_pdf_;
    fp_BUTTON_FIELD remove_;
    std::unique_ptr<wpc_LISTVIEW> optional_list_;
    HWND optional_list_window_ = nullptr;
    fp_BUTTON_FIELD view_computation_;
    fp_BUTTON_FIELD choose_accounts_;
    fp_BUTTON_FIELD optional_from_tracking_;
    fp_BUTTON_FIELD view_accounts_;
    fp_STRING_FIELD attachment_label_;
    fp_STRING_FIELD include_accounts_label_;
    std::unique_ptr<CElectronicTaxReturnOptionsModel> model_;
    DrillDownRequest request_;
    std::map<std::string, int> extension_types_;
    std::vector<std::string> temporary_files_;  // made for this form; deleted with it
    // The tagged computation made for the return, where its print writes it.
    std::string ComputationMadeForReturn() const;
    std::string generated_computation_;  // the computation made for the return and attached: kept with a kept return
    std::string staging_folder_;  // where this form's attachments go, cleared of an earlier run's when first made
    bool accounts_document_final_ = false;       // the chosen Communication Tracking accounts document is final
    PMCO_TIMESTAMP accounts_document_stamp_{};
    std::string reasons_document_;
    std::string accounts_text_on_entry_;
    std::string computation_text_on_entry_;
    bool hmrc_copy_group_kind_ = false;  // the HMRC copy found is the group parent's (0x4147000D)
    // The computation's key facts: element names by TaxonomyKeyFact, whether it has a tax district and partner fact.
    std::string key_fact_names_[6];
    bool has_tax_district_fact_ = true;
    bool has_partner_fact_ = false;
    bool gateway_test_reference_used_ = false;
    bool hmrc_copy_found_ = false;
    std::vector<std::pair<std::string, std::string>> accounts_filters_;
    std::vector<std::pair<std::string, std::string>> computation_filters_;
};

// Compares two versions "a.b.c.d" number by number: 1 when the first is greater, -1 when smaller, 0 when equal.
// Numbers missing from a text count as 0.
int CompareDottedVersions(const std::string& first, const std::string& second);
