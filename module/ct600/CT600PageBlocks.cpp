// Typed views of the return record's blocks that are kept as page images: turnover, indicators and the payment
// to a person. Every view reads and writes the image at the same offsets.
#include <cstring>

#include "ct600/CT600MainPages.h"
#include "ct600/CT600PageSupport.h"
#include "recordstore/kqhelpers.h"

using namespace ct600pages;

namespace {

// Turnover (record type 20).
constexpr std::size_t kTurnoverKeyed = 0;
constexpr std::size_t kTurnoverAccounts = 8;
constexpr std::size_t kTurnoverOverridden = 16;
// A 16-bit value: it starts where the 32-bit one at 16 ends, so the figures take 22 bytes in all.
constexpr std::size_t kTurnoverBanksEtc = 20;

// Indicators (record type 70).
constexpr std::size_t kIndicatorInstalments = 0;
constexpr std::size_t kIndicatorGroupPayment = 4;
constexpr std::size_t kIndicatorIntangibles = 8;
constexpr std::size_t kIndicatorCrossBorder = 12;
// The 16-bit value at 12 ends here. 14 is not a multiple of 8, so this double lies unaligned in
// the image and is reached through ReadAt and WriteAt, not through a cast pointer.
constexpr std::size_t kIndicatorEatOut = 14;

// Payment to a person (record type 74): the texts' offsets and field sizes.
struct Field {
    std::size_t offset;
    std::size_t size;
};
constexpr Field kStatus{0, 128};
constexpr Field kCompany{128, 121};
constexpr Field kAuthorised{249, 128};
// The lines differ in width and follow each other without a gap: 500 + 26 = 526 starts the last,
// and 526 + 21 = 547 is the postcode.
constexpr Field kAddress[5] = {{377, 41}, {418, 41}, {459, 41}, {500, 26}, {526, 21}};
constexpr Field kPostcode{547, 9};
// The postcode ends at 547 + 9 = 556, and 556 + 42 = 598.
constexpr Field kNominee{598, 128};  // 42 unused bytes follow the postcode
constexpr Field kSigning{726, 128};

std::string GetText(const unsigned char* image, Field f) {
    return Bounded(reinterpret_cast<const char*>(image + f.offset), f.size);
}
// The limit is the width of the field, so a long text is cut and cannot run into the next field.
void SetText(unsigned char* image, Field f, const std::string& text) {
    strncpy2(reinterpret_cast<char*>(image + f.offset), text.c_str(), static_cast<int>(f.size));
}

}  // namespace

// These checks stop the build when a block is too small for its last field: 20 + 2 = 22 bytes for
// turnover, 14 + 8 = 22 for the indicators and 726 + 128 = 854 for the payment. A field added at
// the end of a block needs its check moved to it.
static_assert(sizeof(CT600Struct::turnover.data) >= kTurnoverBanksEtc + 2);
static_assert(sizeof(CT600Struct::indicators.data) >= kIndicatorEatOut + 8);
static_assert(sizeof(CT600Struct::payment_to_person.data) >= kSigning.offset + kSigning.size);

// The values fill the struct by position, so their order must follow its members. Keyed and
// accounts turnover are both doubles, and exchanging them would still compile.
CT600TurnoverFigures GetCT600Turnover(const CT600Struct& r) {
    const unsigned char* b = r.turnover.data;
    return {ReadAt<double>(b, kTurnoverKeyed), ReadAt<double>(b, kTurnoverAccounts),
            ReadAt<std::uint32_t>(b, kTurnoverOverridden), ReadAt<std::uint16_t>(b, kTurnoverBanksEtc)};
}

// No type is named in these writes, so the width stored comes from the struct's members. A
// member's type must therefore stay the one that GetCT600Turnover reads, or the write would spill
// into the next figure or fill its own only in part.
void SetCT600Turnover(CT600Struct& r, const CT600TurnoverFigures& f) {
    unsigned char* b = r.turnover.data;
    WriteAt(b, kTurnoverKeyed, f.keyed);
    WriteAt(b, kTurnoverAccounts, f.from_accounts);
    WriteAt(b, kTurnoverOverridden, f.overridden);
    WriteAt(b, kTurnoverBanksEtc, f.banks_etc);
}

CT600IndicatorFigures GetCT600Indicators(const CT600Struct& r) {
    const unsigned char* b = r.indicators.data;
    return {ReadAt<std::int32_t>(b, kIndicatorInstalments), ReadAt<std::int32_t>(b, kIndicatorGroupPayment),
            ReadAt<std::int32_t>(b, kIndicatorIntangibles), ReadAt<std::uint16_t>(b, kIndicatorCrossBorder),
            ReadAt<double>(b, kIndicatorEatOut)};
}

// Instalments, group payment and intangibles have the same type, so only the offset tells them
// apart; each must be the one its reader uses.
void SetCT600Indicators(CT600Struct& r, const CT600IndicatorFigures& f) {
    unsigned char* b = r.indicators.data;
    WriteAt(b, kIndicatorInstalments, f.instalments);
    WriteAt(b, kIndicatorGroupPayment, f.group_payment);
    WriteAt(b, kIndicatorIntangibles, f.intangibles);
    WriteAt(b, kIndicatorCrossBorder, f.cross_border);
    WriteAt(b, kIndicatorEatOut, f.eat_out_discounts);
}

CT600PaymentToPersonTexts GetCT600PaymentToPerson(const CT600Struct& r) {
    const unsigned char* b = r.payment_to_person.data;
    CT600PaymentToPersonTexts t;
    t.status = GetText(b, kStatus);
    t.company_name = GetText(b, kCompany);
    t.authorised = GetText(b, kAuthorised);
    for (int i = 0; i < 5; ++i) t.address[i] = GetText(b, kAddress[i]);
    t.postcode = GetText(b, kPostcode);
    t.nominee_reference = GetText(b, kNominee);
    t.signing = GetText(b, kSigning);
    return t;
}

// Writes the named fields alone, so the 42 bytes between postcode and nominee reference keep what
// the image held.
void SetCT600PaymentToPerson(CT600Struct& r, const CT600PaymentToPersonTexts& t) {
    unsigned char* b = r.payment_to_person.data;
    SetText(b, kStatus, t.status);
    SetText(b, kCompany, t.company_name);
    SetText(b, kAuthorised, t.authorised);
    for (int i = 0; i < 5; ++i) SetText(b, kAddress[i], t.address[i]);
    SetText(b, kPostcode, t.postcode);
    SetText(b, kNominee, t.nominee_reference);
    SetText(b, kSigning, t.signing);
}
