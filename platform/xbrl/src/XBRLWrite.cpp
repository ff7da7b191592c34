// The tagged document: XHTML with inline XBRL, written with libxml2's text writer (every text and attribute value
// escaped by the writer; no mark-up is assembled as text).
#include <libxml/xmlwriter.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "recordstore/kqerror.h"
#include "sharedtypes/dates.h"
#include "xbrl/XBRL.h"

namespace {

constexpr const char* kSource = "XBRLWrite.cpp";

// The text as well-formed XML character data: invalid UTF-8 and control characters other than tab and line feed
// become U+FFFD.
std::string CleanText(const std::string& text) {
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // A carriage return counts as a control character here, so callers with multi-line
            // text must split it before they write it.
            if (c < 0x20 && c != '\t' && c != '\n') out += kReplacement;
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        int length = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) { length = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { length = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { length = 4; cp = c & 0x07; }
        // A stray continuation byte or an impossible lead byte leaves the length at 0 and is
        // invalid, as is a sequence cut off by the end of the text. The bounds test comes first
        // because the loop below reads the following bytes.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; valid && k < length; ++k) {
            if ((p[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (p[i + static_cast<std::size_t>(k)] & 0x3F);
        }
        if (valid) {
            // The smallest code point that needs this many bytes. It rejects overlong forms: C0 80
            // decodes to 0, which is below 0x80. The next line also turns away surrogates and the
            // two noncharacters that XML does not allow.
            const std::uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            valid = cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
        }
        if (valid) {
            out.append(text, i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
        } else {
            out += kReplacement;
            // Only one byte is passed over, so that good text right after a broken sequence
            // survives: E2 82 41 gives two replacements and then "A".
            ++i;
        }
    }
    return out;
}

// Owns a libxml2 text writer and the memory buffer it fills. The first failure sticks in ok_ and
// turns the later calls into no-ops, so callers can write a whole document without testing each
// step and ask once, in Finish.
class Writer {
public:
    Writer() {
        buffer_ = xmlBufferCreate();
        if (buffer_ != nullptr) writer_ = xmlNewTextWriterMemory(buffer_, 0);
        ok_ = writer_ != nullptr;
    }
    ~Writer() {
        // The writer goes first, because freeing it can still flush output into the buffer.
        if (writer_ != nullptr) xmlFreeTextWriter(writer_);
        if (buffer_ != nullptr) xmlBufferFree(buffer_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // libxml2 returns a negative number on failure and otherwise a count of bytes, so 0 is a
    // success.
    void Check(int rc) { ok_ = ok_ && rc >= 0; }
    void StartDocument() { if (ok_) Check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr)); }
    void Start(const std::string& name) { if (ok_) Check(xmlTextWriterStartElement(writer_, U(name))); }
    void End() { if (ok_) Check(xmlTextWriterEndElement(writer_)); }
    // Must come right after Start or another Attribute. Once the element has text or a child,
    // libxml2 refuses the attribute, and that refusal fails the whole document.
    void Attribute(const std::string& name, const std::string& value) {
        if (ok_) Check(xmlTextWriterWriteAttribute(writer_, U(name), U(CleanText(value))));
    }
    // An empty text is not passed on, so an element with nothing else in it is written in its
    // self-closed form.
    void Text(const std::string& text) {
        if (ok_ && !text.empty()) Check(xmlTextWriterWriteString(writer_, U(CleanText(text))));
    }
    void Element(const std::string& name, const std::string& text) {
        Start(name);
        Text(text);
        End();
    }
    // Ends the document, which also closes elements still open, and flushes before the buffer is
    // read. On failure the caller's string is left as it was.
    [[nodiscard]] bool Finish(std::string* out) {
        if (ok_) Check(xmlTextWriterEndDocument(writer_));
        if (ok_) Check(xmlTextWriterFlush(writer_));
        if (!ok_) return false;
        out->assign(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                    static_cast<std::size_t>(xmlBufferLength(buffer_)));
        return true;
    }
    bool Ok() const { return ok_; }

private:
    // The pointer lives only as long as the string. The temporaries that CleanText returns last
    // until the end of the full expression, which covers the libxml2 call.
    static const xmlChar* U(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
    xmlBufferPtr buffer_ = nullptr;
    xmlTextWriterPtr writer_ = nullptr;
    bool ok_ = false;
};

// A name that already has a prefix keeps it: with "ixt", "numdash" becomes "ixt:numdash", while
// "abc:numdash" stays as it is.
std::string Qualify(const std::string& prefix, const std::string& name) {
    if (name.find(':') != std::string::npos || prefix.empty()) return name;
    return prefix + ":" + name;
}

std::string IsoDate(long day) { return fpw_DATE_VALUE{static_cast<std::int32_t>(day)}.xsd_string_value(); }

// A fact that can be written: a context, and for a number a unit.
bool IsNumberFact(const CXBRLTag& tag) { return tag.attributes != nullptr && tag.attributes->GetUnits() != nullptr; }

// Writes one document from the report and its context, both held by reference, so they must
// outlive it. The writer and the tuple order counters build up as it goes, so an object serves for
// a single Write.
class DocumentWriter {
public:
    DocumentWriter(const CXBRLReport& report, const CXBRLReportContext& context)
        : report_(report), context_(context) {}

    [[nodiscard]] bool Write(std::string* out) {
        w_.StartDocument();
        w_.Start("html");
        w_.Attribute("xmlns", kXhtmlNamespace);
        w_.Attribute("xmlns:ix", kInlineXbrlNamespace);
        w_.Attribute("xmlns:ixt", kInlineTransformNamespace);
        w_.Attribute("xmlns:xbrli", "http://www.xbrl.org/2003/instance");
        w_.Attribute("xmlns:link", "http://www.xbrl.org/2003/linkbase");
        w_.Attribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
        w_.Attribute("xmlns:xbrldi", "http://xbrl.org/2006/xbrldi");
        w_.Attribute("xmlns:iso4217", "http://www.xbrl.org/2003/iso4217");
        // A prefix used in an element or fact name resolves only if it is declared on this root
        // element, either here or among the fixed ones above.
        for (const auto& [prefix, uri] : report_.GetNamespaces()) w_.Attribute("xmlns:" + prefix, uri);
        w_.Start("head");
        w_.Start("meta");
        w_.Attribute("http-equiv", "Content-Type");
        w_.Attribute("content", "text/html; charset=UTF-8");
        w_.End();
        w_.Start("meta");
        w_.Attribute("name", "author");
        w_.Attribute("content", kXbrlDocumentAuthor);
        w_.End();
        w_.Element("title", report_.GetReportTitle());
        w_.Element("style", "table{border-collapse:collapse}td{padding:0 0.5em;white-space:pre}td.r{text-align:right}"
                            "h2{font-size:1em}.rule1{border-bottom:1px solid}.rule2{border-bottom:3px double}");
        w_.End();
        w_.Start("body");
        // The header goes before the sections, so facts in its hidden part also take the lower
        // order numbers within a tuple.
        Header();
        for (const CXBRLSection* s : report_.GetSectionsInPrintOrder()) Section(*s);
        w_.End();  // body
        w_.End();  // html
        return w_.Finish(out);
    }

private:
    void Header() {
        w_.Start("div");
        w_.Attribute("style", "display:none");
        w_.Start("ix:header");
        // Facts beyond a value's first go to the hidden facts with the value's text.
        std::vector<std::pair<std::string, CXBRLTag>> hidden;
        // The context's own hidden tags come first, then the further facts of table cells; this
        // sequence also decides their order numbers within a tuple.
        for (const CXBRLHiddenTag& h : context_.GetHiddenTags()) hidden.emplace_back(h.value, h.tag);
        CollectExtraFacts(&hidden);
        // The hidden element is opened only when a tuple or a writable fact will stand in it, so
        // it is never written empty.
        bool any = false;
        for (const auto& [value, tag] : hidden) any = any || Writable(tag);
        if (any || !context_.GetTuples().empty()) {
            w_.Start("ix:hidden");
            // Tuples are declared without content here; their facts point back to them through
            // tupleRef with the same id.
            for (const auto& t : context_.GetTuples()) {
                w_.Start("ix:tuple");
                w_.Attribute("name", Qualify(report_.GetElementPrefix(), t->GetElement()));
                w_.Attribute("tupleID", t->GetId());
                w_.End();
            }
            for (const auto& [value, tag] : hidden) {
                if (!Writable(tag)) continue;
                // A leading "-" marks a negative number (see CollectExtraFacts).
                const bool negative = IsNumberFact(tag) && !value.empty() && value[0] == '-';
                const std::string content = negative ? value.substr(1) : value;
                // "-1,234" is written as "1,234" with the negative flag set. A number without any
                // digit, such as an empty text, is written as a dash.
                if (IsNumberFact(tag))
                    NumberFact(tag, content, content.find_first_of("0123456789") == std::string::npos, negative);
                else TextFact(tag, value);
            }
            w_.End();
        }
        if (!report_.GetSchemaLocation().empty()) {
            w_.Start("ix:references");
            w_.Start("link:schemaRef");
            w_.Attribute("xlink:type", "simple");
            w_.Attribute("xlink:href", report_.GetSchemaLocation());
            w_.End();
            w_.End();
        }
        w_.Start("ix:resources");
        // Facts refer to contexts and units by id, so the ids written here must be the ones that
        // FactAttributes, NumberFact and FragmentLine put in their references.
        for (const auto& c : context_.GetContexts()) Context(*c);
        for (const auto& u : context_.GetUnits()) {
            w_.Start("xbrli:unit");
            w_.Attribute("id", u->GetId());
            w_.Element("xbrli:measure", u->GetMeasure());
            w_.End();
        }
        w_.End();  // ix:resources
        w_.End();  // ix:header
        w_.End();  // div
    }

    // Finds the facts of table cells that Value does not write in place. Value shows a cell's
    // first suitable tag, so the test here must pick the same first one; if the two drift apart, a
    // fact is written twice or lost.
    void CollectExtraFacts(std::vector<std::pair<std::string, CXBRLTag>>* hidden) const {
        auto extra = [&](const CXBRLDataValue& v) {
            bool first = true;
            for (const CXBRLTag& t : v.GetTags()) {
                // A number can only carry facts with a unit; its other tags are passed over and do
                // not count as the first.
                if (!Writable(t) || (v.IsNumber() && !IsNumberFact(t))) continue;
                if (first) {
                    first = false;
                    continue;
                }
                std::string text = v.IsNumber() || IsNumberFact(t) ? NumberContent(v.GetBodyText(&context_))
                                                                   : v.GetBodyText(&context_);
                // The printed form may show a negative in brackets, which NumberContent strips, so
                // the sign travels as a leading minus for Header to read: -1234 printed as
                // "(1,234)" becomes "-1,234". A text without digits stays empty and gets no minus.
                if (v.IsNumber() && v.GetNumericValue() < 0 && !text.empty()) text.insert(0, "-");
                hidden->emplace_back(text, t);
            }
        };
        for (const CXBRLSection* s : report_.GetSectionsInPrintOrder())
            for (const CXBRLSection::Block& b : s->GetBlocks()) {
                if (!b.table) continue;
                for (const auto& row : b.table->GetRows())
                    for (const auto& cell : row->GetCells()) extra(*cell.value);
            }
    }

    void Context(const CXBRLContext& c) {
        w_.Start("xbrli:context");
        w_.Attribute("id", c.GetContextRefId());
        w_.Start("xbrli:entity");
        const CXBRLEntity* e = c.GetEntity();
        w_.Start("xbrli:identifier");
        // Without an entity the identifier element is still written, with an empty scheme and no
        // text, and the segment is left out.
        w_.Attribute("scheme", e != nullptr ? e->GetScheme() : std::string());
        w_.Text(e != nullptr ? e->GetIdentifier() : std::string());
        w_.End();
        if (e != nullptr && !e->Segment().GetElements().empty()) {
            w_.Start("xbrli:segment");
            for (const CXBRLSegmentElement& m : e->Segment().GetElements()) {
                if (m.IsPlain()) {
                    // An element of the report's own namespace holding the value.
                    w_.Element(Qualify(report_.GetElementPrefix(),
                                       m.GetName().empty() ? std::string(kPlainSegmentElementName) : m.GetName()),
                               m.GetValue());
                } else if (m.GetKind() == CXBRLSegmentElement::Typed) {
                    w_.Start("xbrldi:typedMember");
                    w_.Attribute("dimension", m.GetDimension());
                    w_.Element(m.GetTypedDomain(), m.GetValue());
                    w_.End();
                } else {
                    w_.Start("xbrldi:explicitMember");
                    w_.Attribute("dimension", m.GetDimension());
                    w_.Text(m.GetMember());
                    w_.End();
                }
            }
            w_.End();
        }
        w_.End();  // entity
        w_.Start("xbrli:period");
        // The casts below are unchecked and rely on IsInstant to tell the two context classes
        // apart.
        if (c.IsInstant()) {
            w_.Element("xbrli:instant", IsoDate(static_cast<const CXBRLContextInstant&>(c).GetDate()));
        } else {
            const auto& p = static_cast<const CXBRLContextPeriod&>(c);
            w_.Element("xbrli:startDate", IsoDate(p.GetWrittenStartDate()));
            w_.Element("xbrli:endDate", IsoDate(p.GetEndDate()));
        }
        w_.End();
        w_.End();
    }

    // The precondition of FactAttributes, which uses the tag's context without testing it.
    static bool Writable(const CXBRLTag& tag) { return !tag.element.empty() && tag.context != nullptr; }

    // The number part of a printed amount: from its first digit to its last ("(1,234)" gives "1,234").
    static std::string NumberContent(const std::string& body) {
        const auto first = body.find_first_of("0123456789");
        // An empty result means that the text has no digit; callers take that as a zero shown as a
        // dash.
        if (first == std::string::npos) return {};
        const auto last = body.find_last_of("0123456789");
        return body.substr(first, last - first + 1);
    }

    void FactAttributes(const CXBRLTag& tag) {
        w_.Attribute("name", Qualify(report_.GetElementPrefix(), tag.element));
        w_.Attribute("contextRef", tag.context->GetContextRefId());
        if (tag.tuple != nullptr) {
            w_.Attribute("tupleRef", tag.tuple->GetId());
            // Counts from 1 for each tuple over the whole document, because a missing map entry
            // starts at 0. Facts must therefore be written in the order they are to have in their
            // tuple.
            w_.Attribute("order", std::to_string(++order_[tag.tuple]));
        }
    }

    // A number fact; `dash` writes a zero shown as a dash.
    void NumberFact(const CXBRLTag& tag, const std::string& content, bool dash, bool negative = false) {
        // Needs a tag that passes both Writable and IsNumberFact, since the attributes, the units
        // and the context are used unchecked.
        const CXBRLAttributes& a = *tag.attributes;
        w_.Start("ix:nonFraction");
        FactAttributes(tag);
        w_.Attribute("unitRef", a.GetUnits()->GetId());
        w_.Attribute("decimals", std::to_string(a.GetDecimals()));
        if (a.GetScale() != 0) w_.Attribute("scale", std::to_string(a.GetScale()));
        // A dash gets its own format and never a sign, whatever the tag's attributes say about
        // format and sign.
        if (dash) {
            w_.Attribute("format", "ixt:numdash");
        } else {
            w_.Attribute("format", a.GetFormat().empty() ? std::string("ixt:numcommadot") : Qualify("ixt", a.GetFormat()));
            // The content holds no minus, so the sign has to go in this attribute. Sign::Negative
            // writes it whatever the value; Sign::ByValue writes it only when the caller found the
            // value negative.
            const bool sign = a.GetSign() == CXBRLAttributes::Sign::Negative ||
                              (a.GetSign() == CXBRLAttributes::Sign::ByValue && negative);
            if (sign) w_.Attribute("sign", "-");
        }
        w_.Text(dash ? std::string("-") : content);
        w_.End();
    }

    void TextFact(const CXBRLTag& tag, const std::string& content) {
        w_.Start("ix:nonNumeric");
        FactAttributes(tag);
        if (tag.attributes != nullptr && !tag.attributes->GetFormat().empty())
            w_.Attribute("format", Qualify("ixt", tag.attributes->GetFormat()));
        w_.Text(content);
        w_.End();
    }

    // A value's printed text, its first writable fact around its body.
    void Value(const CXBRLDataValue& v) {
        const CXBRLTag* fact = nullptr;
        // Takes the first tag that has an element and a context and, if the value is a number,
        // also a unit. CollectExtraFacts skips this same tag when it gathers the rest.
        for (const CXBRLTag& t : v.GetTags()) {
            const bool numeric = v.IsNumber() || (IsNumberFact(t) && NumberContent(v.GetBodyText(&context_)).empty());
            if (!Writable(t) || (numeric && !IsNumberFact(t))) continue;
            fact = &t;
            break;
        }
        const std::string body = v.GetBodyText(&context_);
        if (v.IsBold()) w_.Start("b");
        // The prefix and the suffix are printed but stand outside the fact, so they are no part of
        // the reported value.
        w_.Text(v.GetPrefix());
        if (fact == nullptr) {
            w_.Text(body);
        } else if (IsNumberFact(*fact)) {
            const std::string content = NumberContent(body);
            const bool dash = content.empty();
            const std::string shown = dash ? std::string("-") : content;
            // Splits the body around the number so that the page still reads as printed. "(1,234)"
            // gives "(" before, "1,234" as the fact and ")" after; the brackets are not tagged, so
            // the sign comes from the numeric value. An empty body still gets a dash as its fact.
            const auto at = body.find(dash ? std::string("-") : content);
            const std::string before = at == std::string::npos ? body : body.substr(0, at);
            const std::string after = at == std::string::npos ? std::string() : body.substr(at + shown.size());
            w_.Text(before);
            NumberFact(*fact, content, dash, v.GetNumericValue() < 0);
            w_.Text(after);
        } else {
            TextFact(*fact, body);
        }
        w_.Text(v.GetSuffix());
        if (v.IsBold()) w_.End();
    }

    // A fragment's line with the facts that stand in it, from the fact `next` on, in order; the next fact's index.
    std::size_t FragmentLine(const std::string& line, const std::vector<CXBRLFragmentFact>& facts, std::size_t next) {
        // Fragment facts carry no unit of their own and are written in pounds. If the context has
        // no such unit, the loop below does not run and the line goes out as plain text.
        const CXBRLUnit* pound = nullptr;
        for (const auto& u : context_.GetUnits())
            if (u->GetMeasure() == "iso4217:GBP") pound = u.get();
        // Everything before this position is already written. Each search starts from it, so two
        // equal figures on one line are matched to two different places.
        std::size_t from = 0;
        while (next < facts.size() && pound != nullptr) {
            const CXBRLFragmentFact& f = facts[next];
            std::size_t search = from;
            if (!f.line.empty()) {
                // The figure stands after its line's words; a line without them leaves it for the next.
                const std::size_t words = line.find(f.line, from);
                if (words == std::string::npos) break;
                search = words + f.line.size();
            }
            // For the line "Debtors   (1,234)" with the words "Debtors" and the shown text
            // "(1,234)", the search starts at 7, the shown text is found at 10 and its number at
            // 11. The writing resumes at 16, which leaves ")" as plain text.
            const std::size_t at = line.find(f.shown, search);
            const std::string content = NumberContent(f.shown);
            // The fact stays next in turn, and those behind it wait with it, so the facts must
            // come in the order in which their figures were printed.
            if (at == std::string::npos || content.empty()) break;
            const std::size_t number = at + f.shown.find(content);
            w_.Text(line.substr(from, number - from));
            w_.Start("ix:nonFraction");
            w_.Attribute("name", Qualify(report_.GetElementPrefix(), f.element));
            w_.Attribute("contextRef", f.contextId);
            w_.Attribute("unitRef", pound->GetId());
            w_.Attribute("decimals", "0");
            w_.Attribute("format", "ixt:numcommadot");
            if (f.value < 0) w_.Attribute("sign", "-");
            w_.Text(content);
            w_.End();
            from = number + content.size();
            ++next;
        }
        // Writes what follows the last figure, or the whole line when no fact was found in it.
        w_.Text(line.substr(from));
        return next;
    }

    // A fragment's lines and facts are filled in while the report prints, so printing has to come
    // before this. The test for content is the same one that printing uses, which keeps the same
    // sections in both.
    void Section(const CXBRLSection& s) {
        if (!s.HasContent()) return;
        w_.Start("div");
        w_.Attribute("class", "section");
        for (const CXBRLSection::Block& b : s.GetBlocks()) {
            if (b.heading) Heading(*b.heading);
            else if (b.table) Table(*b.table);
            else if (b.fragment) {
                // What the section printed there, line by line.
                w_.Start("div");
                w_.Attribute("class", "fragment");
                // The blank keeps the element from being self-closed, which an HTML parser would
                // read as an opening tag. Empty lines below get one for the same reason.
                if (b.fragment->printed.empty()) w_.Text(" ");
                // Carried from line to line, so that a fact not found on one line is tried again
                // on the next.
                std::size_t fact = 0;
                for (const std::string& line : b.fragment->printed) {
                    w_.Start("div");
                    if (line.empty()) w_.Text(" ");
                    else fact = FragmentLine(line, b.fragment->facts, fact);
                    w_.End();
                }
                w_.End();
            }
        }
        w_.End();
    }

    void Heading(const CXBRLSubHeading& h) {
        w_.Start("h2");
        // A heading is text, so tags with a unit are passed over. The first tag that fits encloses
        // the whole heading, line breaks included.
        const CXBRLTag* fact = nullptr;
        for (const CXBRLTag& t : h.GetTags())
            if (Writable(t) && !IsNumberFact(t)) {
                fact = &t;
                break;
            }
        if (fact != nullptr) {
            w_.Start("ix:nonNumeric");
            FactAttributes(*fact);
        }
        bool first = true;
        std::string line;
        // Writes the collected line, with a break before every line but the first. "A\r\nB" gives
        // "A", one break and "B".
        auto flush = [&]() {
            if (!first) {
                w_.Start("br");
                w_.End();
            }
            first = false;
            w_.Text(line);
            line.clear();
        };
        const std::string& text = h.GetText();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                flush();
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                line += text[i];
            }
        }
        // The last line has no line end after it to trigger the flush; this also closes off an
        // empty heading.
        flush();
        if (fact != nullptr) w_.End();
        w_.End();
    }

    void Table(const CXBRLTable& t) {
        const auto& columns = t.GetColumns();
        w_.Start("table");
        std::size_t headingLines = 0;
        // The tallest column heading sets the number of heading rows; columns with fewer lines get
        // empty cells in the rows below.
        for (const auto& c : columns) headingLines = std::max(headingLines, c->GetHeading().size());
        if (headingLines > 0) {
            w_.Start("thead");
            for (std::size_t line = 0; line < headingLines; ++line) {
                w_.Start("tr");
                for (const auto& c : columns) {
                    w_.Start("th");
                    if (line < c->GetHeading().size()) Value(*c->GetHeading()[line]);
                    w_.End();
                }
                w_.End();
            }
            w_.End();
        }
        w_.Start("tbody");
        bool anyRow = false;
        // Owns the total rows made for this call. The list of rows below holds plain pointers into
        // it and into the table, so this vector has to live as long as that list is used.
        std::vector<std::unique_ptr<CXBRLTableRow>> totals;
        if (const auto* totaling = dynamic_cast<const CXBRLTotalingTable*>(&t); totaling != nullptr)
            totals = totaling->MakeTotalRows();
        std::vector<const CXBRLTableRow*> rows;
        for (const auto& row : t.GetRows()) rows.push_back(row.get());
        for (const auto& row : totals) rows.push_back(row.get());
        for (const CXBRLTableRow* row : rows) {
            anyRow = true;
            w_.Start("tr");
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const auto values = row->ValuesIn(static_cast<int>(i));
                // A line break parts the cells, so that the document read as text keeps each label apart from the
                // figure or note beside it.
                if (i > 0) w_.Text("\n");
                w_.Start("td");
                int rule = 0;
                bool right = false;
                for (const CXBRLDataValue* v : values) {
                    // A rule is shown as the cell's border and not as text. With rules 1 and 2 in
                    // one cell the double one wins, and any rule takes the class attribute ahead
                    // of right alignment.
                    rule = std::max(rule, v->GetRule());
                    right = right || v->IsRightJustified();
                }
                if (rule != 0) w_.Attribute("class", rule == 2 ? "rule2" : "rule1");
                else if (right) w_.Attribute("class", "r");
                for (const CXBRLDataValue* v : values)
                    if (v->GetRule() == 0) Value(*v);
                w_.End();
            }
            // XHTML wants at least one cell in a row and at least one row in a table body, so a
            // table without columns or without rows gets an empty one.
            if (columns.empty()) w_.Element("td", "");
            w_.End();
        }
        if (!anyRow) {
            w_.Start("tr");
            w_.Element("td", "");
            w_.End();
        }
        w_.End();  // tbody
        w_.End();  // table
    }

    const CXBRLReport& report_;
    const CXBRLReportContext& context_;
    Writer w_;
    std::map<const CXBRLTuple*, int> order_;
};

}  // namespace

// Runs after Print, which supplies the fragments' lines and facts. If the writer failed at any
// point, the error is reported and neither the member nor the report writer receives a partial
// document.
bool CXBRLReport::Write(CXBRLReportContext* context) {
    DocumentWriter writer(*this, *context);
    std::string out;
    if (!writer.Write(&out)) {
        _exgen_error(0, "The tagged document could not be made", 0, kSource, __LINE__);
        return false;
    }
    document_ = std::move(out);
    // Passes the member, because the local string has been moved from by now.
    rp_settaggeddocument(document_);
    return true;
}
