#pragma once
// What the page fillers use of the CT600 production: the callback table through which the facsimile reaches the
// pages' box fetchers, the choice between the short and the detailed return, and the box writers that feed the
// printed and the electronic return alike.

#include <cstdint>
#include <string>

#include "reportwriter/taxi.h"
#include "sharedtypes/ct600struct.h"
#include "sharedtypes/sharedtypes.h"

// A box fetcher: fetches its page's boxes from the open layout and calls its filler in fill mode 1; returns 0.
using CT600BoxFetcher = int (*)();

// One row of the CT600 callback table: the fetcher and the callback number the facsimile layout names.
using CT600CallbackEntry = TAXI_CALLBACK;

// The fetcher of the callback number; null when no page has it.
CT600BoxFetcher FindCT600Callback(std::uint16_t number);
// The table: one row per callback number, ended by a zero row (CT600Facsimile.h).
const CT600CallbackEntry* GetCT600CallbackTable();

// True in fill mode 2 (the electronic return) and whenever the reporting context asks for full returns (2 or 3).
bool IsFullReturnContext(int fillMode);
// True when IsFullReturnContext is, or when the detailed-return word at the start of the return record of
// g_ComputeCTAPCode is set.
bool IsDetailedReturn(int fillMode);
// Decides whether the main return of g_ComputeCTAPCode's CTAP is detailed (true) or short, stores the answer in
// the detailed-return word of its return record and returns it: detailed in a full-return context, else by
// NeedsDetailedReturn.
bool DecideDetailedReturn(int fillMode);
// Whether the return record's figures need the detailed return. Brings the CTAP's deductions, reliefs and the
// blocks that tell the 2002-form amounts up to date first (g_ComputeCTAPCode names the record's CTAP).
bool NeedsDetailedReturn(CT600Struct* record);
// The test itself on figures already loaded: the current form's list when the record holds none of the 2002-form
// amounts, the 2002 form's list otherwise; `filmFlag` is the creative-industry answer of the business objects.
bool DetailedReturnRequired(const CT600Struct& record, bool no2002FormAmounts, bool filmFlag);
// Test switch: asks for full returns through the reporting context (3), or gives a full-return context back (0).
void SetFullReturnRequested(bool requested);

// The text with each line break and the character after it replaced by one blank, cut at 75 characters (never
// inside a character); the answer lives in one static buffer until the next call.
const char* FlattenMultiLineText(const char* text);

// A text kept to the electronic return's character set: letters, digits, line feed, blank and & ' ( ) * , - . / @
// stay; a tab becomes a blank, ":" a "-", ";" a "."; the pound sign becomes "GBP" and "ç" "c"; anything else is
// dropped. Bytes that are not UTF-8 are taken as the old code page's (0xA3 and 0x9C the pound sign, 0xE7 "ç").
std::string SanitiseElementText(const char* text);
// The text without its control characters: printable characters and white space stay, in order.
std::string KeepPrintableText(const char* text);
// A day number as an xsd date ("yyyy-mm-dd"); empty for 0.
std::string DateToXsdText(long date);

// ---- Box writers ----------------------------------------------------------------------------------------------
// In fill mode 1 each writes the value into boxes[index] (a null array or a box that was never fetched takes
// nothing); in fill mode 2 each hands it to the electronic return under its parent and element (ids of
// CStringTableCTax or names). The answer is the box helper's in mode 1 (0 written, -1 the box took no more text),
// -1 in every other case; only a filler that writes several lines into one box needs it.
// An id without a text is reported and its write dropped; an element named "Null" is never sent.
// Empty texts and amounts of zero go to the electronic return only when forced; a tick is written only for 1.

// The five lines of an address as the return record keeps them.
struct CT600AddressLines {
    char line1[41];
    char line2[82];
    char line3[26];
    char line4[21];
    char line5[51];
};

int WriteStringBoxById(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                       long elementId, bool force, int boxFlag);
int WriteStringBoxNamedElement(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                               const char* elementName, bool force, int boxFlag);
int WriteStringBoxByNames(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, const char* parentName,
                          const char* elementName, bool force, int boxFlag);
