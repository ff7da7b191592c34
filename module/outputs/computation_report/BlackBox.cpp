/*
 * Resolves library functions by name from a fixed table of functions linked into the program,
 * behind the same calls that Windows offers for loading libraries. MakeModuleHandle ties the steps
 * together: it builds a ModuleHandle, whose constructor looks the library up, and then asks
 * GetProcAddress for the function. A failed lookup leaves its code in a per-thread last error,
 * which MakeModuleHandle passes to _exgen_error.
 */
#include "outputs/computation_report/BlackBox.h"

#include <cstring>

#include "capassets/CGTDevuCalculation.h"
#include "electronicreturn/AccountsProductionInterop.h"
#include "electronicreturn/XbrlDocumentFacts.h"
#include "electronicreturn/XbrlEditor.h"
#include "practice/links.h"
#include "recordstore/kqerror.h"

namespace BlackBoxTemplate {
namespace {

struct LinkedEntry {
    const char* library;
    const char* function;
    LinkedFunction address;
};

template <typename F>
LinkedFunction Linked(F f) {
    // The cast drops the signature, so a caller must cast the address back to the function's real
    // type before calling it.
    return reinterpret_cast<LinkedFunction>(f);
}

// Every library function the module reaches by name, with the stand-in linked for it.
const LinkedEntry kRegistry[] = {
    {"kelvptcd.dll", "ClientAccountFunction", Linked(&ClientAccountFunction)},
    {"kelvptcd.dll", "WritePostingsToClientAccount", Linked(&WritePostingsToClientAccount)},
    {"kelvcar1.dll", "CGTDevuReportEmbedded", Linked(&CGTDevuReportEmbedded)},
    {kQuarterlyInstalmentsLibrary, kQuarterlyInstalmentsFunction, Linked(&CalculateQuarterlyInstalmentPayments)},
    {"dvarbtch.dll", "TidyMenu", Linked(&TidyMenu)},
    {"dvarbtch.dll", "BulkDeleteBT", Linked(&BulkDeleteBT)},
    {kXbrlInteropLibrary, kXbrlSanityCheckFunction, Linked(&XbrlSanityCheck)},
    {kXbrlInteropLibrary, kGetTaxonomyFunction, Linked(&GetTaxonomy)},
    {kXbrlInteropLibrary, kGetXbrlTagValueFunction, Linked(&GetXbrlTagValue)},
    {kXbrlInteropLibrary, kGetXbrlTagValueForInstantFunction, Linked(&GetXbrlTagValueForInstant)},
    {kXbrlInteropLibrary, kGetXbrlTagValueForPeriodFunction, Linked(&GetXbrlTagValueForPeriod)},
    {kXbrlInteropLibrary, kIsXbrlTagPresentFunction, Linked(&IsXbrlTagPresent)},
    {kXbrlInteropLibrary, kGetMetaTagContentFunction, Linked(&GetMetaTagContent)},
    {kXbrlInteropLibrary, kGetOrbaCompValidationFunction, Linked(&GetOrbaCompValidation)},
    {kAccountsProductionInteropLibrary, "Decrypt", Linked(&Decrypt)},
    {kAccountsProductionInteropLibrary, "Encrypt", Linked(&Encrypt)},
    {kXbrlInteropLibrary, kInvokeIxbrlEditorExport, Linked(&InvokeIxbrlEditor)},
};

// A library's handle is its first registry row.
const LinkedEntry* FirstRow(const char* library) {
    if (library == nullptr) return nullptr;
    // Names must match exactly, including case, unlike file names on Windows.
    for (const LinkedEntry& e : kRegistry)
        if (std::strcmp(e.library, library) == 0) return &e;
    return nullptr;
}

// Each thread sees only its own failures. A successful lookup does not reset the value, so it
// means something only right after a failed call.
thread_local unsigned long t_lastError = 0;

}  // namespace

HMODULE LoadLibraryA(const char* library) {
    const LinkedEntry* row = FirstRow(library);
    if (row == nullptr) {
        t_lastError = kErrorModuleNotFound;
        return nullptr;
    }
    // The handle points into the constant table; the const is cast away only to fit the handle
    // type, and nothing may write through it.
    return reinterpret_cast<HMODULE>(const_cast<LinkedEntry*>(row));
}

LinkedFunction GetProcAddress(HMODULE library, const char* function) {
    // The handle is read as a table row, so it has to be null or come from LoadLibraryA.
    const auto* first = reinterpret_cast<const LinkedEntry*>(library);
    if (first == nullptr || function == nullptr) {
        t_lastError = kErrorProcNotFound;
        return nullptr;
    }
    // Comparing library names instead of walking on from the handle's row lets the rows of one
    // library stand apart in the table.
    for (const LinkedEntry& e : kRegistry)
        if (std::strcmp(e.library, first->library) == 0 && std::strcmp(e.function, function) == 0) return e.address;
    t_lastError = kErrorProcNotFound;
    return nullptr;
}

// The table lives as long as the program, so there is nothing to release and addresses already
// handed out remain valid.
void FreeLibrary(HMODULE) {}

unsigned long GetLastError() { return t_lastError; }

ModuleHandle::ModuleHandle(std::string library, std::string function, int line, std::string source)
    : library_(std::move(library)), function_(std::move(function)), line_(line), source_(std::move(source)) {
    // An unknown library leaves handle_ null instead of throwing; the creator has to check it.
    handle_ = BlackBoxTemplate::LoadLibraryA(library_.c_str());
}

ModuleHandle::~ModuleHandle() {
    if (handle_ != nullptr) BlackBoxTemplate::FreeLibrary(handle_);
}

ModuleFunction MakeModuleHandle(const char* library, const char* function, int line, const char* source) {
    ModuleFunction result;
    // A null argument becomes empty text, because building a std::string from a null pointer is
    // undefined.
    const std::string lib = library != nullptr ? library : "";
    const std::string fn = function != nullptr ? function : "";
    const std::string src = source != nullptr ? source : "";
    auto handle = std::make_shared<ModuleHandle>(lib, fn, line, src);
    if (handle->library_handle() == nullptr) {
        // The error is reported with the caller's source and line, and the result goes back with
        // no handle set.
        _exgen_error(static_cast<int>(GetLastError()), ("LoadLibrary() failed: " + lib).c_str(), 1, src.c_str(),
                     line);
        return result;
    }
    // The handle is stored before the function is looked up, so a result can hold a library and
    // still have a null address; callers must test the address.
    result.handle = handle;
    result.address = BlackBoxTemplate::GetProcAddress(handle->library_handle(), fn.c_str());
    if (result.address == nullptr)
        _exgen_error(static_cast<int>(GetLastError()), ("GetProcAddress() failed: " + lib + " " + fn).c_str(), 1,
                     src.c_str(), line);
    return result;
}

}  // namespace BlackBoxTemplate
