// The directors' remuneration page of the printed CT600, with the schedules its long lists go onto.
#include <cstdio>
#include <string>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"
#include "records/schedules/directors/Directors.h"

namespace {

constexpr const char* kSource = "DirectorsRemunerationFormFilling";
// These limits match the column widths in the box table. A ninth director would run from the names
// at 8 to 15 into the NI numbers at 16, so the loops stop at the limit.
constexpr int kDirectorRows = 8;
constexpr int kAdjustmentRows = 5;
constexpr int kDatedDirectorRows = 4;

// The position in this table, not the box number, is what the fill functions use. Each list is
// stored column by column, so director row k has its name at 8 + k, NI number at 16 + k, salary at
// 24 + k and bonus at 32 + k.
constexpr long kBoxNumbers[kDirectorsPageBoxCount] = {
    12134, 12135, 12136, 12137, 12138, 12139, 12140, 12142,                  // 0-7
    12145, 12146, 12147, 12148, 12149, 12150, 12151, 12152,                  // 8-15 names
    12153, 12154, 12155, 12156, 12157, 12158, 12159, 12160,                  // 16-23 NI numbers
    12161, 12162, 12163, 12164, 12165, 12166, 12167, 12168,                  // 24-31 salaries
    12169, 12170, 12171, 12172, 12173, 12174, 12175, 12176,                  // 32-39 bonuses
    12177, 12178, 12179, 12180, 12181, 12182, 12183, 12184, 12185, 12186,    // 40-49 adjustments
    12187, 12188, 12189, 12190, 12191, 12192, 12193, 12194,                  // 50-57 dated names, NI numbers
    12195, 12196, 12197, 12198, 12199, 12200, 12201, 12202};                 // 58-65 dates

void Text(const char* text, TAXI_BOXDATA* boxes, int index) {
    (void)CBoxHelper::String2Box(text, &boxes[index], 0);  // a box that takes no more text keeps what it has
}

// Both ends of the period count, and one of the two dates is enough. For a period of days 100 to
// 465, a start on day 100 qualifies and a cessation on day 466 does not. Day 0 stands for no date
// and is ruled out first.
bool DatedInPeriod(const DirectorFigures& line) {
    const long start = g_CTaxCurrency.period_start.GetDay();
    const long end = g_CTaxCurrency.period_end.GetDay();
    auto within = [&](long day) { return day != 0 && day >= start && day <= end; };
    return within(line.dateCommenced) || within(line.dateCeased);
}

void FillDirectorFigureBoxes(const CT600Struct& record, TAXI_BOXDATA* boxes) {
    int k = 0;
    for (const DirectorFigures* l = record.directors_remuneration.directors; l != nullptr && k < kDirectorRows;
         l = l->next) {
        // Directors with neither salary nor bonus take up no row: k moves on only after a row is
        // written, so the printed rows have no gaps.
        if (kqdoubcmp(l->salary, 0.0) == 0 && kqdoubcmp(l->bonus, 0.0) == 0) continue;
        Text(l->name, boxes, 8 + k);
        Text(l->niNumber, boxes, 16 + k);
        (void)CBoxHelper::Money2Box(l->salary, &boxes[24 + k]);
        (void)CBoxHelper::Money2Box(l->bonus, &boxes[32 + k]);
        ++k;
    }
}

void FillAdjustmentBoxes(const CT600Struct& record, TAXI_BOXDATA* boxes) {
    int k = 0;
    // Every adjustment takes a row, so here k advances together with the list.
    for (const ReconcileAdjustment* a = record.directors_remuneration.adjustments; a != nullptr && k < kAdjustmentRows;
         a = a->next, ++k) {
        Text(a->description, boxes, 40 + k);
        (void)CBoxHelper::Money2Box(static_cast<double>(a->amount), &boxes[45 + k]);
    }
}

void FillDirectorDateBoxes(const CT600Struct& record, TAXI_BOXDATA* boxes) {
    int k = 0;
    for (const DirectorFigures* l = record.directors_remuneration.directors; l != nullptr && k < kDatedDirectorRows;
         l = l->next) {
        // Once a director qualifies by either date, both dates are written, including one that
        // lies outside the period.
        if (!DatedInPeriod(*l)) continue;
        Text(l->name, boxes, 50 + k);
        Text(l->niNumber, boxes, 54 + k);
        (void)CBoxHelper::Date2Box(l->dateCommenced, &boxes[58 + k]);
        (void)CBoxHelper::Date2Box(l->dateCeased, &boxes[62 + k]);
        ++k;
    }
}

}  // namespace

// Points at the static table of kDirectorsPageBoxCount entries, so the caller must not free it.
const long* DirectorsPageBoxNumbers() { return kBoxNumbers; }

