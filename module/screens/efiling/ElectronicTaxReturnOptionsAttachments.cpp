// The attachments of the electronic return's options form: the accounts and computation groups that follow the
// CTAP's Summary page, their field handlers, the choices from Communication Tracking, the optional PDF list, the
// return's folder with the copies made into it, and the document of the Summary page's reasons for no iXBRL.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/filemanagement.h"
#include "base/registry.h"
#include "bustax/clientindex.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "helpers/kqerror.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/efiling/AttachmentFiles.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "outputs/efiling/ElectronicReturnOutcome.h"
#include "practice/addressbook.h"
#include "practice/links.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "reporting/Reporting.h"
#include "screens/efiling/IXBRLInterop.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"
#include "winctl/filedialog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "ElectronicTaxReturnOptions";
constexpr const char* kIXBRLReportsTitle = "Financial Statements - iXBRL Reports";
// Both accounts and computations are searched for under these two categories. The category alone
// does not tell them apart, so the Find methods sort the results by template code.
constexpr std::uint32_t kAccountsCategories[] = {9, 14};
constexpr std::uint32_t kPDFAccountsCategory = 5;

bool IsOneOf(std::uint32_t code, std::initializer_list<std::uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

// ---- The groups -----------------------------------------------------------------------------------------------------

const CT600Struct* CElectronicTaxReturnOptions::ModelReturnRecord() const {
    // The record is looked up again on each call from the CTAP the model holds now, so a change of
    // CTAP takes effect at once. Callers treat a null record as a Summary page with none of its
    // options ticked.
    return GetCT600StructForCTAP(
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(model_->GetCTAPNo(), false)));
}

void CElectronicTaxReturnOptions::SetAccountsFilters(bool pdfAccounts) {
    accounts_filters_ = pdfAccounts ? std::vector<std::pair<std::string, std::string>>{{"PDF", "pdf"}}
                                    : std::vector<std::pair<std::string, std::string>>{{"iXBRL", "html;*.htm;*.xhtml"}};
}

// Without accounts on the Summary page, or without a record, the whole group is switched off.
// Otherwise tracking is chosen first, and iXBRL accounts then move on to the HMRC copy. PDF
// accounts therefore end on tracking with the HMRC copy disabled, and iXBRL accounts end on the
// HMRC copy with its file looked up.
void CElectronicTaxReturnOptions::RefreshAccountsFields() {
    const CT600Struct* r = ModelReturnRecord();
    const bool withAccounts =
        r != nullptr && (r->summary.accounts_for_return_period != 0 || r->summary.accounts_for_different_period != 0);
    const bool pdfAccounts = r != nullptr && r->summary.accounts_in_pdf != 0;
    if (!withAccounts) {
        include_accounts_.set(false);
        hmrc_copy_.disable();
        view_accounts_.disable();
        accounts_from_tracking_.disable();
        accounts_from_file_.disable();
        choose_accounts_.disable();
        accounts_file_->disable();
    } else {
        include_accounts_.set(true);
        hmrc_copy_.disable();
        accounts_from_tracking_.enable();
        accounts_from_file_.enable();
        static_cast<void>(accounts_source_.set(kAccountsFromTracking));
        accounts_file_->disable();
        if (!pdfAccounts) {
            hmrc_copy_.enable();
            static_cast<void>(accounts_source_.set(kAccountsHMRCCopy));
            SelectHMRCCopyOfAccounts();
            accounts_file_->disable();
        }
        // Both buttons follow the source read back after the branches above, so at most one is
        // enabled: View for the HMRC copy, Choose for tracking.
        view_accounts_.enable(accounts_source_.get() == kAccountsHMRCCopy);
        choose_accounts_.enable(accounts_source_.get() == kAccountsFromTracking);
    }
    SetAccountsFilters(pdfAccounts);
}

// With a computation on the Summary page the group goes back to generating one, and a file chosen
// for the CTAP shown before is dropped. The field and computation_path_ are cleared together so
// that neither keeps the old file.
void CElectronicTaxReturnOptions::RefreshComputationFields() {
    const CT600Struct* r = ModelReturnRecord();
    const bool withComputation = r != nullptr && (r->summary.computation_for_return_period != 0 ||
                                                  r->summary.computation_for_different_period != 0);
    if (withComputation) {
        generate_computation_.enable();
        computation_from_file_.enable();
        computation_not_included_.set(false);
        static_cast<void>(computation_source_.set(kComputationGenerate));
        computation_file_->set("");
        computation_path_.clear();
        computation_file_->disable();
        computation_from_tracking_.enable();
        view_computation_.enable();
    } else {
        computation_not_included_.set(true);
        computation_from_tracking_.disable();
        generate_computation_.disable();
        computation_from_file_.disable();
        view_computation_.disable();
        computation_file_->disable();
        for (fp_RADIO_FIELD* b : computation_source_.buttons()) b->set(false);  // no source chosen
    }
}

