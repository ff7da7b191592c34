// The shared business-tax library's XBRL report framework: a tagged report held as a tree of sections, each with
// its sub-headings, tables (columns, rows, values) and embedded fragments, together with the report context's
// entities, contexts, units, tuples, hidden facts and notes. `CXBRLReport::Process` has the report build its
// sections, has every section build its content, prints the tree through the report writer and writes the tagged
// document (UTF-8 XHTML with inline XBRL) through libxml2's writer.
//
// The framework owns every section, table, column, row and value handed to it or made by it, and every entity,
// context, unit and tuple made through the report context. Everything stays readable after `Process`, so tests
// can walk the model.
//
// Facts: only `SetTag` (and `CreateHiddenTag`) makes a fact. A value tagged with an empty element name stays
// untagged; a number (or a " - " zero) needs a context and an attribute set with a unit to be a fact, and prints
// untagged otherwise; a text needs a context. A second `SetTag` on a value adds a second fact, an identical one
// only once. Element names without a prefix take the report's element prefix.
//
// Dates are day numbers. A duration context is made with the day before its period as first date (the
// brought-forward instant of the same period), and is written with its start date a day later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reportwriter/rp.h"
#include "sharedtypes/recordkeys.h"

class CXBRLReport;
class CXBRLReportContext;
class CXBRLSection;

// ---- Print layouts and attribute sets ---------------------------------------------------------------------------

// A print layout: a field spec of the report writer ("le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl").
class CXBRLUsingString {
public:
    CXBRLUsingString() = default;
    explicit CXBRLUsingString(std::string spec) : spec_(std::move(spec)) {}
    const std::string& GetSpec() const { return spec_; }
    bool IsEmpty() const { return spec_.empty(); }

private:
    std::string spec_;
};

class CXBRLUnit {
public:
    CXBRLUnit(std::string id, std::string measure) : id_(std::move(id)), measure_(std::move(measure)) {}
    const std::string& GetId() const { return id_; }
    const std::string& GetMeasure() const { return measure_; }

private:
    std::string id_;
    std::string measure_;  // a QName: "iso4217:GBP", "xbrli:pure", "xbrli:shares"
};

// How a fact is written: its unit (numbers), decimals, transformation format, sign and scale. A format named
// without a prefix ("numcommadot", "dateslasheu") is one of the inline transformations ("ixt:").
class CXBRLAttributes {
public:
    // Sign of a number fact: by the value's own sign, always positive, always negative.
    enum class Sign { ByValue, Positive, Negative };

    void SetUnits(const CXBRLUnit* unit) { unit_ = unit; }
    void SetDecimals(int decimals) { decimals_ = decimals; }
    void SetFormat(std::string format) { format_ = std::move(format); }
    void SetSign(Sign sign) { sign_ = sign; }
    void SetScale(int scale) { scale_ = scale; }

    const CXBRLUnit* GetUnits() const { return unit_; }
    int GetDecimals() const { return decimals_; }
    const std::string& GetFormat() const { return format_; }
    Sign GetSign() const { return sign_; }
    int GetScale() const { return scale_; }

private:
    const CXBRLUnit* unit_ = nullptr;
    int decimals_ = 0;
    std::string format_;
    Sign sign_ = Sign::ByValue;
    int scale_ = 0;
};

// ---- Entities, segments and contexts ----------------------------------------------------------------------------

// The local name of a plain segment element made without a name.
inline constexpr const char* kPlainSegmentElementName = "Segment";

// One element of an entity's segment: an explicit member of a dimension, a typed member (domain element with its
// value), or, of kind 0 without a dimension, a plain element: written as an element of the report's own namespace
// (its name, or "Segment" without one) holding the value, as taxonomies without dimensions keep a trade's name.
class CXBRLSegmentElement {
public:
    enum Kind { Explicit = 0, Typed = 1 };
    // Kind and the namespace prefix of the dimension and member names that have none.
    CXBRLSegmentElement(int kind, std::string prefix) : kind_(kind), prefix_(std::move(prefix)) {}
    // A plain element's local name (none by default).
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& GetName() const { return name_; }
    bool IsPlain() const { return kind_ == Explicit && dimension_.empty(); }
    void AddDimension(std::string dimension) { dimension_ = std::move(dimension); }
    void AddTypedDomain(std::string domain) { domain_ = std::move(domain); }
    void AddValue(std::string value) { value_ = std::move(value); }

