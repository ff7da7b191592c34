#pragma once
// The iXBRL Editor's chooser form (dialog 31066): the client's computation is taken from Communication Tracking or
// from disk, checked to be an iXBRL computation this product made for this very client, edited in the interop
// library's external editor and, once the person saved, filed back in Communication Tracking. A document taken
// from the store is edited as a temporary copy; a file on disk is edited in place and a copy of it filed. Every
// temporary copy is deleted when nothing was filed.

#include <cstdint>
#include <string>

#include "electronicreturn/XbrlEditor.h"
#include "forms/forms.h"
#include "outputs/computation_report/BlackBox.h"
#include "sharedtypes/recordkeys.h"

inline constexpr int kIxbrlEditorDialog = 31066;
inline constexpr int kIxbrlAuthorDialog = 31067;
inline constexpr int kIxbrlClientDialog = 31068;
inline constexpr long kEditorClientId = 1001, kEditorClientName = 1002, kEditorPeriodEnd = 1003, kEditorPath = 1004;
inline constexpr long kEditorFromTracking = 1010, kEditorFromDisk = 1011;
inline constexpr long kEditorChooseFromTracking = 1020, kEditorChooseFromDisk = 1021;
inline constexpr long kEditorOK = 1;
inline constexpr long kAuthorOfDocument = 2001, kAuthorExpected = 2002;
inline constexpr long kClientTaxReferenceOfDocument = 3001, kClientTaxReference = 3002,
                      kClientNameOfDocument = 3003, kClientName = 3004;
// The sources of the file: a document of Communication Tracking, a file on disk.
inline constexpr std::uint32_t kEditorSourceTracking = 1, kEditorSourceDisk = 2;
// How a filed edit is described to Communication Tracking: the iXBRL tax computation's template, the module
// filing it, and the category it goes in (where the options form looks for computations).
inline constexpr std::uint32_t kIxbrlComputationTemplate = 0x58430007;
inline constexpr std::uint32_t kCorporationTaxModuleCode = 896;
inline constexpr int kComputationDocumentCategory = 9;
// The bit of the session's flag word that makes the session read only.
inline constexpr std::uintptr_t kSessionReadOnlyBit = 2;

// Loads the library by its file name, resolves the function and calls it with the two arguments: the function's
// answer, or false when the library or the function cannot be found (no error is reported: the library may not be
// installed). The library stays loaded.
template <typename A, typename B>
bool CallInteropFunction(const char* library, const char* function, A first, B second) {
    HMODULE handle = BlackBoxTemplate::LoadLibraryA(library);
    if (handle == nullptr) return false;
    const BlackBoxTemplate::LinkedFunction address = BlackBoxTemplate::GetProcAddress(handle, function);
    if (address == nullptr) return false;
    return reinterpret_cast<bool (*)(A, B)>(address)(first, second);
}

// The client's business name; its full name (the three name lines joined by blanks, empty lines left out) when
// the full name is kept.
std::string GetClientBusinessName(const PMCO_INT_REF& client);
std::string GetClientFullBusinessName(const PMCO_INT_REF& client);

class CiXbrlEditor : public fp_FORM {
public:
    CiXbrlEditor(const PMCO_INT_REF& client, const fpw_DATE_VALUE& periodEnd);

    long field_entry(long field, bool& flag) override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    long field_browser(long field, bool& flag) override;
    // OK: edits the accepted file and files a saved edit; the form closes (0) in every case.
    long form_exit() override;

    // The path field's file checked for the new source: accepted, it becomes the form's file and source.
    bool ValidateChosenFile(std::uint32_t source);
    // Whether the file is an iXBRL computation of this product for this client (each refusal says why).
    bool ValidateComputationFile(const std::string& path);
    // The open-file dialog for a computation on disk, starting at the path.
    void BrowseForComputation(const std::string& initialPath);
    // The folder the report writer writes its output files in.
    static std::string DefaultComputationFolder();

    // Whether the person may edit and save: the session is not read only and the staff member holds the right.
    static bool MayEdit();
    // The client id formatted into "%1%-BTC.html".
    std::string DefaultFileName() const;
    // What the editor is started with for the working file.
    IxbrlEditorParameters EditorParameters(const std::string& workingFile) const;

    std::uint32_t Source() const { return source_; }
    const std::string& AcceptedPath() const { return accepted_path_; }
    const std::string& ExpectedAuthor() const { return expected_author_; }

protected:
    // OK cannot be pressed until a file was accepted.
    long ok_check() override;
    // Nothing chosen here is lost by closing the form: it closes without asking.
    bool cancel_allowed() override { return true; }

private:
    void ChooseFromTracking();
    void ShowSource();

    PMCO_INT_REF client_;
    std::string tax_reference_;
    std::string expected_author_;
    fp_STRING_FIELD client_id_;
    fp_STRING_FIELD client_name_;
    fp_DATE_FIELD period_end_;
    fp_RADIO_GROUP source_group_;
    fp_RADIO_FIELD from_tracking_;
    fp_RADIO_FIELD from_disk_;
    fp_BUTTON_FIELD choose_from_tracking_;
    fp_BUTTON_FIELD choose_from_disk_;
    fp_STRING_FIELD path_;
    fp_BUTTON_FIELD ok_;
    std::uint32_t source_ = kEditorSourceTracking;
    std::string accepted_path_;
    std::string default_folder_;
};
