#pragma once
// Page 1 of the main CT600: company information (callback 68) and about this return (callback 69), printed into the
// facsimile (fill mode 1) or handed to the electronic return (fill mode 2, no boxes).

#include <cstdint>

#include "reportwriter/taxi.h"
#include "sharedtypes/sharedtypes.h"

// True only while the electronic filing finishes a filed return (its IRmark step): the free-text reasons are then
// never printed line by line.
extern bool g_FilingFinishActive;

// The print-choice codes of a supplementary page (A = 0 to L = 11): always, never, when required.
struct CT600PageChoiceCodes {
    std::uint16_t always;
    std::uint16_t never;
    std::uint16_t whenRequired;
};
CT600PageChoiceCodes CT600PageChoices(int page);

// Callback 68 and 69: fetch the section's boxes and fill them. 0.
int FetchCT600Page1CompanyInformationBoxes();
int FetchCT600Page1AboutThisReturnBoxes();

// The company information of g_ComputeCTAPCode's return record. A CTAP without a return record writes nothing.
// True.
bool FillCT600Page1CompanyInformation(TAXI_BOXDATA* boxes, int fillMode);
// About this return for g_CurrentCTAPCode's CTAP; loads the CTAP's pages and sets its page-required flags before
// the supplementary-pages-enclosed ticks. A CTAP without a return record writes nothing. True.
bool FillCT600Page1AboutThisReturn(TAXI_BOXDATA* boxes, int fillMode);
// The enclosed ticks from the print-selection form, or from the page-required flags. True.
bool FillCT600Page1EnclosedPagesFromSelection(const CT600Struct& record, TAXI_BOXDATA* boxes, int fillMode,
                                              long parentId);
bool FillCT600Page1EnclosedPagesFromFlags(const CT600Struct& record, TAXI_BOXDATA* boxes, int fillMode, long parentId);
