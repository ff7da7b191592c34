#include "outputs/ct600/CT600K.h"

#include <cstddef>
#include <iterator>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600Fetch.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/ReturnPageReaders.h"

namespace {

constexpr const char* kSource = "CT600K";
constexpr const char* kTitle = "CT600K Form Error";

// The layout's box of each place `WriteRestitutionTaxFigures` fills, with the label a missing box is reported by:
// the company (boxes 120 to 123), then the figures, each box id 5000 plus its number on HMRC's page (K15.1B is
// 5152: the tax calculation's row and column).
struct PageBox {
    long id;
    const char* label;
};
constexpr PageBox kBoxes[] = {
    {120, "<Company name>"}, {121, "<Tax reference>"}, {122, "<Period from>"}, {123, "<Period to>"},
    {5005, "<Box K5>"},      {5010, "<Box K10>"},      {5151, "<Box K15.1A>"}, {5152, "<Box K15.1B>"},
    {5153, "<Box K15.1C>"},  {5154, "<Box K15.1D>"},   {5161, "<Box K15.2A>"}, {5162, "<Box K15.2B>"},
    {5163, "<Box K15.2C>"},  {5164, "<Box K15.2D>"},   {5020, "<Box K20>"},    {5025, "<Box K25>"},
    {5030, "<Box K30>"},     {5035, "<Box K35>"},
};
static_assert(std::size(kBoxes) == kRestitutionBoxCount);

}  // namespace

bool FillCT600K(TAXI_BOXDATA* boxes) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    static_cast<void>(ReadRestitutionTax(g_ComputeCTAPCode, false));  // always 1: the figures as they now stand
    PrintCompanyInformationBoxes(record->company_information, boxes);
    return WriteRestitutionTaxFigures(boxes, 1);
}

int FetchCT600KBoxes() {
    TAXI_BOXDATA boxes[std::size(kBoxes)] = {};
    for (std::size_t i = 0; i < std::size(kBoxes); ++i)
        (void)FetchFacsimileBox(kBoxes[i].id, &boxes[i], kBoxes[i].label, kTitle, kSource, __LINE__);
    (void)FillCT600K(boxes);
    return 0;
}
