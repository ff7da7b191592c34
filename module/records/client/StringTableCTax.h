#pragma once
// The module's caption string table: numbered texts of the corporation-tax module. Ids 30001 onwards are the
// element names of the electronic CT600, which the box writers hand to the electronic-return library.

#include <cstdint>
#include <span>

#include "base/lbwstring.h"

// One numbered text of the module's string resource.
struct CTaxStringEntry {
    std::uint32_t id;
    const char* text;
};

// The module's string resource, sorted by id, each id once.
std::span<const CTaxStringEntry> CTaxStringResource();

// The resource text of `id`; an id without a string gives an empty text.
cLBW_STRING LoadCTaxStringResource(std::uint32_t id);

// Exported for the suite's other modules.
class __attribute__((visibility("default"))) CStringTableCTax {
public:
    // The id that names no string: its text is "<Could not find string>".
    static constexpr std::uint32_t kNoStringId = 0xFFFFFFFFu;

    // The text of `id`: the resource text, kept for the process on first use; an id without a string gives an
    // empty text.
    static cLBW_STRING GetString(std::uint32_t id);
};
