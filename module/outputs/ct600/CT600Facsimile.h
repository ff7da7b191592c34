#pragma once
// The printed CT600: the facsimile layouts of the layout file, the callback table through which the report writer
// reaches the pages' box fetchers, the print of a CTAP's return with its chosen pages, the internet-filing print
// and the CT41G.

#include <cstdint>

#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "sharedtypes/sharedtypes.h"

// Layout numbers of the layout file.
inline constexpr int kLayoutMain2002 = 28;  // main return of a record holding 2002-form amounts, pages 1-16
inline constexpr int kLayoutMainDetailed = 38;  // pages 1-12 of the printed form
inline constexpr int kLayoutMainShort = 48;     // pages 1-12, the boxes of the short return
inline constexpr int kLayoutPageA = 29;         // 29-37: pages A to I
inline constexpr int kLayoutCT41G = 49;
inline constexpr int kLayoutPageJ = 50;

// The handle of the layout being printed: every box fetcher fetches its boxes from it.
extern int g_FacsimileLayout;

// The parts of the return chosen for a print: the main return and pages A to J, each with its "Blank?" choice (a
// blank page prints without the CTAP's figures). The print-selection form fills it.
struct CT600PrintSelection {
    bool main = false;
    bool main_blank = false;
    bool page[10] = {};   // A to J
    bool blank[10] = {};  // A to J
};
extern CT600PrintSelection g_CT600PrintSelection;

// A controlled foreign company of the CT600B list, in the reader's order (row_number, the item number, from 1).
struct ControlledForeignCompanyRow {
    std::uint32_t row_number;
    char company_name[256];
    char territory[256];
    char exemption[256];
    std::int32_t percentage;               // of apportioned profits and creditable tax, whole per cent
    double chargeable_profits;
    double tax_on_chargeable_profits;
    double creditable_tax;
    double reliefs;                        // in terms of tax
    double act_as_restricted;
    double tax_chargeable;
    ControlledForeignCompanyRow* next;
};
using CT600BRow = ControlledForeignCompanyRow;
// The CFC list of the CTAP the page reader last read, and the row page B's copy starts at (null when page B is
// not printing).
extern CT600BRow* g_ControlledForeignCompanies;
extern CT600BRow* g_CT600BStartRow;
// The CTAP code whose companies g_ControlledForeignCompanies holds (0 when it holds none read).
extern std::int32_t g_ControlledForeignCompaniesCode;
// Reads the CFC list of g_ComputeCTAPCode's CTAP (without forcing a re-read) and counts its rows.
int CountControlledForeignCompanies();
// Adds a company at the end of the list (the CFC page reader builds the list with it).
CT600BRow* AppendControlledForeignCompany(const char* name);
// Frees the rows of the list and clears the start row and the list's CTAP, so that the next read rebuilds it.
void FreeControlledForeignCompaniesList();

// Whether the layout file has a header for the layout.
bool LayoutExists(int layout);
// The main return's layout: 28 when the return record of the code holds a 2002-form amount, else 38 detailed or 48
// short.
int MainReturnLayout(std::int32_t code, bool detailed);
// The callback table handed to lrd_read: 81 entries and the closing zero entry.
const TAXI_CALLBACK* GetFacsimileCallbackTable();

// Prints the return of g_ComputeCTAPCode's CTAP with the pages of g_CT600PrintSelection.
void PrintCT600Facsimile(RP_INIT_t* block, bool detailed);
// The internet-filing print: the detailed main return and every required page, without the selection.
void PrintInternetFilingCT600(RP_INIT_t* block);
// The blank two-page CT41G.
void PrintCT41G(RP_INIT_t* block);
// The end of a print that ran to its end: the report date, the practice manager's notice, "Report Completed".
void ReportCompleted();

// Box fetchers of this file: the IRmark box (callback 88) and the return identification box (callback 99).
int FetchIRmarkBox();
int FetchReturnIdBox();
// The heading of every page of a supplementary form (callback 90): the company's name in box 1240 + N and its tax
// reference in box 1260 + N of page N, for each page the layout has.
inline constexpr long kPageHeadingNameBox = 1240;
inline constexpr long kPageHeadingReferenceBox = 1260;
int FetchPageHeadingBoxes();
