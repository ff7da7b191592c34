/*
 * Turns one value of a tax return into either text in a printed box or an element of the
 * electronic return, chosen by a fill mode. Public writers differ in how the target element is
 * named: by string-table ids, by an id for the parent and a text for the element, or by two texts.
 * They settle the names first, then most pass the value to one shared routine for its kind, which
 * holds the rules for both modes. Ahead of them stand the callback lookup, the short or detailed
 * choice, which rests on the reporting context and g_ComputeCTAPCode, and the text cleaners.
 */
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Facsimile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "records/client/CTAPAccessors.h"
#include "records/client/StringTableCTax.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "reportwriter/BoxHelper.h"
#include "sharedtypes/dates.h"
#include "records/client/ClientRecord.h"
#include "pages/return/DeductionsFormFilling.h"
#include "pages/return/IncomeGainsFormFilling.h"

CT600BoxFetcher FindCT600Callback(std::uint16_t number) {
    // The walk stops at the first row without a fetcher, so a row placed after such a row is never
    // found. Where two rows share a number, the earlier one wins.
    for (const CT600CallbackEntry* e = GetFacsimileCallbackTable(); e->fetcher != nullptr; ++e)
        if (e->number == number) return e->fetcher;
    return nullptr;
}

const CT600CallbackEntry* GetCT600CallbackTable() { return GetFacsimileCallbackTable(); }

// Works through the process configuration, so the switch affects each later question about the
// context, not just one page. Without a configuration it does nothing.
void SetFullReturnRequested(bool requested) {
    CConfigInfo* config = GetConfigInfo();
    if (config == nullptr) return;
    // Giving back asks with fill mode 1, because mode 2 would answer true whatever the context.
    // Only contexts 2 and 3 are reset to 0; a context of 1, for example, is left as it stands.
    if (requested) config->SetReportingContext(3);
    else if (IsFullReturnContext(1)) config->SetReportingContext(0);
}

bool IsFullReturnContext(int fillMode) {
    // Mode 2 is answered before the configuration is read, so the electronic return is full even
    // when there is none. In other modes a missing configuration counts as context 0, which is not
    // full.
    if (fillMode == 2) return true;
    const CConfigInfo* config = GetConfigInfo();
    const int context = config != nullptr ? config->GetReportingContext() : 0;
    return context == 2 || context == 3;
}

bool IsDetailedReturn(int fillMode) {
    if (IsFullReturnContext(fillMode)) return true;
    // Outside a full-return context the answer is only as fresh as the word last stored in the
    // record, so the decision must have been made for this CTAP before a page asks. A CTAP without
    // a record counts as short.
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return false;
    std::uint32_t word = 0;
    // The bytes are copied out instead of being read through a cast pointer, so the start of the
    // record needs no particular alignment. Any non-zero pattern in them means detailed.
    std::memcpy(&word, r->lead, sizeof word);
    return word != 0;
}

// Works in two passes: line breaks are flattened first, then the result is cut, so a break counts
// as one of the 75 characters. Because the buffer is shared, use or copy the answer before calling
// again, and do not call from two threads at once.
const char* FlattenMultiLineText(const char* text) {
    static char buffer[512];
    std::string flat;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            flat += ' ';
            // For "\r\n" this skips the "\n", so the pair gives one blank and not two. The test
            // for the terminator matters: stepping onto it here would let the loop's own step
            // carry the pointer past the end of the text.
            if (p[1] != '\0') ++p;  // the character after the break goes with it
        } else {
            flat += *p;
        }
    }
    // Counts characters but adds up bytes. With 74 plain letters followed by a pound sign in UTF-8
    // (0xC2 0xA3), the loop ends at 75 characters and 76 bytes.
    std::size_t bytes = 0;
    for (int chars = 0; bytes < flat.size() && chars < 75; ++chars) {
        const unsigned char c = static_cast<unsigned char>(flat[bytes]);
        // The length comes from the lead byte alone: 0xC2 >> 5 is 6, so two bytes. A byte that can
        // start no sequence counts as one character, which keeps the loop moving through text that
        // is not UTF-8.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence that claims more bytes than remain is left off with what follows it, so the
        // resize below never asks for more than the text holds.
        if (bytes + len > flat.size()) break;
        bytes += len;
    }
    flat.resize(bytes);
    // At most 75 characters of four bytes are left, 300 bytes, so the text and its terminator fit
    // the 512-byte buffer. Raise the character limit only with that sum in mind.
    std::memcpy(buffer, flat.data(), flat.size());
    buffer[flat.size()] = '\0';
    return buffer;
}

