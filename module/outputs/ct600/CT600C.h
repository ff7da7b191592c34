#pragma once
// Supplementary page CT600C (group and consortium): claims to group relief with their authorisation (page 1),
// amounts surrendered as group relief with the consent (page 2), claims to EUFT (page 3) and EUFT surrendered
// (page 4); the electronic return also carries the claims and surrenders brought forward. Pages 1 and 2 hold five
// rows, pages 3 and 4 seven; a longer list goes onto its printed schedule (6 to 9) and the page prints none of it.

#include <cstdint>
#include <string>
#include <vector>

#include "reportwriter/taxi.h"

inline constexpr int kCT600CGroupReliefRows = 5;
inline constexpr int kCT600CEUFTRows = 7;
inline constexpr int kCT600CPage1BoxCount = 33;
inline constexpr int kCT600CPage2BoxCount = 38;
inline constexpr int kCT600CPage3BoxCount = 44;
inline constexpr int kCT600CPage4BoxCount = 38;

// One company of an EUFT list (claims or surrenders).
struct EUFTRow {
    std::uint32_t sequence = 0;
    char company_name[256] = {};
    std::uint32_t period_start = 0;
    std::uint32_t period_end = 0;
    char tax_reference_1[5] = {};
    char tax_reference_2[7] = {};
    char tax_reference_3[7] = {};
    double amount = 0;
};

// The EUFT rows of the CTAP as their loaders last read them (`ReadScheduleCPart3` for the claims,
// `ReadEUFTSurrender` for the surrenders), in the page's fixed-width form; none before a read.
std::vector<EUFTRow> EUFTClaimPrintRows(std::int32_t code);
std::vector<EUFTRow> EUFTSurrenderPrintRows(std::int32_t code);

// The fillers: the page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1) or the electronic return (2).
// A CTAP without a return record writes nothing. True.
bool FillCT600CClaimsToGroupRelief(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600CSurrendersAsGroupRelief(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600CPage3(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600CPage4(TAXI_BOXDATA* boxes, int fillMode);

// The box fetchers of the facsimile (callbacks 49, 50, 62, 63): fetch the page's boxes, fill them; 0.
int FetchCT600CClaimsToGroupReliefBoxes();
int FetchCT600CSurrendersAsGroupReliefBoxes();
int FetchCT600CPage3Boxes();
int FetchCT600CPage4Boxes();

// Row counts of the CTAP's lists once their loaders have run: claims and surrenders in the period and brought
// forward (by the rows' flags), and every row of the EUFT lists.
int CountCurrentGroupReliefClaims();
int CountBroughtForwardGroupReliefClaims();
int CountCurrentGroupReliefSurrenders();
int CountBroughtForwardGroupReliefSurrenders();
int CountEUFTClaimRows();
int CountEUFTSurrenderRows();

// A company name as the group relief lists carry it: its first 29 characters.
std::string TruncateCompanyName(const std::string& name);
