/*
 * Fills the CT600G pages for the CTAP in g_ComputeCTAPCode from three linked lists on its return
 * record: investment relief, relief for losses on shares, and deferral relief. Fill mode 1 writes
 * into an array of layout boxes, which the Fetch functions first load from the layout being
 * printed and then hand to the matching Fill function. Fill mode 2 has no boxes and sends named
 * elements to the electronic return, where a list may be of any length. On paper a list longer
 * than its table is replaced by a reference to a schedule, and a global flag records this. Box
 * indexes tie the two halves together: the column tables of the fetchers and the offsets in the
 * fill functions must agree.
 */
#include "outputs/ct600/CT600G.h"

#include <string>

#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600F.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"

using ct600pages::Bounded;
using ct600pages::NonZero;

// Set to 1 when the list is too long for its table, by page 2 and page 3 alike. This code does not
// set them back to 0.
std::int32_t g_CT600GInvestmentReliefOverflow = 0;
std::int32_t g_CT600GReliefForLossesOverflow = 0;
std::int32_t g_CT600GDeferralReliefOverflow = 0;

namespace {

constexpr const char* kSource = "CT600G";
constexpr long kNull = 30511;
// The schedule whose row's suffix names each list's schedule, and the schedule every overflow marks.
constexpr std::uint32_t kInvestmentReliefSchedule = 12, kReliefForLossesSchedule = 13, kDeferralReliefSchedule = 14;
constexpr std::uint32_t kCT600GSchedule = 11;
// The size of the text buffer of the "See Schedule" reference, its ending NUL included.
constexpr std::size_t kSeeScheduleBuffer = 50;

// Returns std::string so that two table texts can be joined with + into one element name.
std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }

// The record is looked up afresh on each call and may be null, so callers test it before use.
const CT600Struct* Record() { return GetCT600StructForCTAP(g_ComputeCTAPCode); }

// Null stands both for no record and for an empty list; the loops and Count treat the two alike.
const InvestmentReliefRow* InvestmentRows() {
    const CT600Struct* r = Record();
    return r != nullptr ? r->investment_relief.rows : nullptr;
}
const ReliefForLossesRow* ReliefForLossesRows() {
    const CT600Struct* r = Record();
    return r != nullptr ? r->relief_for_losses_on_shares.rows : nullptr;
}
const DeferralReliefRow* DeferralRows() {
    const CT600Struct* r = Record();
    return r != nullptr ? r->deferral_relief.rows : nullptr;
}

// Walks the whole list, so the cost grows with its length; a null head gives 0.
template <class Row>
int Count(const Row* rows) {
    int n = 0;
    for (; rows != nullptr; rows = rows->next) ++n;
    return n;
}

// Both page fills call this before looking at the rows, so neither page depends on the other
// having been filled first.
void LoadLists() {
    (void)ReadInvestmentRelief(g_ComputeCTAPCode, false);  // 1
    (void)ReadReliefForLosses(g_ComputeCTAPCode);
    (void)ReadDeferralRelief(g_ComputeCTAPCode, false);
}

// A list too long for the facsimile: schedule 11 is marked and the list's flag set.
void Overflow(std::int32_t* flag) {
    (void)MarkScheduleRequired(kCT600GSchedule);
    *flag = 1;
}

// Fill mode 1 writes into boxes only; the element names are never used there.
void Text(const std::string& text, TAXI_BOXDATA* boxes, int index) {
    (void)WriteStdStringBoxByNames(text, boxes, index, 1, "Null", "Null", false, 0);
}
void Date(long date, TAXI_BOXDATA* boxes, int index) {
    (void)WriteDateBoxByNames(date, boxes, index, 1, "Null", "Null");
}
void Money(double amount, TAXI_BOXDATA* boxes, int index) {
    (void)WriteMoneyBoxByNames(amount, boxes, index, 1, "Null", "Null", false);
}

// The reference goes into one box only, the first of the list's name column, and the list's other
// boxes get no value. The schedule named in the text (12, 13 or 14) differs from the one marked as
// required, which is 11 for all three lists.
void PointToSchedule(std::uint32_t schedule, TAXI_BOXDATA* boxes, int index, std::int32_t* flag) {
    Overflow(flag);
    const std::string text = SeeScheduleText(schedule, kSeeScheduleBuffer - 1);
    (void)WriteStringBoxById(text.c_str(), boxes, index, 1, kNull, kNull, false, 0);
}

