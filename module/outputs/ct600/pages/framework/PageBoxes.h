#pragma once
// The page framework's box fetching: a page's box fetcher asks the facsimile layout that the CT600 driver has open
// for each of its boxes, in a fixed order, into a local array that its filler indexes by position.

#include <cstddef>
#include <string>

#include "reportwriter/taxi.h"

// Title of the message shown when the layout lacks a box.
inline constexpr const char* kCT600FormErrorTitle = "CT600 Form Error";

// One box a fetcher asks for: the layout box id, the slot of the filler's array, and the text shown when the layout
// lacks it.
struct PageBoxRequest {
    long layout_box;
    int slot;
    const char* message;
};

// "Box <number> could not be retrieved": the message naming the CT600 box number.
std::string BoxNotRetrievedMessage(const char* boxNumber);

// Fetches each requested box from the open layout (taxi_currentlayout) into boxes[slot]. For a box the layout
// lacks: a message box titled "CT600 Form Error" with the request's text, then the general error 701
// "Software - taxi_getbox()" naming `source` and `line`; the slot is left cleared and the next box is fetched.
// The number of boxes found.
int FetchPageBoxes(const PageBoxRequest* requests, std::size_t count, TAXI_BOXDATA* boxes, std::size_t slots,
                   const char* source, int line);