// ---- Element texts -------------------------------------------------------------------------------------------

namespace {

// The characters of a text: UTF-8 sequences as code points, any other byte as the code point of its value.
std::u32string CodePoints(const char* text) {
    std::u32string out;
    const std::string bytes = text != nullptr ? text : "";
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Length 0 marks a byte that cannot start a sequence, such as a lone 0xA3; it goes to the
        // single-byte path below.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = len > 0 && i + len <= bytes.size();
        // Keeps the payload bits of the lead byte, to which each following byte adds six. For 0xC3
        // 0xA7 that is 3, then 3 * 64 + 0x27 = 0xE7. For length 0 the value is meaningless, but it
        // is not used.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; valid && k < len; ++k) {
            const unsigned char n = static_cast<unsigned char>(bytes[i + k]);
            valid = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        // Only the first byte is consumed when a sequence fails, so the bytes after it are
        // examined afresh. In 0xE7 followed by "a" the first byte claims three bytes, fails and
        // becomes 0xE7, and the "a" survives as itself.
        if (!valid) {
            out += static_cast<char32_t>(c);
            ++i;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

// The reverse of CodePoints, whose results have at most 21 bits and so fit the four-byte form. A
// single byte 0xA3 read there as a code point comes out here as the two bytes 0xC2 0xA3.
void AppendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string SanitiseElementText(const char* text) {
    std::string out;
    for (char32_t c : CodePoints(text)) {
        // Each character let through here is plain ASCII, which is why the narrowing to char loses
        // nothing. A carriage return is not in the list, so "\r\n" comes out as "\n" alone.
        if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
            std::u32string_view(U"\n &'()*,-./@").find(c) != std::u32string_view::npos)
            out += static_cast<char>(c);
        else if (c == U'\t') out += ' ';
        else if (c == U':') out += '-';
        else if (c == U';') out += '.';
        else if (c == 0xA3 || c == 0x9C) out += "GBP";
        else if (c == 0xE7) out += 'c';
    }
    return out;
}

std::string KeepPrintableText(const char* text) {
    std::string out;
    for (char32_t c : CodePoints(text)) {
        // The range from tab to carriage return also takes in line feed, vertical tab and form
        // feed. These are control characters by the next test, so white space has to be settled
        // separately to survive.
        const bool space = c == U' ' || (c >= U'\t' && c <= U'\r');
        // Covers 0x80 to 0x9F too, so a lone 0x9C is dropped here, although SanitiseElementText
        // turns it into "GBP".
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
        if (space || !control) AppendUtf8(&out, c);
    }
    return out;
}

std::string DateToXsdText(long date) {
    return fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(date)).xsd_string_value();
}

// ---- Box writers ----------------------------------------------------------------------------------------------

namespace {

constexpr const char* kWritersSource = "CT600BoxWriters.cpp";
// A placeholder name for a value that may have a printed box but has no place in the electronic
// return.
constexpr const char* kNullElement = "Null";

// The text of a string id; false (reported) when the id has none, so that nothing is sent under an empty name.
bool ElementName(long id, std::string* name) {
    *name = id >= 0 ? CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str() : "";
    // A negative id is not looked up and ends as an empty name, so it is reported in the same way
    // as an id whose string is missing.
    if (!name->empty()) return true;
    _exgen_error(0, ("The electronic return has no element name for string " + std::to_string(id) +
                     "; the value was not sent").c_str(),
                 0, kWritersSource, __LINE__);
    return false;
}

// Building a std::string from a null pointer is undefined, so the writers pass their C strings
// through here and treat null as empty.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The box a mode-1 writer fills; null when there is none to fill.
TAXI_BOXDATA* BoxAt(TAXI_BOXDATA* boxes, int index) {
    // Checks only for a null array and a negative index. The length of the array is not known
    // here, so the caller must keep the index below the number of boxes it allocated.
    if (boxes == nullptr || index < 0) return nullptr;
    return &boxes[index];
}

CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }

// The comparison is exact and looks at the element name before any suffix is added; the parent is
// not tested.
bool Sendable(const std::string& element) { return element != kNullElement; }

// The value kinds, each on names; the writers on ids look the names up first.

int TextKind(const std::string& text, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
             const std::string& element, bool force, int boxFlag) {
    // Mode 1 ignores `force` and the names: even an empty text reaches the box helper. Its answer
    // is passed back because AddressKind reports it in turn.
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        return box != nullptr ? CBoxHelper::String2Box(text.c_str(), box, boxFlag) : -1;
    }
    if (fillMode != 2 || (text.empty() && !force) || !Sendable(element)) return -1;
    // A filler may pass the tick as ordinary text. The electronic return then gets the flag value
    // 1, as from TickKind, and not the tick character itself.
    if (text == kBoxTick) Library().SetFlagElement(parent, element, 1);
    else Library().SetTextElement(parent, element, text);
    return -1;
}

