// libxml2 and libxslt, loaded on the first XML call rather than with the program (base/lazylibrary.h): the XBRL
// writer, the electronic return, the schema search and the stored returns use them, and most commands (a
// computation, a listing) never make a call into them, while loading them (with the Unicode, zlib and lzma
// libraries libxml2 brings) costs every start. Every call the platform makes is defined here under the library's
// own name, so the callers are written against libxml2's headers as they are; each looks its library up once and
// forwards. When a library cannot be loaded, the reason is reported once and each call answers as the library
// answers a failure (no object, -1; "no" for a comparison or a check), so every caller's own failure path is taken.
// A call not listed here does not link: add it to the lists and define its forwarder the same way.
#include <libxml/c14n.h>
#include <libxml/catalog.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlstring.h>
#include <libxml/xmlwriter.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <string>

#include "base/lazylibrary.h"
#include "helpers/kqerror.h"

// Puts two tables of function pointers between the program and the libraries. Each list of names
// is expanded twice, into the members of a table and into the lookups that fill it, so the two
// cannot drift apart. A forwarder asks Xml() or Xslt() for its table; the first request loads the
// library, and the outcome, good or bad, is kept for the rest of the process. Answer() turns that
// outcome into a table or null, and on null the forwarder returns a fixed value or does nothing.
#define KQ_XML_FUNCTIONS(X)               \
    X(xmlAllocOutputBuffer)               \
    X(xmlBufferContent)                   \
    X(xmlBufferCreate)                    \
    X(xmlBufferFree)                      \
    X(xmlBufferLength)                    \
    X(xmlC14NExecute)                     \
    X(xmlCatalogAdd)                      \
    X(xmlCheckUTF8)                       \
    X(xmlDocCopyNode)                     \
    X(xmlDocDumpMemoryEnc)                \
    X(xmlDocGetRootElement)               \
    X(xmlDocSetRootElement)               \
    X(xmlFreeDoc)                         \
    X(xmlFreeNode)                        \
    X(xmlFreeTextWriter)                  \
    X(xmlGetExternalEntityLoader)         \
    X(xmlGetLastChild)                    \
    X(xmlGetProp)                         \
    X(xmlInitializeCatalog)               \
    X(xmlNewChild)                        \
    X(xmlNewDoc)                          \
    X(xmlNewDocNode)                      \
    X(xmlNewNs)                           \
    X(xmlNewProp)                         \
    X(xmlNewTextChild)                    \
    X(xmlNewTextWriterMemory)             \
    X(xmlNoNetExternalEntityLoader)       \
    X(xmlNodeAddContent)                  \
    X(xmlNodeGetContent)                  \
    X(xmlNodeSetContent)                  \
    X(xmlOutputBufferClose)               \
    X(xmlOutputBufferGetContent)          \
    X(xmlOutputBufferGetSize)             \
    X(xmlReadFile)                        \
    X(xmlReadMemory)                      \
    X(xmlSchemaFreeParserCtxt)            \
    X(xmlSchemaFreeValidCtxt)             \
    X(xmlSchemaNewParserCtxt)             \
    X(xmlSchemaNewValidCtxt)              \
    X(xmlSchemaParse)                     \
    X(xmlSchemaSetParserStructuredErrors) \
    X(xmlSchemaSetValidStructuredErrors)  \
    X(xmlSchemaValidateDoc)               \
    X(xmlSetExternalEntityLoader)         \
    X(xmlSetNs)                           \
    X(xmlStrEqual)                        \
    X(xmlTextWriterEndDocument)           \
    X(xmlTextWriterEndElement)            \
    X(xmlTextWriterFlush)                 \
    X(xmlTextWriterStartDocument)         \
    X(xmlTextWriterStartElement)          \
    X(xmlTextWriterWriteAttribute)        \
    X(xmlTextWriterWriteString)           \
    X(xmlUnlinkNode)

// A list of its own, because these names are looked up through libxslt's handle and fill another
// table.
#define KQ_XSLT_FUNCTIONS(X)    \
    X(xsltApplyStylesheetUser)  \
    X(xsltFreeSecurityPrefs)    \
    X(xsltFreeStylesheet)       \
    X(xsltFreeTransformContext) \
    X(xsltNewSecurityPrefs)     \
    X(xsltNewTransformContext)  \
    X(xsltParseStylesheetDoc)   \
    X(xsltSaveResultToString)   \
    X(xsltSecurityForbid)       \
    X(xsltSetCtxtSecurityPrefs) \
    X(xsltSetSecurityPrefs)

