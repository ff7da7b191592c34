#pragma once
// A tagged (iXBRL) document written by `ctax`, parsed without the network, for the host tests that read its facts.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <string>
#include <vector>

namespace ctaxtest {

// The parsed document, freed with the holder.
struct TaggedDocument {
    explicit TaggedDocument(const std::string& text)
        : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "c.xhtml", "UTF-8", XML_PARSE_NONET)) {}
    ~TaggedDocument() { xmlFreeDoc(doc); }
    TaggedDocument(const TaggedDocument&) = delete;
    TaggedDocument& operator=(const TaggedDocument&) = delete;

    static std::string Text(xmlNode* n) {
        xmlChar* v = xmlNodeGetContent(n);
        std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    }
    static std::string Attr(xmlNode* n, const char* name) {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    }
    // The facts named `element` (as written, prefix included) or, for a name without its prefix, any prefix and
    // ":" + element, in document order: their printed texts.
    std::vector<std::string> Facts(const std::string& element) const {
        std::vector<std::string> out;
        const std::string suffix = ":" + element;
        std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
            for (; n != nullptr; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) continue;
                const std::string name = reinterpret_cast<const char*>(n->name);
                const std::string fact = Attr(n, "name");
                const bool named = fact == element || (fact.size() > suffix.size() &&
                                                       fact.compare(fact.size() - suffix.size(), suffix.size(),
                                                                    suffix) == 0);
                if ((name == "nonFraction" || name == "nonNumeric") && named) out.push_back(Text(n));
                walk(n->children);
            }
        };
        if (doc != nullptr) walk(xmlDocGetRootElement(doc));
        return out;
    }
    std::string AllText() const { return doc != nullptr ? Text(xmlDocGetRootElement(doc)) : std::string(); }

    xmlDoc* doc;
};

}  // namespace ctaxtest