int StrippedKind(const std::string& text, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
                 const std::string& element) {
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        return box != nullptr ? CBoxHelper::String2Box(text.c_str(), box, 0) : -1;
    }
    if (fillMode != 2 || text.empty() || !Sendable(element)) return -1;
    // Dashes inside the text stay: "--12-3--" has its first other character at 2 and its last at
    // 5, so four characters from 2 give "12-3". The npos test is needed because substr throws when
    // started at npos.
    const std::size_t first = text.find_first_not_of('-');
    const std::string stripped =
        first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of('-') - first + 1);
    Library().SetTextElement(parent, element, stripped);
    return -1;
}

int DateKind(long date, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
             const std::string& element) {
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        return box != nullptr ? CBoxHelper::Date2Box(date, box) : -1;
    }
    // Unlike texts and amounts, a missing date is not held back: day 0 sends the element with an
    // empty text. A filler that wants no element at all must not call the writer.
    if (fillMode != 2 || !Sendable(element)) return -1;
    Library().SetTextElement(parent, element, fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(date)).xsd_string_value());
    return -1;
}

int MoneyKind(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
              const std::string& element, bool force) {
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        return box != nullptr ? CBoxHelper::Money2Box(amount, box) : -1;
    }
    // Zero is judged by kqdoubcmp, not by ==, and holds back only the electronic element. In mode
    // 1 a zero amount is still handed to the box helper, with or without `force`.
    if (fillMode != 2 || (kqdoubcmp(amount, 0.0) == 0 && !force) || !Sendable(element)) return -1;
    Library().SetMoneyElement(parent, element, amount);
    return -1;
}

int TickKind(std::uint8_t value, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
             const std::string& element) {
    // Any value but 1, so 0 and also 2, leaves both the box and the electronic return untouched;
    // nothing already in the box is cleared.
    if (value != 1) return -1;
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        return box != nullptr ? CBoxHelper::String2Box(kBoxTick, box, 0) : -1;
    }
    if (fillMode != 2 || !Sendable(element)) return -1;
    Library().SetFlagElement(parent, element, 1);
    return -1;
}

int TaxReferenceKind(const char* district, const char* first, const char* second, TAXI_BOXDATA* boxes, int index,
                     int fillMode, const std::string& parent, const std::string& element) {
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        // The printed box takes the company's unique taxpayer reference, the ten digits the return sends; the
        // office prefix is the electronic return's alone.
        const std::string utr = Text(first) + Text(second);
        return box != nullptr ? CBoxHelper::String2Box(utr.c_str(), box, 0) : -1;
    }
    // "Null" must be tested before the suffixes are joined on, since the longer names would no
    // longer match it.
    if (fillMode != 2 || !Sendable(element)) return -1;
    std::string districtName;
    std::string utrName;
    // Both suffixes are looked up before anything is sent, so a missing string drops the whole
    // reference instead of leaving one half of it in the return.
    if (!ElementName(30488, &districtName) || !ElementName(30487, &utrName)) return -1;
    Library().SetTextElement(parent, element + districtName, Text(district));
    Library().SetTextElement(parent, element + utrName, Text(first) + Text(second));
    return -1;
}

std::string BoxDate(long date) {
    // Day 0 stands for no date and has to be caught before the conversion, which would treat it as
    // a day like any other.
    if (date == 0) return {};
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(date));
    char text[40];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}

int PeriodKind(long start, long end, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
               const std::string& element) {
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        // The separator is written even when one side is empty, so a caller should settle both
        // dates first, as WriteCompanyPeriodBox does.
        const std::string text = BoxDate(start) + " - " + BoxDate(end);
        return box != nullptr ? CBoxHelper::String2Box(text.c_str(), box, 0) : -1;
    }
    if (fillMode != 2 || !Sendable(element)) return -1;
    Library().SetTextElement(parent, element + "StartDate",
                             fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(start)).xsd_string_value());
    Library().SetTextElement(parent, element + "EndDate",
                             fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(end)).xsd_string_value());
    return -1;
}