namespace {

struct XmlCalls {
// The leading :: makes decltype look at the function declared in the library's header, not at the
// member being declared under the same name. For xmlFreeDoc this gives a member xmlFreeDoc of type
// void (*)(xmlDocPtr), so the table follows the headers by itself.
#define KQ_XML_MEMBER(name) decltype(&::name) name = nullptr;
    KQ_XML_FUNCTIONS(KQ_XML_MEMBER)
#undef KQ_XML_MEMBER
    xmlFreeFunc free = nullptr;  // the library's own xmlFree
};

// Has no freeing pointer of its own: text that libxslt hands out, as in xsltSaveResultToString,
// comes from libxml2's allocator and goes back through xmlFree.
struct XsltCalls {
#define KQ_XSLT_MEMBER(name) decltype(&::name) name = nullptr;
    KQ_XSLT_FUNCTIONS(KQ_XSLT_MEMBER)
#undef KQ_XSLT_MEMBER
};

// Says once why a library could not be loaded; the calls then fail as the library's own failures do.
template <class Calls>
const Calls* Answer(const kq::LoadedCalls<Calls>& loaded, const char* library) {
    std::string why;
    const Calls* calls = loaded.Get(&why);
    if (calls == nullptr) {
        // A static inside a template exists once for each Calls type, so each library gets a
        // single message of its own. Its initialiser runs on the first failed call, while other
        // threads wait. The error reporter must not make a call into the same library from here:
        // entering the initialiser again from within itself is undefined.
        static const bool said = [&] {
            // If libxml2 is missing, the first XSLT call gives two messages, one for libxml2 and
            // then one for libxslt naming libxml2 as the reason.
            const std::string message = std::string(library) + " could not be loaded: " + why;
            _exgen_error(0, message.c_str(), 0, __FILE__, __LINE__);
            return true;
        }();
        static_cast<void>(said);
    }
    return calls;
}

kq::LoadedCalls<XmlCalls> LoadXml() {
    kq::LoadedCalls<XmlCalls> l;
    // The 2 in the name is the library's ABI number and has to fit the headers compiled against:
    // signatures and structures come from the headers, and nothing here compares them with the
    // library found.
    void* library = kq::LoadLibraryOnce("libxml2.so.2", &l.why);
    if (library == nullptr) return l;
// #name makes the list entry the symbol to look up, so xmlNewDoc is searched for under exactly
// that text. The cast to the header's type is unchecked, and a misspelt entry already fails to
// compile at the decltype.
#define KQ_XML_LOAD(name) l.calls.name = reinterpret_cast<decltype(&::name)>(kq::LibrarySymbol(library, #name, &l.why));
    KQ_XML_FUNCTIONS(KQ_XML_LOAD)
#undef KQ_XML_LOAD
    const auto* free = static_cast<const xmlFreeFunc*>(kq::LibrarySymbol(library, "xmlFree", &l.why));
    // In the library xmlFree is a variable holding a function pointer, not a function. The
    // symbol's address is therefore the variable's address and is read through once to reach the
    // function. The value is copied at load time, so an allocator installed in the library later
    // is not seen here.
    if (free != nullptr) l.calls.free = *free;
    return l;
}

kq::LoadedCalls<XsltCalls> LoadXslt() {
    kq::LoadedCalls<XsltCalls> l;
    void* library = kq::LoadLibraryOnce("libxslt.so.1", &l.why);
    if (library == nullptr) return l;
#define KQ_XSLT_LOAD(name) \
    l.calls.name = reinterpret_cast<decltype(&::name)>(kq::LibrarySymbol(library, #name, &l.why));
    KQ_XSLT_FUNCTIONS(KQ_XSLT_LOAD)
#undef KQ_XSLT_LOAD
    return l;
}

// The calls are kept for the whole process, never destroyed: the library may free its own memory through xmlFree
// as the program ends, after the program's own objects are gone.
const XmlCalls* Xml() {
    // Initialised by the first caller while other threads wait. A failed load is kept just like a
    // good one, so a library installed while the process runs is not picked up before the next
    // start.
    static const auto* loaded = new kq::LoadedCalls<XmlCalls>(LoadXml());
    return Answer(*loaded, "libxml2");
}

const XsltCalls* Xslt() {
    // libxslt works on libxml2's documents: both are there or neither is used.
    static const auto* loaded = new kq::LoadedCalls<XsltCalls>([] {
        kq::LoadedCalls<XsltCalls> l;
        // Going through Xml() and not LoadXml() shares the one libxml2 table and gets libxml2's
        // own reason reported first. Returning early means that libxslt is not even tried.
        if (Xml() == nullptr) {
            l.why = "libxml2 could not be loaded";
            return l;
        }
        return LoadXslt();
    }());
    return Answer(*loaded, "libxslt");
}

// What the library allocated is freed by the library's own allocator.
void FreeThroughLibrary(void* memory) {
    // Callers may free null, and returning first keeps such a call from loading the library just
    // to do nothing.
    if (memory == nullptr) return;
    // This calls the pointer read from the library. The program's own xmlFree, defined below,
    // points back to this function, so calling that one would recurse without end.
    if (const XmlCalls* calls = Xml()) calls->free(memory);
}

}  // namespace

// libxml2's freeing function, as its callers use it (xmlFree(text)).
xmlFreeFunc xmlFree = &FreeThroughLibrary;

// The pattern for the forwarders that return an object: fetch the table, then call its member. The
// calls-> prefix matters, because the bare name would be this function itself and would recurse
// without end.
xmlOutputBufferPtr xmlAllocOutputBuffer(xmlCharEncodingHandlerPtr encoder) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlAllocOutputBuffer(encoder) : nullptr;
}

const xmlChar* xmlBufferContent(const xmlBuffer* buf) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlBufferContent(buf) : nullptr;
}

