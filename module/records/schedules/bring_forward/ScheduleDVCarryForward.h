#pragma once
// Losses of overseas trades and of overseas land and property travel by description: the carry forward gives each
// later CTAP of the period a row for every description of the CTAP before it that still carries a loss and that
// it lacks; the bring forward gives the first CTAP of a new period the losses carried forward by the last CTAP of
// the previous period that has such rows.

#include <cstdint>

// Run after the Schedule DV page is confirmed; each later CTAP is stored before the next one reads it, so a loss
// travels through every later CTAP in one run. Rows already there (letter case ignored) are left as they are.
// False when a CTAP's rows could not be stored (reported); the other CTAPs are still carried.
[[nodiscard]] bool CarryScheduleDVTradeForward();
[[nodiscard]] bool CarryScheduleDVOverseasPropertyForward();

// Into the first CTAP of the loaded period from the previous period: a matching row's loss brought forward is
// replaced, a missing description is added with profit 0; each row brought is noted for the bring-forward report.
// The first CTAP's list is stored and left to be read again. True when a row was brought forward.
bool BringForwardScheduleDVTrade(std::int32_t previousPeriod);
bool BringForwardScheduleDVOverseasProperty(std::int32_t previousPeriod);
