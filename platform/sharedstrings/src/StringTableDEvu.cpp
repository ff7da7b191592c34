#include "sharedstrings/StringTableDEvu.h"

#include <algorithm>

cLBW_STRING CStringTableDEvu::GetString(std::uint32_t id) {
    if (id == kNoStringId) return cLBW_STRING("<Could not find string>");
    const std::span<const DEvuStringEntry> table = Entries();
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const DEvuStringEntry& e, std::uint32_t key) { return e.id < key; });
    if (it == table.end() || it->id != id || it->text == nullptr) return cLBW_STRING();
    return cLBW_STRING(it->text);
}