xmlBufferPtr xmlBufferCreate() {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlBufferCreate() : nullptr;
}

// Doing nothing without the library loses nothing in the freeing forwarders: the creating ones
// returned null, so there is no object to free.
void xmlBufferFree(xmlBufferPtr buf) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlBufferFree(buf);
}

// An empty buffer has length 0, so -1 stays distinct from it. It has to be tested before any
// conversion to an unsigned type, where it would become a huge length.
int xmlBufferLength(const xmlBuffer* buf) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlBufferLength(buf) : -1;
}

int xmlC14NExecute(xmlDocPtr doc, xmlC14NIsVisibleCallback is_visible_callback, void* user_data, int mode,
                   xmlChar** inclusive_ns_prefixes, int with_comments, xmlOutputBufferPtr buf) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlC14NExecute(doc, is_visible_callback, user_data, mode, inclusive_ns_prefixes,
                                                    with_comments, buf)
                            : -1;
}

int xmlCatalogAdd(const xmlChar* type, const xmlChar* orig, const xmlChar* replace) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlCatalogAdd(type, orig, replace) : -1;
}

// Here 0 is the failing answer, meaning not valid UTF-8. The -1 used elsewhere is non-zero and
// would be taken for a pass.
int xmlCheckUTF8(const unsigned char* utf) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlCheckUTF8(utf) : 0;
}

xmlNodePtr xmlDocCopyNode(xmlNodePtr node, xmlDocPtr doc, int recursive) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlDocCopyNode(node, doc, recursive) : nullptr;
}

// With no return value, failure shows only in the output arguments. Without the library these are
// left as they were, so a caller has to set the pointer to null and the length to 0 beforehand.
void xmlDocDumpMemoryEnc(xmlDocPtr out_doc, xmlChar** doc_txt_ptr, int* doc_txt_len, const char* txt_encoding) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlDocDumpMemoryEnc(out_doc, doc_txt_ptr, doc_txt_len, txt_encoding);
}

xmlNodePtr xmlDocGetRootElement(const xmlDoc* doc) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlDocGetRootElement(doc) : nullptr;
}

// The library returns the root that was replaced, so null is also the normal answer for a document
// that had none. Null alone does not tell a caller that the call failed.
xmlNodePtr xmlDocSetRootElement(xmlDocPtr doc, xmlNodePtr root) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlDocSetRootElement(doc, root) : nullptr;
}

void xmlFreeDoc(xmlDocPtr cur) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlFreeDoc(cur);
}

void xmlFreeNode(xmlNodePtr cur) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlFreeNode(cur);
}

void xmlFreeTextWriter(xmlTextWriterPtr writer) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlFreeTextWriter(writer);
}

xmlExternalEntityLoader xmlGetExternalEntityLoader() {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlGetExternalEntityLoader() : nullptr;
}

xmlNodePtr xmlGetLastChild(const xmlNode* parent) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlGetLastChild(parent) : nullptr;
}

// Null also stands for an attribute that is not there. A non-null result is a copy, which the
// caller releases with xmlFree.
xmlChar* xmlGetProp(const xmlNode* node, const xmlChar* name) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlGetProp(node, name) : nullptr;
}

void xmlInitializeCatalog() {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlInitializeCatalog();
}