// The type rests on the extension alone, and the file is not opened. The extension keeps its dot
// and is put in lower case before the lookup, so "Accounts.PDF" is looked up as ".pdf". An
// extension that is not in the table gives kAttachmentTypeNotValid.
int CElectronicTaxReturnOptions::GetAttachmentType(const std::string& path) const {
    std::string extension = fs::path(path).extension().string();
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the cast to unsigned char first.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = extension_types_.find(extension);
    return found != extension_types_.end() ? found->second : kAttachmentTypeNotValid;
}

// Only the two mismatches are refused: a PDF without the Summary page's PDF option, and iXBRL with
// it. Each shows its reason and empties the accounts field. Other types pass here, so field_exit
// tests for a type that is not valid before it calls this.
bool CElectronicTaxReturnOptions::CheckAccountsFormatOption(const std::string& path) {
    const CT600Struct* r = ModelReturnRecord();
    const bool pdfAccounts = r != nullptr && r->summary.accounts_in_pdf != 0;
    const int type = GetAttachmentType(path);
    if (type == AttachmentType_PDF && !pdfAccounts) {
        // Before the iXBRL-only date a PDF is accepted even without the option, with no message.
        if (g_TodayDate < CommonSpecialDates::HMRC_iXBRL_Only_Date) return true;
        wp_messagebox("Invalid Attachment Selected",
                      "To attach PDF accounts to this electronic return you must first select the option 'Accounts "
                      "attached in PDF format' in Data Entry | Summary.\n\nPlease note HMRC only allow PDF accounts "
                      "instead of iXBRL under the following circumstances;\n\n1) Returns filed before 01/04/2011.\n2) "
                      "Returns for corporation tax accounting periods ending before 01/04/2010.\n3) Returns for "
                      "corporation tax accounting periods ending on or after 01/04/2010, which are also filed before "
                      "01/04/2011.\n4) Companies that are exempt from iXBRL.");
        accounts_file_->set("");
        return false;
    }
    if (type == AttachmentType_iXBRL && pdfAccounts) {
        wp_messagebox("Invalid Attachment Selected",
                      "To attach iXBRL accounts to this electronic return you must first unselect the option 'Accounts "
                      "attached in PDF format' in Data Entry | Summary.");
        accounts_file_->set("");
        return false;
    }
    return true;
}

// ---- Field handlers -----------------------------------------------------------------------------------------------

long CElectronicTaxReturnOptions::field_entry(long field, bool&) {
    // The text on entry is kept so that field_exit can tell an edited path from a field that was
    // only passed through.
    if (field == kOptionsComputationFile) computation_text_on_entry_ = computation_file_->get();
    if (field == kOptionsAccountsFile) accounts_text_on_entry_ = accounts_file_->get();
    return 0;
}

long CElectronicTaxReturnOptions::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kOptionsCTAPPicker && exitCode == FP_EXIT_CHOICE) {
        // The model must have the new CTAP before the two refreshes, because both read the
        // return's record through the model's CTAP number. A negative index counts as 0, the first
        // entry.
        model_->SetCTAPNo(CCTAPEnumerationSupport::ComboIndexToCTAPNo(std::max(0, picker_.get_index())));
        RefreshAccountsFields();
        RefreshComputationFields();
        return 0;
    }
    // OK straight after a file was keyed checks that file too: refused, the form stays open at its field.
    const bool byOk = exitCode == FP_EXIT_FORM;
    // A file counts as keyed when the field is not empty and differs from its text on entry.
    const auto keyed = [](const std::string& text, const std::string& onEntry) {
        return !text.empty() && text != onEntry;
    };
    // At OK the checks below run only if the field being left is a file field with a newly keyed
    // path. From any other field, or with the text unchanged or empty, the method ends here with
    // 0.
    if (byOk && !(field == kOptionsAccountsFile && keyed(accounts_file_->get(), accounts_text_on_entry_)) &&
        !(field == kOptionsComputationFile && keyed(computation_file_->get(), computation_text_on_entry_)))
        return 0;
    if (field == kOptionsAccountsFile) {
        accounts_document_final_ = false;
        const std::string text = accounts_file_->get();
        // The question about a newer copy and the switch of source happen only when the text
        // changed. The entry text is updated first, so leaving the field again without an edit
        // does not ask a second time.
        if (text != accounts_text_on_entry_) {
            accounts_text_on_entry_ = text;
            // The file's modification time is turned into the same stamp type that tracked
            // documents carry, so the two can be compared.
            const PMCO_TIMESTAMP stamp =
                PMCOTimestampOfTime(CFileManagement::GetModificationTimestamp(text.c_str()));
            // Answering No drops the keyed file and falls back to the HMRC copy. Calling
            // field_pushed does what pushing that radio button does, including looking the copy up
            // and refilling the field.
            if (!ConfirmLatestAccountsCopy(stamp)) {
                accounts_file_->set("");
                static_cast<void>(accounts_source_.set(kAccountsHMRCCopy));
                bool flag = false;
                static_cast<void>(field_pushed(kOptionsHMRCCopy, flag));
                return 0;
            }
            static_cast<void>(accounts_source_.set(kAccountsFromFile));
            choose_accounts_.disable();
        }
        if (byOk && GetAttachmentType(text) == kAttachmentTypeNotValid) return 0;  // the rules at OK say why
        // The tests run from cheapest to fullest and stop at the first refusal. A refused file
        // empties the field and the remembered entry text, so keying the same path again counts as
        // a change. At OK the field's number is returned, otherwise 0.
        if (GetAttachmentType(text) == kAttachmentTypeNotValid || !CheckAccountsFormatOption(text) ||
            !ValidateAccountsAttachment(text)) {
            accounts_file_->set("");
            accounts_text_on_entry_.clear();
            return byOk ? kOptionsAccountsFile : 0;
        }
        return 0;
    }
    if (field == kOptionsComputationFile) {
        const std::string text = computation_file_->get();
        // A changed path means the computation now comes from a file, so the source follows
        // without the person having to push the radio button.
        if (text != computation_text_on_entry_) {
            static_cast<void>(computation_source_.set(kComputationFromFile));
            view_computation_.disable();
        }
        computation_text_on_entry_ = text;
        if (byOk && GetAttachmentType(text) == kAttachmentTypeNotValid) return 0;  // the rules at OK say why
        if (GetAttachmentType(text) == kAttachmentTypeNotValid || !ValidateComputationAttachment(text)) {
            computation_file_->set("");
            computation_text_on_entry_.clear();
            return byOk ? kOptionsComputationFile : 0;
        }
        return 0;
    }
    return 0;
}