    int GetKind() const { return kind_; }
    // Names qualified with the element's prefix when they have none.
    std::string GetDimension() const;
    std::string GetTypedDomain() const;
    std::string GetMember() const;  // explicit: the member's QName
    const std::string& GetValue() const { return value_; }

private:
    std::string Qualify(const std::string& name) const;
    int kind_;
    std::string prefix_;
    std::string name_;
    std::string dimension_;
    std::string domain_;
    std::string value_;
};

class CXBRLSegment {
public:
    // Keeps a copy of the element.
    void AddElement(const CXBRLSegmentElement& element) { elements_.push_back(element); }
    const std::vector<CXBRLSegmentElement>& GetElements() const { return elements_; }

private:
    std::vector<CXBRLSegmentElement> elements_;
};

class CXBRLEntity {
public:
    CXBRLEntity(std::string name, std::string scheme, std::string identifier)
        : name_(std::move(name)), scheme_(std::move(scheme)), identifier_(std::move(identifier)) {}
    CXBRLSegment* GetSegment() { return &segment_; }
    const CXBRLSegment& Segment() const { return segment_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetScheme() const { return scheme_; }
    const std::string& GetIdentifier() const { return identifier_; }

private:
    std::string name_;
    std::string scheme_;
    std::string identifier_;
    CXBRLSegment segment_;
};

class CXBRLContext {
public:
    virtual ~CXBRLContext() = default;
    // Names the context: the name made a unique XML name among the report's contexts.
    void CreateInstanceId(const std::string& name);
    const std::string& GetContextRefId() const { return id_; }
    const CXBRLEntity* GetEntity() const { return entity_; }
    virtual bool IsInstant() const = 0;

protected:
    CXBRLContext(CXBRLReportContext* owner, const CXBRLEntity* entity) : owner_(owner), entity_(entity) {}

private:
    friend class CXBRLReportContext;
    CXBRLReportContext* owner_;
    const CXBRLEntity* entity_;
    std::string id_;
};

class CXBRLContextInstant : public CXBRLContext {
public:
    CXBRLContextInstant(CXBRLReportContext* owner, long date, const CXBRLEntity* entity)
        : CXBRLContext(owner, entity), date_(date) {}
    void SetDate(long date) { date_ = date; }
    long GetDate() const { return date_; }
    bool IsInstant() const override { return true; }

private:
    long date_;
};

class CXBRLContextPeriod : public CXBRLContext {
public:
    // `start` is the day before the period's first day.
    CXBRLContextPeriod(CXBRLReportContext* owner, long start, long end, const CXBRLEntity* entity)
        : CXBRLContext(owner, entity), start_(start), end_(end) {}
    void SetStartDate(long start) { start_ = start; }
    void SetEndDate(long end) { end_ = end; }
    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    // The first day of the period, as written.
    long GetWrittenStartDate() const { return start_ + 1; }
    bool IsInstant() const override { return false; }

private:
    long start_;
    long end_;
};

class CXBRLTuple {
public:
    CXBRLTuple(std::string element, std::string id) : element_(std::move(element)), id_(std::move(id)) {}
    const std::string& GetElement() const { return element_; }
    const std::string& GetId() const { return id_; }

private:
    std::string element_;
    std::string id_;
};

// One fact of a value or a hidden fact.
struct CXBRLTag {
    std::string element;
    const CXBRLAttributes* attributes = nullptr;
    const CXBRLContext* context = nullptr;
    const CXBRLTuple* tuple = nullptr;
    bool flag = false;
    bool operator==(const CXBRLTag&) const = default;
};

// ---- Values -------------------------------------------------------------------------------------------------------

class CXBRLDataValue {
public:
    virtual ~CXBRLDataValue() = default;
    // Adds a fact of the value (nothing for an empty element name; an identical fact only once).
    void SetTag(const std::string& element, const CXBRLAttributes* attributes, const CXBRLContext* context,
                const CXBRLTuple* tuple, bool flag = false);
    void SetUsingString(const CXBRLUsingString& layout) { layout_ = layout; }
    virtual void SetPrefix(const std::string& prefix) { prefix_ = prefix; }
    virtual void SetSuffix(const std::string& suffix) { suffix_ = suffix; }
    virtual void SetBold(bool bold = true) { bold_ = bold; }
    virtual void SetUnderline(bool underline = true) { underline_ = underline; }
    virtual void SetTextAttribute(int attribute) { attribute_ = attribute; }
    virtual double GetNumericValue() const { return 0.0; }

