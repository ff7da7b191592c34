#pragma once
// The corporation tax of a CTAP, or of every CTAP, handed to the client account as posting rows, so that the
// liability and its due date appear on the client's account.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "recordstore/kqhelpers.h"
#include "sharedtypes/sharedtypes.h"
#include "outputs/computation_report/BlackBox.h"

// One row of the list handed to the client account: 33 bytes, packed, little-endian.
struct TaxPostingRow {
    std::uint8_t type = 15;              // 0: posting type, always 15
    std::uint32_t ctap_end = 0;          // 1: the CTAP's end from its return record
    std::uint32_t due_date = 0;          // 5: the normal due date
    double amount = 0.0;                 // 9: corporation tax to post
    double second_amount = 0.0;          // 17: always 0
    double ring_fence = 0.0;             // 25: ring-fence corporation tax after marginal relief
};
inline constexpr std::size_t kTaxPostingRowSize = 33;
using TaxPostingRowBytes = std::array<std::uint8_t, kTaxPostingRowSize>;
// The row's byte image; the end row is 33 zero bytes.
TaxPostingRowBytes PackTaxPostingRow(const TaxPostingRow& row);

// The rows of the CTAP with the code (0: every CTAP of the client record's period, in CTAP order), without the end
// row. A CTAP without a return record gives none.
std::vector<TaxPostingRow> BuildTaxPostingRows(G_CURRENCY* client, long code);

// Builds the rows, ends the list with the end row and hands it to the client account module's
// WritePostingsToClientAccount. When the module or its entry cannot be found nothing is called (the lookup has
// reported it).
void WriteTaxPostingsToClientAccount(G_CURRENCY* client, long code);

// The base library's current module instance switched to a loaded module's for the life of the object.
class ModuleInstanceSwitch {
public:
    explicit ModuleInstanceSwitch(const BlackBoxTemplate::ModuleFunction& holder) : previous_(kq_getinstance()) {
        kq_setinstance(holder.handle != nullptr ? static_cast<void*>(holder.handle->library_handle()) : nullptr);
    }
    ~ModuleInstanceSwitch() { kq_setinstance(previous_); }
    ModuleInstanceSwitch(const ModuleInstanceSwitch&) = delete;
    ModuleInstanceSwitch& operator=(const ModuleInstanceSwitch&) = delete;

private:
    void* previous_;
};

// Calls the holder's entry point, when it has one, with the arguments, with the base library's current module
// instance switched to the loaded module's for the time of the call.
template <typename... Args>
void CallModuleFunction(const BlackBoxTemplate::ModuleFunction& holder, Args... args) {
    if (holder.address == nullptr) return;
    const ModuleInstanceSwitch instance(holder);
    holder.As<void (*)(Args...)>()(args...);
}

// The same for an entry that answers a value: the entry's answer, or nothing when the holder has no entry point.
template <typename R, typename... Args>
std::optional<R> CallModuleFunctionFor(const BlackBoxTemplate::ModuleFunction& holder, Args... args) {
    if (holder.address == nullptr) return std::nullopt;
    const ModuleInstanceSwitch instance(holder);
    return holder.As<R (*)(Args...)>()(args...);
}