// This runs for the person's pushes and is also called by field_exit when a keyed accounts file is
// given up for the HMRC copy. Each source button sets its companion buttons and the file field to
// match, so that a path from the source chosen before does not stay behind.
long CElectronicTaxReturnOptions::field_pushed(long field, bool&) {
    switch (field) {
        case kOptionsHMRCCopy:
            view_accounts_.enable();
            choose_accounts_.disable();
            SelectHMRCCopyOfAccounts();
            break;
        case kOptionsAccountsFromTracking:
            choose_accounts_.enable();
            view_accounts_.disable();
            accounts_file_->set("");
            accounts_file_->disable();
            break;
        case kOptionsAccountsFromFile:
            choose_accounts_.disable();
            view_accounts_.disable();
            accounts_file_->enable();
            accounts_file_->set("");
            break;
        case kOptionsGenerateComputation:
            computation_file_->set("");
            computation_path_.clear();
            computation_file_->disable();
            view_computation_.disable();
            break;
        case kOptionsComputationFromFile:
            view_computation_.disable();
            computation_file_->enable();
            computation_file_->set("");
            computation_path_.clear();
            break;
        case kOptionsExternalPDF: ChooseExternalPDF(); break;
        case kOptionsRemove: RemoveOptionalRow(); break;
        case kOptionsChooseAccounts: ChooseAccountsFromTracking(); break;
        // Despite its name this button opens the list of tracked documents for the person to
        // choose from. The radio button for tracking, handled below, takes the latest computation
        // without showing that choice.
        case kOptionsViewComputation: ChooseComputationFromTracking(); break;
        case kOptionsOptionalFromTracking: ChooseOptionalFromTracking(); break;
        // As with the computation, the View button of the accounts opens a choice among the
        // versions in tracking.
        case kOptionsViewAccounts: ChooseHMRCCopyVersion(); break;
        case kOptionsComputationFromTracking: SelectComputationAutomatically(); break;
        default: break;
    }
    return 0;
}

bool CElectronicTaxReturnOptions::dialog_procedure(unsigned message, unsigned long, long lparam) {
    // lparam is a pointer to an NMHDR only for WM_NOTIFY, so the message is tested before the cast
    // below.
    if (message != WM_NOTIFY || optional_list_ == nullptr || lparam == 0) return false;
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    // Remove is enabled only while exactly one row is selected, the same condition
    // RemoveOptionalRow tests before it deletes. The method returns false either way.
    if (header->idFrom == static_cast<UINT_PTR>(kOptionsOptionalList) && header->code == NM_CLICK)
        remove_.enable(optional_list_->selected_count() == 1);
    return false;
}

// ---- The optional attachments ---------------------------------------------------------------------------------------

void CElectronicTaxReturnOptions::AddOptionalRow(const std::string& path) {
    // An empty path adds no row, so a caller can pass on the result of DocumentPath without
    // testing it first.
    if (optional_list_ == nullptr || path.empty()) return;
    const int row = optional_list_->insert_row(path);
    // Column 0 shows the bare file name and column 1 holds the full path. OptionalAttachments
    // reads the rows back in that order, and AttachChosenFiles works from the second value, so the
    // columns must not change places.
    optional_list_->set_cell(row, 0, FileNameOf(path));
    optional_list_->set_cell(row, 1, path);
}

