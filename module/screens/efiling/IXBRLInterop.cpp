/*
 * Wraps the exports of dynamically loaded interop libraries as plain functions. The document
 * queries each go through Export, which looks up library and function by name on every call, and
 * they fall back to false or an empty text when the lookup fails. The accounts file calls work on
 * a handle that the caller passes in, and AccountsFileBracket pairs them: its constructor decrypts
 * the file and its destructor encrypts it again.
 */
#include "screens/efiling/IXBRLInterop.h"

#include "bustax/ctaxlog.h"
#include "outputs/computation_report/BlackBox.h"

namespace ixbrl {
namespace {

// The export of the iXBRL interop library, or null; the library stays loaded.
template <typename F>
F Export(const char* function) {
    // The library is not freed here because the returned pointer leads into its code. The cast is
    // unchecked: F must match the export's real signature exactly, as nothing compares the two.
    const HMODULE library = BlackBoxTemplate::LoadLibraryA(kXbrlInteropLibrary);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<F>(BlackBoxTemplate::GetProcAddress(library, function));
}

using TextOfFile = std::string (*)(const std::string&);
using TextOfElement = std::string (*)(const std::string&, const std::string&);
using TextAtInstant = std::string (*)(const std::string&, const std::string&, long);
using TextForPeriod = std::string (*)(const std::string&, const std::string&, long, long);
using FileCall = bool (*)(const char*);

}  // namespace

// The error text is cleared first, so an earlier call's message cannot be taken for this one's.
// False with an empty error can therefore mean that the export was not found. error must not be
// null.
bool SanityCheck(const std::string& file, const std::string& pattern, std::string* error) {
    error->clear();
    const auto f = Export<bool (*)(const std::string&, const std::string&, std::string&)>(kXbrlSanityCheckFunction);
    return f != nullptr && f(file, pattern, *error);
}

std::string Taxonomy(const std::string& file) {
    const auto f = Export<TextOfFile>(kGetTaxonomyFunction);
    return f != nullptr ? f(file) : std::string();
}

std::string TagValue(const std::string& file, const std::string& element) {
    const auto f = Export<TextOfElement>(kGetXbrlTagValueFunction);
    return f != nullptr ? f(file, element) : std::string();
}

std::string TagValueForInstant(const std::string& file, const std::string& element, long date) {
    const auto f = Export<TextAtInstant>(kGetXbrlTagValueForInstantFunction);
    return f != nullptr ? f(file, element, date) : std::string();
}

std::string TagValueForPeriod(const std::string& file, const std::string& element, long from, long to) {
    const auto f = Export<TextForPeriod>(kGetXbrlTagValueForPeriodFunction);
    return f != nullptr ? f(file, element, from, to) : std::string();
}

bool TagPresent(const std::string& file, const std::string& element) {
    const auto f = Export<bool (*)(const std::string&, const std::string&)>(kIsXbrlTagPresentFunction);
    return f != nullptr && f(file, element);
}

std::string MetaTagContent(const std::string& file, const std::string& name) {
    const auto f = Export<TextOfElement>(kGetMetaTagContentFunction);
    return f != nullptr ? f(file, name) : std::string();
}

// The results are reset before the lookup, so a missing export leaves default values and not the
// facts of a file read earlier. params must not be null.
bool CompValidation(const std::string& file, XBRL_COMP_VALIDATION_PARAMS* params) {
    *params = XBRL_COMP_VALIDATION_PARAMS{};
    const auto f = Export<bool (*)(const std::string&, XBRL_COMP_VALIDATION_PARAMS&)>(kGetOrbaCompValidationFunction);
    return f != nullptr && f(file, *params);
}

// A missing library or export is passed over silently; only a call that answers false is logged.
// The caller gets no result either way.
void DecryptAccountsFile(HMODULE library, const std::string& file) {
    if (library == nullptr) return;
    const auto f = reinterpret_cast<FileCall>(BlackBoxTemplate::GetProcAddress(library, "Decrypt"));
    if (f != nullptr && !f(file.c_str()))  // the file then reads as no iXBRL document: the check refuses it
        CTaxLog::Write("The accounts file could not be opened for reading: %s\n", file.c_str());
}

// A failure is only logged, which suits the call from the destructor, where there is nobody to
// return it to.
void EncryptAccountsFile(HMODULE library, const std::string& file) {
    if (library == nullptr) return;
    const auto f = reinterpret_cast<FileCall>(BlackBoxTemplate::GetProcAddress(library, "Encrypt"));
    if (f != nullptr && !f(file.c_str()))
        CTaxLog::Write("The accounts file could not be put back into its stored form: %s\n", file.c_str());
}

// A null library name selects the default accounts-production library. The handle is initialised
// before the body runs, as Decrypt is looked up in it.
AccountsFileBracket::AccountsFileBracket(std::string file, const char* library)
    : file_(std::move(file)),
      library_(BlackBoxTemplate::LoadLibraryA(library != nullptr ? library : kAccountsProductionInteropLibrary)) {
    DecryptAccountsFile(library_, file_);
}

// Encrypt must come before FreeLibrary, because its code lives in the library being released.
AccountsFileBracket::~AccountsFileBracket() {
    EncryptAccountsFile(library_, file_);
    if (library_ != nullptr) BlackBoxTemplate::FreeLibrary(library_);
}

}  // namespace ixbrl