    // The text printed in the cell (prefix, body, suffix) and its body alone.
    std::string GetPrintedText(const CXBRLReportContext* context) const;
    virtual std::string GetBodyText(const CXBRLReportContext* context) const = 0;
    virtual bool IsNumber() const { return false; }
    // Right-justified in its cell.
    virtual bool IsRightJustified() const { return IsNumber(); }
    // A rule drawn across the cell: 0 none, 1 single, 2 double.
    virtual int GetRule() const { return 0; }

    const std::vector<CXBRLTag>& GetTags() const { return tags_; }
    const CXBRLUsingString& GetUsingString() const { return layout_; }
    const std::string& GetPrefix() const { return prefix_; }
    const std::string& GetSuffix() const { return suffix_; }
    bool IsBold() const { return bold_; }
    bool IsUnderlined() const { return underline_; }

private:
    std::vector<CXBRLTag> tags_;
    CXBRLUsingString layout_;
    std::string prefix_;
    std::string suffix_;
    bool bold_ = false;
    bool underline_ = false;
    int attribute_ = 0;
};

class CXBRLStringValue : public CXBRLDataValue {
public:
    explicit CXBRLStringValue(std::string text) : text_(std::move(text)) {}
    // An untagged filler that the document may leave out.
    void SetCanIgnore(bool ignore = true) { can_ignore_ = ignore; }
    bool CanIgnore() const { return can_ignore_; }
    const std::string& GetText() const { return text_; }
    std::string GetBodyText(const CXBRLReportContext*) const override { return text_; }

private:
    std::string text_;
    bool can_ignore_ = false;
};

class CXBRLDoubleValue : public CXBRLDataValue {
public:
    explicit CXBRLDoubleValue(double value) : value_(value) {}
    double GetNumericValue() const override { return value_; }
    // The value by its print layout (whole pounds with brackets for a negative when it has none).
    std::string GetBodyText(const CXBRLReportContext*) const override;
    bool IsNumber() const override { return true; }

private:
    double value_;
};

class CXBRLSingleLine : public CXBRLDataValue {
public:
    std::string GetBodyText(const CXBRLReportContext*) const override { return {}; }
    bool IsRightJustified() const override { return true; }
    int GetRule() const override { return 1; }
};

class CXBRLDoubleLine : public CXBRLDataValue {
public:
    std::string GetBodyText(const CXBRLReportContext*) const override { return {}; }
    bool IsRightJustified() const override { return true; }
    int GetRule() const override { return 2; }
};

// The number of the note registered under the key, also by a section built later.
class CXBRLNoteRef : public CXBRLDataValue {
public:
    explicit CXBRLNoteRef(std::string key) : key_(std::move(key)) {}
    const std::string& GetKey() const { return key_; }
    std::string GetBodyText(const CXBRLReportContext* context) const override;

private:
    std::string key_;
};

// The page where a section starts (known once the report is printed; blank before).
class CXBRLPageRef : public CXBRLDataValue {
public:
    explicit CXBRLPageRef(const CXBRLSection* section) : section_(section) {}
    std::string GetBodyText(const CXBRLReportContext* context) const override;
    bool IsRightJustified() const override { return true; }

private:
    const CXBRLSection* section_;
};

// ---- Tables ---------------------------------------------------------------------------------------------------

class CXBRLTableColumn {
public:
    CXBRLTableColumn(int width, unsigned spacing) : width_(width), spacing_(spacing) {}
    // Each call adds a heading line; "\r" and "\n" inside a text break it into lines too.
    void AddToHeading(const std::string& text);
    void AddToHeading(CXBRLDataValue* value);  // owned
    void SetHeadingJustify(int justify) { heading_justify_ = justify; }  // 1 left, 2 right, 4 centred
    void SetHeadingAttribute(int attribute) { heading_attribute_ = attribute; }
    void SetTextAttribute(int attribute) { text_attribute_ = attribute; }
    void SetGap(int gap) { spacing_ = static_cast<unsigned>(gap < 0 ? 0 : gap); }