// Counts each line in the list, including those with no salary and no bonus.
int CountDirectorFigures(const CT600Struct& record) {
    int n = 0;
    for (const DirectorFigures* l = record.directors_remuneration.directors; l != nullptr; l = l->next) ++n;
    return n;
}

int CountReconciliationRows(const CT600Struct& record) {
    int n = 0;
    for (const ReconcileAdjustment* a = record.directors_remuneration.adjustments; a != nullptr; a = a->next) ++n;
    // The postings and accounts figures take a row each when they are not zero. Four adjustments
    // with both figures present make 6, which is over the limit of 5.
    if (kqdoubcmp(record.directors_remuneration.postings_figure, 0.0) != 0) ++n;
    if (kqdoubcmp(record.directors_remuneration.accounts_figure, 0.0) != 0) ++n;
    return n;
}

int CountDirectorsWithDatesInPeriod(const CT600Struct& record) {
    int n = 0;
    for (const DirectorFigures* l = record.directors_remuneration.directors; l != nullptr; l = l->next)
        if (DatedInPeriod(*l)) ++n;
    return n;
}

// A list that exactly fills its rows still fits: 8 directors give 0 and 9 give 1. The results are
// stored in the record, so they must be worked out again whenever the lists or the period change.
void SetDirectorsPageOverflowFlags(CT600Struct& record) {
    CT600DirectorsRemuneration& block = record.directors_remuneration;
    block.directors_overflow = CountDirectorFigures(record) > kDirectorRows ? 1 : 0;
    block.adjustments_overflow = CountReconciliationRows(record) > kAdjustmentRows ? 1 : 0;
    block.dated_directors_overflow = CountDirectorsWithDatesInPeriod(record) > kDatedDirectorRows ? 1 : 0;
}

// Answers 1 whether or not anything was written, a missing record included.
int FillDirectorsRemunerationPage(TAXI_BOXDATA* boxes) {
    CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr || boxes == nullptr) return 1;
    const std::string reference = SeeScheduleText(0);
    const DirectorsRemunerationDetails& d = record->directors_remuneration.details;

    Text(FlattenMultiLineText(d.company_name), boxes, 0);
    char district[26] = {};
    // Takes at most 25 characters, which with the terminator exactly fills the buffer.
    std::snprintf(district, sizeof district, "%.25s", d.paye_district_text);
    Text(FlattenMultiLineText(district), boxes, 1);
    Text(d.paye_reference, boxes, 2);
    (void)CBoxHelper::Date2Box(d.accounts_from, &boxes[3]);
    (void)CBoxHelper::Date2Box(d.accounts_to, &boxes[4]);
    (void)CBoxHelper::Money2Box(d.remuneration_claimed, &boxes[5]);
    (void)CBoxHelper::Date2Box(d.date_accounts_laid, &boxes[6]);

    // Has to run before the three choices below, which read the flags it stores.
    SetDirectorsPageOverflowFlags(*record);
    const CT600DirectorsRemuneration& block = record->directors_remuneration;
    // Each list is printed on the page whole or not at all. When it is too long, its first box
    // refers to the schedule instead and that schedule is marked as required.
    if (block.directors_overflow == 0) {
        FillDirectorFigureBoxes(*record, boxes);
    } else {
        Text(reference.c_str(), boxes, 8);
        // Box 7 is ticked for the directors' list only; the other two lists give just the
        // reference.
        Text(kBoxTick, boxes, 7);
        (void)MarkScheduleRequired(0);
    }
    if (block.adjustments_overflow == 0) {
        FillAdjustmentBoxes(*record, boxes);
    } else {
        Text(reference.c_str(), boxes, 40);
        (void)MarkScheduleRequired(1);
    }
    // Judged separately from the figures above, so nine directors with three dated in the period
    // still have their dates printed here.
    if (block.dated_directors_overflow == 0) {
        FillDirectorDateBoxes(*record, boxes);
    } else {
        Text(reference.c_str(), boxes, 50);
        (void)MarkScheduleRequired(2);
    }
    return 1;
}

int FetchDirectorsRemunerationBoxes() {
    // Cleared first, so a box that cannot be fetched still reaches the filler in a defined state.
    TAXI_BOXDATA boxes[kDirectorsPageBoxCount] = {};
    for (int i = 0; i < kDirectorsPageBoxCount; ++i)
        (void)FetchFacsimileBox(kBoxNumbers[i], &boxes[i], std::to_string(kBoxNumbers[i]), "CT600 Form Error", kSource,
                                __LINE__);  // reported there; the other boxes are still fetched and filled
    (void)FillDirectorsRemunerationPage(boxes);
    return 0;
}
