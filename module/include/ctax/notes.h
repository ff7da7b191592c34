#pragma once
// The module's face for an import that gives a CTAP's notes: the free-text lines the computation prints under the
// CTAP's "Notes" note.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most bytes a CTAP's notes take when stored: each line with one byte after it.
std::size_t CTAPNotesCapacity();

// Stores the lines (each one line of UTF-8 text without NUL, carriage return or line feed; an empty line is a blank
// line) as the notes of CTAP `ctapNo` (1-4) of the period, in place of any kept; no lines leaves the CTAP without
// notes. False, reported, when the lines do not fit or the notes file refuses them.
[[nodiscard]] bool StoreCTAPNotes(std::uint32_t periodId, int ctapNo, const std::vector<std::string>& lines);