xmlNodePtr xmlNewChild(xmlNodePtr parent, xmlNsPtr ns, const xmlChar* name, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewChild(parent, ns, name, content) : nullptr;
}

xmlDocPtr xmlNewDoc(const xmlChar* version) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewDoc(version) : nullptr;
}

xmlNodePtr xmlNewDocNode(xmlDocPtr doc, xmlNsPtr ns, const xmlChar* name, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewDocNode(doc, ns, name, content) : nullptr;
}

xmlNsPtr xmlNewNs(xmlNodePtr node, const xmlChar* href, const xmlChar* prefix) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewNs(node, href, prefix) : nullptr;
}

xmlAttrPtr xmlNewProp(xmlNodePtr node, const xmlChar* name, const xmlChar* value) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewProp(node, name, value) : nullptr;
}

// Takes content as plain text, so A & B can be passed as it is. xmlNewChild expects the same
// argument already escaped, with the ampersand written as an entity.
xmlNodePtr xmlNewTextChild(xmlNodePtr parent, xmlNsPtr ns, const xmlChar* name, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewTextChild(parent, ns, name, content) : nullptr;
}

xmlTextWriterPtr xmlNewTextWriterMemory(xmlBufferPtr buf, int compression) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNewTextWriterMemory(buf, compression) : nullptr;
}

// The address of this function can be given to xmlSetExternalEntityLoader. The library then calls
// back here, and the call goes on through the table to its own loader, which refuses network
// access.
xmlParserInputPtr xmlNoNetExternalEntityLoader(const char* URL, const char* ID, xmlParserCtxtPtr ctxt) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNoNetExternalEntityLoader(URL, ID, ctxt) : nullptr;
}

void xmlNodeAddContent(xmlNodePtr cur, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlNodeAddContent(cur, content);
}

xmlChar* xmlNodeGetContent(const xmlNode* cur) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlNodeGetContent(cur) : nullptr;
}

void xmlNodeSetContent(xmlNodePtr cur, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlNodeSetContent(cur, content);
}

// Closing also frees out, so its content and size have to be read before this call.
int xmlOutputBufferClose(xmlOutputBufferPtr out) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlOutputBufferClose(out) : -1;
}

const xmlChar* xmlOutputBufferGetContent(xmlOutputBufferPtr out) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlOutputBufferGetContent(out) : nullptr;
}

// The result is unsigned, so -1 would read as an enormous size; 0 is used instead.
size_t xmlOutputBufferGetSize(xmlOutputBufferPtr out) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlOutputBufferGetSize(out) : 0;
}

xmlDocPtr xmlReadFile(const char* URL, const char* encoding, int options) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlReadFile(URL, encoding, options) : nullptr;
}

xmlDocPtr xmlReadMemory(const char* buffer, int size, const char* URL, const char* encoding, int options) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlReadMemory(buffer, size, URL, encoding, options) : nullptr;
}

void xmlSchemaFreeParserCtxt(xmlSchemaParserCtxtPtr ctxt) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlSchemaFreeParserCtxt(ctxt);
}

void xmlSchemaFreeValidCtxt(xmlSchemaValidCtxtPtr ctxt) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlSchemaFreeValidCtxt(ctxt);
}

xmlSchemaParserCtxtPtr xmlSchemaNewParserCtxt(const char* URL) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlSchemaNewParserCtxt(URL) : nullptr;
}

xmlSchemaValidCtxtPtr xmlSchemaNewValidCtxt(xmlSchemaPtr schema) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlSchemaNewValidCtxt(schema) : nullptr;
}

xmlSchemaPtr xmlSchemaParse(xmlSchemaParserCtxtPtr ctxt) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlSchemaParse(ctxt) : nullptr;
}

void xmlSchemaSetParserStructuredErrors(xmlSchemaParserCtxtPtr ctxt, xmlStructuredErrorFunc serror, void* ctx) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlSchemaSetParserStructuredErrors(ctxt, serror, ctx);
}

void xmlSchemaSetValidStructuredErrors(xmlSchemaValidCtxtPtr ctxt, xmlStructuredErrorFunc serror, void* ctx) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlSchemaSetValidStructuredErrors(ctxt, serror, ctx);
}

// The library answers 0 for a valid document, a positive code for an invalid one and -1 for an
// internal error, so a missing library does not pass for a valid document.
int xmlSchemaValidateDoc(xmlSchemaValidCtxtPtr ctxt, xmlDocPtr instance) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlSchemaValidateDoc(ctxt, instance) : -1;
}

void xmlSetExternalEntityLoader(xmlExternalEntityLoader f) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlSetExternalEntityLoader(f);
}