// Sends whole rows, including the fields that the paper form splits between pages 2 and 3. This is
// why page 3 writes no rows in fill mode 2.
void WriteElectronicRows() {
    CElectronicTaxReturnDataAccess& library = CElectronicTaxReturnDataAccess::instance();
    const std::string list = Name(30486);
    // The parent name of a row is the list's own text followed by the shared text 30486. The
    // investment relief total on page 3 uses 30423 without that suffix.
    const std::string investment = Name(30423) + list, losses = Name(30430) + list, deferral = Name(30436) + list;
    auto text = [](const std::string& parent, const std::string& value, long element, bool force) {
        (void)WriteStdStringBoxByNames(value, nullptr, 0, 2, parent, Name(element), force, 0);
    };
    auto money = [](const std::string& parent, double amount, long element, bool force) {
        (void)WriteMoneyBoxByStdNames(amount, nullptr, 0, 2, parent, Name(element), force);
    };
    auto date = [](const std::string& parent, long day, long element) {
        (void)WriteDateBoxByStdNames(day, nullptr, 0, 2, parent, Name(element));
    };
    for (const InvestmentReliefRow* r = InvestmentRows(); r != nullptr; r = r->next) {
        // A group is opened for each row before its elements, under the same parent name that the
        // elements carry, so that repeated rows stay apart.
        library.BeginGroup(investment);
        text(investment, Bounded(r->company_name, sizeof r->company_name), 30420, true);
        text(investment, std::to_string(r->shares), 30424, true);
        money(investment, r->nominal_value, 30425, true);
        date(investment, r->date_of_issue, 30421);
        money(investment, r->amount_subscribed, 30426, true);
        money(investment, r->investment_relief, 30427, true);
        text(investment, Bounded(r->cvu_reference, sizeof r->cvu_reference), 30428, true);
    }
    for (const ReliefForLossesRow* r = ReliefForLossesRows(); r != nullptr; r = r->next) {
        library.BeginGroup(losses);
        text(losses, Bounded(r->company_name, sizeof r->company_name), 30420, true);
        text(losses, Bounded(r->shares_disposed, sizeof r->shares_disposed), 30431, true);
        text(losses, Bounded(r->number_of_shares, sizeof r->number_of_shares), 30432, true);
        date(losses, r->date_of_issue, 30421);
        date(losses, r->date_of_disposal, 30422);
        date(losses, r->period_from, 30433);
        date(losses, r->period_to, 30434);
        money(losses, r->period_loss, 30435, true);
    }
    // This list has its own element ids for the company names and the issue date (30496, 30497,
    // 30440), while the disposal date shares 30422 with the losses list. Its elements are written
    // unforced, unlike the text and money of the other two lists.
    for (const DeferralReliefRow* r = DeferralRows(); r != nullptr; r = r->next) {
        library.BeginGroup(deferral);
        text(deferral, Bounded(r->company_name, sizeof r->company_name), 30496, false);
        text(deferral, Bounded(r->original_name, sizeof r->original_name), 30497, false);
        date(deferral, r->date_of_disposal, 30422);
        money(deferral, r->chargeable_gain, 30437, false);
        text(deferral, Bounded(r->issuing_company, sizeof r->issuing_company), 30439, false);
        date(deferral, r->date_of_issue, 30440);
    }
}

}  // namespace

// Reads the list before counting, so it can be called before any page is filled; without a record
// the count is 0.
int CountInvestmentReliefRows() {
    (void)ReadInvestmentRelief(g_ComputeCTAPCode, false);
    return Count(InvestmentRows());
}

int CountReliefForLossesRows() {
    (void)ReadReliefForLosses(g_ComputeCTAPCode);
    return Count(ReliefForLossesRows());
}

int CountDeferralReliefRows() {
    (void)ReadDeferralRelief(g_ComputeCTAPCode, false);
    return Count(DeferralRows());
}

bool FillCT600GCompanyInformation(TAXI_BOXDATA* boxes, int fillMode) {
    {
        // The inner block ends the access object's life before the boxes are written.
        CompanyInformationDataAccess access;
        (void)access.CT600Read_CompanyInformation(g_ComputeCTAPCode, false);  // 1 whether or not a record was read
    }
    WriteSupplementaryCompanyBoxes(boxes, fillMode, 30415, 30001);
    return true;
}

