/*
 * Answers questions about one iXBRL document: its taxonomy schema, its meta tags, its tagged facts
 * and whether it may be attached to a return. The public functions parse the file afresh through
 * Read, which fills a Document in one Walk over the tree, and then look only in that Document, so
 * nothing is kept between calls. A file that cannot be parsed leaves the Document empty; the
 * string getters then answer with an empty string, just as they do for a tag that is absent.
 */
#include "electronicreturn/XbrlDocumentFacts.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <vector>

#include "XmlNodes.h"
#include "electronicreturn/XbrlInterop.h"
#include "sharedtypes/dates.h"

namespace {

using xmlnodes::Attribute;
using xmlnodes::Find;
using xmlnodes::Named;
using xmlnodes::Text;

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Dates stay as the document's own text, so they match only when written yyyy-mm-dd as IsoDate
// does. A date the context lacks stays empty, which is how the period getter tells an instant from
// a period.
struct Context {
    std::string instant;
    std::string start;
    std::string end;
};

struct Fact {
    std::string name;
    std::string context;
    std::string value;
};

// What the checks read of one document.
struct Document {
    bool read = false;
    bool declares_entities = false;  // a DOCTYPE declaring entities: never attached, whatever they name
    std::string schema;
    std::map<std::string, Context> contexts;
    std::vector<Fact> facts;
    std::map<std::string, std::string> metas;  // by lower-case name
};

void Walk(const xmlNode* node, Document* d) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Named(c, "context")) {
            Context context;
            if (const xmlNode* instant = Find(c, "instant")) context.instant = Text(instant);
            if (const xmlNode* start = Find(c, "startDate")) context.start = Text(start);
            if (const xmlNode* end = Find(c, "endDate")) context.end = Text(end);
            // A repeated id replaces the earlier context. The children need no walk of their own,
            // as Find has already fetched the dates.
            d->contexts[Attribute(c, "id")] = context;
            continue;
        }
        // The first schemaRef with a non-empty href wins; for metas the first of each name does.
        if (Named(c, "schemaRef") && d->schema.empty()) {
            d->schema = Attribute(c, "href");
        } else if (Named(c, "meta")) {
            const std::string name = Lower(Attribute(c, "name"));
            if (!name.empty() && d->metas.count(name) == 0) d->metas[name] = Attribute(c, "content");
        } else if (Named(c, "nonNumeric") || Named(c, "nonFraction")) {
            // iXBRL holds a negative amount's minus in the sign attribute, so the text "1,200"
            // with sign "-" becomes "-1,200". Commas stay and a scale attribute is not applied, as
            // the value is kept as text.
            std::string value = Text(c);
            if (Named(c, "nonFraction") && Attribute(c, "sign") == "-" && !value.empty()) value.insert(0, "-");
            d->facts.push_back({Attribute(c, "name"), Attribute(c, "contextRef"), value});
        }
        // Facts can nest, so the walk goes on inside them; an outer fact is stored before its
        // inner ones, which keeps the list in document order.
        Walk(c, d);
    }
}

Document Read(const std::string& file) {
    Document d;
    if (XbrlLibraryMissing() || file.empty()) return d;
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return d;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owner(doc, xmlFreeDoc);
    // Entities are noted before the root test below, so a document is reported as declaring them
    // even when its root is not html.
    for (const xmlDtd* dtd : {doc->intSubset, doc->extSubset}) {
        if (dtd == nullptr) continue;
        for (const xmlNode* c = dtd->children; c != nullptr; c = c->next)
            if (c->type == XML_ENTITY_DECL) d.declares_entities = true;
    }
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || !Named(root, "html")) return d;
    d.read = true;
    // An xmlDoc begins with the same fields as an xmlNode, so it can serve as the starting node.
    // Walk looks at children only, and starting here brings in the root itself.
    Walk(reinterpret_cast<const xmlNode*>(doc), &d);
    return d;
}

// A name asked for with a prefix must match in full; one without matches under any prefix, so
// "Turnover" finds "core:Turnover" but "uk:Turnover" does not.
bool NameMatches(const std::string& name, const std::string& element) {
    if (element.find(':') != std::string::npos) return name == element;
    const std::size_t colon = name.find(':');
    return (colon == std::string::npos ? name : name.substr(colon + 1)) == element;
}

std::string IsoDate(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// Facts are tried in document order, and accept judges the context each refers to. Read has
// gathered every context by then, so contexts may stand after the facts that use them.
template <typename Accept>
std::string FirstValue(const Document& d, const std::string& element, Accept accept) {
    for (const Fact& f : d.facts) {
        if (!NameMatches(f.name, element)) continue;
        const auto context = d.contexts.find(f.context);
        if (context == d.contexts.end() || accept(context->second)) return f.value;
    }
    return {};
}

}  // namespace

// True means the document may be attached. Otherwise error gives the reason, except when the
// library is missing: then it stays empty.
bool XbrlSanityCheck(const std::string& file, const std::string& pattern, std::string& error) {
    error.clear();
    if (XbrlLibraryMissing()) return false;
    const Document d = Read(file);
    if (d.declares_entities) {
        // Entities can pull other files or endless text into whoever reads the document: HMRC's systems among them.
        error = "The file " + file + " declares entities in its DOCTYPE: a document with entity declarations is not "
                "attached to a return.";
        return false;
    }
    if (!d.read) {
        error = "The file " + file + " is not an iXBRL document: it cannot be read as XHTML.";
        return false;
    }
    if (d.schema.empty()) {
        error = "The file " + file + " is not an iXBRL document: it names no taxonomy schema.";
        return false;
    }
    bool matches = false;
    try {
        // The pattern must cover the whole schema reference, not just a part of it. A malformed
        // pattern throws and counts as no match.
        matches = std::regex_match(d.schema, std::regex(pattern));
    } catch (const std::regex_error&) {
        matches = false;
    }
    if (!matches) {
        error = "The iXBRL document " + file + " is written against the taxonomy schema " + d.schema +
                ", which is not accepted for this attachment.";
        return false;
    }
    return true;
}

bool XbrlDeclaresEntities(const std::string& file) { return Read(file).declares_entities; }

std::string GetTaxonomy(const std::string& file) { return Read(file).schema; }

std::string GetXbrlTagValue(const std::string& file, const std::string& element) {
    const Document d = Read(file);
    for (const Fact& f : d.facts)
        if (NameMatches(f.name, element)) return f.value;
    return {};
}

std::string GetXbrlTagValueForInstant(const std::string& file, const std::string& element, long date) {
    const std::string day = IsoDate(date);
    return FirstValue(Read(file), element, [&](const Context& c) { return c.instant == day; });
}

// The context may start on `from` or the day after: with `from` at 31/12/2022, both 2022-12-31 and
// 2023-01-01 pass. The end must be exact.
std::string GetXbrlTagValueForPeriod(const std::string& file, const std::string& element, long from, long to) {
    const std::string start = IsoDate(from);
    const std::string startNext = IsoDate(from + 1);
    const std::string end = IsoDate(to);
    return FirstValue(Read(file), element, [&](const Context& c) {
        return c.instant.empty() && c.end == end && (c.start == start || c.start == startNext);
    });
}

bool IsXbrlTagPresent(const std::string& file, const std::string& element) {
    const Document d = Read(file);
    return std::any_of(d.facts.begin(), d.facts.end(), [&](const Fact& f) { return NameMatches(f.name, element); });
}

std::string GetMetaTagContent(const std::string& file, const std::string& name) {
    const Document d = Read(file);
    const auto found = d.metas.find(Lower(name));
    return found == d.metas.end() ? std::string() : found->second;
}
