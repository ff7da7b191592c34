#pragma once
// The "Overseas Income" screen (22000): the four Schedule D case V lists of one CTAP in one list control (type,
// description, amount), rows added through the entry dialog of the type chosen in the type list, changed through
// the dialog of their type, deleted from the file at once. A description appears once within a type (letter case
// ignored). OK stores the CTAP's lists and carries the losses still carried forward into the later CTAPs of the
// period; Cancel drops what was added or changed on the screen and leaves the lists as stored (rows deleted on the
// screen stay deleted).

#include <cstdint>
#include <string>

// Runs the screen for the CTAP code; true on OK. The callers recompute.
bool EditScheduleDV(std::int32_t code);

// The amount cell of a row: a trade or overseas property row's profit less its loss brought forward (not below 0),
// a dividend row's three amounts, an interest and patents row's two; 0 for a type name or number not held.
double ScheduleDVRowAmount(const std::string& typeName, std::uint32_t number);

// The duplicate message of the entry dialogs: "The Description <description> already exists for this type of
// income." under the caption given.
void ShowScheduleDVDuplicateWarning(const std::string& description, const char* caption = "Warning");
