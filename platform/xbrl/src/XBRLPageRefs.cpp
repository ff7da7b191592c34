/*
 * Marks a page reference with an index between two kMark characters and later swaps it for the
 * first page of the section at that index. Begin, Placeholder and Resolve share one static Pending
 * whose list ties indexes to sections, so they must run in that order, for one report at a time.
 * The section pointers are only borrowed and must stay valid until Resolve reads their first
 * pages.
 */
#include "XBRLPageRefs.h"

#include <vector>

#include "reportwriter/rp_edit.h"
#include "xbrl/XBRL.h"

namespace xbrlpagerefs {

namespace {

constexpr char kMark = '\x01';

struct Pending {
    bool active = false;
    std::vector<const CXBRLSection*> sections;
};

Pending& State() {
    static Pending pending;
    return pending;
}

// Replaces the placeholders of one text.
void ResolveText(std::string& text, const std::vector<const CXBRLSection*>& sections) {
    std::size_t at = 0;
    while ((at = text.find(kMark, at)) != std::string::npos) {
        const std::size_t end = text.find(kMark, at + 1);
        if (end == std::string::npos) return;
        const std::string digits = text.substr(at + 1, end - at - 1);
        std::size_t index = 0;
        bool number = !digits.empty();
        for (char c : digits) {
            if (c < '0' || c > '9') number = false;
            else index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        if (!number) {
            // The closing mark is not skipped, since it may itself open the next placeholder.
            at = end;
            continue;
        }
        // Stays empty when the section is null or has no page yet; the placeholder then turns into
        // blanks.
        std::string page;
        if (index < sections.size() && sections[index] != nullptr && sections[index]->GetFirstPage() > 0)
            page = std::to_string(sections[index]->GetFirstPage());
        // The cell keeps its width: the blanks the number does not need go before the word it follows ("Page "),
        // so that the right-aligned text keeps its right edge.
        const std::size_t width = end - at + 1;
        text.replace(at, width, page);
        std::size_t word = at;
        if (word > 0 && text[word - 1] == ' ') --word;
        while (word > 0 && text[word - 1] != ' ') --word;
        // For index 12 the placeholder is 4 wide; page 7 leaves 3 blanks, so "Page " and the
        // placeholder become "   Page 7".
        const std::size_t pad = page.size() < width ? width - page.size() : 0;
        text.insert(word, pad, ' ');
        at += pad + page.size();
    }
}

}  // namespace

void Begin() {
    State().active = true;
    State().sections.clear();
}

std::string Placeholder(const CXBRLSection* section) {
    Pending& p = State();
    if (!p.active) return {};
    p.sections.push_back(section);
    return std::string(1, kMark) + std::to_string(p.sections.size() - 1) + std::string(1, kMark);
}

void Resolve() {
    Pending& p = State();
    if (p.active && !p.sections.empty()) {
        for (RpPage& page : rp_editreport().pages)
            for (std::vector<RpLine>* lines : {&page.header, &page.body, &page.footer})
                for (RpLine& line : *lines)
                    for (RpCell& cell : line.cells)
                        if (cell.text.find(kMark) != std::string::npos) ResolveText(cell.text, p.sections);
    }
    p.active = false;
    p.sections.clear();
}

}  // namespace xbrlpagerefs
