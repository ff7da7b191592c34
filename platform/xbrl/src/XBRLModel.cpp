// The framework's model: values, rows, tables, sections, the report context's objects and notes, the report's tree.
#include <algorithm>
#include <cctype>
#include <string>

#include "XBRLPageRefs.h"
#include "xbrl/XBRL.h"

namespace {

// An empty name stays empty instead of becoming a bare "prefix:", and a name that already holds a
// colon keeps its own prefix. With prefix "uk", "Member" becomes "uk:Member" while "x:Member" is
// returned unchanged.
std::string Qualified(const std::string& prefix, const std::string& name) {
    if (name.empty() || name.find(':') != std::string::npos || prefix.empty()) return name;
    return prefix + ":" + name;
}

// Tags keep the order in which they were first set. A tag equal to one already in the list is
// dropped, so repeating the same SetTag call has no further effect; a tag without an element is
// ignored.
void AddTag(std::vector<CXBRLTag>& tags, const CXBRLTag& tag) {
    if (tag.element.empty()) return;
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
    tags.push_back(tag);
}

// The parameter is unsigned because the <cctype> functions are undefined for negative values other
// than EOF, which a plain char above 127 can produce.
bool IsNameStart(unsigned char c) { return std::isalpha(c) != 0 || c == '_'; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.'; }

// The text made an XML name without a colon (NCName) of ASCII characters: others become "_".
std::string AsXmlName(const std::string& wanted) {
    std::string out;
    // The replacement works byte by byte, so a multi-byte character yields one "_" per byte.
    // Different inputs can end up the same: "a b" and "a/b" both give "a_b".
    for (unsigned char c : wanted) out += IsNameChar(c) ? static_cast<char>(c) : '_';
    // A digit, "-" or "." may appear inside a name but not start it, so "2024 FY" becomes
    // "c2024_FY". Empty input gives "c", so the result is never empty.
    if (out.empty() || !IsNameStart(static_cast<unsigned char>(out[0]))) out.insert(0, "c");
    return out;
}

}  // namespace

// ---- Segments -------------------------------------------------------------------------------------------------

std::string CXBRLSegmentElement::Qualify(const std::string& name) const { return Qualified(prefix_, name); }
std::string CXBRLSegmentElement::GetDimension() const { return Qualify(dimension_); }
std::string CXBRLSegmentElement::GetTypedDomain() const { return Qualify(domain_); }
std::string CXBRLSegmentElement::GetMember() const { return Qualify(value_); }

// ---- Contexts -------------------------------------------------------------------------------------------------

void CXBRLContext::CreateInstanceId(const std::string& name) {
    // With an owner the name goes through the report context, which also keeps it distinct from
    // the ids of its other contexts. Without one there is nothing to compare against, and the text
    // is only made a valid XML name.
    if (owner_ != nullptr) owner_->Name(this, name);
    else id_ = AsXmlName(name);
}

// ---- Values ---------------------------------------------------------------------------------------------------

void CXBRLDataValue::SetTag(const std::string& element, const CXBRLAttributes* attributes,
                            const CXBRLContext* context, const CXBRLTuple* tuple, bool flag) {
    AddTag(tags_, CXBRLTag{element, attributes, context, tuple, flag});
}

// Prefix and suffix are printed even when the body is empty, for example around a note reference
// whose key isn't registered.
std::string CXBRLDataValue::GetPrintedText(const CXBRLReportContext* context) const {
    return prefix_ + GetBodyText(context) + suffix_;
}

std::string CXBRLDoubleValue::GetBodyText(const CXBRLReportContext*) const {
    // The fallback layout applies only while no using string is set. The spec is held in a local
    // so that the pointer given to rp_formatamount stays valid during the call.
    const std::string spec = GetUsingString().IsEmpty() ? std::string("de:0 ne:br ro:ne co:ye") : GetUsingString().GetSpec();
    std::string text = rp_formatamount(value_, spec.c_str());
    // The layout's width pads the number; the cell justifies it.
    const auto first = text.find_first_not_of(' ');
    // Text of nothing but blanks prints as empty; past this check the search for the last
    // non-blank must succeed.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    // For "  1,234 " first is 2 and last is 6, so five characters are kept.
    return text.substr(first, last - first + 1);
}

// This only looks the number up and never assigns one, so the key has to go through RegisterNote
// before the reference is printed; until then the text is empty.
std::string CXBRLNoteRef::GetBodyText(const CXBRLReportContext* context) const {
    return context != nullptr ? context->FindNote(key_) : std::string();
}

std::string CXBRLPageRef::GetBodyText(const CXBRLReportContext*) const {
    // A first page of zero or less counts as not yet printed, and a missing section takes the
    // placeholder path too.
    if (section_ != nullptr && section_->GetFirstPage() > 0) return std::to_string(section_->GetFirstPage());
    // Printing before the section: a placeholder, filled in once the section has printed.
    return xbrlpagerefs::Placeholder(section_);
}

// ---- Rows and tables ------------------------------------------------------------------------------------------

void CXBRLTableColumn::AddToHeading(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            heading_.push_back(std::make_unique<CXBRLStringValue>(line));
            line.clear();
        } else {
            line += c;
        }
    }
    // The remainder is added even when empty: "A\nB" gives two heading lines, "A\n" gives "A" and
    // a blank one, and empty text gives a single blank line.
    heading_.push_back(std::make_unique<CXBRLStringValue>(line));
}

