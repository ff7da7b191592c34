/*
 * Fills the CT600L page in two passes: the boxes are fetched from the layout, then the company
 * details and the research and development figures are written into them. The figures are not
 * worked out here. FillCT600L runs the return's R&D section, which hands each figure back to
 * PrintCT600LFigure, and that finds the box by element. The box array reaches the callback through
 * g_PageBoxes, which is set only while the section runs.
 */
#include "outputs/ct600/CT600L.h"

#include <cstddef>
#include <iterator>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"

namespace {

constexpr const char* kSource = "CT600L";
constexpr const char* kTitle = "CT600L Form Error";

// A figure of the page: the return's element (string id) and the number of its box on HMRC's page; the layout's
// box id is 6000 plus that number.
struct FigureBox {
    long element;
    int number;
};
// A row's position is also its place in the box array, after the company boxes. Element 30460 is
// row 6, so it is written to boxes[10], which was fetched as layout box 6015.
constexpr FigureBox kFigures[] = {
    {kCT600LBoxL5, 5},  {kCT600LBoxL6, 6},  {kCT600LBoxL7, 7},  {kCT600LBoxL8, 8},  {kCT600LBoxL9, 9},
    {30459, 10},  {30460, 15},  {30461, 20},  {30490, 25},  {30494, 30},  {30495, 35},  {30503, 40},  {30504, 45},
    {30520, 50},  {30540, 55},  {30547, 60},  {kCT600LBoxL62, 62}, {30548, 65},  {30549, 70},  {30550, 75},  {30551, 80},  {30552, 85},
    {30553, 90},  {30554, 95},  {30555, 100}, {30557, 105}, {30558, 110}, {30559, 115}, {30560, 120}, {30561, 125},
    {kCT600LBoxL129, 129}, {30562, 130}, {30563, 135}, {30564, 140}, {30565, 145}, {30566, 150}, {30567, 155}, {30568, 160}, {30569, 165},
    {30570, 170}, {30571, 175}, {30572, 180}, {30573, 185}, {30574, 190}, {kCT600LBoxL194, 194}, {30575, 195}, {30576, 200}, {30577, 205},
    {30578, 210}};
constexpr int kCompanyBoxes = 4;  // name, tax reference, period from and to (boxes 120 to 123)
constexpr int kBoxCount = kCompanyBoxes + static_cast<int>(std::size(kFigures));

TAXI_BOXDATA* g_PageBoxes = nullptr;  // the boxes of the page being filled

}  // namespace

bool PrintCT600LFigure(double amount, long element) {
    if (g_PageBoxes == nullptr) return false;
    for (std::size_t i = 0; i < std::size(kFigures); ++i)
        if (kFigures[i].element == element && ct600pages::NonZero(amount))
            (void)WriteMoneyBoxById(amount, g_PageBoxes, kCompanyBoxes + static_cast<int>(i), 1, 0, 0, false);
    // True also when the element has no row or the amount is zero: the answer says that a page is
    // being filled, not that a box was written.
    return true;
}

bool FillCT600L(TAXI_BOXDATA* boxes) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    PrintCompanyInformationBoxes(record->company_information, boxes);
    g_PageBoxes = boxes;
    const bool filled = FillResearchAndDevelopmentElements(1, 0);
    g_PageBoxes = nullptr;
    return filled;
}

int FetchCT600LBoxes() {
    TAXI_BOXDATA boxes[kBoxCount] = {};
    for (int i = 0; i < kCompanyBoxes; ++i)
        (void)FetchFacsimileBox(120 + i, &boxes[i], "<" + std::to_string(120 + i) + ">", kTitle, kSource, __LINE__);
    for (std::size_t i = 0; i < std::size(kFigures); ++i)
        (void)FetchFacsimileBox(6000 + kFigures[i].number, &boxes[kCompanyBoxes + i],
                                "<Box L" + std::to_string(kFigures[i].number) + ">", kTitle, kSource, __LINE__);
    (void)FillCT600L(boxes);
    return 0;
}