    int GetWidth() const { return width_; }
    unsigned GetSpacing() const { return spacing_; }
    int GetHeadingJustify() const { return heading_justify_; }
    const std::vector<std::unique_ptr<CXBRLDataValue>>& GetHeading() const { return heading_; }

private:
    int width_;
    unsigned spacing_;
    int heading_justify_ = 2;
    int heading_attribute_ = 0;
    int text_attribute_ = 0;
    std::vector<std::unique_ptr<CXBRLDataValue>> heading_;
};

class CXBRLTextStream;

class CXBRLTableRow {
public:
    // The value goes to the column (0 from the left) and is owned by the row; returned for styling and tagging.
    CXBRLDataValue* AddValue(int column, CXBRLDataValue* value);
    CXBRLStringValue* AddValue(int column, const std::string& text);
    CXBRLStringValue* AddValue(int column, const char* text) { return AddValue(column, std::string(text)); }
    CXBRLDoubleValue* AddValue(int column, double number);
    // Prints text, integers and values one after another in one cell until the stream is destroyed.
    CXBRLTextStream StreamTo(int column);

    struct Cell {
        int column;
        std::unique_ptr<CXBRLDataValue> value;
    };
    const std::vector<Cell>& GetCells() const { return cells_; }
    // The values of a column in the order added.
    std::vector<const CXBRLDataValue*> ValuesIn(int column) const;
    bool IsEmpty() const { return cells_.empty(); }

private:
    std::vector<Cell> cells_;
};

class CXBRLTextStream {
public:
    CXBRLTextStream(CXBRLTableRow* row, int column) : row_(row), column_(column) {}
    CXBRLTextStream(CXBRLTextStream&&) = default;
    ~CXBRLTextStream() = default;
    CXBRLTextStream& operator<<(const std::string& text);
    CXBRLTextStream& operator<<(const char* text) { return *this << std::string(text != nullptr ? text : ""); }
    CXBRLTextStream& operator<<(long number) { return *this << std::to_string(number); }
    CXBRLTextStream& operator<<(int number) { return *this << std::to_string(number); }
    CXBRLTextStream& operator<<(CXBRLDataValue* value);  // owned by the row
    CXBRLTextStream& SetBold(bool bold = true);
    CXBRLTextStream& SetUnderline(bool underline = true);

private:
    CXBRLTableRow* row_;
    int column_;
    bool bold_ = false;
    bool underline_ = false;
};

class CXBRLTable {
public:
    virtual ~CXBRLTable() = default;
    CXBRLTableColumn* CreateColumn(int width, unsigned spacing);
    CXBRLTableRow* CreateRow();
    void SetBlankLineBeforeTable(bool on = true) { blank_before_ = on; }
    void SetBlankLineAfterHeadings(bool on = true) { blank_after_headings_ = on; }
    void SetPrintAtBaseOfPage(bool on = true) { at_base_ = on; }

