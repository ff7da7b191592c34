// The iXBRL Editor's chooser form, its two refusal dialogs, and the filing of a saved edit.
#include "screens/efiling/IxbrlEditor.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/filemanagement.h"
#include "base/lbwstring.h"
#include "bustax/clientindex.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "practice/doctracking.h"
#include "practice/documents.h"
#include "practice/links.h"
#include "practice/privileges.h"
#include "records/client/HostContext.h"
#include "reportwriter/rp.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxReference.h"
#include "winctl/boxes.h"
#include "winctl/filedialog.h"
#include "winctl/window.h"
#include "xbrl/XBRL.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kOpenFileLongNames = 0x00200000;
constexpr const char* kConfirmFileTitle = "iXBRL Editor - Confirm iXBRL File";
constexpr const char* kUnableToValidateText =
    "^eUnable to validate the file.\n\nThe file must be valid iXBRL computation file.";
constexpr const char* kSuiteRegistryRoot = "HKEY_CURRENT_USER\\Software\\Kestrel Quorum";

const fp_DIALOG_REGISTRATION kEditorDialog(fp_DIALOG{
    kIxbrlEditorDialog,
    "iXBRL Editor - Choose Computation for Editing",
    {
        {kEditorClientId, "Client ID"},
        {kEditorClientName, "Client Name"},
        {kEditorPeriodEnd, "Period End"},
        {1005, "File Selection", fp_CONTROL_KIND::Group},
        {1006, "Select html copy of corporation tax computation where amendment is required:",
         fp_CONTROL_KIND::Static},
        {kEditorFromTracking, "Load a file from Communication Tracking"},
        {kEditorChooseFromTracking, "Select File"},
        {kEditorFromDisk, "Load an external ORBA file"},
        {kEditorChooseFromDisk, "Select File"},
        {kEditorPath, "File Path"},
        {kEditorOK, "OK"},
    },
});

const fp_DIALOG_REGISTRATION kAuthorDialog(fp_DIALOG{
    kIxbrlAuthorDialog,
    "iXBRL Editor - Confirm Document Author",
    {
        {2010,
         "The document author has not been recognised, only ORBA generated computation files can be loaded into the "
         "iXBRL Editor.",
         fp_CONTROL_KIND::Static},
        {2011, "Match Document Author:", fp_CONTROL_KIND::Static},
        {kAuthorOfDocument, "HTML"},
        {kAuthorExpected, "Client"},
    },
});

const fp_DIALOG_REGISTRATION kClientDialog(fp_DIALOG{
    kIxbrlClientDialog,
    "iXBRL Editor - Confirm Client Details",
    {
        {3010,
         "To edit the selected HTML file, the Client details must match the details of the client selected in "
         "Vazivudi Rur.",
         fp_CONTROL_KIND::Static},
        {3011, "Match Client:", fp_CONTROL_KIND::Static},
        {3012, "Tax Reference:", fp_CONTROL_KIND::Static},
        {kClientTaxReferenceOfDocument, "HTML"},
        {kClientTaxReference, "Client"},
        {3013, "Client Name:", fp_CONTROL_KIND::Static},
        {kClientNameOfDocument, "HTML"},
        {kClientName, "Client"},
        {3014,
         "At least one of the required client details taken from the HTML file does not match the selected client "
         "in Vazivudi Rur, please select the correct client with the required details indicated above. ",
         fp_CONTROL_KIND::Static},
    },
});

// A dialog of texts shown side by side, OK only.
class CompareDialog : public fp_FORM {
public:
    // Each pair is a control id and the text to show in it. The fields are made and filled before
    // the form is opened, and the form is opened hidden, so it appears with its texts in place.
    CompareDialog(int dialog, const std::vector<std::pair<long, std::string>>& texts) : fp_FORM(dialog) {
        for (const auto& [id, text] : texts) {
            auto field = std::make_unique<fp_STRING_FIELD>(id, 255);
            field->set(text);
            field->set_flag_display_only();
            fields_.push_back(std::move(field));
        }
        static_cast<void>(open_invisible(true));
        show_form(1);
    }

private:
    // Held by pointer so that a field keeps its address while the vector grows.
    std::vector<std::unique_ptr<fp_STRING_FIELD>> fields_;
};

void ShowCompareDialog(int dialog, const std::vector<std::pair<long, std::string>>& texts) {
    CompareDialog form(dialog, texts);
    static_cast<void>(form.process());  // OK and Cancel both close it: the file is refused either way
}