// The column takes ownership, so the caller must neither delete the value nor add it anywhere
// else.
void CXBRLTableColumn::AddToHeading(CXBRLDataValue* value) {
    if (value != nullptr) heading_.emplace_back(value);
}

// The row takes ownership and the returned pointer is only borrowed, valid as long as the row
// keeps the cell. Null adds no cell. The column isn't checked against a table, and several values
// may share one column.
CXBRLDataValue* CXBRLTableRow::AddValue(int column, CXBRLDataValue* value) {
    if (value == nullptr) return nullptr;
    cells_.push_back(Cell{column, std::unique_ptr<CXBRLDataValue>(value)});
    return value;
}

CXBRLStringValue* CXBRLTableRow::AddValue(int column, const std::string& text) {
    auto* value = new CXBRLStringValue(text);
    // The cast selects the overload that takes ownership. The typed pointer is still returned so
    // the caller can go on to format the value.
    AddValue(column, static_cast<CXBRLDataValue*>(value));
    return value;
}

CXBRLDoubleValue* CXBRLTableRow::AddValue(int column, double number) {
    auto* value = new CXBRLDoubleValue(number);
    AddValue(column, static_cast<CXBRLDataValue*>(value));
    return value;
}

// The stream keeps a plain pointer to this row and so must not be used after the row is gone.
CXBRLTextStream CXBRLTableRow::StreamTo(int column) { return CXBRLTextStream(this, column); }

// Values come back in the order they were added, as borrowed pointers. Each call scans all cells
// of the row, and a column without values gives an empty list.
std::vector<const CXBRLDataValue*> CXBRLTableRow::ValuesIn(int column) const {
    std::vector<const CXBRLDataValue*> out;
    for (const Cell& c : cells_)
        if (c.column == column) out.push_back(c.value.get());
    return out;
}

// Each piece of text becomes a separate value in the same column, with the bold and underline
// settings in force at that moment.
CXBRLTextStream& CXBRLTextStream::operator<<(const std::string& text) {
    CXBRLStringValue* v = row_->AddValue(column_, text);
    v->SetBold(bold_);
    v->SetUnderline(underline_);
    return *this;
}

// A ready-made value keeps its own formatting; the stream's bold and underline aren't applied.
// Ownership passes to the row.
CXBRLTextStream& CXBRLTextStream::operator<<(CXBRLDataValue* value) {
    row_->AddValue(column_, value);
    return *this;
}

// Affects only text streamed afterwards; values already in the row keep their look.
CXBRLTextStream& CXBRLTextStream::SetBold(bool bold) {
    bold_ = bold;
    return *this;
}

CXBRLTextStream& CXBRLTextStream::SetUnderline(bool underline) {
    underline_ = underline;
    return *this;
}

// A negative width is stored as 0. Columns are held through unique_ptr, so the returned pointer
// stays valid while more columns are added.
CXBRLTableColumn* CXBRLTable::CreateColumn(int width, unsigned spacing) {
    columns_.push_back(std::make_unique<CXBRLTableColumn>(width < 0 ? 0 : width, spacing));
    return columns_.back().get();
}

