// Printed pieces that the reports share: the page footer, the name and tax-district heading, the warnings heading.
#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportShellHelpers.h"
#include "helpers/kqhelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

// Creates the set when the handle names none (the report writer forgets its sets between runs).
std::uint16_t EnsureSet(std::uint16_t& handle, const RP_COLUMN_ROW* rows) {
    // The handle is a reference to one of the globals below, so the new number is kept there and
    // later calls reuse it for as long as the report writer still knows it.
    if (!rp_setexists(handle)) handle = rp_columnset(0, rows, 0, 0, 0);
    return handle;
}

// No row count goes to rp_columnset with these tables; each closes with an empty row instead,
// which must stay last. The 1000 and 1001 that open a row are the same numbers the rp_print calls
// here pass for an "@".
constexpr RP_COLUMN_ROW kFooterRows[] = {{1000, 110, 0, 10, 80, 1, 4, 0}, {}};
constexpr RP_COLUMN_ROW kHeadingRows[] = {{0, 80, 0, 21, 21, 4, 4, 0}, {}};
constexpr RP_COLUMN_ROW kLabelRows[] = {{1000, 25, 0, 20, 0, 0, 0, 1}, {1001, 55, 0, 20, 0, 0, 0, 1}, {}};
constexpr RP_COLUMN_ROW kWarningsRows[] = {{0, 80, 0, 10, 10, 1, 4, 1}, {}};

std::uint16_t g_FooterSet = 0;
std::uint16_t g_HeadingSets[3] = {};
std::uint16_t g_LabelSet = 0;
std::uint16_t g_WarningsSet = 0;

// Selects the set without creating it, so PrintTaxDistrictHeader must have passed g_LabelSet
// through EnsureSet first.
void PrintLabelLine(const char* label, const char* value) {
    rp_selectset(g_LabelSet);
    rp_print("@%s@%s\n", 1000, label, 1001, value);
}

}  // namespace

// The time is read afresh for each page, while the day is the one SelectReportOutput put in
// g_ReportDate. Page 3 on 1 April 2023 can read "Prepared: 1 April 2023 at 09:05:07        Page
// 3"; without the date and time option only the page number is printed.
int PrintPageHeader() {
    rp_selectset(EnsureSet(g_FooterSet, kFooterRows));
    const std::string page = std::to_string(rp_pageno());
    CComputationOptions options;
    options.Load();
    rp_columnheadingon();
    if (options.GetDateTimeStamp()) {
        g_ReportTime.time = std::time(nullptr);
        localtime_r(&g_ReportTime.time, &g_ReportTime.local);
        char text[160];
        std::snprintf(text, sizeof text, " Prepared: %d %s %d at %2.2d:%2.2d:%2.2d        Page %s", g_ReportDate.day,
                      GetMonthName(g_ReportDate.month), static_cast<int>(g_ReportDate.year), g_ReportTime.local.tm_hour,
                      g_ReportTime.local.tm_min, g_ReportTime.local.tm_sec, page.c_str());
        rp_print("@\n%s\n", 1000, text);
    } else {
        rp_print("%s\n", page.c_str());
    }
    rp_columnheadingoff();
    return 0;
}

int PrintTaxDistrictHeader() {
    for (std::uint16_t& set : g_HeadingSets) EnsureSet(set, kHeadingRows);
    EnsureSet(g_LabelSet, kLabelRows);
    // The single-line printer prints in the second heading set.
    g_ReportLineSet = g_HeadingSets[1];

    const CBusinessName name =
        CTaxBusinessObjectBroker::GetName(PMCO_INT_REF{kClientKindCompany, g_CTaxCurrency.client_no}).GetBusinessName();
    // Counted down from the end: the second line is tested only when the third is empty. A name
    // with a third line therefore prints all three, and the first line is printed whatever it
    // holds.
    int nameLines = 3;
    if (name.GetFullBusName3().empty()) {
        --nameLines;
        if (name.GetFullBusName2().empty()) --nameLines;
    }
    PrintReportLine(name.GetFullBusName1().c_str());
    if (nameLines >= 2) PrintReportLine(name.GetFullBusName2().c_str());
    if (nameLines >= 3) PrintReportLine(name.GetFullBusName3().c_str());

    // Counted up from the front, unlike the company name: the first empty line ends the trade
    // name, and an empty first line leaves it out altogether.
    int tradeLines = 0;
    if (!name.GetFullTradeName1().empty()) {
        tradeLines = 1;
        if (!name.GetFullTradeName2().empty()) {
            tradeLines = 2;
            if (!name.GetFullTradeName3().empty()) tradeLines = 3;
        }
    }
    if (tradeLines >= 1) {
        PrintReportLine((name.GetTradingPrefix() + name.GetFullTradeName1()).c_str());
        if (tradeLines >= 2) PrintReportLine(name.GetFullTradeName2().c_str());
        if (tradeLines >= 3) PrintReportLine(name.GetFullTradeName3().c_str());
    }
    rp_lines(1);

    std::string district, districtName;
    ClientTaxDistrict(&district, &districtName);
    if (!district.empty())
        PrintLabelLine("Tax District:", (districtName.empty() ? district : district + " " + districtName).c_str());
    const std::string reference = ClientTaxReference();
    if (!reference.empty()) PrintLabelLine("Tax Reference:", reference.c_str());
    rp_lines(1);
    return 0;
}

