#pragma once
// Libraries of the suite reached by name at the moment of use. Nothing is loaded from a path: a library name
// and function name are looked up in one static registry of the stand-ins linked into this program; an unknown
// library or function is not found, as a library missing from the installation would be.

#include <cstdint>
#include <memory>
#include <string>

#include "electronicreturn/XbrlEditor.h"
#include "windows/windows.h"

namespace BlackBoxTemplate {

using LinkedFunction = void (*)();

inline constexpr unsigned long kErrorModuleNotFound = 126;
inline constexpr unsigned long kErrorProcNotFound = 127;

// The library's handle, or null (GetLastError then says why).
HMODULE LoadLibraryA(const char* library);
// The function's address in a loaded library, or null.
LinkedFunction GetProcAddress(HMODULE library, const char* function);
void FreeLibrary(HMODULE library);
// The error of the last failed load or lookup of this thread.
unsigned long GetLastError();

// A loaded library held by its owners; freed when the last owner lets go. Keeps the names and the asking source
// line for error reports.
class ModuleHandle {
public:
    ModuleHandle(std::string library, std::string function, int line, std::string source);
    ~ModuleHandle();
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;

    HMODULE library_handle() const { return handle_; }
    const std::string& library() const { return library_; }
    const std::string& function() const { return function_; }
    int line() const { return line_; }
    const std::string& source() const { return source_; }

private:
    std::string library_;
    std::string function_;
    int line_;
    std::string source_;
    HMODULE handle_ = nullptr;
};

struct ModuleFunction {
    std::shared_ptr<ModuleHandle> handle;  // null when the library did not load
    LinkedFunction address = nullptr;      // null when the library or the function was not found

    template <typename F>
    F As() const {
        return reinterpret_cast<F>(address);
    }
};

// Loads the library and looks the function up. A failure is reported through the record store's error function
// ("LoadLibrary() failed: LIB" or "GetProcAddress() failed: LIB FUNCTION", with the error code, flag 1, the
// source and line) and gives a null address.
ModuleFunction MakeModuleHandle(const char* library, const char* function, int line, const char* source);

}  // namespace BlackBoxTemplate

// The decorated name of the managed wrappers' quarterly instalment payments function.
inline constexpr const char* kQuarterlyInstalmentsLibrary = "Orba.Tax.Wrappers.dll";
inline constexpr const char* kQuarterlyInstalmentsFunction =
    "?CalculateQuarterlyInstalmentPayments@QuarterlyInstalmentPaymentsForm@Wrappers@Tax@Orba@@SA_NPAUPMCO_INT_REF@@H@Z";

// The iXBRL interop library's exports the electronic filing reads attached documents with (decorated names), and
// the accounts-production interop library's two exports that open and close its stored files (plain names).
inline constexpr const char* kXbrlSanityCheckFunction =
    "?XbrlSanityCheck@@YA_NABV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@0AAV12@@Z";
inline constexpr const char* kGetTaxonomyFunction =
    "?GetTaxonomy@@YA?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@ABV12@@Z";
inline constexpr const char* kGetXbrlTagValueFunction =
    "?GetXbrlTagValue@@YA?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@ABV12@0@Z";
inline constexpr const char* kGetXbrlTagValueForInstantFunction =
    "?GetXbrlTagValueForInstant@@YA?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@ABV12@0J@Z";
inline constexpr const char* kGetXbrlTagValueForPeriodFunction =
    "?GetXbrlTagValueForPeriod@@YA?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@ABV12@0JJ@Z";
inline constexpr const char* kIsXbrlTagPresentFunction =
    "?IsXbrlTagPresent@@YA_NABV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@0@Z";
inline constexpr const char* kGetMetaTagContentFunction =
    "?GetMetaTagContent@@YA?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@ABV12@0@Z";
inline constexpr const char* kGetOrbaCompValidationFunction = kGetOrbaCompValidationExport;
inline constexpr const char* kAccountsProductionInteropLibrary = "ORBA.AccountsProduction.Interop.dll";
