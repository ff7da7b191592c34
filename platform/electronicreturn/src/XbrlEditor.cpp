/*
 * Recognises a tax computation in iXBRL form and reads its key facts, and runs the editor on an
 * iXBRL file. Both entry points parse the file through Read and refuse one that does not parse.
 * The check then gathers everything in a single Walk into a Found before it judges the document,
 * while the editor uses the parse only as a test and works with the file's bytes.
 */
#include "electronicreturn/XbrlEditor.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "XmlNodes.h"
#include "base/boundedread.h"
#include "base/filemanagement.h"
#include "electronicreturn/XbrlInterop.h"
#include "useragent/useragent.h"

namespace {

using xmlnodes::Attribute;
using xmlnodes::Named;
using xmlnodes::Text;

using DocumentPtr = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

// The tax authority's computation schemas lie below this path.
constexpr const char* kComputationSchemaPath = "/schemas/ct/comp/";

// The key facts' element names of the computation taxonomies: the dimensional sets, then the descriptor set.
constexpr const char* kTaxReferenceFacts[] = {"TaxReference", "DescriptorTaxReference"};
// Walk compares these with the name after its prefix is dropped. When a document carries both
// forms, the first non-empty one in document order wins, not the first in this list.
constexpr const char* kCompanyNameFacts[] = {"CompanyName", "DescriptorCompanyName"};

// The deleter travels with the pointer, so the tree is freed when the caller's DocumentPtr goes
// out of scope, on early returns too.
DocumentPtr Read(const std::string& file) {
    if (file.empty()) return DocumentPtr(nullptr, xmlFreeDoc);
    return DocumentPtr(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                       xmlFreeDoc);
}

std::string LocalName(const std::string& qualified) {
    const std::size_t colon = qualified.find(':');
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// Looks for a part of the namespace address, so namespaces that differ elsewhere, for instance in
// the year, all pass.
bool InlineXbrl(const xmlNode* node) {
    return node->ns != nullptr && node->ns->href != nullptr &&
           std::strstr(reinterpret_cast<const char*>(node->ns->href), "inlineXBRL") != nullptr;
}

struct Found {
    bool header = false;
    std::string schema;
    std::string author;
    std::string tax_reference;
    std::string company_name;
};

// Each text is taken only while its slot is still empty, so an empty first element does not block
// a later one that has content.
void Walk(const xmlNode* node, Found* found) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Named(c, "header") && InlineXbrl(c)) found->header = true;
        if (Named(c, "schemaRef") && found->schema.empty()) found->schema = Attribute(c, "href");
        if (Named(c, "meta") && Attribute(c, "name") == "author" && found->author.empty())
            found->author = Attribute(c, "content");
        if (Named(c, "nonNumeric") && InlineXbrl(c)) {
            const std::string name = LocalName(Attribute(c, "name"));
            for (const char* fact : kTaxReferenceFacts)
                if (name == fact && found->tax_reference.empty()) found->tax_reference = Text(c);
            for (const char* fact : kCompanyNameFacts)
                if (name == fact && found->company_name.empty()) found->company_name = Text(c);
        }
        Walk(c, found);
    }
}

}  // namespace

// Needs an html root, an inline XBRL header and a schema below the computation path. params is
// written only once all three hold, so a false answer leaves it as it was; on true, the author,
// reference or name may still be empty if the document lacks them.
bool GetOrbaCompValidation(const std::string& file, XBRL_COMP_VALIDATION_PARAMS& params) {
    if (XbrlLibraryMissing()) return false;
    const DocumentPtr doc = Read(file);
    if (doc == nullptr) return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !Named(root, "html")) return false;
    Found found;
    Walk(reinterpret_cast<const xmlNode*>(doc.get()), &found);
    if (!found.header || found.schema.find(kComputationSchemaPath) == std::string::npos) return false;
    params.author = found.author;
    params.tax_reference = found.tax_reference;
    params.company_name = found.company_name;
    params.taxonomy = found.schema;
    return true;
}

bool InvokeIxbrlEditor(IxbrlEditorParameters* parameters, IxbrlEditorResult* result) {
    if (XbrlLibraryMissing() || parameters == nullptr || result == nullptr) return false;
    const std::string& file = parameters->working_file;
    // The editor opens what it can read as XHTML; the document's bytes are what a save writes back.
    std::string content;
    std::string reason;
    if (Read(file) == nullptr || !kq::ReadBoundedFile(file, kq::InputLimit(), &content, &reason)) return false;
    ua::EditorView view;
    view.title = "iXBRL Editor";
    view.document = parameters->shown_path.empty() ? file : parameters->shown_path;
    // Either flag at 0 is enough to make the view read-only.
    view.read_only = parameters->may_edit == 0 || parameters->may_edit_2 == 0;
    // True here means only that the editor ran: the status is left untouched, and callers learn of
    // a save from kIxbrlEditorSaved.
    if (!ua::ShowEditor(view)) return true;
    // The bytes written are those read before the editor opened. The status is set only after the
    // replacement succeeds, so a failed save is never reported as saved.
    if (!kq::ReplaceFileAtomically(file, content)) {
        ua::Agent().transcript().Add(ua::EntryKind::Error, "error: the iXBRL editor could not save " + file);
        return false;
    }
    result->status = kIxbrlEditorSaved;
    return true;
}