// A fixed-width line of the address record, never read past its width.
std::string Line(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

int AddressKind(const CT600AddressLines& a, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parent,
                const std::string& element) {
    // The widths come from sizeof on the struct's arrays, so changing a field's size needs no
    // change here. A field filled to its last byte without a terminator is still read correctly.
    const std::string lines[5] = {Line(a.line1, sizeof a.line1), Line(a.line2, sizeof a.line2),
                                  Line(a.line3, sizeof a.line3), Line(a.line4, sizeof a.line4),
                                  Line(a.line5, sizeof a.line5)};
    if (fillMode == 1) {
        int result = -1;
        for (int i = 0; i < 5; ++i) {
            if (i < 3 && lines[i].empty()) continue;
            result = TextKind(lines[i], boxes, index, 1, parent, element, false, 0);
        }
        return result;
    }
    if (fillMode != 2 || !Sendable(element)) return -1;
    // Empty lines are sent as empty elements, so the number at the end of a name always matches
    // the line's place in the address.
    for (int i = 0; i < 5; ++i) Library().SetTextElement(parent, element + std::to_string(i + 1), lines[i]);
    return -1;
}

// Names of ids for the writers on ids: mode 1 needs none.
bool Names(int fillMode, long parentId, long elementId, std::string* parent, std::string* element) {
    // Skipping the lookup outside mode 2 lets printing code pass ids that mean nothing, such as 0,
    // without raising a report. In mode 2 a parent without a name ends the check, so only that one
    // is reported.
    if (fillMode != 2) return true;
    return ElementName(parentId, parent) && ElementName(elementId, element);
}

bool Names(int fillMode, long parentId, std::string* parent) {
    if (fillMode != 2) return true;
    return ElementName(parentId, parent);
}

}  // namespace

// The pattern for the writers on ids: resolve the names, give up if one is missing, then leave the
// rest to the routine for the kind. The names come first, so in mode 2 a missing one is reported
// even when the text is empty and would not have been sent.
int WriteStringBoxById(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                       long elementId, bool force, int boxFlag) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return TextKind(Text(text), boxes, index, fillMode, parent, element, force, boxFlag);
}

int WriteStringBoxNamedElement(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                               const char* elementName, bool force, int boxFlag) {
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return TextKind(Text(text), boxes, index, fillMode, parent, Text(elementName), force, boxFlag);
}

// With both names given as texts there is no lookup that could fail, so the call goes straight to
// the routine for the kind.
int WriteStringBoxByNames(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, const char* parentName,
                          const char* elementName, bool force, int boxFlag) {
    return TextKind(Text(text), boxes, index, fillMode, Text(parentName), Text(elementName), force, boxFlag);
}

int WriteStdStringBoxByNames(const std::string& text, TAXI_BOXDATA* boxes, int index, int fillMode,
                             const std::string& parentName, const std::string& elementName, bool force, int boxFlag) {
    return TextKind(text, boxes, index, fillMode, parentName, elementName, force, boxFlag);
}

int WriteStrippedStringBoxById(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                               long elementId) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return StrippedKind(Text(text), boxes, index, fillMode, parent, element);
}

int WriteStrippedStringBoxNamedElement(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode,
                                       long parentElementId, const char* elementName) {
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return StrippedKind(Text(text), boxes, index, fillMode, parent, Text(elementName));
}

int WriteStrippedStringBoxByNames(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode,
                                  const char* parentName, const char* elementName) {
    return StrippedKind(Text(text), boxes, index, fillMode, Text(parentName), Text(elementName));
}

int WriteDateBoxById(long date, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId, long elementId) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return DateKind(date, boxes, index, fillMode, parent, element);
}

int WriteDateBoxNamedElement(long date, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                             const char* elementName) {
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return DateKind(date, boxes, index, fillMode, parent, Text(elementName));
}

int WriteDateBoxByNames(long date, TAXI_BOXDATA* boxes, int index, int fillMode, const char* parentName,
                        const char* elementName) {
    return DateKind(date, boxes, index, fillMode, Text(parentName), Text(elementName));
}

int WriteDateBoxByStdNames(long date, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parentName,
                           const std::string& elementName) {
    return DateKind(date, boxes, index, fillMode, parentName, elementName);
}

int WriteMoneyBoxById(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                      long elementId, bool force) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return MoneyKind(amount, boxes, index, fillMode, parent, element, force);
}

int WriteMoneyBoxNamedElement(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                              const char* elementName, bool force) {
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return MoneyKind(amount, boxes, index, fillMode, parent, Text(elementName), force);
}

int WriteMoneyBoxByNames(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, const char* parentName,
                         const char* elementName, bool force) {
    return MoneyKind(amount, boxes, index, fillMode, Text(parentName), Text(elementName), force);
}

