#include "electronicreturn/TaxXmlValidator.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSignatureSchemaUrl =
    "http://www.w3.org/TR/2001/PR-xmldsig-core-20010820/xmldsig-core-schema.xsd";
constexpr const char* kReturnNamespace = "http://www.govtalk.gov.uk/taxation/CT/5";
bool g_missing = false;

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

void CollectError(void* context, const xmlError* error) {
    auto* messages = static_cast<std::vector<ReturnValidationMessage>*>(context);
    if (error == nullptr || messages == nullptr) return;
    std::string text = error->message != nullptr ? error->message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    messages->push_back({text, error->line});
}

// Parses the schema file with the signature schema's address resolved to the local copy and the network off.
xmlSchema* LoadSchema(const fs::path& file, std::vector<ReturnValidationMessage>* messages) {
    const std::string local = "file://" + (file.parent_path() / "xmldsig-core-schema.xsd").string();
    xmlInitializeCatalog();
    static_cast<void>(xmlCatalogAdd(X("system"), X(kSignatureSchemaUrl), X(local.c_str())));  // replaces a former one
    static_cast<void>(xmlCatalogAdd(X("uri"), X(kSignatureSchemaUrl), X(local.c_str())));
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(file.string().c_str());
    xmlSchema* schema = nullptr;
    if (parser != nullptr) {
        xmlSchemaSetParserStructuredErrors(parser, reinterpret_cast<xmlStructuredErrorFunc>(CollectError), messages);
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    xmlSetExternalEntityLoader(previous);
    if (schema == nullptr) messages->push_back({"the schema " + file.filename().string() + " could not be read", 0});
    return schema;
}

// The schemas parsed in this process, by path, each with the identity, size and time of its file when it was parsed:
// a schema is compiled once a process and again only when its file is replaced or changed. A schema that could not
// be parsed is not kept (its messages are given each time). The schemas live as long as the process.
struct ParsedSchema {
    xmlSchema* schema = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};
std::mutex g_schemas_mutex;

xmlSchema* CompiledSchema(const fs::path& file, std::vector<ReturnValidationMessage>* messages) {
    static auto* schemas = new std::map<std::string, ParsedSchema>;
    std::lock_guard lock(g_schemas_mutex);
    struct stat st {};
    const bool looked = ::stat(file.c_str(), &st) == 0;
    const auto it = schemas->find(file.string());
    if (looked && it != schemas->end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
        it->second.size == st.st_size && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
        it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
        return it->second.schema;
    // A schema of a file that changed may still be in use by a validation that began before: it is kept, not freed.
    xmlSchema* schema = LoadSchema(file, messages);
    static auto* retired = new std::vector<xmlSchema*>;
    if (schema != nullptr) {
        if (it != schemas->end()) retired->push_back(it->second.schema);
        if (looked)
            (*schemas)[file.string()] = ParsedSchema{schema, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
        else
            retired->push_back(schema);
    }
    return schema;
}

bool Validate(xmlSchema* schema, xmlDoc* doc, std::vector<ReturnValidationMessage>* messages) {
    xmlSchemaValidCtxt* valid = xmlSchemaNewValidCtxt(schema);
    if (valid == nullptr) return false;
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(CollectError), messages);
    const int result = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    return result == 0;
}

xmlNode* Child(xmlNode* parent, const char* name) {
    for (xmlNode* c = parent != nullptr ? parent->children : nullptr; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) return c;
    return nullptr;
}

}  // namespace

void TaxXmlValidator::SimulateMissingLibrary(bool missing) { g_missing = missing; }

TaxXmlValidator::TaxXmlValidator(int returnType, ReportCallback report, std::string schemaFolder)
    : return_type_(returnType), report_(std::move(report)), folder_(std::move(schemaFolder)) {}

bool TaxXmlValidator::ValidateXML(const std::string& xml, bool* reportShown) {
    if (reportShown != nullptr) *reportShown = false;
    checked_body_ = false;
    std::vector<ReturnValidationMessage> messages;
    bool valid = false;
    if (g_missing) {
        messages.push_back({"the XML validator is not installed", 0});
    } else if (xml.empty() || xml.size() > static_cast<std::size_t>(INT_MAX)) {
        messages.push_back({"the return is empty or too large", 0});
    } else {
        // Data only: no DTD, no entity expansion, no network.
        xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "return.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc == nullptr) {
            messages.push_back({"the return is not well-formed XML", 0});
        } else {
            std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owner(doc, xmlFreeDoc);
            const fs::path folder(folder_);
            xmlSchema* envelope = CompiledSchema(folder / "envelope-v2-0-HMRC.xsd", &messages);
            valid = envelope != nullptr && Validate(envelope, doc, &messages);
            xmlNode* body = Child(xmlDocGetRootElement(doc), "Body");
            xmlNode* ret = Child(body, "IRenvelope");
            const bool ct2014 = ret != nullptr && ret->ns != nullptr && ret->ns->href != nullptr &&
                                std::strcmp(reinterpret_cast<const char*>(ret->ns->href), kReturnNamespace) == 0;
            if (valid && return_type_ == 3 && ret == nullptr) {
                messages.push_back({"the message holds no return", 0});
                valid = false;
            }
            if (valid && ct2014) {
                xmlDoc* part = xmlNewDoc(X("1.0"));
                std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> partOwner(part, xmlFreeDoc);
                xmlDocSetRootElement(part, xmlDocCopyNode(ret, part, 1));
                // The suite installs the return's schema as CT600.xsd; the published name is taken where it lies.
                std::error_code ec;
                const fs::path published = folder / "CT-2014-v1-993.xsd";
                xmlSchema* schema =
                    CompiledSchema(fs::is_regular_file(published, ec) ? published : folder / "CT600.xsd", &messages);
                valid = schema != nullptr && Validate(schema, part, &messages);
                checked_body_ = true;
            }
        }
    }
    if (!valid && messages.empty()) messages.push_back({"the return did not validate", 0});
    if (!valid && report_) {
        report_(messages);
        if (reportShown != nullptr) *reportShown = true;
    }
    return valid;
}