std::vector<std::pair<std::string, std::string>> CElectronicTaxReturnOptions::OptionalAttachments() const {
    std::vector<std::pair<std::string, std::string>> rows;
    if (optional_list_ == nullptr) return rows;
    for (int i = 0; i < optional_list_->row_count(); ++i)
        rows.emplace_back(optional_list_->get_cell(i, 0), optional_list_->get_cell(i, 1));
    return rows;
}

void CElectronicTaxReturnOptions::RemoveOptionalRow() {
    if (optional_list_ == nullptr || optional_list_->selected_count() != 1) return;
    optional_list_->delete_row(optional_list_->selected());
    // The selected row has just gone, so the button stays disabled until another row is clicked.
    remove_.disable();
}

void CElectronicTaxReturnOptions::ChooseExternalPDF() {
    std::string folder;
    // Only read here: the folder the person last used elsewhere in the suite.
    static_cast<void>(kq::registry::GetString(kq::registry::kProductRoot, "LastDirectory", &folder));
    // The dialog reads this buffer for a preset name as well as writing the answer to it, so it
    // must start empty.
    char file[260] = {};
    OPENFILENAMEA dialog;
    dialog.hwndOwner = fp_formwpid();
    // The filter is a list of pairs, each string ended by a NUL, with one more NUL to close the
    // list. The literal's own terminator supplies that last one.
    dialog.lpstrFilter = "PDF (*.pdf)\0*.pdf\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = folder.c_str();
    // OFN_NOCHANGEDIR keeps the process's current directory as it was, whatever folder the person
    // browses to.
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&dialog)) return;
    const std::string path(file, strnlen(file, sizeof file));
    if (!path.empty()) AddOptionalRow(path);
}

// ---- Communication Tracking -----------------------------------------------------------------------------------------

std::vector<CommunicationTrackingDocument> CElectronicTaxReturnOptions::ChooseDocuments(
    std::uint16_t kind, std::uint32_t templateCode, std::initializer_list<std::uint32_t> categories,
    std::uint32_t date, bool lookUp) {
    // Every search and choice in tracking goes through this one request. The Find methods pass a
    // period's end date and lookUp true. The methods where a person picks from the list pass date
    // 0 and lookUp false, and take an empty result to mean that nothing was chosen.
    CommunicationTrackingRequest request;
    request.visible_id = clientindex::VisibleIdOf(client_.client_no);
    request.request_kind = kind;
    // Only request kind 4 carries a template key. The optional PDFs are asked for with kind 0 and
    // so go without one.
    request.template_key_kind = kind == 4 ? '^' : 0;
    request.template_code = templateCode;
    std::size_t n = 0;
    // Categories beyond the request's fixed array are dropped rather than written past its end.
    for (std::uint32_t c : categories)
        if (n < std::size(request.categories)) request.categories[n++] = c;
    request.date = date;
    request.look_up = lookUp ? 1 : 0;
    static_cast<void>(sdco004_call_DLL(documentstore::kChooseDocuments, &request));  // the list answers
    return request.results;
}

std::string CElectronicTaxReturnOptions::DocumentPath(const CommunicationTrackingDocument& document) {
    // A document without a store reference is already a local file and its own path is used. Any
    // other is fetched first, and the path comes from the fetch. That path can be empty, which
    // SelectHMRCCopyOfAccounts and AttachDefaultAccounts test for.
    if (document.store_reference.empty()) return document.local_path.str();
    CommunicationTrackingFetch fetch;
    fetch.store_reference = document.store_reference;
    static_cast<void>(sdco004_call_DLL(documentstore::kFetchDocument, &fetch));  // the path answers
    return fetch.local_path.str();
}

// Accounts are searched for by this date, computations by ModelCTAPEnd(). The two can differ, for
// example when a period of account is longer than 12 months and so holds more than one CTAP.
long CElectronicTaxReturnOptions::AccountsPeriodEnd() const { return period_end_; }

long CElectronicTaxReturnOptions::ModelCTAPEnd() const {
    // With no accounting period open, or no such CTAP in it, the answer is 0.
    CAccountPeriod* period = g_CTaxCurrency.account_period;
    const CCTAP* ctap = period != nullptr ? period->GetCTAPCollection()->Get(model_->GetCTAPNo()) : nullptr;
    return ctap != nullptr ? ctap->GetEndDate() : 0;
}

