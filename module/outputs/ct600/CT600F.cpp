/*
 * Fills the tonnage tax supplementary page from the CTAP's return record, either into the boxes of
 * the printed page or into elements of the electronic return. Each fetch function collects layout
 * boxes into a zeroed array, in the index order its fill function expects, and then calls that
 * fill function in mode 1. The tonnage tax fillers run the reader for g_ComputeCTAPCode first and
 * take the figures from the shared CT600Struct afterwards, so the order of those two steps
 * matters. Box index and element id travel together through the same writer calls, which keeps the
 * two outputs on one code path.
 */
#include "outputs/ct600/CT600F.h"

#include <cstdio>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/kqhelpers.h"

using ct600pages::Bounded;
using ct600pages::NonZero;

namespace {

constexpr const char* kSource = "CT600F";
// String-table ids of the parent elements that the figures are written under. Most writers take
// the id itself; Name turns it into text where a path has to be joined by hand, as on page 3.
constexpr long kCompanyInformation = 30376;
constexpr long kInformation = 30381;
constexpr long kOffshoreAllowance = 30397;
constexpr long kComputation = 30400;
constexpr long kShippingProfits = 30408;

std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }

std::string Decimal(std::uint32_t value) { return std::to_string(value); }

// Writes nothing when the condition is false. In a group of exclusive answers at most one box or
// element is therefore produced, and a stored value that matches none of them leaves the whole
// group unmarked.
void Tick(bool on, TAXI_BOXDATA* boxes, int index, int fillMode, long element) {
    if (on) (void)WriteTickBoxById(1, boxes, index, fillMode, kInformation, element);
}

}  // namespace

// Runs no reader itself: the company information must already be in the record, which is why
// FillCT600FCompanyInformation loads it first. The separate start parent lets a page put the start
// date under another element; this page passes the same id twice.
void WriteSupplementaryCompanyBoxes(TAXI_BOXDATA* boxes, int fillMode, long parent, long startParent) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return;
    const CT600CompanyInformation& c = record->company_information;
    (void)WriteStringBoxById(FlattenMultiLineText(Bounded(c.company_name, sizeof c.company_name).c_str()), boxes, 0,
                             fillMode, parent, 30002, false, 0);
    // The three parts of the reference are prepared separately and handed over as three texts, so
    // the writer decides how they are joined.
    const std::string district = KeepPrintableText(Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix).c_str());
    const std::string first = KeepPrintableText(Bounded(c.tax_district, sizeof c.tax_district).c_str());
    const std::string second = KeepPrintableText(Bounded(c.tax_reference, sizeof c.tax_reference).c_str());
    (void)WriteTaxReferenceBoxById(district.c_str(), first.c_str(), second.c_str(), boxes, 1, fillMode, parent, 30004);
    (void)WriteDateBoxById(GetCTAPStartDate(g_ComputeCTAPCode), boxes, 2, fillMode, startParent, 30013);
    (void)WriteDateBoxById(GetCTAPEndDate(g_ComputeCTAPCode), boxes, 3, fillMode, parent, 30014);
}

bool FillCT600FCompanyInformation(TAXI_BOXDATA* boxes, int fillMode) {
    {
        // The inner scope ends the reader's life before any box is written. What it loaded is then
        // taken from the record, not from this object.
        CompanyInformationDataAccess access;
        (void)access.CT600Read_CompanyInformation(g_ComputeCTAPCode, false);  // 1 whether or not a record was read
    }
    WriteSupplementaryCompanyBoxes(boxes, fillMode, kCompanyInformation, kCompanyInformation);
    return true;
}