void xmlSetNs(xmlNodePtr node, xmlNsPtr ns) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlSetNs(node, ns);
}

// Without the library even two identical strings compare as not equal, so callers take their
// branch for a mismatch.
int xmlStrEqual(const xmlChar* str1, const xmlChar* str2) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlStrEqual(str1, str2) : 0;
}

int xmlTextWriterEndDocument(xmlTextWriterPtr writer) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterEndDocument(writer) : -1;
}

int xmlTextWriterEndElement(xmlTextWriterPtr writer) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterEndElement(writer) : -1;
}

int xmlTextWriterFlush(xmlTextWriterPtr writer) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterFlush(writer) : -1;
}

int xmlTextWriterStartDocument(xmlTextWriterPtr writer, const char* version, const char* encoding,
                               const char* standalone) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterStartDocument(writer, version, encoding, standalone) : -1;
}

int xmlTextWriterStartElement(xmlTextWriterPtr writer, const xmlChar* name) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterStartElement(writer, name) : -1;
}

int xmlTextWriterWriteAttribute(xmlTextWriterPtr writer, const xmlChar* name, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterWriteAttribute(writer, name, content) : -1;
}

// As in the other writer calls, a good result is a byte count that may be 0, so only a negative
// value means failure.
int xmlTextWriterWriteString(xmlTextWriterPtr writer, const xmlChar* content) {
    const XmlCalls* calls = Xml();
    return calls != nullptr ? calls->xmlTextWriterWriteString(writer, content) : -1;
}

void xmlUnlinkNode(xmlNodePtr cur) {
    const XmlCalls* calls = Xml();
    if (calls != nullptr) calls->xmlUnlinkNode(cur);
}

xmlDocPtr xsltApplyStylesheetUser(xsltStylesheetPtr style, xmlDocPtr doc, const char** params, const char* output,
                                  FILE* profile, xsltTransformContextPtr userCtxt) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltApplyStylesheetUser(style, doc, params, output, profile, userCtxt) : nullptr;
}

void xsltFreeSecurityPrefs(xsltSecurityPrefsPtr sec) {
    const XsltCalls* calls = Xslt();
    if (calls != nullptr) calls->xsltFreeSecurityPrefs(sec);
}

void xsltFreeStylesheet(xsltStylesheetPtr style) {
    const XsltCalls* calls = Xslt();
    if (calls != nullptr) calls->xsltFreeStylesheet(style);
}

void xsltFreeTransformContext(xsltTransformContextPtr ctxt) {
    const XsltCalls* calls = Xslt();
    if (calls != nullptr) calls->xsltFreeTransformContext(ctxt);
}

xsltSecurityPrefsPtr xsltNewSecurityPrefs() {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltNewSecurityPrefs() : nullptr;
}

xsltTransformContextPtr xsltNewTransformContext(xsltStylesheetPtr style, xmlDocPtr doc) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltNewTransformContext(style, doc) : nullptr;
}

// On success the stylesheet takes over doc, and xsltFreeStylesheet frees both. On null doc stays
// with the caller, which holds for a missing library too.
xsltStylesheetPtr xsltParseStylesheetDoc(xmlDocPtr doc) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltParseStylesheetDoc(doc) : nullptr;
}

// Without the library the output arguments are not written. The return value has to be checked
// first, since an empty result can give 0 with null text.
int xsltSaveResultToString(xmlChar** doc_txt_ptr, int* doc_txt_len, xmlDocPtr result, xsltStylesheetPtr style) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltSaveResultToString(doc_txt_ptr, doc_txt_len, result, style) : -1;
}

// When its address is given to xsltSetSecurityPrefs, libxslt calls back through here. 0 means that
// the access is refused, so the answer without a table is a refusal as well.
int xsltSecurityForbid(xsltSecurityPrefsPtr sec, xsltTransformContextPtr ctxt, const char* value) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltSecurityForbid(sec, ctxt, value) : 0;
}

int xsltSetCtxtSecurityPrefs(xsltSecurityPrefsPtr sec, xsltTransformContextPtr ctxt) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltSetCtxtSecurityPrefs(sec, ctxt) : -1;
}

// Covers one option a call, so each result needs its own check: -1 means that func was not
// installed for that option.
int xsltSetSecurityPrefs(xsltSecurityPrefsPtr sec, xsltSecurityOption option, xsltSecurityCheck func) {
    const XsltCalls* calls = Xslt();
    return calls != nullptr ? calls->xsltSetSecurityPrefs(sec, option, func) : -1;
}