// Returns the most recent iXBRL accounts in tracking, or an empty document, which callers
// recognise by a client number of 0. With hmrcOnly only the single and group HMRC copies count. If
// both kinds exist none is returned and severalKinds is set: a single copy from 10:00 and a group
// copy from 11:00 give no answer with hmrcOnly, but the group copy without it.
CommunicationTrackingDocument CElectronicTaxReturnOptions::FindLatestAccountsCopy(bool* severalKinds, bool hmrcOnly) {
    if (severalKinds != nullptr) *severalKinds = false;
    const auto documents = ChooseDocuments(4, 0, {kAccountsCategories[0], kAccountsCategories[1]},
                                           static_cast<std::uint32_t>(AccountsPeriodEnd()), true);
    CommunicationTrackingDocument latest;
    bool found = false;
    bool single = false;
    bool group = false;
    for (const CommunicationTrackingDocument& d : documents) {
        const std::uint32_t code = d.template_key.code;
        const bool hmrc = IsOneOf(code, {kTemplateHMRCCopy, kTemplateGroupHMRCCopy});
        const bool other = IsOneOf(code, {kTemplateAccountsCopy, kTemplateGroupAccountsCopy});
        if (!hmrc && !(other && !hmrcOnly)) continue;
        // The kinds are noted before the file type is tested, so an HMRC copy that is not iXBRL
        // still counts towards finding both kinds.
        single = single || code == kTemplateHMRCCopy;
        group = group || code == kTemplateGroupHMRCCopy;
        if (GetAttachmentType(d.local_path.str()) != AttachmentType_iXBRL) continue;
        // Listed in the order they were added: of two copies stamped alike (stamps go by two seconds) the later
        // added is the more recent.
        if (!found || ComparePMCOTimestamps(d.time_stamp, latest.time_stamp) >= 0) {
            latest = d;
            found = true;
        }
    }
    // Which of the two kinds belongs to the return cannot be told from their dates, so the newer
    // one is not simply taken.
    if (hmrcOnly && single && group) {
        if (severalKinds != nullptr) *severalKinds = true;
        return CommunicationTrackingDocument{};
    }
    return found ? latest : CommunicationTrackingDocument{};
}

// Works like FindLatestAccountsCopy, but keeps only the computation templates and searches by the
// end of the model's CTAP. Nothing found is again a document with client number 0.
CommunicationTrackingDocument CElectronicTaxReturnOptions::FindLatestComputationDocument() {
    const auto documents = ChooseDocuments(4, 0, {kAccountsCategories[0], kAccountsCategories[1]},
                                           static_cast<std::uint32_t>(ModelCTAPEnd()), true);
    CommunicationTrackingDocument latest;
    bool found = false;
    for (const CommunicationTrackingDocument& d : documents) {
        if (std::find(std::begin(kTemplateComputations), std::end(kTemplateComputations), d.template_key.code) ==
            std::end(kTemplateComputations))
            continue;
        if (GetAttachmentType(d.local_path.str()) != AttachmentType_iXBRL) continue;
        // Listed in the order they were added: of two copies stamped alike (stamps go by two seconds) the later
        // added is the more recent.
        if (!found || ComparePMCOTimestamps(d.time_stamp, latest.time_stamp) >= 0) {
            latest = d;
            found = true;
        }
    }
    return found ? latest : CommunicationTrackingDocument{};
}

// Returns true without asking when tracking has no iXBRL accounts or nothing newer than the given
// stamp. Equal stamps pass too, so choosing the latest copy itself raises no question. Ordinary
// accounts copies are compared as well as HMRC ones, since hmrcOnly is false.
bool CElectronicTaxReturnOptions::ConfirmLatestAccountsCopy(const PMCO_TIMESTAMP& stamp) {
    const CommunicationTrackingDocument latest = FindLatestAccountsCopy(nullptr, false);
    if (latest.client_key.client_no == 0 || ComparePMCOTimestamps(latest.time_stamp, stamp) <= 0) return true;
    return wp_promptbox(kIXBRLReportsTitle,
                        "A more recent version of iXBRL Accounts has been found.\n\nDo you want to continue?",
                        "&Yes|&No", 'N', 0) != 'N';
}

// The same rule for computations: a chosen document stamped 10:04 against a latest of 10:02 passes
// silently, while one stamped 10:00 brings up the question.
bool CElectronicTaxReturnOptions::ConfirmLatestComputationDocument(const PMCO_TIMESTAMP& stamp) {
    const CommunicationTrackingDocument latest = FindLatestComputationDocument();
    if (latest.client_key.client_no == 0 || ComparePMCOTimestamps(latest.time_stamp, stamp) <= 0) return true;
    return wp_promptbox(kIXBRLReportsTitle,
                        "A more recent version of the iXBRL Tax Computation has been found.\n\nDo you want to "
                        "continue?",
                        "&Yes|&No", 'N', 0) != 'N';
}

// Leaves in the accounts field either the path of the latest HMRC copy or a text saying that none,
// or more than one kind, was found. That text is not a path. AttachChosenFiles passes over it
// because no file of that name exists.
void CElectronicTaxReturnOptions::SelectHMRCCopyOfAccounts() {
    view_accounts_.enable();
    accounts_file_->disable();
    bool several = false;
    const CommunicationTrackingDocument copy = FindLatestAccountsCopy(&several, true);
    accounts_document_final_ = copy.status == 3;
    const std::string path = copy.client_key.client_no != 0 ? DocumentPath(copy) : std::string();
    if (!path.empty()) {
        accounts_file_->set(path);
        set_control_text(kOptionsViewAccounts, "View Attachment");
        // The kind is remembered so that ChooseHMRCCopyVersion can limit its list to other
        // versions of the same kind.
        hmrc_copy_group_kind_ = copy.template_key.code == kTemplateGroupHMRCCopy;
        hmrc_copy_found_ = true;
    } else {
        accounts_file_->set(several ? g_MultipleVersionsText : g_HMRCCopyNotFoundText);
        set_control_text(kOptionsViewAccounts, "Select Attachment");
        hmrc_copy_group_kind_ = false;
        hmrc_copy_found_ = false;
    }
}

