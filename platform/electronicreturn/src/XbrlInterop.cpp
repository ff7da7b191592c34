/*
 * Reads one numeric fact of an iXBRL document for an exact period, with its sign, scale and unit.
 * Walk first collects contexts, units and numeric facts from the whole tree, since a fact may
 * stand before the context or unit it refers to; the facts are then tried in document order. The
 * switch for a missing library also lives here, and the other readers ask for it through
 * XbrlLibraryMissing.
 */
#include "electronicreturn/XbrlInterop.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "XmlNodes.h"
#include "sharedtypes/dates.h"

namespace {

using xmlnodes::Attribute;
using xmlnodes::Find;
using xmlnodes::Named;
using xmlnodes::Text;

bool g_missing = false;

struct Period {
    std::string start;
    std::string end;
};

// The facts are pointers into the parsed tree, so they are valid only while the document is alive.
void Walk(const xmlNode* node, std::map<std::string, Period>* contexts, std::map<std::string, std::string>* units,
          std::vector<const xmlNode*>* facts) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Named(c, "context")) {
            const xmlNode* start = Find(c, "startDate");
            const xmlNode* end = Find(c, "endDate");
            // A context without both dates, such as an instant, is left out, so facts that refer
            // to it can never match a period.
            if (start != nullptr && end != nullptr) (*contexts)[Attribute(c, "id")] = {Text(start), Text(end)};
        } else if (Named(c, "unit")) {
            const xmlNode* measure = Find(c, "measure");
            std::string m = measure != nullptr ? Text(measure) : "";
            // Drops the measure's prefix: "iso4217:GBP" is stored as "GBP".
            if (const std::size_t colon = m.find(':'); colon != std::string::npos) m = m.substr(colon + 1);
            (*units)[Attribute(c, "id")] = m;
        } else if (Named(c, "nonFraction")) {
            facts->push_back(c);
        }
        Walk(c, contexts, units, facts);
    }
}

std::string DateText(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// A leading colon asks for any prefix: ":Turnover" matches "core:Turnover" and plain "Turnover".
// Without it the whole name must be equal, so "Turnover" does not match "core:Turnover".
bool NameMatches(const std::string& name, const std::string& element) {
    if (!element.empty() && element[0] == ':') {
        const std::size_t colon = name.find(':');
        return (colon == std::string::npos ? name : name.substr(colon + 1)) == element.substr(1);
    }
    return name == element;
}

}  // namespace

void SimulateMissingXbrlLibrary(bool missing) { g_missing = missing; }
bool XbrlLibraryMissing() { return g_missing; }

bool GetXbrlTagValueForPeriodAsNumberTag(const std::string& file, const std::string& element, long from, long to,
                                         XBRL_NUMERIC_TAG& tag) {
    if (g_missing || file.empty()) return false;
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owner(doc, xmlFreeDoc);
    std::map<std::string, Period> contexts;
    std::map<std::string, std::string> units;
    std::vector<const xmlNode*> facts;
    Walk(reinterpret_cast<const xmlNode*>(doc), &contexts, &units, &facts);
    const std::string start = DateText(from);
    const std::string end = DateText(to);
    for (const xmlNode* fact : facts) {
        if (!NameMatches(Attribute(fact, "name"), element)) continue;
        const auto context = contexts.find(Attribute(fact, "contextRef"));
        if (context == contexts.end() || context->second.start != start || context->second.end != end) continue;
        // Thousands separators would stop strtod early, so "1,234.50" is read as "1234.50".
        std::string digits;
        for (char c : Text(fact))
            if (c != ',' && c != ' ') digits += c;
        char* stop = nullptr;
        const double value = std::strtod(digits.c_str(), &stop);
        // Text that is not wholly a number, such as "12abc", passes the search on to the next
        // fact. The empty test is needed because strtod on an empty text also stops at the
        // terminator.
        if (digits.empty() || stop == nullptr || *stop != '\0') continue;
        tag.value = Attribute(fact, "sign") == "-" ? -value : value;
        // The scale is handed over, not applied: "1,200" with scale 3 gives value 1200 and scale
        // 3. A missing attribute gives 0. tag is written only for a fact that is returned.
        tag.scale = std::atoi(Attribute(fact, "scale").c_str());
        const auto unit = units.find(Attribute(fact, "unitRef"));
        tag.unit = unit != units.end() ? unit->second : std::string();
        return true;
    }
    return false;
}
