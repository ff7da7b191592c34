#include "practice/storedreturns.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bustax/paths.h"

namespace {

namespace fs = std::filesystem;

fs::path StoredReturnFile(const PMCO_INT_REF& client, long ctapEnd) {
    const std::string name = StoredReturnName(client.client_no, ctapEnd);
    return fs::path(GetDBPath()) / "Internet" / name / (name + ".xml");
}

xmlNode* Child(xmlNode* parent, const std::string& name) {
    for (xmlNode* c = parent != nullptr ? parent->children : nullptr; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(c->name)) return c;
    return nullptr;
}

}  // namespace

std::string StoredReturnName(std::uint32_t clientNo, long ctapEnd) {
    return "CT" + std::to_string(clientNo) + "_" + std::to_string(ctapEnd);
}

int IsThereAnActiveReturn(const PMCO_INT_REF& client, long ctapEnd, int returnType) {
    if (returnType != 1 || ctapEnd <= 0) return 0;
    std::error_code ec;
    return fs::is_regular_file(StoredReturnFile(client, ctapEnd), ec) ? 1 : 0;
}

bool RetrieveStoredReturnXML(const PMCO_INT_REF& client, long ctapEnd, std::string* xml) {
    if (xml == nullptr) return false;
    xml->clear();
    if (IsThereAnActiveReturn(client, ctapEnd, 1) == 0) return false;
    std::ifstream in(StoredReturnFile(client, ctapEnd), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (!in.good() && !in.eof()) return false;
    *xml = s.str();
    return true;
}

bool FindXmlPathText(const std::string& xml, const std::vector<std::string>& path, std::string* text) {
    if (text != nullptr) text->clear();
    if (xml.empty() || xml.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    // No network access and no entity expansion: a stored return is data, never instructions.
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "return.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    xmlNode* node = xmlDocGetRootElement(doc);
    for (const std::string& name : path) node = Child(node, name);
    const bool found = node != nullptr;
    if (found && text != nullptr) {
        xmlChar* content = xmlNodeGetContent(node);
        if (content != nullptr) {
            *text = reinterpret_cast<const char*>(content);
            xmlFree(content);
        }
    }
    xmlFreeDoc(doc);
    return found;
}
