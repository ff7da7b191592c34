/*
 * Keeps the entries of a run in the order they arrive and gives them back as one text, by search
 * or by kind.
 */
#include "useragent/transcript.h"

namespace ua {

void Transcript::Add(EntryKind kind, std::string text) { entries_.push_back({kind, std::move(text)}); }

// "a" then "b\n" gives "a\nb\n"; an empty entry after another adds no blank line.
std::string Transcript::Text() const {
    std::string out;
    for (const auto& e : entries_) {
        out += e.text;
        if (out.empty() || out.back() != '\n') out += '\n';
    }
    return out;
}

bool Transcript::Contains(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

std::vector<std::string> Transcript::Of(EntryKind kind) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

}  // namespace ua