// In fill mode 1 the boxes are laid out column by column: investment names 0-4 and shares 5-9,
// loss names 10-13 and shares disposed 14-17, deferral names 18-23, original names 24-29 and
// disposal dates 30-35. A missing record leaves the boxes as they were and still returns true.
bool FillCT600GPage2(TAXI_BOXDATA* boxes, int fillMode) {
    LoadLists();
    if (Record() == nullptr) return true;
    if (fillMode == 2) {
        WriteElectronicRows();
        return true;
    }
    if (fillMode != 1) return true;
    // The limit must not exceed the five boxes of a column: a sixth name would go to index 5,
    // which is the first share count.
    if (Count(InvestmentRows()) > kCT600GInvestmentReliefRows) {
        PointToSchedule(kInvestmentReliefSchedule, boxes, 0, &g_CT600GInvestmentReliefOverflow);
    } else {
        int at = 0;
        for (const InvestmentReliefRow* r = InvestmentRows(); r != nullptr; r = r->next, ++at) {
            Text(Bounded(r->company_name, sizeof r->company_name), boxes, at);
            Text(std::to_string(r->shares), boxes, 5 + at);
        }
    }
    if (Count(ReliefForLossesRows()) > kCT600GReliefForLossesRows) {
        PointToSchedule(kReliefForLossesSchedule, boxes, 10, &g_CT600GReliefForLossesOverflow);
    } else {
        int at = 0;
        for (const ReliefForLossesRow* r = ReliefForLossesRows(); r != nullptr; r = r->next, ++at) {
            Text(Bounded(r->company_name, sizeof r->company_name), boxes, 10 + at);
            Text(Bounded(r->shares_disposed, sizeof r->shares_disposed), boxes, 14 + at);
        }
    }
    if (Count(DeferralRows()) > kCT600GDeferralReliefRows) {
        PointToSchedule(kDeferralReliefSchedule, boxes, 18, &g_CT600GDeferralReliefOverflow);
    } else {
        int at = 0;
        for (const DeferralReliefRow* r = DeferralRows(); r != nullptr; r = r->next, ++at) {
            Text(Bounded(r->company_name, sizeof r->company_name), boxes, 18 + at);
            Text(Bounded(r->original_name, sizeof r->original_name), boxes, 24 + at);
            Date(r->date_of_disposal, boxes, 30 + at);
        }
    }
    return true;
}

// Holds the remaining columns of the rows begun on page 2. Row n here continues row n there, so
// both pages must walk the lists in the same order and apply the same limits.
bool FillCT600GPage3(TAXI_BOXDATA* boxes, int fillMode) {
    LoadLists();
    const CT600Struct* record = Record();
    if (record == nullptr) return true;
    if (fillMode == 1) {
        // The test repeats that of page 2, so a list is either printed on both pages or left off
        // both. Here an overflow only marks the schedule and sets the flag; the reference text
        // stands on page 2.
        if (Count(InvestmentRows()) > kCT600GInvestmentReliefRows) {
            Overflow(&g_CT600GInvestmentReliefOverflow);
        } else {
            int at = 0;
            for (const InvestmentReliefRow* r = InvestmentRows(); r != nullptr; r = r->next, ++at) {
                Money(r->nominal_value, boxes, at);
                Date(r->date_of_issue, boxes, 5 + at);
                Money(r->amount_subscribed, boxes, 10 + at);
                Money(r->investment_relief, boxes, 15 + at);
                Text(Bounded(r->cvu_reference, sizeof r->cvu_reference), boxes, 20 + at);
            }
        }
        if (Count(ReliefForLossesRows()) > kCT600GReliefForLossesRows) {
            Overflow(&g_CT600GReliefForLossesOverflow);
        } else {
            int at = 0;
            for (const ReliefForLossesRow* r = ReliefForLossesRows(); r != nullptr; r = r->next, ++at) {
                Text(Bounded(r->number_of_shares, sizeof r->number_of_shares), boxes, 25 + at);
                Date(r->date_of_issue, boxes, 29 + at);
                Date(r->date_of_disposal, boxes, 33 + at);
                Date(r->period_from, boxes, 37 + at);
                Date(r->period_to, boxes, 41 + at);
                Money(r->period_loss, boxes, 45 + at);
            }
        }
        if (Count(DeferralRows()) > kCT600GDeferralReliefRows) {
            Overflow(&g_CT600GDeferralReliefOverflow);
        } else {
            int at = 0;
            for (const DeferralReliefRow* r = DeferralRows(); r != nullptr; r = r->next, ++at) {
                Money(r->chargeable_gain, boxes, 49 + at);
                Text(Bounded(r->issuing_company, sizeof r->issuing_company), boxes, 55 + at);
                Date(r->date_of_issue, boxes, 61 + at);
            }
        }
    }
    // Stands outside the fill mode 1 branch because the total is written for the electronic return
    // too, and also when the rows themselves did not fit.
    if (NonZero(record->investment_relief.total))
        (void)WriteMoneyBoxById(record->investment_relief.total, boxes, kCT600GTotalBox, fillMode, 30423, 30429,
                                false);
    return true;
}