namespace {

// A day as the computation's heading prints it: "1 July 2022".
std::string HeadingDate(long day) {
    int d = 0, m = 0, y = 0;
    int_to_date(day, &d, &m, &y);
    return std::to_string(d) + " " + GetMonthName(m) + " " + std::to_string(y);
}

// PrintCapitalAllowancesReportHeader is handed to rp_setheader as a bare function and gets no
// arguments, so the trade's line waits here. It must be set before the page it belongs to is
// thrown, and emptied afterwards, as TradePartOfReport does.
std::string g_CapitalAllowancesReportTrade;
std::string g_PeriodReportTitle;

// The company's heading, the report's title and the dates of the CTAP being printed (g_CurrentCTAPData), and a line
// below them when one is given.
int PrintCTAPReportHeader(const char* title, const std::string& below = std::string()) {
    static_cast<void>(PrintTaxDistrictHeader());  // always 0
    PrintReportLine(title);
    // The dates are read when the heading prints, so g_CurrentCTAPData must already hold the right
    // CTAP when a page opens.
    const std::string period = "Corporation tax accounting period " + HeadingDate(g_CurrentCTAPData.ctap_start.GetDay()) +
                               " to " + HeadingDate(g_CurrentCTAPData.ctap_end.GetDay());
    PrintReportLine(period.c_str());
    if (!below.empty()) PrintReportLine(below.c_str());
    rp_lines(1);
    return 0;
}

}  // namespace

int PrintComputationHeader() { return PrintCTAPReportHeader("Corporation tax computation"); }

int PrintCapitalAllowancesReportHeader() {
    return PrintCTAPReportHeader("Capital allowances computation", g_CapitalAllowancesReportTrade);
}

int PrintCapitalAssetsReportHeader() { return PrintCTAPReportHeader("Capital assets report"); }

void SetCapitalAllowancesReportTrade(const std::string& heading) { g_CapitalAllowancesReportTrade = heading; }

void SetPeriodReportTitle(const std::string& title) { g_PeriodReportTitle = title; }

// Takes its dates from the whole period of the loaded client, not from g_CurrentCTAPData. The
// title stays from the last SetPeriodReportTitle call; an empty one prints no line.
int PrintPeriodReportHeader() {
    static_cast<void>(PrintTaxDistrictHeader());  // always 0
    if (!g_PeriodReportTitle.empty()) PrintReportLine(g_PeriodReportTitle.c_str());
    const std::string period = "Accounting period " + HeadingDate(g_CTaxCurrency.period_start.GetDay()) + " to " +
                               HeadingDate(g_CTaxCurrency.period_end.GetDay());
    PrintReportLine(period.c_str());
    rp_lines(1);
    return 0;
}

void PrintWarningsHeading() {
    EnsureSet(g_WarningsSet, kWarningsRows);
    // Ends buffering the caller may have turned on, as RunCapitalAllowancesReport does just before
    // calling this, and only then starts the new page.
    rp_bufferoff(0);
    rp_throwpage();
    // Selected after the page is thrown, because the page headings select column sets of their
    // own.
    rp_selectset(g_WarningsSet);
    rp_print("\n%a *** WARNINGS ***%a\n\n", 2, 0);
}

// Trailing spaces don't count towards the width. "ABCD  " has a width of 4, so mode 1 gives (80 -
// 4) / 2 = 38, mode 2 gives 79 - 4 = 75 and any other mode gives 1. Null text gives 0.
int CentreTextColumn(int mode, const char* text) {
    if (text == nullptr) return 0;
    std::size_t bytes = std::strlen(text);
    while (bytes > 0 && text[bytes - 1] == ' ') --bytes;
    int n = 0;
    // Counts characters rather than bytes: in UTF-8 a continuation byte has 10 as its top two bits
    // and is passed over, so a pound sign of two bytes adds 1.
    for (std::size_t i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    if (mode == 1) return (80 - n) / 2;
    if (mode == 2) return 79 - n;
    return 1;
}