// Boxes are addressed by position: index i here is entry i of kBoxes in
// FetchCT600FTonnageTaxInformationBoxes, so the two must change together. Index 2, the group name,
// is layout box 244, for example, and index 16, the allowance offset, is box 247.
bool FillCT600FTonnageTaxInformation(TAXI_BOXDATA* boxes, int fillMode) {
    (void)ReadTonnageTaxInfo(g_ComputeCTAPCode, false);  // 1
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const TonnageTaxInfoBlock info = TonnageTaxInfoOf(*record);
    Tick(info.group_election == kTTGroupElectionYes, boxes, 0, fillMode, 30498);
    Tick(info.group_election == kTTGroupElectionNo, boxes, 1, fillMode, 30499);
    const std::string group = Bounded(info.group_name, sizeof info.group_name);
    if (!group.empty()) (void)WriteStringBoxById(group.c_str(), boxes, 2, fillMode, kInformation, 30383, false, 0);
    // True for every stored value except kTTRepresentative, so an unanswered question also lets
    // the name and reference through. The tick at index 5 is written in exactly the opposite case.
    const bool representative = info.representative != kTTRepresentative;
    const std::string representativeName = Bounded(info.representative_name, sizeof info.representative_name);
    if (representative && !representativeName.empty())
        (void)WriteStringBoxById(representativeName.c_str(), boxes, 3, fillMode, kInformation, 30384, false, 0);
    if (representative) {
        const std::string district = Bounded(info.reference1, sizeof info.reference1);
        const std::string first = Bounded(info.reference2, sizeof info.reference2);
        const std::string second = Bounded(info.reference3, sizeof info.reference3);
        // The electronic return splits the reference into two elements: the district alone, and
        // the other two parts run together, so "123" and "45678" are sent as "12345678". The
        // second element depends on the first of its parts being filled. The printed page takes
        // all three parts in one box, index 4.
        if (fillMode == 2) {
            if (!district.empty())
                (void)WriteStringBoxById(district.c_str(), nullptr, 0, fillMode, kInformation, 30510, false, 0);
            if (!first.empty())
                (void)WriteStringBoxById((first + second).c_str(), nullptr, 0, fillMode, kInformation, 30385, false,
                                         0);
        } else {
            (void)WriteTaxReferenceBoxById(district.c_str(), first.c_str(), second.c_str(), boxes, 4, fillMode,
                                           kInformation, 30385);
        }
    }
    Tick(info.representative == kTTRepresentative, boxes, 5, fillMode, 30386);
    Tick(info.training_certificate == kTTTrainingYes, boxes, 6, fillMode, 30387);
    Tick(info.training_certificate == kTTTrainingNo, boxes, 7, fillMode, 30388);
    Tick(info.company_limit == kTTCompanyLimitYes, boxes, 8, fillMode, 30389);
    Tick(info.company_limit == kTTCompanyLimitNo, boxes, 9, fillMode, 30390);
    Tick(info.company_limit == kTTCompanyLimitNotApplicable, boxes, 10, fillMode, 30391);
    Tick(info.group_limit == kTTGroupLimitYes, boxes, 11, fillMode, 30392);
    Tick(info.group_limit == kTTGroupLimitNo, boxes, 12, fillMode, 30393);
    Tick(info.group_limit == kTTGroupLimitNotApplicable, boxes, 13, fillMode, 30394);
    // These answers have no entry in the box array, hence the null boxes and the index 0; they
    // exist in the electronic return only.
    if (fillMode == 2) {
        Tick(info.ships_not_registered == kTTShipsNotRegisteredYes, nullptr, 0, fillMode, 30537);
        Tick(info.ships_not_registered == kTTShipsNotRegisteredNo, nullptr, 0, fillMode, 30538);
        Tick(info.ships_not_registered == kTTShipsNotRegisteredNotApplicable, nullptr, 0, fillMode, 30539);
        // The flagging condition's "yes" has no entry of its own in the string table: it is sent by its name.
        if (info.flagging == kTTFlaggingYes)
            (void)WriteTickBoxNamedElement(1, nullptr, 0, fillMode, kInformation,
                                           "CompanySatisfiedFlaggingConditionYes");
        Tick(info.flagging == kTTFlaggingNo, nullptr, 0, fillMode, 30541);
    }
    Tick(info.offshore == kTTOffshoreYes, boxes, 14, fillMode, 30395);
    Tick(info.offshore == kTTOffshoreNo, boxes, 15, fillMode, 30396);
    // Both amounts depend on the "yes" answer. With it they are handed to the writer even when
    // zero; with any other answer, amounts still held in the record are not written.
    if (info.offshore == kTTOffshoreYes) {
        (void)WriteMoneyBoxById(info.training_allowance_offset, boxes, 16, fillMode, kOffshoreAllowance, 30398, false);
        (void)WriteMoneyBoxById(info.training_allowance_carried_forward, boxes, 17, fillMode, kOffshoreAllowance,
                                30399, false);
    }
    return true;
}