// Applied to the selected client's reference before it is compared with the one in a document; the
// document's own is compared as it was read.
std::string StrippedTaxReference(const std::string& reference) {
    cLBW_STRING text(reference);
    text.strip_any(cLBW_STRING::kStripBoth, " \t\n\r");
    return text.str();
}

// The session's flag word as the host hands it.
std::uintptr_t SessionFlagWord() { return g_HostContext != nullptr ? g_HostContext->word_1 : 0; }

}  // namespace

// The name shown on the form. The check against a document uses GetClientFullBusinessName instead.
std::string GetClientBusinessName(const PMCO_INT_REF& client) {
    return CTaxBusinessObjectBroker::GetName(client).GetBusinessName().GetText();
}

// Joins up to three parts with single spaces and leaves out an empty second or third part:
// "Alpha", "" and "Trading" give "Alpha Trading". When the full name is not marked valid, the
// ordinary name is used.
std::string GetClientFullBusinessName(const PMCO_INT_REF& client) {
    // A local copy, so that the addresses of its parts taken in the loop stay valid while it runs.
    const CBusinessName name = CTaxBusinessObjectBroker::GetName(client).GetBusinessName();
    if (!name.GetIsFullNameValid()) return name.GetText();
    std::string full = name.GetFullBusName1();
    for (const std::string* part : {&name.GetFullBusName2(), &name.GetFullBusName3()})
        if (!part->empty()) full += " " + *part;
    return full;
}

// Opens the form hidden, fills in client and period, and shows it with OK disabled.
// ValidateChosenFile is what enables OK, so the form cannot be completed until a computation has
// been accepted.
CiXbrlEditor::CiXbrlEditor(const PMCO_INT_REF& client, const fpw_DATE_VALUE& periodEnd)
    : fp_FORM(kIxbrlEditorDialog),
      client_(client),
      expected_author_(kXbrlDocumentAuthor),
      client_id_(kEditorClientId, 10),
      client_name_(kEditorClientName, 124),
      period_end_(kEditorPeriodEnd),
      from_tracking_(kEditorFromTracking, kEditorSourceTracking, source_group_),
      from_disk_(kEditorFromDisk, kEditorSourceDisk, source_group_),
      choose_from_tracking_(kEditorChooseFromTracking),
      choose_from_disk_(kEditorChooseFromDisk),
      path_(kEditorPath, 260),
      ok_(kEditorOK) {
    default_folder_ = DefaultComputationFolder();
    static_cast<void>(open_invisible(true));  // a form that cannot open shows nothing and its process cancels
    // A client without a visible id leaves the field unset.
    const std::string id = clientindex::VisibleIdOf(client_.client_no);
    if (!id.empty()) client_id_.set(id);
    client_name_.set(GetClientBusinessName(client_));
    if (!GetTaxReference(client_, &tax_reference_)) tax_reference_.clear();  // no reference: no document matches
    period_end_.set(periodEnd);
    for (fp_FIELD* f : {static_cast<fp_FIELD*>(&client_id_), static_cast<fp_FIELD*>(&client_name_),
                        static_cast<fp_FIELD*>(&period_end_)})
        f->set_flag_display_only();
    ok_.disable();
    ShowSource();
    show_form(1);
}

// Sets the radio buttons and the path field from source_, the source of the accepted file, and not
// from what was last clicked. It is called after each attempt, so a cancelled or refused choice
// falls back to the earlier one. The path can be keyed only while the source is the disk.
void CiXbrlEditor::ShowSource() {
    static_cast<void>(source_group_.set(static_cast<long>(source_)));
    path_.enable(source_ == kEditorSourceDisk);
}

std::string CiXbrlEditor::DefaultComputationFolder() {
    // A report's output file named without a folder goes to the report writer's output folder.
    std::error_code ec;
    // The file name is a placeholder that parent_path() takes off again; it makes the result the
    // folder itself, with or without a closing separator. An output folder "C:\Out\" becomes
    // "C:\Out\example.html" and then "C:\Out". If no absolute path can be made, the folder is used
    // as it was given.
    fs::path full = fs::absolute(fs::path(rp_outputfolder()) / "example.html", ec);
    if (ec) full = fs::path(rp_outputfolder()) / "example.html";
    return full.lexically_normal().parent_path().string();
}

