#pragma once
// What the printed schedules of list pages share: their column rows, the title and headings that start each
// schedule, a cell, whole-pound amounts and the period given to the reporting wrapper.

#include <cstdint>
#include <string>

#include "reportwriter/rp.h"

namespace ct600schedules {

// Column rows: flag 1, bytes 10 and 52, left (1, 1) or right (2, 2), u32 1.
constexpr RP_COLUMN_ROW Left(std::uint16_t id, std::uint16_t width) { return {id, width, 1, 10, 52, 1, 1, 1}; }
constexpr RP_COLUMN_ROW Right(std::uint16_t id, std::uint16_t width) { return {id, width, 1, 10, 52, 2, 2, 1}; }

// The text at the column.
void Cell(int column, const std::string& text);
// A heading ("%a" and its text) at its column; a text wider than the column is broken between words onto further
// lines of the cell, so that it does not run into the next column. `indent` blanks open each line.
void Heading(int column, const char* format, int width, int indent = 0);
// The width of the set's column; 0 when the set has none of that id.
int WidthOf(const RP_COLUMN_ROW* set, int column);
// The title set, two empty lines and the title; then the schedule's set with its headings at columns 1000 on, and
// the empty lines after them.
void StartSchedule(const char* title, int titleAttribute, const RP_COLUMN_ROW* set, const char* const* headings,
                   int headingCount, int linesAfterHeadings);
// A whole-pound amount as "£1,234" (the "%.0f" text when it does not fit).
std::string Pounds(double amount);
// Gives the reporting wrapper the report kind and the period of g_ComputeCTAPCode's CTAP.
void SetPeriod(int kind);

}  // namespace ct600schedules