    const std::vector<std::unique_ptr<CXBRLTableColumn>>& GetColumns() const { return columns_; }
    const std::vector<std::unique_ptr<CXBRLTableRow>>& GetRows() const { return rows_; }
    bool HasBlankLineBeforeTable() const { return blank_before_; }
    bool HasBlankLineAfterHeadings() const { return blank_after_headings_; }
    bool PrintsAtBaseOfPage() const { return at_base_; }

private:
    std::vector<std::unique_ptr<CXBRLTableColumn>> columns_;
    std::vector<std::unique_ptr<CXBRLTableRow>> rows_;
    bool blank_before_ = false;
    bool blank_after_headings_ = false;
    bool at_base_ = false;
};

// A table whose money columns are totalled under their last row; the totals may be apportioned to a CTAP. The
// framework prints (and writes) the rows of `MakeTotalRows` after the table's own rows.
class CXBRLTotalingTable : public CXBRLTable {
public:
    // Marks a column as one of the table's description columns (never totalled); a table may have several.
    void SetDescriptionColumn(int column) {
        if (!IsDescriptionColumn(column)) description_columns_.push_back(column);
    }
    void SetTotalUsingString(const CXBRLUsingString& layout) { total_layout_ = layout; }
    // The CTAP's days and the period's days; the totals are apportioned while the CTAP's days are at least 1 and
    // fewer than the period's.
    void AddApportioning(long ctapDays, long periodDays) {
        ctap_days_ = ctapDays;
        period_days_ = periodDays;
    }
    bool IsDescriptionColumn(int column) const;
    const std::vector<int>& GetDescriptionColumns() const { return description_columns_; }
    const CXBRLUsingString& GetTotalUsingString() const { return total_layout_; }
    long GetCTAPDays() const { return ctap_days_; }
    long GetPeriodDays() const { return period_days_; }
    bool IsApportioned() const { return ctap_days_ >= 1 && ctap_days_ < period_days_; }

    // Columns totalled: those that are not description columns and hold a number in some row.
    std::vector<int> GetTotalledColumns() const;
    // The sum of the numbers of a column.
    double GetColumnTotal(int column) const;
    // The rows under the table's own: a single rule under each totalled column and the totals (in the total layout);
    // when apportioned, the row "Apportioned <d>/<D>" with each total times d/D; then a double rule. None when no
    // column is totalled.
    std::vector<std::unique_ptr<CXBRLTableRow>> MakeTotalRows() const;

private:
    std::vector<int> description_columns_;
    CXBRLUsingString total_layout_;
    long ctap_days_ = 0;
    long period_days_ = 0;
};

// ---- Sections -------------------------------------------------------------------------------------------------

class CXBRLSubHeading {
public:
    explicit CXBRLSubHeading(std::string text) : text_(std::move(text)) {}
    void SetTag(const std::string& element, const CXBRLAttributes* attributes, const CXBRLContext* context,
                const CXBRLTuple* tuple, bool flag = false);
    const std::string& GetText() const { return text_; }
    const std::vector<CXBRLTag>& GetTags() const { return tags_; }

private:
    std::string text_;
    std::vector<CXBRLTag> tags_;
};

// A figure that another module printed inside an embedded fragment and tagged itself: a money fact of `element`
// in the report's context whose id is `contextId`, written around the place of the fragment's lines where the
// figure's printed text `shown` stands (the first not yet tagged one, in the order the facts were given). With
// `line` given, the figure is looked for only after those words, in a line that holds them (so that a figure
// printed twice is tagged where it belongs).
struct CXBRLFragmentFact {
    std::string element;
    std::string contextId;
    double value = 0;
    std::string shown;
    std::string line;
};

struct CXBRLEmbededFragment {
    std::string name;
    // What the section printed at the fragment through the report writer, line by line (filled while printing; the
    // tagged document shows it at the fragment's place).
    std::vector<std::string> printed;
    // The figures the printing module tagged there.
    std::vector<CXBRLFragmentFact> facts;
};

// For the module that prints inside an embedded fragment: tags a figure it printed there (see CXBRLFragmentFact).
// False, keeping nothing, when no tagged report is printing a fragment.
bool XBRLTagFragmentFigure(const std::string& element, const std::string& contextId, double value,
                           const std::string& shown, const std::string& line = std::string());

class CXBRLSection {
public:
    explicit CXBRLSection(unsigned flagWord) : flag_word_(flagWord) {}
    virtual ~CXBRLSection();
    CXBRLSection(const CXBRLSection&) = delete;
    CXBRLSection& operator=(const CXBRLSection&) = delete;