// Both conditions must hold: a session that is not read-only, and the user's privilege. Without a
// host context the flag word reads as 0, which is not read-only, so the privilege alone decides.
bool CiXbrlEditor::MayEdit() {
    return (SessionFlagWord() & kSessionReadOnlyBit) == 0 && allowed_to_edit_ixbrl();
}

// Client id "AB12" gives "AB12-BTC.html".
std::string CiXbrlEditor::DefaultFileName() const { return client_id_.get() + "-BTC.html"; }

// Entering the file path selects its whole text: a path keyed replaces it whole, as the forms library keys text.
long CiXbrlEditor::field_entry(long, bool&) { return 0; }

// Unlike the Select File button, browsing from the path field starts the file dialog at the path
// already entered.
long CiXbrlEditor::field_browser(long field, bool&) {
    if (field == kEditorPath) BrowseForComputation(path_.get());
    return 0;
}

// Validates a keyed path when the field is left. The comparison with accepted_path_ has to come
// first: ValidateChosenFile answers false for an unchanged path, and leaving the field untouched
// would otherwise count as a refusal.
long CiXbrlEditor::field_exit(long field, unsigned long*, int, bool&) {
    if (field == kEditorPath && path_.get() != accepted_path_ && !ValidateChosenFile(kEditorSourceDisk))
        return kEditorPath;
    return 0;
}

// Both radio buttons and both Select File buttons lead to the same two choosers. They report back
// through path_, source_ and accepted_path_, so nothing is returned from here.
long CiXbrlEditor::field_pushed(long field, bool&) {
    switch (field) {
        case kEditorFromTracking:
            // The source changes only when a file is accepted: a radio that is already chosen goes back.
            if (from_tracking_.get()) ShowSource();
            else ChooseFromTracking();
            break;
        case kEditorChooseFromTracking:
            ChooseFromTracking();
            break;
        case kEditorFromDisk:
            if (from_disk_.get()) {
                ShowSource();
            } else {
                // Cleared while the user browses; cancelling or a refused file puts the accepted
                // path back.
                path_.set("");
                BrowseForComputation("");
            }
            break;
        case kEditorChooseFromDisk:
            BrowseForComputation("");
            break;
        case kEditorOK:
            press_ok();
            break;
        default:
            break;
    }
    return 0;
}

// Asks the document store for a choice and validates the document chosen. The answer comes back in
// the request's result list, of which the first entry is used.
void CiXbrlEditor::ChooseFromTracking() {
    CommunicationTrackingRequest request;
    request.visible_id = client_id_.get();
    request.request_kind = 4;
    request.template_key_kind = '^';
    request.categories[0] = 9;
    request.categories[1] = 14;
    static_cast<void>(sdco004_call_DLL(documentstore::kChooseDocuments, &request));  // the result list answers
    // Nothing chosen: path and source stay as they were, and only the radio buttons need to be put
    // back.
    if (request.results.empty()) {
        ShowSource();
        return;
    }
    // A stored document is read from the store's copy of it.
    path_.set(CElectronicTaxReturnOptions::DocumentPath(request.results.front()));
    // The result can be dropped because ValidateChosenFile has already restored the path and the
    // radio buttons after a refusal.
    static_cast<void>(ValidateChosenFile(kEditorSourceTracking));
}

// Runs the Windows file dialog and validates the file picked. An empty initialPath leaves the name
// blank; the default computation folder is offered as the starting folder in either case.
void CiXbrlEditor::BrowseForComputation(const std::string& initialPath) {
    char file[260] = {};
    if (!initialPath.empty()) {
        std::error_code ec;
        const fs::path full = fs::absolute(fs::path(initialPath), ec);
        const std::string text = ec ? initialPath : full.string();
        // The buffer is zero-filled and must keep a closing null, so at most 259 characters are
        // copied. A longer path is left out and the dialog starts without a name.
        if (text.size() < sizeof file) std::copy(text.begin(), text.end(), file);
    }
    // Windows expects pairs of label and pattern, each ended by a null, with one more null after
    // the last pair. The literal's own terminator supplies that last one.
    static const char kFilter[] = "iXBRL Files\0*.HTML;*.HTM;*.XHTML\0";
    OPENFILENAMEA dialog;
    dialog.hwndOwner = window();
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrInitialDir = default_folder_.c_str();
    dialog.lpstrTitle = "Select Computation to edit";
    dialog.Flags = kOpenFileLongNames | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // Cancelling restores the accepted path, because the caller may have emptied the field before
    // browsing.
    if (!GetOpenFileNameA(&dialog)) {
        path_.set(accepted_path_);
        ShowSource();
        return;
    }
    path_.set(file);
    static_cast<void>(ValidateChosenFile(kEditorSourceDisk));
}

