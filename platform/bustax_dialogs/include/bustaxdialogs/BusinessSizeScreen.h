// The shared library's business-size screen (Edit > Business Size): the company's size, small, medium or large,
// from a date, as the capital allowances and the research and development reliefs read it (bobussz.kql).
#pragma once

#include <cstdint>

class CBusinessSizeScreen {
public:
    static constexpr int kDialogId = 40841;
    static constexpr long kFrom = 101, kSize = 102, kKept = 103;
    // Lists every size the client holds from a date ("Sizes", with "New size" last) and shows the one in force at the
    // period's start (a new size from the period's start when none is kept); each can be chosen and its date or size
    // changed. True when the person confirmed and every change was stored; false when cancelled or the store refused
    // (said in a box).
    static bool doBusinessSizeScreen(std::uint32_t clientNo, std::uint32_t periodId, long periodStart);
};