// The Summary page's option decides the list: the PDF accounts template in its own category, or
// the two accounts categories with no template. The list opens again only when the person declines
// to go on with an older copy. A document that fails the checks ends the choice.
void CElectronicTaxReturnOptions::ChooseAccountsFromTracking() {
    const CT600Struct* r = ModelReturnRecord();
    const bool pdfAccounts = r != nullptr && r->summary.accounts_in_pdf != 0;
    for (;;) {
        const auto chosen = pdfAccounts ? ChooseDocuments(4, kTemplatePDFAccounts, {kPDFAccountsCategory}, 0, false)
                                        : ChooseDocuments(4, 0, {kAccountsCategories[0], kAccountsCategories[1]}, 0,
                                                          false);
        accounts_document_final_ = false;
        if (chosen.empty()) return;
        const CommunicationTrackingDocument& first = chosen.front();
        if (!ConfirmLatestAccountsCopy(first.time_stamp)) continue;  // the choice opens again
        // Emptied before the checks, so a refused document leaves no earlier path behind. Closing
        // the list without a choice returns above this line and keeps the field.
        accounts_file_->set("");
        const std::string path = DocumentPath(first);
        if (CheckAccountsFormatOption(path) && ValidateAccountsAttachment(path)) {
            accounts_file_->set(path);
            accounts_file_->enable();
            // The status and stamp are taken over only once the document has passed the checks, so
            // they describe the file now in the field.
            accounts_document_final_ = first.status == 3;
            accounts_document_stamp_ = first.time_stamp;
        }
        return;
    }
}

// An older computation is questioned before its file is fetched, and No opens the list again. A
// computation that fails validation leaves the field and computation_path_ as they were, since
// both are set together only after it passes.
void CElectronicTaxReturnOptions::ChooseComputationFromTracking() {
    for (;;) {
        const auto chosen = ChooseDocuments(4, 0, {kAccountsCategories[0], kAccountsCategories[1]}, 0, false);
        if (chosen.empty()) return;
        const CommunicationTrackingDocument& first = chosen.front();
        if (!ConfirmLatestComputationDocument(first.time_stamp)) continue;
        const std::string path = DocumentPath(first);
        if (ValidateComputationAttachment(path)) {
            computation_file_->set(path);
            computation_path_ = path;
        }
        return;
    }
}

// Unlike the other choices, which use only the first document returned, this adds a row for each
// one chosen.
void CElectronicTaxReturnOptions::ChooseOptionalFromTracking() {
    for (const CommunicationTrackingDocument& d : ChooseDocuments(0, 0, {kPDFAccountsCategory}, 0, false))
        AddOptionalRow(DocumentPath(d));
}

void CElectronicTaxReturnOptions::ChooseHMRCCopyVersion() {
    // Once a copy has been found, only versions of its kind are listed. Otherwise the template
    // code is 0, as in the other calls that do not ask for one template.
    const std::uint32_t code =
        hmrc_copy_found_ ? (hmrc_copy_group_kind_ ? kTemplateGroupHMRCCopy : kTemplateHMRCCopy) : 0;
    PMCO_TIMESTAMP kept{};
    for (;;) {
        const auto chosen = ChooseDocuments(4, code, {kAccountsCategories[0], kAccountsCategories[1]}, 0, false);
        if (chosen.empty()) return;
        const CommunicationTrackingDocument& first = chosen.front();
        const std::string path = DocumentPath(first);
        if (CheckAccountsFormatOption(path) && ValidateAccountsAttachment(path)) {
            accounts_file_->set(path);
            hmrc_copy_group_kind_ = first.template_key.code == kTemplateGroupHMRCCopy;
            kept = first.time_stamp;
        }
        if (ConfirmLatestAccountsCopy(kept)) return;
    }
}

// Attaches the HMRC copy of the accounts without the person choosing on the form. True means only
// that nothing failed: it is also the answer when there are no accounts, no single copy to take,
// or no file on disk. False comes only from a copy that could not be put into the return's folder.
bool CElectronicTaxReturnOptions::AttachDefaultAccounts() {
    const CT600Struct* r = ModelReturnRecord();
    const bool withAccounts =
        r != nullptr && (r->summary.accounts_for_return_period != 0 || r->summary.accounts_for_different_period != 0);
    // withAccounts can be true only when there is a record, so r may be read after the first test.
    if (!withAccounts || r->summary.accounts_in_pdf != 0) return true;  // the form would choose no copy itself
    bool several = false;
    const CommunicationTrackingDocument copy = FindLatestAccountsCopy(&several, true);
    if (copy.client_key.client_no == 0) return true;  // none, or both kinds: a person chooses
    const std::string path = DocumentPath(copy);
    if (path.empty() || !CFileManagement::FileExist(path.c_str())) return true;
    if (!CopyAttachmentToOutputDirectory(path)) {
        NoteElectronicReturnReason("The accounts " + path + " could not be written into the return's folder.");
        return false;
    }
    // The model is told of the file only after the copy has succeeded, and it is given the source
    // path, not the path of the copy.
    model_->AddAccountsAttachment(path, AttachmentType_iXBRL);
    return true;
}

