#pragma once
// UK property business (Schedule A) losses (record type 96): per CTAP the losses brought forward with their parts
// arising before and after 1 April 2017 (only the later part may be surrendered to the group), the losses
// surrendered and made unavailable, and the losses carried forward with the same split. The section of the return
// record (CT600ScheduleALosses) holds the record image and its loaded flag.

#include <cstdint>

#include "forms/oldforms.h"
#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

// The module-wide working image of record type 96 and its field table (twelve fields).
extern CT600ScheduleALossesRecord g_ScheduleALossesImage;
const FAC_ROW* ScheduleALossesFieldTable();

// Loads the CTAP's section once (until a write clears its loaded flag; a later read takes the CTAP's cached copy of
// the record) and works its figures out again: the losses brought forward of a later CTAP follow the previous
// CTAP's carried forward (total and parts); the carried-forward total and split are worked out from the CTAP's
// property result. 1. A missing record reads as zeros; one that cannot be read also shows as zeros (with the chain
// and the recomputation applied) but leaves the section unloaded, so that no writer stores the zeros over it.
int ReadScheduleALosses(int code);
// Stores the whole section as record 96 (an empty section stores nothing and removes a stored record) and clears
// its loaded flag. 1; 0 when the store failed (reported by the record store; the section stays loaded).
[[nodiscard]] int WriteScheduleALosses(int code);
// Stores the computed figures of the section (both surrenders, the carried-forward total and its parts) into the
// CTAP's record, keeping its other fields as stored; the loaded flag is left as it is. 1; 0 when the stored
// record could not be read or the store failed.
[[nodiscard]] int SaveScheduleALossesResults(int code);
// After the property postings changed: the carried-forward figures of the CTAP (a CTAPNo value) are worked out
// again from its section (read first when it is not loaded) and the section is stored. 1; 0 when the record could
// not be read or the store failed (nothing is stored over a record that cannot be read).
[[nodiscard]] int RecalculateScheduleALosses(std::int32_t ctapNo);

// Splits the losses brought forward of `record` (the figures of the CTAP `code`) into its parts when they do not
// already add up: before the reform the whole is the earlier part; otherwise the whole goes to the later part when
// the previous CTAP was wholly after the reform, else to the earlier part, and the group-relief values of the CTAP
// learn the surrenderable part. False when those values could not be stored (the split stands).
[[nodiscard]] bool SplitPropertyLossesBroughtForward(std::int32_t code, CT600ScheduleALossesRecord* record);

// The losses of the CTAP carried forward: its own property loss (the result's property figure negated when it is a
// loss) − surrendered − brought-forward surrendered + brought forward − the losses utilised by the relief cascade −
// unavailable; 0 when not above 0.
double CalculatePropertyLossesCarriedForward(std::int32_t code, double broughtForward, double surrendered,
                                             double unavailable, double broughtForwardSurrendered);
// Sets the carried-forward split of the CTAP's section unless the user keeps it or the CTAP is before the reform.
void CalculatePropertyLossesCarriedForwardPre2017(std::int32_t code, CT600ScheduleALossesRecord* section);

// The check of a property loss surrender typed into a form field, against the group-relief surrender limit and the
// property losses available for surrender: a positive amount above what may be surrendered is refused with a
// message and the field is set to 0. True when the amount stands.
bool CheckPropertyLossSurrender(double amount, double surrenderLimit, double available, FP_FORMHANDLE form,
                                long field);
// The same check for the CTAP with its real figures: the CTAP's group-relief surrender limit and the property losses
// the losses page finds available for surrender.
bool CheckPropertyLossSurrenderForCTAP(std::int32_t code, double amount, FP_FORMHANDLE form, long field);
// The check shared by the group-relief surrenders: a positive amount with no limit or nothing available is refused
// with "No group relief can be surrendered" (a warning box under `noneCaption`), an amount above the lesser of the
// two with "Group relief cannot exceed £x.xx" (under "Warning"); a refused amount sets the field to 0. True when
// the amount stands.
bool CheckGroupReliefSurrender(double amount, double surrenderLimit, double available, const char* noneCaption,
                               FP_FORMHANDLE form, long field);