    // Prints another module's memo at the fragment's place (through the report writer).
    virtual void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context);
    // Builds the section's sub-headings, tables and fragments; called once.
    virtual void BuildContent(CXBRLReportContext* context);

    CXBRLSubHeading* CreateSubHeading(const std::string& text);
    void SetSectionTitle(const std::string& title) { title_ = title; }
    const std::string& GetSectionTitle() const { return title_; }
    CXBRLTable* CreateTable();
    CXBRLTotalingTable* CreateTotalingTable();
    void CreateEmbededFragment(const std::string& name);
    void SetStartOnNewPage(bool on = true) { new_page_ = on; }
    // True while the section prints on a page after its first.
    bool IsContinuing() const { return continuing_; }

    unsigned GetFlagWord() const { return flag_word_; }
    bool StartsOnNewPage() const { return new_page_; }
    const std::vector<CXBRLSection*>& GetSubSections() const { return sub_sections_; }
    CXBRLSection* GetParent() const { return parent_; }
    // The section's content in creation order.
    struct Block {
        std::unique_ptr<CXBRLSubHeading> heading;
        std::unique_ptr<CXBRLTable> table;
        std::unique_ptr<CXBRLEmbededFragment> fragment;
    };
    const std::vector<Block>& GetBlocks() const { return blocks_; }
    bool HasContent() const { return !blocks_.empty(); }
    // The page where the section started printing (0 before it printed).
    int GetFirstPage() const { return first_page_; }

private:
    friend class CXBRLReport;
    unsigned flag_word_;
    std::string title_;
    bool new_page_ = false;
    bool continuing_ = false;
    int first_page_ = 0;
    CXBRLSection* parent_ = nullptr;
    std::vector<CXBRLSection*> sub_sections_;  // owned by the report
    std::vector<Block> blocks_;
};

// ---- Page header and footer -------------------------------------------------------------------------------------

// Settings of the printed header, footer and fly sheet: the user the report is printed for, and that user's
// settings, kept in KQ.INI under "[HEADER <user>]" and "[FLYSHEET <user>]" (the user id's letters and digits; no
// user: "[HEADER]", "[FLYSHEET]") and read afresh by `Instance`. A setting not kept reads 0.
class CHeaderSettings {
public:
    static void SetUserID(const std::string& user);
    static const std::string& GetUserID();

    // The current user's settings.
    static CHeaderSettings Instance();
    // Non-zero: header lines are not underlined (NOUNDERLINE) / not set bold (NOBOLD).
    std::int32_t GetNoUnderline() const { return no_underline_; }
    std::int32_t GetNoBold() const { return no_bold_; }
    void SetNoUnderline(std::int32_t value) { no_underline_ = value; }
    void SetNoBold(std::int32_t value) { no_bold_ = value; }
    // Keeps the settings as the current user's. False when KQ.INI cannot be written.
    [[nodiscard]] bool Save() const;

private:
    std::int32_t no_underline_ = 0;
    std::int32_t no_bold_ = 0;
};
class CFooterSettings {
public:
    static void SetUserID(const std::string& user);
    static const std::string& GetUserID();
};
class CFlySheetSettings {
public:
    static void SetUserID(const std::string& user);
    static const std::string& GetUserID();