// With no computation in tracking, the field shows a text instead of a path and is disabled. With
// one that fails validation, the field keeps what it held. The source ends on tracking in each
// case.
void CElectronicTaxReturnOptions::SelectComputationAutomatically() {
    const CommunicationTrackingDocument latest = FindLatestComputationDocument();
    if (latest.client_key.client_no == 0) {
        computation_file_->set(g_ComputationNotFoundText);
        computation_path_.clear();
        computation_file_->disable();
    } else {
        const std::string path = DocumentPath(latest);
        if (ValidateComputationAttachment(path)) {
            computation_file_->set(path);
            computation_path_ = path;
            view_computation_.enable();
            computation_file_->enable();
        }
    }
    static_cast<void>(computation_source_.set(kComputationFromTracking));
}

// ---- The return's folder ----------------------------------------------------------------------------------------------

std::string CElectronicTaxReturnOptions::GetOutputDirectory() {
    // Returns the folder, creating it if needed, or an empty string after reporting the failure.
    // Callers must test for the empty string before they build a path from it.
    const TKCONF* conf = GetTkConf();
    if (conf == nullptr) {
        _exgen_error(10, "Failure to read config file.", 0, kSource, __LINE__);
        return "";
    }
    // The attachments are written beside the return's message, in the folder the return is made in, and go into
    // the return's folder with it: a generation stopped half-way leaves nothing in the return's folder.
    const std::string folder = ReturnStagingFolderOf(
        ReturnFolderPath(std::string(conf->data_path, strnlen(conf->data_path, sizeof conf->data_path)),
                         client_.client_no, ModelCTAPEnd()));
    std::error_code ec;
    // The clearing happens once per folder, because the folder is remembered in staging_folder_.
    // The first attachment finds a new folder and empties it, and the second finds the same one
    // and keeps the first's copy. A change of CTAP gives another folder, which is cleared in its
    // turn.
    if (folder != staging_folder_) {
        // What a killed generation of the CTAP left is cleared before this one puts anything there.
        if (fs::exists(folder, ec) && fs::remove_all(folder, ec) > 0 && !ec)
            CTaxLog::Write("What a stopped generation of the return left in %s was removed\n", folder.c_str());
        staging_folder_ = folder;
    }
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);  // "Internet" too, in a data folder that has none yet
        // The folder is looked for again after the call, so that success means it really is there
        // and not just that no error was reported.
        if (ec || !fs::is_directory(folder, ec)) {
            const std::string text = "Could not create the directory: " + folder;
            wp_messagebox("Error creating output directory", text.c_str());
            return "";
        }
    }
    return folder;
}

// True means the file is in the folder, whether it was copied now or was there before. Any other
// outcome is logged and returns false, and the message to the person is left to the caller.
bool CElectronicTaxReturnOptions::CopyAttachmentToOutputDirectory(const std::string& path) {
    const std::string folder = GetOutputDirectory();
    if (folder.empty()) return false;
    std::string target;
    AttachmentCopy copied = AttachmentCopy::Missing;
    {
        // A stored accounts file is copied as plain iXBRL and stored again.
        const ixbrl::AccountsFileBracket bracket(path);
        copied = CopyFileIntoFolder(path, folder, &target);
    }
    switch (copied) {
        // Only files written here are listed as temporary. One that was already there was not put
        // there by this call, so it is not added.
        case AttachmentCopy::Copied: temporary_files_.push_back(target); return true;
        case AttachmentCopy::AlreadyThere: return true;
        case AttachmentCopy::Missing:
        case AttachmentCopy::Refused:
        case AttachmentCopy::Failed: break;
    }
    CTaxLog::Write("The attachment could not be put into the return's folder: %s\n", path.c_str());
    return false;
}

// Returns 0 when there is no folder to work in, otherwise what DeleteMatchingFiles reports. Asking
// for the folder can itself clear it, if this is the first use for the CTAP.
int CElectronicTaxReturnOptions::DeleteOutputFiles(const std::string& pattern) {
    const std::string folder = GetOutputDirectory();
    return folder.empty() ? 0 : DeleteMatchingFiles(folder, pattern);
}