bool FillCT600FRelevantShippingProfits(TAXI_BOXDATA* boxes, int fillMode) {
    (void)ReadRelevantShippingProfits(g_ComputeCTAPCode, false);  // 1
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const RelevantShippingProfitsBlock p = RelevantShippingProfitsOf(*record);
    // The order of this array ties the amount, the box index and the element id together. Gross
    // dividends, at i = 4, go to element 30413 and, on the printed page, to layout box 326. A zero
    // amount is skipped without moving the others.
    const double amounts[5] = {p.accounts_profit, p.accounts_loss, p.disposal_profit, p.disposal_loss,
                               p.gross_dividends};
    for (int i = 0; i < 5; ++i)
        if (NonZero(amounts[i]))
            (void)WriteMoneyBoxById(amounts[i], boxes, i, fillMode, kShippingProfits, 30409 + i, false);
    return true;
}

// Loads the tonnage tax profits before counting, and FillCT600FPage3 relies on that: it calls this
// first and has no reader call of its own.
int CountTonnageTaxShips() {
    (void)ReadTonnageTaxProfits(g_ComputeCTAPCode, false);  // 1
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return 0;
    int n = 0;
    for (const TonnageTaxShipRow* s = record->tonnage_tax.profits.ships; s != nullptr; s = s->next) ++n;
    return n;
}

bool FillCT600FPage3(TAXI_BOXDATA* boxes, int fillMode) {
    const int ships = CountTonnageTaxShips();
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    // The parent path of the ship elements, joined from two names. Each child's name is then a
    // stem followed by the ship's number, so the second ship's name goes to the element of stem
    // 30401 with "2" appended.
    const std::string list = Name(kComputation) + Name(30486);
    const bool version3 = !CTAPStartsBeforeLegislationDate(g_ComputeCTAPCode);
    double firstRows = 0.0;
    int r = 0;
    for (const TonnageTaxShipRow* s = record->tonnage_tax.profits.ships; s != nullptr; s = s->next) {
        ++r;
        if (r <= kCT600FShipRows || fillMode == 2) {
            // The printed boxes run column by column, eight rows to a column, so a figure's index
            // is 8 * column + row. The days operated of the third ship, in column 4, go to 32 + 2
            // = 34. The index stands for a printed row only for the first eight ships.
            const int at = r - 1;
            const std::string n = std::to_string(r);
            auto text = [&](const std::string& value, int index, long stem) {
                (void)WriteStdStringBoxByNames(value, boxes, index, fillMode, list, Name(stem) + n, false, 0);
            };
            text(Bounded(s->name, sizeof s->name), at, 30401);
            text(Bounded(s->imo_number, sizeof s->imo_number), 8 + at, 30402);
            text(Bounded(s->interest, sizeof s->interest), 16 + at, 30403);
            // Gross tonnage and the two yes/no answers below are written only for a CTAP from the
            // version-3 date. The fetched boxes have no column for them, hence the index -1.
            if (version3) text(Decimal(s->gross_tonnage), -1, 30542);
            // A zero tonnage or day count is left off the printed page but is sent as "0" in the
            // electronic return.
            if (s->net_tonnage != 0 || fillMode == 2) text(Decimal(s->net_tonnage), 24 + at, 30404);
            if (s->days_operated != 0 || fillMode == 2) text(Decimal(s->days_operated), 32 + at, 30405);
            const double profits = fillMode == 2 ? s->profits : kqround(s->profits, 0, 1);
            (void)WriteMoneyBoxByStdNames(profits, boxes, 40 + at, fillMode, list, Name(30406) + n, false);
            if (version3) {
                text(s->flagged != 0 ? "yes" : "no", -1, 30543);
                text(s->first_time != 0 ? "yes" : "no", -1, 30544);
            }
        }
        // Adds the stored profits, not the rounded ones shown on the page, so that the subtraction
        // below works on the same basis as the stored total.
        if (r <= kCT600FShipRows) firstRows += s->profits;
    }
    const double total = record->tonnage_tax.profits.total;
    // The carried figure is the stored total less the first eight ships, not a sum of the later
    // ones: a total of 1,000 with 700 in the first eight gives 300. From the ninth ship on, this
    // figure and the request for schedule 10 are made in either fill mode.
    if (ships > kCT600FShipRows) {
        (void)WriteMoneyBoxById(total - firstRows, boxes, kCT600FContinuationBox, fillMode, kComputation, 30414, false);
        (void)MarkScheduleRequired(10);
    }
    if (NonZero(total)) (void)WriteMoneyBoxById(total, boxes, kCT600FTotalBox, fillMode, kComputation, 30407, false);
    return true;
}

