#pragma once
// The shared business-tax library's string table: numbered captions, titles and messages that the business-tax
// modules share.

#include <cstdint>
#include <span>

#include "base/lbwstring.h"

// One numbered text of the shared table.
struct DEvuStringEntry {
    std::uint32_t id;
    const char* text;
};

class CStringTableDEvu {
public:
    // The id that names no string: its text is "<Could not find string>".
    static constexpr std::uint32_t kNoStringId = 0xFFFFFFFFu;

    // The text of `id`; an id without a string gives an empty text.
    static cLBW_STRING GetString(std::uint32_t id);

    // Every numbered text, sorted by id, each id once.
    static std::span<const DEvuStringEntry> Entries();
};
