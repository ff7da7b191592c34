// The shared library's business-size screen (Edit > Business Size): the company's size, small, medium or large,
// from a date, as the capital allowances and the research and development reliefs read it (bobussz.kql).
#pragma once

#include <cstdint>

class CBusinessSizeScreen {
public:
    static constexpr int kDialogId = 40841;
    static constexpr long kFrom = 101, kSize = 102;
    // Shows the size in force at the period's start and keeps the size keyed from the date keyed (the period's
    // start unless changed). True when the person confirmed and the size was stored; false when cancelled or the
    // store refused (reported by the record store).
    static bool doBusinessSizeScreen(std::uint32_t clientNo, std::uint32_t periodId, long periodStart);
};
