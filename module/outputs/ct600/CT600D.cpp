/*
 * Fills the five boxes of the insurance page: company name, tax reference, the two dates of the
 * period and one tick. FillCT600DInsurance runs the insurance reader, then takes the CTAP's return
 * record and hands its values to the box writers with both a box index and element ids, so one
 * path serves print and electronic return. FetchCT600DBoxes prepares the box array and calls it in
 * mode 1. g_ComputeCTAPCode must already name the wanted CTAP.
 */
#include "outputs/ct600/CT600D.h"

#include "records/pages/losses/InsuranceDataAccess.h"

#include <cstring>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "reportwriter/BoxHelper.h"

using ct600pages::Bounded;

// The tick and sixteen figures take 4 + 16 * 8 = 132 bytes; a smaller block stops the build.
static_assert(sizeof(std::uint32_t) + 16 * sizeof(double) <= sizeof(CT600Struct::insurance));

CT600InsuranceFigures InsuranceFiguresOf(const CT600Struct& record) {
    // The block's layout has one owner: the insurance page's record access.
    const InsuranceFigures stored = InsuranceOf(record);
    CT600InsuranceFigures f;
    f.overseas_life_assurance = stored.declaration;
    // The stored figures count from 1 and these from 0: d[1] goes to amounts[0], d[16] to
    // amounts[15].
    for (int d = 0; d < 16; ++d) f.amounts[d] = stored.d[d + 1];
    return f;
}

bool FillCT600DInsurance(TAXI_BOXDATA* boxes, int fillMode) {
    (void)ReadInsurance(g_ComputeCTAPCode, false);  // 1
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const CT600CompanyInformation& c = record->company_information;
    (void)WriteStringBoxById(FlattenMultiLineText(Bounded(c.company_name, sizeof c.company_name).c_str()), boxes, 0,
                             fillMode, 30298, 30002, false, 0);
    const std::string district = KeepPrintableText(Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix).c_str());
    const std::string first = KeepPrintableText(Bounded(c.tax_district, sizeof c.tax_district).c_str());
    const std::string second = KeepPrintableText(Bounded(c.tax_reference, sizeof c.tax_reference).c_str());
    (void)WriteTaxReferenceBoxById(district.c_str(), first.c_str(), second.c_str(), boxes, 1, fillMode, 30232, 30004);
    (void)WriteDateBoxById(GetCTAPStartDate(g_ComputeCTAPCode), boxes, 2, fillMode, 30298, 30013);
    (void)WriteDateBoxById(GetCTAPEndDate(g_ComputeCTAPCode), boxes, 3, fillMode, 30298, 30014);

    // The page of today holds the declaration alone: the figures of the earlier page's repayments that a record may
    // still keep have no box on it and no place in the return.
    const CT600InsuranceFigures f = InsuranceFiguresOf(*record);
    // Only the value 1 ticks; otherwise neither box 4 nor the element is written.
    if (f.overseas_life_assurance == 1) (void)WriteStringBoxById(kBoxTick, boxes, 4, fillMode, 30303, 30304, false, 0);
    return true;
}

int FetchCT600DBoxes() {
    TAXI_BOXDATA boxes[kCT600DBoxCount] = {};
    // The position here is the index the filler writes to; the tick, box 124, is index 4.
    const char* heads[] = {"<Box 120>", "<Box 121>", "<Box 122>", "<Box 123>", "<Box CHECK>"};
    for (int i = 0; i < 5; ++i)
        (void)FetchFacsimileBox(120 + i, &boxes[i], heads[i], "CT600D Form Error", "CT600D", __LINE__);
    (void)FillCT600DInsurance(boxes, 1);
    return 0;
}