CXBRLTableRow* CXBRLTable::CreateRow() {
    rows_.push_back(std::make_unique<CXBRLTableRow>());
    return rows_.back().get();
}

bool CXBRLTotalingTable::IsDescriptionColumn(int column) const {
    return std::find(description_columns_.begin(), description_columns_.end(), column) != description_columns_.end();
}

// A column is totalled when it isn't a description column and at least one row has a number in it.
// Only declared columns are looked at, so a value placed beyond the last one gets no total. The
// indexes come back in ascending order.
std::vector<int> CXBRLTotalingTable::GetTotalledColumns() const {
    std::vector<int> out;
    for (int c = 0; c < static_cast<int>(GetColumns().size()); ++c) {
        if (IsDescriptionColumn(c)) continue;
        bool number = false;
        for (const auto& row : GetRows())
            for (const CXBRLDataValue* v : row->ValuesIn(c)) number = number || v->IsNumber();
        if (number) out.push_back(c);
    }
    return out;
}

// Text and other non-numeric values are skipped, so a column without numbers sums to 0.
// Description columns aren't excluded here; that choice is made in GetTotalledColumns.
double CXBRLTotalingTable::GetColumnTotal(int column) const {
    double total = 0.0;
    for (const auto& row : GetRows())
        for (const CXBRLDataValue* v : row->ValuesIn(column))
            if (v->IsNumber()) total += v->GetNumericValue();
    return total;
}

// Builds a single rule, the totals, an apportioned line when it applies, and a double rule. The
// rows are handed to the caller and not added to the table, so a repeated call doesn't count
// earlier totals again. Without a totalled column the list is empty and no rules appear.
std::vector<std::unique_ptr<CXBRLTableRow>> CXBRLTotalingTable::MakeTotalRows() const {
    std::vector<std::unique_ptr<CXBRLTableRow>> out;
    const std::vector<int> columns = GetTotalledColumns();
    if (columns.empty()) return out;
    auto rule = [&](bool twice) {
        auto row = std::make_unique<CXBRLTableRow>();
        // Both branches are cast to the base pointer because a conditional expression can't
        // combine two unrelated derived pointer types.
        for (int c : columns) row->AddValue(c, twice ? static_cast<CXBRLDataValue*>(new CXBRLDoubleLine())
                                                     : static_cast<CXBRLDataValue*>(new CXBRLSingleLine()));
        out.push_back(std::move(row));
    };
    auto amounts = [&](double factor, const std::string& label) {
        auto row = std::make_unique<CXBRLTableRow>();
        // The label goes into the first description column, or into column 0 when none is set. The
        // plain total passes an empty label and gets no such cell.
        if (!label.empty()) row->AddValue(description_columns_.empty() ? 0 : description_columns_.front(), label);
        for (int c : columns) row->AddValue(c, GetColumnTotal(c) * factor)->SetUsingString(total_layout_);
        out.push_back(std::move(row));
    };
    rule(false);
    amounts(1.0, {});
    if (IsApportioned()) {
        // The conversion to double comes before the division, since dividing whole numbers would
        // cut 90/360 down to 0. With those days a total of 1000 yields 250 on a line labelled
        // "Apportioned 90/360".
        amounts(static_cast<double>(ctap_days_) / static_cast<double>(period_days_),
                "Apportioned " + std::to_string(ctap_days_) + "/" + std::to_string(period_days_));
    }
    rule(true);
    return out;
}

// ---- Sections -------------------------------------------------------------------------------------------------

void CXBRLSubHeading::SetTag(const std::string& element, const CXBRLAttributes* attributes,
                             const CXBRLContext* context, const CXBRLTuple* tuple, bool flag) {
    AddTag(tags_, CXBRLTag{element, attributes, context, tuple, flag});
}

CXBRLSection::~CXBRLSection() = default;

void CXBRLSection::PrintEmbededFragment(const std::string&, CXBRLReportContext*) {}
void CXBRLSection::BuildContent(CXBRLReportContext*) {}

// Headings, tables and fragments share one block list, so they keep the order of the Create calls.
// The heading lives on the heap, and its pointer survives when blocks_ grows and moves its
// elements.
CXBRLSubHeading* CXBRLSection::CreateSubHeading(const std::string& text) {
    Block b;
    b.heading = std::make_unique<CXBRLSubHeading>(text);
    blocks_.push_back(std::move(b));
    return blocks_.back().heading.get();
}

