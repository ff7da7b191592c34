#pragma once
// What the page fillers use of the CT600 production: the callback table through which the facsimile reaches the
// pages' box fetchers, the choice between the short and the detailed return, and the box writers that feed the
// printed and the electronic return alike.
//
// The callback table, IsDetailedReturn and FlattenMultiLineText are in place; the box writers are declared here
// for the page fillers and are defined with the CT600 production.

#include <cstdint>
#include <string>

#include "reportwriter/taxi.h"

// A box fetcher: fetches its page's boxes from the open layout and calls its filler in fill mode 1; returns 0.
using CT600BoxFetcher = int (*)();

// One row of the CT600 callback table: the fetcher and the callback number the facsimile layout names.
struct CT600CallbackEntry {
    CT600BoxFetcher fetcher;
    std::uint16_t number;
};

// The fetcher of the callback number; null when no page has it.
CT600BoxFetcher FindCT600Callback(std::uint16_t number);
// The table: one row per page fetcher, ended by a zero row. Each page adds its row when it is built.
const CT600CallbackEntry* GetCT600CallbackTable();

// True in fill mode 2 (the electronic return), when the reporting context asks for the full return, or when the
// detailed-return word at the start of the return record of g_ComputeCTAPCode is set.
bool IsDetailedReturn(int fillMode);
// The reporting context's request for the full return (the CT600 driver sets it around a run).
void SetFullReturnRequested(bool requested);

// The text with each line break and the character after it replaced by one blank, cut at 75 characters (never
// inside a character); the answer lives in one static buffer until the next call.
const char* FlattenMultiLineText(const char* text);

// The box writers: in fill mode 1 each writes the value into boxes[index]; in fill mode 2 each hands it to the
// electronic return under its parent and element names (ids of CStringTableCTax), an amount of zero or an empty
// text only when forced.
void WriteMoneyBoxById(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                       long elementId, bool force);
void WriteStringBoxById(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                        long elementId, bool force, int boxFlag);
void WriteMoneyBoxNamedElement(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                               const char* elementName, bool force);