    // The current user's fly-sheet layout: the character position the cover text is centred on (OFFSET, 0 none),
    // the text's width (WIDTH, 0 no fly-sheet layout), the blank rows above it (DROP, 0 the default) and the text
    // attributes of the names, the main text and the agent's details (REGNOTEXTTYPE, MAINTEXTTYPE, AGENTTEXTTYPE).
    static CFlySheetSettings Instance();
    std::int16_t GetOffset() const { return offset_; }
    std::int16_t GetWidth() const { return width_; }
    std::int16_t GetDrop() const { return drop_; }
    std::int16_t GetRegNoTextType() const { return reg_no_text_type_; }
    std::int16_t GetMainTextType() const { return main_text_type_; }
    std::int16_t GetAgentDetailsTextType() const { return agent_text_type_; }
    void SetOffset(std::int16_t value) { offset_ = value; }
    void SetWidth(std::int16_t value) { width_ = value; }
    void SetDrop(std::int16_t value) { drop_ = value; }
    void SetRegNoTextType(std::int16_t value) { reg_no_text_type_ = value; }
    void SetMainTextType(std::int16_t value) { main_text_type_ = value; }
    void SetAgentDetailsTextType(std::int16_t value) { agent_text_type_ = value; }
    // Keeps the settings as the current user's. False when KQ.INI cannot be written.
    [[nodiscard]] bool Save() const;

private:
    std::int16_t offset_ = 0;
    std::int16_t width_ = 0;
    std::int16_t drop_ = 0;
    std::int16_t reg_no_text_type_ = 0;
    std::int16_t main_text_type_ = 0;
    std::int16_t agent_text_type_ = 0;
};

// Draws the page header and footer of a tagged report through the report writer.
class CHeaderCallback {
public:
    void Prep(int reportType, const PMCO_INT_REF& client, long start, long end, bool firstPage, bool flag2,
              bool flag3, bool contents);
    // Prints the heading lines: the period and, on the contents page, "Contents". 0.
    int Header();
    // Prints "continued" under a page whose section goes on. 0.
    int FooterContinued(bool continuing);

    int GetReportType() const { return report_type_; }
    long GetStart() const { return start_; }
    long GetEnd() const { return end_; }
    bool IsFirstPage() const { return first_page_; }
    bool IsContents() const { return contents_; }

private:
    int report_type_ = 0;
    PMCO_INT_REF client_{};
    long start_ = 0;
    long end_ = 0;
    bool first_page_ = false;
    bool contents_ = false;
};

// ---- The report context -------------------------------------------------------------------------------------------

struct CXBRLHiddenTag {
    std::string value;
    CXBRLTag tag;
};

class CXBRLReportContext {
public:
    CXBRLReportContext();
    virtual ~CXBRLReportContext();
    CXBRLReportContext(const CXBRLReportContext&) = delete;
    CXBRLReportContext& operator=(const CXBRLReportContext&) = delete;

    // The framework's integer query.
    virtual int GetQuery() const { return 2; }
    // Called by the report writer when a page starts / ends. 0.
    virtual int PrintPageHeader() { return 0; }
    virtual int PrintPageFooter() { return 0; }

    CXBRLUnit* CreateUnit(const std::string& id, const std::string& measure);
    CXBRLEntity* CreateEntity(const std::string& name, const std::string& scheme, const std::string& identifier);
    CXBRLContextInstant* CreateContext(long date, const CXBRLEntity* entity);
    CXBRLContextPeriod* CreateContext(long start, long end, const CXBRLEntity* entity);
    CXBRLContextInstant* CreateContext(const std::string& id, long date, const CXBRLEntity* entity);
    CXBRLContextPeriod* CreateContext(const std::string& id, long start, long end, const CXBRLEntity* entity);
    CXBRLTuple* CreateTupleInstance(const std::string& element, const std::string& instanceId);
    // An unprinted fact (nothing for an empty element name or value without context).
    void CreateHiddenTag(const std::string& value, const std::string& element, const CXBRLAttributes* attributes,
                         const CXBRLContext* context, const CXBRLTuple* tuple);
    // The key's note number as text: "1" for the first key registered, the same text for a key registered again.
    std::string RegisterNote(const std::string& key);
    // The number text of a registered key; empty when it was never registered.
    std::string FindNote(const std::string& key) const;
    CXBRLSection* GetCurrentSection() const { return current_section_; }
    RP_INIT_t* GetRPInit() const { return rp_init_; }

