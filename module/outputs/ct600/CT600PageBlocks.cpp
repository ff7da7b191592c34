// Typed view of the indicators block that the return record keeps as a page image (the turnover's view is kept
// with its record, TurnoverDataAccess.h). The view reads and writes the image at the same offsets.
#include <cstring>

#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/pages/PageImage.h"
#include "recordstore/kqhelpers.h"

using namespace ct600pages;

namespace {

// Indicators (record type 70).
constexpr std::size_t kIndicatorInstalments = 0;
constexpr std::size_t kIndicatorGroupPayment = 4;
constexpr std::size_t kIndicatorIntangibles = 8;
constexpr std::size_t kIndicatorCrossBorder = 12;
constexpr std::size_t kIndicatorEatOut = 14;

}  // namespace

static_assert(sizeof(CT600Struct::indicators.data) >= kIndicatorEatOut + 8);

CT600IndicatorFigures GetCT600Indicators(const CT600Struct& r) {
    const unsigned char* b = r.indicators.data;
    return {ImageAt<std::int32_t>(b, kIndicatorInstalments), ImageAt<std::int32_t>(b, kIndicatorGroupPayment),
            ImageAt<std::int32_t>(b, kIndicatorIntangibles), ImageAt<std::uint16_t>(b, kIndicatorCrossBorder),
            ImageAt<double>(b, kIndicatorEatOut)};
}

void SetCT600Indicators(CT600Struct& r, const CT600IndicatorFigures& f) {
    unsigned char* b = r.indicators.data;
    PutImageAt(b, kIndicatorInstalments, f.instalments);
    PutImageAt(b, kIndicatorGroupPayment, f.group_payment);
    PutImageAt(b, kIndicatorIntangibles, f.intangibles);
    PutImageAt(b, kIndicatorCrossBorder, f.cross_border);
    PutImageAt(b, kIndicatorEatOut, f.eat_out_discounts);
}