// Takes the path in the field as the new computation if it passes the checks. accepted_path_ and
// source_ change together here, so they describe the same file. An unchanged path is not checked
// again and answers false, which then means that no new file was taken and not that the file is
// bad.
bool CiXbrlEditor::ValidateChosenFile(std::uint32_t source) {
    const std::string path = path_.get();
    if (path == accepted_path_) {
        ShowSource();
        return false;
    }
    const bool accepted = ValidateComputationFile(path);
    if (accepted) {
        accepted_path_ = path;
        source_ = source;
        ok_.enable();
    } else {
        // A refusal leaves source_ and the OK button alone, so a computation accepted earlier can
        // still be edited.
        path_.set(accepted_path_);
    }
    ShowSource();
    return accepted;
}

// Three checks in order: the file can be read as a computation, its author is the expected one,
// and it belongs to the selected client. The first that fails tells the user why and ends the
// check, so at most one message appears per file.
bool CiXbrlEditor::ValidateComputationFile(const std::string& path) {
    XBRL_COMP_VALIDATION_PARAMS found;
    if (!CallInteropFunction<const std::string&, XBRL_COMP_VALIDATION_PARAMS&>(
            kXbrlInteropLibrary, kGetOrbaCompValidationExport, path, found)) {
        static_cast<void>(wp_messagebox(kConfirmFileTitle, kUnableToValidateText));
        return false;
    }
    // The expected author need only occur somewhere in the document's author text, with the same
    // upper and lower case. If "Alpha" were expected, "Alpha 2.0" would pass and "alpha" would
    // not.
    if (found.author.find(expected_author_) == std::string::npos) {
        ShowCompareDialog(kIxbrlAuthorDialog, {{kAuthorOfDocument, found.author.empty() ? "Unknown" : found.author},
                                               {kAuthorExpected, expected_author_}});
        return false;
    }
    // Reference and name must both be equal character for character, case included. Only the
    // client's reference loses its outer blanks first, so "12345 " on the client matches "12345"
    // in the document.
    if (StrippedTaxReference(tax_reference_) != found.tax_reference ||
        GetClientFullBusinessName(client_) != found.company_name) {
        ShowCompareDialog(kIxbrlClientDialog, {{kClientTaxReferenceOfDocument, found.tax_reference},
                                               {kClientTaxReference, tax_reference_},
                                               {kClientNameOfDocument, found.company_name},
                                               {kClientName, client_name_.get()}});
        return false;
    }
    return true;
}

// Guards form_exit even if OK is triggered while its button is disabled: without an accepted
// computation the base class is not asked and the path field's id is returned.
long CiXbrlEditor::ok_check() {
    if (!ok_.is_enabled()) {
        ua::Agent().transcript().Add(ua::EntryKind::Note, "OK is disabled: no computation has been accepted");
        return kEditorPath;
    }
    return fp_FORM::ok_check();
}

// Gathers what the editor needs from the form's fields and the session. workingFile is the file to
// be edited, which may be a temporary copy, while shown_path remains the path the user chose.
IxbrlEditorParameters CiXbrlEditor::EditorParameters(const std::string& workingFile) const {
    IxbrlEditorParameters p;
    p.working_file = workingFile;
    p.from_disk = source_ == kEditorSourceDisk ? 1 : 0;
    p.shown_path = path_.get();
    p.document_description = "Corporation Tax Computation";
    p.report_code = "BTC";
    p.client_name = client_name_.get();
    p.client_id = client_id_.get();
    p.byte_169 = 1;
    p.client = client_;
    p.period_end = period_end_.get().string_value();
    p.default_folder = default_folder_;
    p.default_file_name = DefaultFileName();
    p.parent_window = reinterpret_cast<std::uintptr_t>(wp_getparentwindow());
    p.staff = GetStaffIdent();
    // Without a toolbar the chart code and the toolbar value keep their defaults.
    if (const TBCTRL* toolbar = GetToolBar(); toolbar != nullptr) {
        // The length is bounded by the array because a code that fills it completely has no
        // closing null.
        p.chart_code = std::string(toolbar->chart_code, strnlen(toolbar->chart_code, sizeof toolbar->chart_code));
        p.toolbar_value = static_cast<std::uint32_t>(toolbar->tax_year);
    }
    // Asked once, so that both permission fields are sure to carry the same answer.
    const std::uint8_t mayEdit = MayEdit() ? 1 : 0;
    p.may_edit = mayEdit;
    p.may_edit_2 = mayEdit;
    p.byte_335 = 1;
    p.byte_336 = 1;
    RP_MARGINS margins;
    // The margins are stored per user, so p.staff must be filled before this call.
    rp_get_margins_from_ini(rp_getusersection(p.staff.c_str()).c_str(), &margins);
    // The array's order is top, bottom, left, right.
    p.margins[0] = margins.top;
    p.margins[1] = margins.bottom;
    p.margins[2] = margins.left;
    p.margins[3] = margins.right;
    p.registry_root = kSuiteRegistryRoot;
    return p;
}