int WriteMoneyBoxByStdNames(double amount, TAXI_BOXDATA* boxes, int index, int fillMode,
                            const std::string& parentName, const std::string& elementName, bool force) {
    return MoneyKind(amount, boxes, index, fillMode, parentName, elementName, force);
}

int WriteIntegerBoxById(int value, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId, long elementId) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    if (fillMode == 1) {
        TAXI_BOXDATA* box = BoxAt(boxes, index);
        return box != nullptr ? CBoxHelper::Int2Box(value, box) : -1;
    }
    // Integers have no `force`: a zero is sent like any other number, so a filler that wants it
    // left out must test for it before calling.
    if (fillMode == 2 && Sendable(element)) Library().SetIntegerElement(parent, element, value);
    return -1;
}

int WriteTickBoxById(std::uint8_t value, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                     long elementId) {
    // Tested here as well as in TickKind so that a box without a tick returns before the names are
    // looked up and cannot cause a report about a missing one.
    if (value != 1) return -1;
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return TickKind(value, boxes, index, fillMode, parent, element);
}

int WriteTickBoxNamedElement(std::uint8_t value, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                             const char* elementName) {
    if (value != 1) return -1;
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return TickKind(value, boxes, index, fillMode, parent, Text(elementName));
}

int WriteTaxReferenceBoxById(const char* district, const char* first, const char* second, TAXI_BOXDATA* boxes,
                             int index, int fillMode, long parentElementId, long elementId) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return TaxReferenceKind(district, first, second, boxes, index, fillMode, parent, element);
}

int WriteTaxReferenceBoxNamedElement(const char* district, const char* first, const char* second,
                                     TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                                     const char* elementName) {
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return TaxReferenceKind(district, first, second, boxes, index, fillMode, parent, Text(elementName));
}

int WriteTaxReferenceBoxByNames(const char* district, const char* first, const char* second, TAXI_BOXDATA* boxes,
                                int index, int fillMode, const char* parentName, const char* elementName) {
    return TaxReferenceKind(district, first, second, boxes, index, fillMode, Text(parentName), Text(elementName));
}

int WriteCompanyPeriodBox(long periodStart, long periodEnd, long rowStart, long rowEnd, TAXI_BOXDATA* boxes,
                          int index, int fillMode, const char* parentName, const char* elementName) {
    // This has to come before the gaps are filled, or a row without dates would show the return's
    // own period. With a period of days 45000 to 45364 and a row of 0 and 45200, the result is
    // 45000 to 45200.
    if (rowStart == 0 && rowEnd == 0) return -1;
    return PeriodKind(rowStart != 0 ? rowStart : periodStart, rowEnd != 0 ? rowEnd : periodEnd, boxes, index,
                      fillMode, Text(parentName), Text(elementName));
}

int WriteAddressBoxById(const CT600AddressLines& address, TAXI_BOXDATA* boxes, int index, int fillMode,
                        long parentElementId, long elementId) {
    std::string parent, element;
    if (!Names(fillMode, parentElementId, elementId, &parent, &element)) return -1;
    return AddressKind(address, boxes, index, fillMode, parent, element);
}

int WriteAddressBoxNamedElement(const CT600AddressLines& address, TAXI_BOXDATA* boxes, int index, int fillMode,
                                long parentElementId, const char* elementName) {
    std::string parent;
    if (!Names(fillMode, parentElementId, &parent)) return -1;
    return AddressKind(address, boxes, index, fillMode, parent, Text(elementName));
}

int WriteAddressBoxByNames(const CT600AddressLines& address, TAXI_BOXDATA* boxes, int index, int fillMode,
                           const char* parentName, const char* elementName) {
    return AddressKind(address, boxes, index, fillMode, Text(parentName), Text(elementName));
}

// Printing only: fill mode 1 is fixed, so the zero ids are never looked up. The dates come from
// g_ComputeCTAPCode and not from `company`, so both must belong to the same CTAP. With `first` at
// 4 the boxes used are 4 to 7, which the caller must have allocated.
void PrintCompanyInformationBoxes(const CT600CompanyInformation& company, TAXI_BOXDATA* boxes, int first) {
    (void)WriteStringBoxById(FlattenMultiLineText(company.company_name), boxes, first, 1, 0, 0, false, 0);
    (void)WriteTaxReferenceBoxById(company.tax_office_prefix, company.tax_district, company.tax_reference, boxes,
                                   first + 1, 1, 0, 0);
    (void)WriteDateBoxById(GetCTAPStartDate(g_ComputeCTAPCode), boxes, first + 2, 1, 0, 0);
    (void)WriteDateBoxById(GetCTAPEndDate(g_ComputeCTAPCode), boxes, first + 3, 1, 0, 0);
}