CXBRLTable* CXBRLSection::CreateTable() {
    Block b;
    b.table = std::make_unique<CXBRLTable>();
    blocks_.push_back(std::move(b));
    return blocks_.back().table.get();
}

CXBRLTotalingTable* CXBRLSection::CreateTotalingTable() {
    // The block stores the table under its base type, so the typed pointer is kept aside for the
    // return value.
    auto* table = new CXBRLTotalingTable();
    Block b;
    b.table.reset(table);
    blocks_.push_back(std::move(b));
    return table;
}

// Only the name is recorded at this point; the fragment's other two fields start out empty, and
// its place in the block list fixes where it belongs in the section.
void CXBRLSection::CreateEmbededFragment(const std::string& name) {
    Block b;
    b.fragment = std::make_unique<CXBRLEmbededFragment>(CXBRLEmbededFragment{name, {}, {}});
    blocks_.push_back(std::move(b));
}

// ---- Header settings ------------------------------------------------------------------------------------------

namespace {
// A static inside a function is created on first use, so the setting can be used even while other
// static objects are being initialised.
std::string& HeaderUser() {
    static std::string user;
    return user;
}
std::string& FooterUser() {
    static std::string user;
    return user;
}
std::string& FlySheetUser() {
    static std::string user;
    return user;
}
}  // namespace

// The user is held once per process and shared by every report. Header, footer and fly sheet each
// have a separate value, so setting one leaves the other two as they were.
void CHeaderSettings::SetUserID(const std::string& user) { HeaderUser() = user; }
const std::string& CHeaderSettings::GetUserID() { return HeaderUser(); }
void CFooterSettings::SetUserID(const std::string& user) { FooterUser() = user; }
const std::string& CFooterSettings::GetUserID() { return FooterUser(); }
void CFlySheetSettings::SetUserID(const std::string& user) { FlySheetUser() = user; }
const std::string& CFlySheetSettings::GetUserID() { return FlySheetUser(); }

// ---- The report context ---------------------------------------------------------------------------------------

CXBRLReportContext::CXBRLReportContext() = default;
CXBRLReportContext::~CXBRLReportContext() = default;

// The id is only made a valid XML name, with no comparison against other units; keeping ids
// distinct is up to the caller.
CXBRLUnit* CXBRLReportContext::CreateUnit(const std::string& id, const std::string& measure) {
    units_.push_back(std::make_unique<CXBRLUnit>(AsXmlName(id), measure));
    return units_.back().get();
}

CXBRLEntity* CXBRLReportContext::CreateEntity(const std::string& name, const std::string& scheme,
                                              const std::string& identifier) {
    entities_.push_back(std::make_unique<CXBRLEntity>(name, scheme, identifier));
    return entities_.back().get();
}

// Comparison happens after the text is made an XML name, so inputs that become equal only then are
// still told apart. If "c1" is taken the next candidates are "c1_2" and "c1_3". The context itself
// is left out, so giving it its present id again adds no suffix.
std::string CXBRLReportContext::UniqueContextId(const std::string& wanted, const CXBRLContext* self) const {
    const std::string base = AsXmlName(wanted);
    auto taken = [&](const std::string& id) {
        return std::any_of(contexts_.begin(), contexts_.end(), [&](const std::unique_ptr<CXBRLContext>& c) {
            return c.get() != self && c->id_ == id;
        });
    };
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        const std::string id = base + "_" + std::to_string(n);
        if (!taken(id)) return id;
    }
}

void CXBRLReportContext::Name(CXBRLContext* context, const std::string& wanted) {
    context->id_ = UniqueContextId(wanted, context);
}

CXBRLContextInstant* CXBRLReportContext::CreateContext(long date, const CXBRLEntity* entity) {
    // The count is read before the new context is added, so the first default is "c1". If the
    // caller has already named its only context "c2", the next default is also "c2" and ends up as
    // "c2_2".
    return CreateContext("c" + std::to_string(contexts_.size() + 1), date, entity);
}

CXBRLContextPeriod* CXBRLReportContext::CreateContext(long start, long end, const CXBRLEntity* entity) {
    return CreateContext("c" + std::to_string(contexts_.size() + 1), start, end, entity);
}

