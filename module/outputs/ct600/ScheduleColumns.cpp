/*
 * Gives the list schedules a common layout on top of the report writer. A schedule normally calls
 * SetPeriod, then StartSchedule, which leaves the schedule's own column set selected, and then
 * fills that set's columns with Cell. Cell does not end the line; the caller does so with
 * rp_flushlb after the last column.
 */
#include "outputs/ct600/ScheduleColumns.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "reporting/WrapReporting.h"

namespace ct600schedules {

namespace {
constexpr RP_COLUMN_ROW kTitleSet[] = {Left(1000, 60), {}};
}  // namespace

void Cell(int column, const std::string& text) {
    rp_gotocolumn(column);
    (void)rp_print("%s", text.c_str());  // a print that fails is reported by the writer; the row goes on
}

void Heading(int column, const char* format, int width, int indent) {
    const std::string margin(static_cast<std::size_t>(indent), ' ');
    width -= indent;
    // The "%a" is taken off so that it does not count towards the width; the print below puts it
    // back.
    std::string text = std::strncmp(format, "%a", 2) == 0 ? format + 2 : format;
    std::string wrapped;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t next = text.find(' ', at);
        if (next == std::string::npos) next = text.size();
        const std::string word = text.substr(at, next - at);
        // One character of the width stays free as a gap to the next column. At width 11, "Date of
        // issue of shares" becomes "Date of", "issue of" and "shares". A word longer than the line
        // is not split.
        if (line > 0 && line + 1 + word.size() > static_cast<std::size_t>(width - 1)) {
            wrapped += "\n" + margin;
            line = 0;
        } else if (line > 0) {
            wrapped += " ";
            ++line;
        }
        wrapped += word;
        line += word.size();
        at = next + 1;
    }
    rp_gotocolumn(column);
    (void)rp_print("%a%s", 21, (margin + wrapped).c_str());
}

int WidthOf(const RP_COLUMN_ROW* set, int column) {
    // Stops at the row with id 0, so every set must end with an empty row.
    for (; set->id != 0; ++set)
        if (set->id == column) return set->width;
    return 0;
}

void StartSchedule(const char* title, int titleAttribute, const RP_COLUMN_ROW* set, const char* const* headings,
                   int headingCount, int linesAfterHeadings) {
    rp_selectset(rp_columnset(0, kTitleSet, 0, 0, 0));
    rp_flushlb();
    rp_flushlb();
    rp_gotocolumn(1000);
    (void)rp_print(title, titleAttribute);
    rp_selectset(rp_columnset(0, set, 0, 0, 0));
    rp_flushlb();
    // Heading i goes to column 1000 + i, so the headings must follow the set's order; a set may
    // have further columns without one.
    for (int i = 0; i < headingCount; ++i) Heading(1000 + i, headings[i], WidthOf(set, 1000 + i));
    for (int i = 0; i < linesAfterHeadings; ++i) rp_flushlb();
}

std::string Pounds(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", amount);
    // Relies on the buffer being unchanged after a failure.
    if (!FormatPoundsWithCommas(buffer, sizeof buffer)) return std::string("\u00a3") + buffer;
    return buffer;
}

void SetPeriod(int kind) {
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper == nullptr) return;
    const std::int32_t code = g_ComputeCTAPCode;
    wrapper->SetReportPeriod(kind, g_CTaxCurrency.client_ref, GetCTAPStartDate(code), GetCTAPEndDate(code), 1);
}

}  // namespace ct600schedules