    const std::vector<std::unique_ptr<CXBRLUnit>>& GetUnits() const { return units_; }
    const std::vector<std::unique_ptr<CXBRLEntity>>& GetEntities() const { return entities_; }
    const std::vector<std::unique_ptr<CXBRLContext>>& GetContexts() const { return contexts_; }
    const std::vector<std::unique_ptr<CXBRLTuple>>& GetTuples() const { return tuples_; }
    const std::vector<CXBRLHiddenTag>& GetHiddenTags() const { return hidden_; }
    const std::vector<std::pair<std::string, std::string>>& GetNotes() const { return notes_; }

private:
    friend class CXBRLReport;
    friend class CXBRLContext;
    std::string UniqueContextId(const std::string& wanted, const CXBRLContext* self) const;
    void Name(CXBRLContext* context, const std::string& wanted);

    std::vector<std::unique_ptr<CXBRLUnit>> units_;
    std::vector<std::unique_ptr<CXBRLEntity>> entities_;
    std::vector<std::unique_ptr<CXBRLContext>> contexts_;
    std::vector<std::unique_ptr<CXBRLTuple>> tuples_;
    std::vector<CXBRLHiddenTag> hidden_;
    std::vector<std::pair<std::string, std::string>> notes_;  // key, number text
    CXBRLSection* current_section_ = nullptr;
    RP_INIT_t* rp_init_ = nullptr;
};

// ---- The report -------------------------------------------------------------------------------------------------

class CXBRLReport {
public:
    // The production software's name, the taxonomy's name and its schema location (the document's schemaRef).
    CXBRLReport(std::string productName, std::string taxonomy, std::string schemaLocation);
    virtual ~CXBRLReport();
    CXBRLReport(const CXBRLReport&) = delete;
    CXBRLReport& operator=(const CXBRLReport&) = delete;

    virtual CXBRLReportContext* GetContext() = 0;
    virtual void BuildSections() = 0;

    void SetReportTitle(const std::string& title) { title_ = title; }
    // Own the section and return it; a sub-section prints after its parent.
    CXBRLSection* AddSection(CXBRLSection* section);
    CXBRLSection* AddSubSection(CXBRLSection* parent, CXBRLSection* section);
    void AddNamespace(const std::string& prefix, const std::string& uri);
    // The prefix of element names given without one (default "ct-comp").
    void SetElementPrefix(const std::string& prefix) { element_prefix_ = prefix; }

    // Builds the sections and their content, prints them into the report writer's open report and writes the
    // tagged document: handed to the report writer for the open report (rp_settaggeddocument), and kept (GetDocument).
    // False when the document could not be made (reported). Exceptions of the build pass to the caller, before
    // anything is printed or written.
    [[nodiscard]] bool Process(RP_INIT_t* block);

    const std::string& GetReportTitle() const { return title_; }
    const std::string& GetProductName() const { return product_; }
    const std::string& GetTaxonomy() const { return taxonomy_; }
    const std::string& GetSchemaLocation() const { return schema_; }
    const std::string& GetElementPrefix() const { return element_prefix_; }
    const std::vector<std::pair<std::string, std::string>>& GetNamespaces() const { return namespaces_; }
    // Top-level sections in order; every section in print order (each followed by its sub-sections).
    const std::vector<CXBRLSection*>& GetSections() const { return top_; }
    std::vector<const CXBRLSection*> GetSectionsInPrintOrder() const;
    const std::string& GetDocument() const { return document_; }

private:
    void Print(CXBRLReportContext* context);
    [[nodiscard]] bool Write(CXBRLReportContext* context);

    std::string product_;
    std::string taxonomy_;
    std::string schema_;
    std::string title_;
    std::string element_prefix_ = "ct-comp";
    std::vector<std::pair<std::string, std::string>> namespaces_;
    std::vector<std::unique_ptr<CXBRLSection>> owned_;
    std::vector<CXBRLSection*> top_;
    std::string document_;
};

// The namespaces the document always declares.
inline constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
inline constexpr const char* kInlineXbrlNamespace = "http://www.xbrl.org/2008/inlineXBRL";
inline constexpr const char* kInlineTransformNamespace = "http://www.xbrl.org/inlineXBRL/transformation/2010-04-20";

// The author every document of the framework names in its "author" meta tag: how a computation made by this product
// is told from one made elsewhere.
inline constexpr const char* kXbrlDocumentAuthor = "ORBA Vazivudi Rur Corporation Tax";