// Sends the rows first, then the company information, then the total, which is all that page 3
// adds in fill mode 2. No box array is passed.
bool FillCT600GCorporateVenturingElements(int fillMode, int /*generationMode*/) {
    (void)FillCT600GPage2(nullptr, fillMode);
    (void)FillCT600GCompanyInformation(nullptr, fillMode);
    (void)FillCT600GPage3(nullptr, fillMode);
    return true;
}

int FetchCT600GCompanyInformationBoxes() {
    // The array is sized by the CT600F constant because the company boxes are fetched by a helper
    // shared between supplementary pages.
    TAXI_BOXDATA boxes[kCT600FCompanyBoxCount] = {};
    FetchSupplementaryCompanyBoxes(boxes, kSource);
    (void)FillCT600GCompanyInformation(boxes, 1);
    return 0;
}

namespace {

// A column of a list page: its first box index, its rows, its first layout box and the step between rows.
struct ListColumn {
    int index;
    int rows;
    long box;
    int step;
};

// Row r of a column is layout box box + step * r and goes to boxes[index + r]. For the column {5,
// 5, 30634, 2}, row 3 is layout box 30640, stored at index 8. A box the layout lacks is reported
// and the loop carries on with the next.
template <std::size_t N>
void FetchColumns(const ListColumn (&columns)[N], TAXI_BOXDATA* boxes) {
    for (const ListColumn& c : columns)
        for (int r = 0; r < c.rows; ++r) {
            const long box = c.box + static_cast<long>(c.step) * r;
            (void)FetchFacsimileBox(box, &boxes[c.index + r], "<Box " + std::to_string(box) + ">", "CT600G Form Error",
                                    kSource, __LINE__);
        }
}

}  // namespace

int FetchCT600GPage2Boxes() {
    // The steps follow the tables' widths: names and share counts alternate as 30633, 30634, 30635
    // and so on, hence step 2, while the three deferral columns use step 3. The indexes must match
    // the offsets in FillCT600GPage2.
    static constexpr ListColumn kColumns[] = {{0, 5, 30633, 2},  {5, 5, 30634, 2},  {10, 4, 30645, 2},
                                              {14, 4, 30646, 2}, {18, 6, 30656, 3}, {24, 6, 30657, 3},
                                              {30, 6, 30658, 3}};
    TAXI_BOXDATA boxes[kCT600GPage2BoxCount] = {};
    // The fetch has to come before the fill, since it writes to the same array elements that then
    // receive the values. The function returns 0 even if a box could not be fetched.
    FetchColumns(kColumns, boxes);
    (void)FillCT600GPage2(boxes, 1);
    return 0;
}

int FetchCT600GPage3Boxes() {
    // The columns take up indexes 0 to 67, so the array needs at least 68 elements. The last entry
    // is the single total box: the deferral table ends at 30774 + 3 * 5 = 30789 and the total
    // follows at 30790.
    static constexpr ListColumn kColumns[] = {
        {0, 5, 30716, 5},  {5, 5, 30717, 5},  {10, 5, 30718, 5}, {15, 5, 30719, 5}, {20, 5, 30720, 5},
        {25, 4, 30745, 6}, {29, 4, 30746, 6}, {33, 4, 30747, 6}, {37, 4, 30748, 6}, {41, 4, 30749, 6},
        {45, 4, 30750, 6}, {49, 6, 30772, 3}, {55, 6, 30773, 3}, {61, 6, 30774, 3}, {67, 1, 30790, 1}};
    TAXI_BOXDATA boxes[kCT600GPage3BoxCount] = {};
    FetchColumns(kColumns, boxes);
    (void)FillCT600GPage3(boxes, 1);
    return 0;
}
