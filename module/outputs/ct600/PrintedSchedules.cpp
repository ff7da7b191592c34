/*
 * Keeps the process-wide table of printed schedules and runs through it. Pages set a row's flag
 * through MarkScheduleRequired and take the pointer text for their box from SeeScheduleText.
 * PrintScheduleHeader later walks the same table and calls the printer of each flagged row. Flags
 * survive the run, so ClearRequiredSchedules has to come before the pages of the next print mark
 * theirs. The remaining functions cut texts at whole UTF-8 characters and put commas into pound
 * amounts.
 */
#include "outputs/ct600/PrintedSchedules.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "records/schedules/DirectorsAndLeasedCars.h"

namespace {

// Row order is print order. The longest suffix, "- CT600G - RFL", has 14 characters and with its
// terminator fills the 15 bytes of the field, so a longer one needs a wider field.
PrintedScheduleRow g_Schedules[] = {
    {0, 0, PrintDirectorsRemunerationSchedule, 1, "- 0001"},
    {1, 0, PrintDirectorsAdjustmentsSchedule, 1, "- 0001"},
    {2, 0, PrintDirectorsDatesSchedule, 1, "- 0001"},
    {3, 0, PrintLoansMadeSchedule, 1, "- CT600A"},
    {4, 0, PrintLoansRepaidWithinNineMonthsSchedule, 1, "- CT600A"},
    {5, 0, PrintLoansRepaidAfterNineMonthsSchedule, 1, "- CT600A"},
    {6, 0, PrintGroupReliefClaimsSchedule, 1, "- CT600C"},
    {7, 0, PrintGroupReliefSurrendersSchedule, 1, "- CT600C"},
    {8, 0, PrintEUFTClaimsSchedule, 1, "- CT600C"},
    {9, 0, PrintEUFTSurrendersSchedule, 1, "- CT600C"},
    {10, 0, PrintTonnageTaxShipsSchedule, 1, "- CT600F"},
    {11, 0, PrintCT600GSchedules, 1, "- CT600G -"},
    {12, 0, PrintInvestmentReliefSchedule, 1, "- CT600G - IR"},
    {13, 0, PrintReliefForLossesSchedule, 1, "- CT600G - RFL"},
    {14, 0, PrintDeferralReliefSchedule, 1, "- CT600G - DR"},
    {15, 0, PrintCrossBorderRoyaltiesSchedule, 1, "- CT600H"},
    {16, 0, PrintTaxAvoidanceSchedule, 1, "- CT600J"},
    {kPrintedScheduleEnd, 0, nullptr, 0, ""},
};

constexpr const char* kDirectorsSuffix = "- 0001";

// A fixed-width text of a record, never read past its width.
template <std::size_t N>
std::string Field(const char (&field)[N]) {
    // strnlen stops at the array's width, so a field filled to its last byte without a terminator
    // is still read correctly.
    return std::string(field, strnlen(field, N));
}

// A null record leaves the texts empty, so the lines fall back to their "not specified" wording
// and the header still prints.
void PrintDirectorsHeader(const CT600Struct* record, const char* suffix) {
    static constexpr RP_COLUMN_ROW kHeader[] = {{1000, 80, 0, 20, 22, 4, 4, 0}, {}};
    rp_selectset(rp_columnset(0, kHeader, 0, 0, 0));
    const CT600CompanyInformation* info = record != nullptr ? &record->company_information : nullptr;
    const std::string name = info != nullptr ? Field(info->company_name) : std::string();
    const std::string district = info != nullptr ? Field(info->tax_office_prefix) : std::string();
    const std::string ref1 = info != nullptr ? Field(info->tax_office_prefix) : std::string();
    const std::string ref2 = info != nullptr ? Field(info->tax_district) : std::string();
    const std::string ref3 = info != nullptr ? Field(info->tax_reference) : std::string();
    const std::string lines[5] = {
        name.empty() ? "Company Name not specified" : name,
        district.empty() ? "Tax District Not Specified" : "Tax District : " + district,
        ref1.empty() ? "Tax Ref not specified" : "Tax Ref : " + ref1 + " / " + ref2 + " / " + ref3,
        "Directors' Remuneration Schedule",
        "Schedule (" + Field(g_CTaxCurrency.visible_id) + " " + suffix + ")",
    };
    for (const std::string& line : lines) {
        rp_gotocolumn(1000);
        // A print that answers 0 abandons the rest of the header, including the final flush.
        if (rp_print("%a%s\n", 2, line.c_str()) == 0) return;
    }
    rp_flushlb();
}

}  // namespace

PrintedScheduleRow* GetPrintedScheduleTable() { return g_Schedules; }