// Layout box 120 + i goes to index i, the order in which WriteSupplementaryCompanyBoxes fills
// them: name, reference, start date, end date. A failed fetch does not stop the remaining ones.
void FetchSupplementaryCompanyBoxes(TAXI_BOXDATA* boxes, const char* source) {
    for (int i = 0; i < kCT600FCompanyBoxCount; ++i)
        (void)FetchFacsimileBox(120 + i, &boxes[i], "<" + std::to_string(120 + i) + ">", "CT600 Form Error", source,
                                __LINE__);
}

int FetchCT600FCompanyInformationBoxes() {
    TAXI_BOXDATA boxes[kCT600FCompanyBoxCount] = {};
    FetchSupplementaryCompanyBoxes(boxes, kSource);
    (void)FillCT600FCompanyInformation(boxes, 1);
    return 0;
}

int FetchCT600FTonnageTaxInformationBoxes() {
    static constexpr long kBoxes[kCT600FInformationBoxCount] = {230, 231, 244, 245, 246, 232, 233, 234, 236,
                                                                237, 238, 239, 240, 241, 242, 243, 247, 248};
    TAXI_BOXDATA boxes[kCT600FInformationBoxCount] = {};
    for (int i = 0; i < kCT600FInformationBoxCount; ++i)
        (void)FetchFacsimileBox(kBoxes[i], &boxes[i], "<" + std::to_string(kBoxes[i]) + ">", "CT600 Form Error",
                                kSource, __LINE__);
    (void)FillCT600FTonnageTaxInformation(boxes, 1);
    return 0;
}

int FetchCT600FPage2Boxes() {
    TAXI_BOXDATA boxes[kCT600FShippingProfitsBoxCount] = {};
    for (int i = 0; i < kCT600FShippingProfitsBoxCount; ++i)
        (void)FetchFacsimileBox(322 + i, &boxes[i], "<Box " + std::to_string(322 + i) + ">", "CT600F Form Error",
                                kSource, __LINE__);
    (void)FillCT600FRelevantShippingProfits(boxes, 1);
    return 0;
}

// Six columns of eight rows fill indexes 0 to 47 from layout boxes whose columns start ten apart:
// column 3, row 2, both counted from 0, is box 30433 at index 26. Indexes 48 to 53 are not
// fetched. These are layout box numbers, even where their values coincide with string-table ids
// used by the filler.
int FetchCT600FPage3Boxes() {
    TAXI_BOXDATA boxes[kCT600FPage3BoxCount] = {};
    auto fetch = [&](long box, int index) {
        (void)FetchFacsimileBox(box, &boxes[index], "<Box " + std::to_string(box) + ">", "CT600F Form Error", kSource,
                                __LINE__);
    };
    for (int column = 0; column < 6; ++column)
        for (int r = 0; r < kCT600FShipRows; ++r) fetch(30401 + 10 * column + r, column * kCT600FShipRows + r);
    fetch(30459, kCT600FContinuationBox);
    fetch(320, kCT600FTotalBox);
    (void)FillCT600FPage3(boxes, 1);
    return 0;
}
