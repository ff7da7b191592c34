// Small helpers over libxml2 nodes shared by the interop library's readers: an element's local name, an
// attribute's text, the trimmed text below a node and the first element of a name under a node.
#pragma once

#include <libxml/tree.h>

#include <cstring>
#include <string>

namespace xmlnodes {

inline bool Named(const xmlNode* node, const char* local) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

inline std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The node's text content without leading or trailing blanks, tabs and line ends.
inline std::string Text(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The first element named `local` below the node, depth first.
inline const xmlNode* Find(const xmlNode* node, const char* local) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (Named(c, local)) return c;
        if (const xmlNode* below = c->type == XML_ELEMENT_NODE ? Find(c, local) : nullptr) return below;
    }
    return nullptr;
}

}  // namespace xmlnodes