CXBRLContextInstant* CXBRLReportContext::CreateContext(const std::string& id, long date, const CXBRLEntity* entity) {
    auto* c = new CXBRLContextInstant(this, date, entity);
    // The list takes ownership before the naming step; the new context is then among those
    // searched, which is why Name passes it along as the one to skip.
    contexts_.emplace_back(c);
    Name(c, id);
    return c;
}

CXBRLContextPeriod* CXBRLReportContext::CreateContext(const std::string& id, long start, long end,
                                                      const CXBRLEntity* entity) {
    auto* c = new CXBRLContextPeriod(this, start, end, entity);
    contexts_.emplace_back(c);
    Name(c, id);
    return c;
}

CXBRLTuple* CXBRLReportContext::CreateTupleInstance(const std::string& element, const std::string& instanceId) {
    tuples_.push_back(std::make_unique<CXBRLTuple>(element, AsXmlName(instanceId)));
    return tuples_.back().get();
}

void CXBRLReportContext::CreateHiddenTag(const std::string& value, const std::string& element,
                                         const CXBRLAttributes* attributes, const CXBRLContext* context,
                                         const CXBRLTuple* tuple) {
    // A hidden tag without an element or a context is dropped without notice to the caller.
    if (element.empty() || context == nullptr) return;
    hidden_.push_back(CXBRLHiddenTag{value, CXBRLTag{element, attributes, context, tuple, false}});
}

// Numbers follow the order of first registration, and a known key gets its old number back:
// registering "a", "b", "a" returns "1", "2", "1". An empty result from FindNote can stand for
// "unknown" because assigned numbers are never empty.
std::string CXBRLReportContext::RegisterNote(const std::string& key) {
    const std::string found = FindNote(key);
    if (!found.empty()) return found;
    notes_.emplace_back(key, std::to_string(notes_.size() + 1));
    return notes_.back().second;
}

std::string CXBRLReportContext::FindNote(const std::string& key) const {
    for (const auto& [k, number] : notes_)
        if (k == key) return number;
    return {};
}

// ---- The report's tree ----------------------------------------------------------------------------------------

CXBRLReport::CXBRLReport(std::string productName, std::string taxonomy, std::string schemaLocation)
    : product_(std::move(productName)), taxonomy_(std::move(taxonomy)), schema_(std::move(schemaLocation)) {}

CXBRLReport::~CXBRLReport() = default;

// The report takes ownership, so a section must be created with new and added only once. owned_
// governs lifetime, while top_ holds the order of the top-level sections.
CXBRLSection* CXBRLReport::AddSection(CXBRLSection* section) {
    if (section == nullptr) return nullptr;
    owned_.emplace_back(section);
    top_.push_back(section);
    return section;
}

// Without a parent the section becomes a top-level one. Otherwise the report still owns it, and
// the parent holds just a plain pointer that fixes its position among the sub-sections.
CXBRLSection* CXBRLReport::AddSubSection(CXBRLSection* parent, CXBRLSection* section) {
    if (section == nullptr) return nullptr;
    if (parent == nullptr) return AddSection(section);
    owned_.emplace_back(section);
    section->parent_ = parent;
    parent->sub_sections_.push_back(section);
    return section;
}

// Adding a prefix again replaces its URI but keeps its original position, so a prefix is never
// listed twice.
void CXBRLReport::AddNamespace(const std::string& prefix, const std::string& uri) {
    for (auto& [p, u] : namespaces_)
        if (p == prefix) {
            u = uri;
            return;
        }
    namespaces_.emplace_back(prefix, uri);
}

namespace {
// A section comes before its sub-sections, and each branch is finished before the next begins: A
// with A1 and A2, followed by B, gives A, A1, A2, B. The recursion ends only if no section is its
// own descendant.
void Collect(const CXBRLSection* section, std::vector<const CXBRLSection*>& out) {
    out.push_back(section);
    for (const CXBRLSection* s : section->GetSubSections()) Collect(s, out);
}
}  // namespace

// The list is rebuilt on each call, so sections added later show up only in a new call. The
// pointers are borrowed from the report.
std::vector<const CXBRLSection*> CXBRLReport::GetSectionsInPrintOrder() const {
    std::vector<const CXBRLSection*> out;
    for (const CXBRLSection* s : top_) Collect(s, out);
    return out;
}