void CElectronicTaxReturnOptions::CreateNoIXBRLReasonDocuments() {
    // Forgotten first, so that each early return below leaves no reasons document recorded and
    // AttachChosenFiles does not take an earlier path for one just made.
    reasons_document_.clear();
    const auto code =
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(model_->GetCTAPNo(), false));
    // The CTAP's Summary page has to be read before its record is fetched and its reasons looked
    // at.
    if (!ReadSummary(code)) return;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    const NoIXBRLReasons reasons = NoIXBRLReasonsOf(r->summary);
    const std::string suffix = NoIXBRLReasonsSuffix(reasons);
    // An empty suffix means there is no reason to give, so no document is made.
    if (suffix.empty()) return;
    char name[64] = {};
    // The client's name becomes part of a path, so it must be a plain file name. One with a folder
    // in it could put the document somewhere else.
    if (!GetFileNameFromRef(&client_, name, sizeof name) || !IsPlainFileName(name)) {
        _exgen_error(11, "The client's file name cannot name a file: no reasons document for no iXBRL is made.", 0,
                     kSource, __LINE__);
        return;
    }
    const std::string folder = GetOutputDirectory();
    if (folder.empty()) return;
    // The parts are joined with no separator, so the folder's text has to end in one already.
    const std::string path = folder + name + suffix;
    // The reason texts are fixed-size fields, and one filled to its last character has no
    // terminator, so the length is limited to the field's size.
    const auto text = [](const char* t, std::size_t size) { return std::string(t, strnlen(t, size)); };
    const std::string accounts = text(r->summary.no_accounts_reason_text, sizeof r->summary.no_accounts_reason_text);
    const std::string computation =
        text(r->summary.no_computation_reason_text, sizeof r->summary.no_computation_reason_text);
    bool written = false;
    // Two reasons share one document with a section each, which needs the begin, add and end calls
    // in that order. A single reason is written by one call.
    if (reasons.accounts && reasons.computation) {
        model_->BeginAdditionalInformationDocument(name, path, 0);
        model_->AddAdditionalInformationSection("Reason for No iXBRL Accounts Attached", accounts);
        model_->AddAdditionalInformationSection("Reason for No iXBRL Computations Attached", computation);
        written = model_->EndAdditionalInformationDocument();
    } else if (reasons.accounts) {
        written = model_->CreateAdditionalInformationDocument(name, path, "Reason for No iXBRL Accounts Attached",
                                                              accounts, 0);
    } else {
        written = model_->CreateAdditionalInformationDocument(name, path, "Reason for No iXBRL Computation Attached",
                                                              computation, 0);
    }
    if (!written) {
        CTaxLog::Write("The reasons document for no iXBRL could not be written: %s\n", path.c_str());
        return;
    }
    // Recorded only after the document was written. The row makes it an optional attachment like
    // the others, and the remembered path lets AttachChosenFiles see that it needs no copying.
    reasons_document_ = path;
    temporary_files_.push_back(path);
    AddOptionalRow(path);
}

// ---- At OK ------------------------------------------------------------------------------------------------------------

bool CElectronicTaxReturnOptions::CopyAndHandOver(const std::string& path, int kind, AttachmentType type) {
    // The copy comes first, so the model does not hear of an attachment that is not in the
    // return's folder. kind is 2 for accounts and 1 for a computation, and any other value makes
    // it an optional attachment.
    if (!CopyAttachmentToOutputDirectory(path)) {
        const std::string text = "^eThe attachment " + path + " could not be put into the return's folder.";
        // The first two characters, "^e", are meant for the message box only, so the noted reason
        // leaves them out.
        NoteElectronicReturnReason(text.substr(2));
        wp_messagebox("Attachment error", text.c_str());
        return false;
    }
    switch (kind) {
        case 2: model_->AddAccountsAttachment(path, type); break;
        case 1: model_->AddComputationAttachment(path, type); break;
        default: model_->AddOptionalAttachment(path, type); break;
    }
    return true;
}

// Accounts go first, then the optional PDFs, then the computation, and the first file that cannot
// be copied stops the rest. Attachments handed to the model before that point are not taken back
// here.
bool CElectronicTaxReturnOptions::AttachChosenFiles() {
    const auto attach = [&](const std::string& path, int kind) {
        // This also passes over the texts that the search methods put into a file field when they
        // find nothing.
        if (path.empty() || !CFileManagement::FileExist(path.c_str())) return true;  // nothing chosen to attach
        const int type = GetAttachmentType(path);
        if (type == kAttachmentTypeNotValid) return true;
        return CopyAndHandOver(path, kind, static_cast<AttachmentType>(type));
    };
    if (include_accounts_.get() && !attach(accounts_file_->get(), 2)) return false;
    for (const auto& [name, path] : OptionalAttachments()) {
        // Only PDFs can be optional attachments; a row of any other type is left out without a
        // message.
        if (GetAttachmentType(path) != AttachmentType_PDF) continue;
        if (path == reasons_document_) {
            model_->AddOptionalAttachment(path, AttachmentType_PDF);  // made in the folder already
            continue;
        }
        if (!attach(path, 0)) return false;
    }
    // A computation to be generated has no file yet, so only the two sources that name a file are
    // attached here.
    const long source = computation_source_.get();
    if ((source == kComputationFromFile || source == kComputationFromTracking) && !attach(computation_file_->get(), 1))
        return false;
    return true;
}
