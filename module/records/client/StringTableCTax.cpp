/*
 * Finds numbered captions by binary search in the sorted resource and keeps each text handed out
 * in a process-wide map under a lock.
 */
#include "records/client/StringTableCTax.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

cLBW_STRING LoadCTaxStringResource(std::uint32_t id) {
    const std::span<const CTaxStringEntry> table = CTaxStringResource();
    // The search stops at the first id not below the one asked for: with ids 10 and 20, asking for
    // 15 lands on 20, which the comparison of ids then rejects.
    const auto it = std::lower_bound(table.begin(), table.end(), id,
                                     [](const CTaxStringEntry& e, std::uint32_t key) { return e.id < key; });
    if (it == table.end() || it->id != id || it->text == nullptr) return cLBW_STRING();
    return cLBW_STRING(it->text);
}

cLBW_STRING CStringTableCTax::GetString(std::uint32_t id) {
    // Texts once looked up stay for the process; the first text an id gets is the one it keeps.
    static std::map<std::uint32_t, std::string> strings;
    static std::mutex strings_lock;

    std::string text;
    if (id != kNoStringId) text = LoadCTaxStringResource(id).str();
    else text = "<Could not find string>";

    // The lock guards only the map; the text is fetched before it.
    std::lock_guard<std::mutex> guard(strings_lock);
    strings.emplace(id, std::move(text));
    const auto found = strings.find(id);
    if (found == strings.end()) return cLBW_STRING("<Could not retrieve String from String Table>");
    return cLBW_STRING(found->second);
}
