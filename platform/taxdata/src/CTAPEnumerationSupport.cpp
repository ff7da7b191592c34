/*
 * Converts a CTAP number to and from stored codes, plain numbers and zero-based picker positions,
 * and steps an object through the numbers. The coded conversions share ToCode and FromCode, which
 * read the same tables in opposite directions. A value that fits no CTAP gives a fallback result,
 * and is reported only if the caller asks.
 */
#include "taxdata/CTAPEnumerationSupport.h"

#include <string>

#include "recordstore/kqerror.h"

namespace {

// Position carries the meaning: the entry at index i belongs to CTAP i + 1, so 13 is CTAP 3.
// Reordering a table changes both directions of its conversion.
constexpr long kPageCodes[] = {6, 7, 13, 14};
constexpr long kPoolsCodes[] = {2, 3, 17, 18};

// Takes a long so that a raw number can be tested before it is cast to the enum.
bool IsCTAP(long n) { return n >= CTAPNo_1 && n <= CTAPNo_4; }

void ReportInvalid(const char* what, long value, int line) {
    kq::ErrorReport report;
    report.kind = kq::ErrorKind::BusinessTax;
    report.message = std::string(what) + " " + std::to_string(value) + " names no CTAP";
    report.source_file = "CTAPEnumerationSupport.cpp";
    report.line = line;
    kq::ReportError(report);
}

long ToCode(const long (&codes)[4], CTAPNo ctap, bool report, const char* what, int line) {
    if (IsCTAP(ctap)) return codes[ctap - 1];
    if (report) ReportInvalid(what, ctap, line);
    // 0 appears in neither code table, so it cannot be mistaken for a real code.
    return 0;
}

CTAPNo FromCode(const long (&codes)[4], long code, bool report, const char* what, int line) {
    for (int i = 0; i < 4; ++i) {
        if (codes[i] == code) return static_cast<CTAPNo>(i + 1);
    }
    if (report) ReportInvalid(what, code, line);
    return CTAPNo_Invalid;
}

}  // namespace

CCTAPEnumerationSupport::CCTAPEnumerationSupport(CTAPNo ctap) : value_(ctap) {
    if (value_ < CTAPNo_Invalid) value_ = CTAPNo_Invalid;
    if (value_ > CTAPNo_4) value_ = CTAPNo_End;
}

CCTAPEnumerationSupport& CCTAPEnumerationSupport::operator++() {
    // Stops at CTAPNo_End, so repeated increments cannot run past it.
    value_ = value_ >= CTAPNo_4 ? CTAPNo_End : static_cast<CTAPNo>(value_ + 1);
    return *this;
}

CCTAPEnumerationSupport& CCTAPEnumerationSupport::operator--() {
    // CTAPNo_End steps back to 4 by name, whatever its numeric value; CTAPNo_Invalid stays where
    // it is.
    if (value_ == CTAPNo_End) {
        value_ = CTAPNo_4;
    } else if (value_ > CTAPNo_Invalid) {
        value_ = static_cast<CTAPNo>(value_ - 1);
    }
    return *this;
}

long CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(CTAPNo ctap, bool report) {
    // __LINE__ is taken here so that a report points to this converter, not to the shared helper.
    return ToCode(kPageCodes, ctap, report, "CTAP number", __LINE__);
}

CTAPNo CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(long code, bool report) {
    return FromCode(kPageCodes, code, report, "Page code", __LINE__);
}

long CCTAPEnumerationSupport::CTAPEnumToDvar1204Value(CTAPNo ctap, bool report) {
    return ToCode(kPoolsCodes, ctap, report, "CTAP number", __LINE__);
}

CTAPNo CCTAPEnumerationSupport::Dvar1204ValueToCTAPEnum(long code, bool report) {
    return FromCode(kPoolsCodes, code, report, "Period-pools code", __LINE__);
}

long CCTAPEnumerationSupport::CTAPEnumToDvar1204CTAPPoolsValue(CTAPNo ctap, bool report) {
    return ToCode(kPoolsCodes, ctap, report, "CTAP number", __LINE__);
}

long CCTAPEnumerationSupport::CTAPEnumToNumericValue(CTAPNo ctap, bool report) {
    if (IsCTAP(ctap)) return ctap;
    if (report) ReportInvalid("CTAP number", ctap, __LINE__);
    return 0;
}

CTAPNo CCTAPEnumerationSupport::NumericValueToCTAPEnum(long number, bool report) {
    if (IsCTAP(number)) return static_cast<CTAPNo>(number);
    if (report) ReportInvalid("Number", number, __LINE__);
    return CTAPNo_Invalid;
}

CTAPNo CCTAPEnumerationSupport::ComboIndexToCTAPNo(long index, bool report) {
    // Indexes 0 to 3 become CTAPs 1 to 4; -1 becomes 0 and is refused.
    if (IsCTAP(index + 1)) return static_cast<CTAPNo>(index + 1);
    if (report) ReportInvalid("Picker index", index, __LINE__);
    return CTAPNo_Invalid;
}

long CCTAPEnumerationSupport::CTAPEnumToComboIndex(CTAPNo ctap, bool report) {
    if (IsCTAP(ctap)) return ctap - 1;
    if (report) ReportInvalid("CTAP number", ctap, __LINE__);
    // 0 is the valid index of CTAP 1, so failure needs -1.
    return -1;
}
