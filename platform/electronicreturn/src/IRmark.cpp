#include "electronicreturn/IRmark.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>

#include "CryptoCalls.h"

namespace electronicreturn {
namespace {

bool IsNamed(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

xmlNode* ChildNamed(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent != nullptr ? parent->children : nullptr; c != nullptr; c = c->next)
        if (IsNamed(c, name)) return c;
    return nullptr;
}

void RemoveIRmarks(xmlNode* node) {
    for (xmlNode* c = node->children; c != nullptr;) {
        xmlNode* next = c->next;
        if (IsNamed(c, "IRmark")) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            RemoveIRmarks(c);
        }
        c = next;
    }
}

int InBody(void* body, xmlNodePtr node, xmlNodePtr parent) {
    const xmlNode* at = node != nullptr && node->type == XML_NAMESPACE_DECL ? parent : node;
    for (; at != nullptr; at = at->parent)
        if (at == body) return 1;
    return 0;
}

}  // namespace

std::string Base64(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX / 4 * 3 - 3)) return {};
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = ossl::EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0u);
    return text;
}

std::string Sha1Base64(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (ossl::EVP_Digest(bytes.data(), bytes.size(), digest, &length, ossl::EVP_sha1(), nullptr) != 1) return {};
    return Base64(std::string(reinterpret_cast<const char*>(digest), length));
}

bool CanonicalBody(const std::string& message, std::string* canonical, std::string* error) {
    canonical->clear();
    if (message.empty() || message.size() > static_cast<std::size_t>(INT_MAX)) {
        *error = "the message is empty or too large";
        return false;
    }
    xmlDoc* doc = xmlReadMemory(message.data(), static_cast<int>(message.size()), "message.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        *error = "the message is not well-formed XML";
        return false;
    }
    xmlNode* body = ChildNamed(xmlDocGetRootElement(doc), "Body");
    if (body == nullptr) {
        xmlFreeDoc(doc);
        *error = "the message has no Body";
        return false;
    }
    RemoveIRmarks(body);
    xmlOutputBuffer* out = xmlAllocOutputBuffer(nullptr);
    const int done = out != nullptr ? xmlC14NExecute(doc, InBody, body, XML_C14N_1_0, nullptr, 0, out) : -1;
    bool ok = false;
    if (done >= 0 && out != nullptr) {
        const xmlChar* content = xmlOutputBufferGetContent(out);
        const std::size_t size = xmlOutputBufferGetSize(out);
        canonical->assign(reinterpret_cast<const char*>(content), size);
        ok = true;
    }
    if (out != nullptr) static_cast<void>(xmlOutputBufferClose(out));  // a memory buffer: nothing can be lost here
    xmlFreeDoc(doc);
    if (!ok) *error = "the Body could not be put in canonical form";
    return ok;
}

bool ComputeIRmark(const std::string& message, std::string* irmark, std::string* error) {
    irmark->clear();
    std::string canonical;
    if (!CanonicalBody(message, &canonical, error)) return false;
    *irmark = Sha1Base64(canonical);
    if (irmark->empty()) {
        *error = "the digest could not be made";
        return false;
    }
    return true;
}

}  // namespace electronicreturn
