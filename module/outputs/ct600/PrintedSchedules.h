#pragma once
// The printed schedules of the CT600 facsimile: a page whose list has more rows than its boxes marks a schedule as
// required, and after the facsimile pages the schedule run prints every marked schedule in table order.

#include <cstddef>
#include <cstdint>
#include <string>

#include "reportwriter/rp.h"
#include "sharedtypes/ct600struct.h"

using PrintedSchedulePrinter = void (*)(RP_INIT_t* block);

struct PrintedScheduleRow {
    std::uint32_t id;        // 0-16, the row's index; 0xFFFFFFFF ends the table
    std::uint32_t required;  // 1 when a page marked it
    PrintedSchedulePrinter printer;
    std::uint32_t header_group;
    char suffix[15];         // names the form the schedule continues
};

inline constexpr std::uint32_t kPrintedScheduleCount = 17;
inline constexpr std::uint32_t kPrintedScheduleEnd = 0xFFFFFFFFu;

// The process-wide table: 17 rows and the end row.
PrintedScheduleRow* GetPrintedScheduleTable();
// Marks the schedule as required and gives its row; an id outside 0-16 marks nothing and gives null.
PrintedScheduleRow* MarkScheduleRequired(std::uint32_t id);
// "See Schedule <client's visible id> <suffix of the schedule's row>", the text a page puts in its first row's box
// when its list goes onto the schedule; at most `limit` bytes, cut at a whole UTF-8 character.
std::string SeeScheduleText(std::uint32_t id, std::size_t limit = 255);
// The text's first `characters` UTF-8 characters (the whole text when it is shorter).
std::string FirstCharacters(const std::string& text, std::size_t characters);
// Clears every row's required flag (the facsimile print does so at its start).
void ClearRequiredSchedules();

// The schedule run: prints every marked schedule in table order, each between the reporting wrapper's begin and end
// of a report; nothing at all when none is marked. The directors' schedules (rows 0-2) share one header; a
// schedule continuing another form than the one before starts a new page.
void PrintScheduleHeader(RP_INIT_t* block, const CT600Struct* record);

// Rewrites a whole number ("%.0f") in place as "£" and the number with commas between groups of three digits.
// `size` is the buffer's size; a result that would not fit leaves the buffer as it was and answers false.
[[nodiscard]] bool FormatPoundsWithCommas(char* buffer, std::size_t size);

// The schedule printers. Each prints its schedule when the pages whose lists it continues are built; until then
// it prints nothing.
void PrintDirectorsRemunerationSchedule(RP_INIT_t* block);
void PrintDirectorsAdjustmentsSchedule(RP_INIT_t* block);
void PrintDirectorsDatesSchedule(RP_INIT_t* block);
void PrintLoansMadeSchedule(RP_INIT_t* block);
void PrintLoansRepaidWithinNineMonthsSchedule(RP_INIT_t* block);
void PrintLoansRepaidAfterNineMonthsSchedule(RP_INIT_t* block);
void PrintGroupReliefClaimsSchedule(RP_INIT_t* block);
void PrintGroupReliefSurrendersSchedule(RP_INIT_t* block);
void PrintEUFTClaimsSchedule(RP_INIT_t* block);
void PrintEUFTSurrendersSchedule(RP_INIT_t* block);
void PrintTonnageTaxShipsSchedule(RP_INIT_t* block);
void PrintCT600GSchedules(RP_INIT_t* block);
void PrintInvestmentReliefSchedule(RP_INIT_t* block);
void PrintReliefForLossesSchedule(RP_INIT_t* block);
void PrintDeferralReliefSchedule(RP_INIT_t* block);
void PrintCrossBorderRoyaltiesSchedule(RP_INIT_t* block);
// The title and the column headings of the royalty payments table.
void PrintRoyaltyPaymentsHeading();
void PrintTaxAvoidanceSchedule(RP_INIT_t* block);