int WriteStdStringBoxByNames(const std::string& text, TAXI_BOXDATA* boxes, int index, int fillMode,
                             const std::string& parentName, const std::string& elementName, bool force, int boxFlag);
// The box takes the text as it is; the electronic return takes it with "-" stripped from both ends. An empty text
// is never sent, a text of dashes alone is sent empty.
int WriteStrippedStringBoxById(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                               long elementId);
int WriteStrippedStringBoxNamedElement(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode,
                                       long parentElementId, const char* elementName);
int WriteStrippedStringBoxByNames(const char* text, TAXI_BOXDATA* boxes, int index, int fillMode,
                                  const char* parentName, const char* elementName);
// Dates are day numbers (0: none); the electronic return takes "yyyy-mm-dd", empty for none.
int WriteDateBoxById(long date, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId, long elementId);
int WriteDateBoxNamedElement(long date, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                             const char* elementName);
int WriteDateBoxByNames(long date, TAXI_BOXDATA* boxes, int index, int fillMode, const char* parentName,
                        const char* elementName);
int WriteDateBoxByStdNames(long date, TAXI_BOXDATA* boxes, int index, int fillMode, const std::string& parentName,
                           const std::string& elementName);
int WriteMoneyBoxById(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                      long elementId, bool force);
int WriteMoneyBoxNamedElement(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                              const char* elementName, bool force);
int WriteMoneyBoxByNames(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, const char* parentName,
                         const char* elementName, bool force);
int WriteMoneyBoxByStdNames(double amount, TAXI_BOXDATA* boxes, int index, int fillMode,
                            const std::string& parentName, const std::string& elementName, bool force);
int WriteIntegerBoxById(int value, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId, long elementId);
int WriteTickBoxById(std::uint8_t value, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                     long elementId);
int WriteTickBoxNamedElement(std::uint8_t value, TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                             const char* elementName);
// The box takes the two parts joined (the ten-digit reference); the electronic return the district under the
// element followed by "DistrictNumber" and the two parts joined under the element followed by "UTR".
int WriteTaxReferenceBoxById(const char* district, const char* first, const char* second, TAXI_BOXDATA* boxes,
                             int index, int fillMode, long parentElementId, long elementId);
int WriteTaxReferenceBoxNamedElement(const char* district, const char* first, const char* second,
                                     TAXI_BOXDATA* boxes, int index, int fillMode, long parentElementId,
                                     const char* elementName);
int WriteTaxReferenceBoxByNames(const char* district, const char* first, const char* second, TAXI_BOXDATA* boxes,
                                int index, int fillMode, const char* parentName, const char* elementName);
// Another company's accounting period as its row gives it, an end the row leaves open taken from the return's
// period; nothing when the row gives neither. The box takes "start - end", the electronic return the element
// followed by "StartDate" and "EndDate".
int WriteCompanyPeriodBox(long periodStart, long periodEnd, long rowStart, long rowEnd, TAXI_BOXDATA* boxes,
                          int index, int fillMode, const char* parentName, const char* elementName);
// The box takes lines 1-3 when not empty and lines 4 and 5 always; the electronic return all five, under the
// element followed by "1" to "5".
int WriteAddressBoxById(const CT600AddressLines& address, TAXI_BOXDATA* boxes, int index, int fillMode,
                        long parentElementId, long elementId);
int WriteAddressBoxNamedElement(const CT600AddressLines& address, TAXI_BOXDATA* boxes, int index, int fillMode,
                                long parentElementId, const char* elementName);
int WriteAddressBoxByNames(const CT600AddressLines& address, TAXI_BOXDATA* boxes, int index, int fillMode,
                           const char* parentName, const char* elementName);

// The company information that heads a supplementary page of the facsimile: the company's name, its ten-digit tax
// reference (the one form every page prints it in) and the period of g_ComputeCTAPCode's CTAP, into boxes `first`
// to `first` + 3.
void PrintCompanyInformationBoxes(const CT600CompanyInformation& company, TAXI_BOXDATA* boxes, int first = 0);