// Runs the editor on the accepted file and files a saved edit in Communication Tracking. A tracked
// document is copied first and the copy is edited; a file from disk is edited in place and copied
// afterwards. The result is 0 on both ways out, also when copying or filing failed, as the user
// has been told by then.
long CiXbrlEditor::form_exit() {
    std::string working = path_.get();
    std::string temporary;  // held while a temporary copy exists that nothing has filed
    char name[260] = {};
    if (source_ == kEditorSourceTracking) {
        // The stored document is never edited in place: without a copy of it there is nothing to edit.
        if (rpug_get_temp_doc_fn(name, sizeof name) != 0 && name[0] != '\0') temporary = name;
        // No temporary name and a failed copy end the same way. The temporary file is deleted even
        // after a failed copy, since part of it may have been written.
        if (temporary.empty() || !CFileManagement::ForceCopyFile(working.c_str(), temporary.c_str())) {
            if (!temporary.empty()) static_cast<void>(CFileManagement::ForceDeleteFile(temporary.c_str()));
            wp_messagebox(kConfirmFileTitle, "^eThe computation could not be copied for editing.");
            return 0;
        }
        working = temporary;
    }
    IxbrlEditorParameters parameters = EditorParameters(working);
    IxbrlEditorResult result;
    // The chooser is hidden while the editor has the screen.
    show_form(0);
    const bool ran = CallInteropFunction<IxbrlEditorParameters*, IxbrlEditorResult*>(
        kXbrlInteropLibrary, kInvokeIxbrlEditorExport, &parameters, &result);
    // Nothing is filed if the call failed or the result does not count as saved; a temporary copy
    // is then just deleted at the end.
    if (ran && IxbrlEditorSaved(result)) {
        // A file on disk was edited in place: a copy of it is what the store takes.
        bool copied = source_ == kEditorSourceTracking;
        // For a tracked document, temporary already holds the edited text. For a file from disk
        // the copy must be made now, after the edit, or the store would get the text as it was
        // before.
        if (!copied) {
            name[0] = '\0';
            if (rpug_get_temp_doc_fn(name, sizeof name) != 0 && name[0] != '\0') {
                temporary = name;
                // temporary is set before the copy is tried, so the clean-up at the end also
                // removes what a failed copy leaves behind.
                copied = CFileManagement::ForceCopyFile(working.c_str(), temporary.c_str());
            }
        }
        bool filed = false;
        if (copied) {
            CommunicationTrackingLogRecord record;
            record.document_kind = kIxbrlComputationTemplate;
            record.client = client_;
            record.source = kCorporationTaxModuleCode;
            record.period_end = static_cast<std::uint32_t>(period_end_.get().day);
            filed = rpug_log_doc_to_comm_tracking(&record, temporary.c_str(), kComputationDocumentCategory, 0, 0) != 0;
            if (filed) temporary.clear();  // the store has it now
        }
        // One message covers both causes: the copy could not be made, or the store did not take
        // it.
        if (!filed)
            wp_messagebox(kConfirmFileTitle, "^eThe edited computation could not be filed in Communication Tracking.");
    }
    // temporary is still set when the editor did not run, nothing was saved, or copying or filing
    // failed. After a successful filing it is empty, so the store's document is not deleted.
    if (!temporary.empty()) static_cast<void>(CFileManagement::ForceDeleteFile(temporary.c_str()));
    return 0;
}