PrintedScheduleRow* MarkScheduleRequired(std::uint32_t id) {
    if (id >= kPrintedScheduleCount) return nullptr;
    for (PrintedScheduleRow* row = g_Schedules; row->id != kPrintedScheduleEnd; ++row)
        if (row->id == id) {
            // Marking a row twice changes nothing more; the flag stays 1 until
            // ClearRequiredSchedules.
            row->required = 1;
            return row;
        }
    return nullptr;
}

namespace {
// The length of the text's longest head of at most `bytes` bytes that ends at a whole character.
std::size_t WholeCharacterLength(const std::string& text, std::size_t bytes) {
    // Past this test the text is longer than `bytes`, so text[end] below is always inside it.
    if (text.size() <= bytes) return text.size();
    // Steps back while the first byte to be cut off is a UTF-8 continuation byte. With "a£b" and 2
    // bytes, text[2] is the second byte of "£", so the end moves to 1 and only "a" is kept.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}
}  // namespace

std::string FirstCharacters(const std::string& text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size() && n < characters; ++n) {
        // Takes the lead byte, then its continuation bytes, as one character: two characters of
        // "£12" give the three bytes of "£1".
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

std::string SeeScheduleText(std::uint32_t id, std::size_t limit) {
    std::string suffix;
    // An id that has no row leaves the suffix empty, and the text then ends after the visible id.
    for (const PrintedScheduleRow* row = g_Schedules; row->id != kPrintedScheduleEnd; ++row)
        if (row->id == id) suffix = Field(row->suffix);
    const std::string text = "See Schedule " + Field(g_CTaxCurrency.visible_id) + " " + suffix;
    return text.substr(0, WholeCharacterLength(text, limit));
}

void ClearRequiredSchedules() {
    for (PrintedScheduleRow* row = g_Schedules; row->id != kPrintedScheduleEnd; ++row) row->required = 0;
}

void PrintScheduleHeader(RP_INIT_t* block, const CT600Struct* record) {
    bool any = false;
    // Looks for a marked row first, so that with none marked neither the wrapper, the reader nor
    // the block's title is touched.
    for (const PrintedScheduleRow* row = g_Schedules; row->id != kPrintedScheduleEnd; ++row) any |= row->required == 1;
    if (!any) return;
    // Signed and wider than header_group, so -1 equals no row's group and the first directors'
    // schedule gets the header.
    std::int64_t lastGroup = -1;
    std::string lastSuffix = kDirectorsSuffix;
    bool printed = false;
    // The readers keep the block as it is when there is nothing to read; the schedules read what was loaded.
    (void)ReadDirectorsRemunerationDetails(g_CurrentCTAPCode);
    if (block != nullptr) strncpy2(block->title, "VARUDE", 17);
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    for (PrintedScheduleRow* row = g_Schedules; row->id != kPrintedScheduleEnd; ++row) {
        // Begin and end are called for every row of the table, marked or not; only the printing
        // between them depends on the flag.
        if (wrapper != nullptr) wrapper->BeginReport(block);
        if (row->required == 1) {
            if (row->header_group != lastGroup && row->id <= 2) {
                PrintDirectorsHeader(record, row->suffix);
                lastGroup = row->header_group;
            }
            // With rows 0, 3 and 4 marked, row 3 fills up the page because "- CT600A" follows "-
            // 0001", while row 4 has the same suffix and continues on that page. The first
            // schedule printed never causes a page break, because `printed` is still false.
            if (strcasecmp(row->suffix, lastSuffix.c_str()) != 0 && strcmp(row->suffix, kDirectorsSuffix) != 0 && printed)
                rp_lines(rp_linesleft());
            lastSuffix = row->suffix;
            printed = true;
            if (row->printer != nullptr) row->printer(block);
        }
        if (wrapper != nullptr) wrapper->EndReport();
    }
}

bool FormatPoundsWithCommas(char* buffer, std::size_t size) {
    if (buffer == nullptr) return false;
    std::string digits(buffer, strnlen(buffer, size));
    // A minus sign is left out of the grouping, so "-123" does not become "-,123".
    std::size_t first = digits[0] == '-' ? 1 : 0;
    // Works from the right, so an insertion never moves a position still to be visited. "-1234567"
    // gets a comma at 5, then at 2, giving "-1,234,567"; the loop ends there because 2 is not
    // above 4.
    for (std::size_t at = digits.size(); at > first + 3;) {
        at -= 3;
        digits.insert(at, ",");
    }
    const std::string out = "\u00a3" + digits;
    // The size is counted in bytes with the terminator. In UTF-8 the pound sign takes two, so
    // "1234" needs 8 bytes for "£1,234".
    if (out.size() + 1 > size) return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}
