#pragma once
// The box numbers of the enhanced expenditure form's rows (boxes 660 to 685): which box-number labels the form shows
// for the CT600 a CTAP files, the company's size and the trade view of a client with several trades.

#include <cstdint>

// The box-number rows, in the kinds the form asks about.
enum EnhancedExpenditureBoxRow : int {
    kBoxRow680 = 1,  // vaccine research
    kBoxRow675 = 2,  // sub-contracted research of an SME
    kBoxRow665 = 3,  // creative enhanced expenditure
    kBoxRow685 = 4,  // land remediation
    kBoxRow660 = 5,  // R&D enhanced expenditure
    kBoxRow670 = 6,  // R&D and creative enhanced expenditure
};

// The trade views of a client with several trades (the values of the view's radio buttons).
inline constexpr long kEnhancedExpenditureTradeView = 10;
inline constexpr long kEnhancedExpenditureBusinessTotalView = 20;

// True when the box-number label of the row is shown: `post2015` is the CT600 from April 2015 for the CTAP starting
// on `ctapStart`, `multi` a client with several trades, `view` the trade view and `size` the company size (35 small,
// 36 medium, 37 large). The figures of one trade of several carry no box numbers; any other kind is never shown.
bool IsBoxNumberRowVisible(int kind, bool post2015, bool multi, long view, long size, std::int32_t ctapStart);
