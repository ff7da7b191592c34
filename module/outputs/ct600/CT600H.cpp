/*
 * Puts a CTAP's cross-border royalty payments onto the printed page or into the electronic return.
 * Two fillers walk the same linked list held by the return record: one writes names, addresses and
 * royalty types, the other the amounts. Payment k takes offset k in each block of twelve boxes,
 * and its elements are numbered k + 1. The callbacks fetch the layout's boxes into a local array
 * and then run a filler in mode 1. Both fillers apply the same length test, so the two printed
 * parts turn to the schedule together. g_ComputeCTAPCode must be set beforehand.
 */
#include "outputs/ct600/CT600H.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "records/ct600/ReturnAddress.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
#include "recordstore/kqerror.h"
#include "reportwriter/BoxHelper.h"
#include "winctl/boxes.h"

using ct600pages::Bounded;

namespace {

// Given as both parent and element for texts that belong to the printed page alone: the pointer to
// the schedule and its tick.
constexpr long kNull = 30511;
constexpr std::size_t kJoinedAddressCharacters = 41;

std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }
// Both parts build their list name here, so a payment's details and amounts go under the same
// list.
std::string ListName() { return Name(30446) + Name(30486); }

template <std::size_t N>
std::string Field(const char (&field)[N]) {
    // N is deduced from the record's own array, so the bound follows if a field's size changes.
    return Bounded(field, N);
}

// Null stands for a missing record as well as an empty list; loops over it then run no times. The
// nodes still belong to the record.
const CT600CrossBorderRoyaltyNode* Rows() {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    return record != nullptr ? record->cross_border_royalties.rows : nullptr;
}

template <std::size_t N>
void Copy(char (&to)[N], const std::string& text) {
    // strncpy adds no terminator when the text fills the N - 1 bytes, hence the explicit one
    // below.
    std::strncpy(to, text.c_str(), N - 1);
    to[N - 1] = '\0';
}

}  // namespace

int CountCrossBorderRoyaltyRows() {
    int n = 0;
    for (const CT600CrossBorderRoyaltyNode* r = Rows(); r != nullptr; r = r->next) ++n;
    return n;
}

std::string JoinedRoyaltyAddressLine(const std::string& first, const std::string& second) {
    // The separator counts towards the 41. A first line of 25 characters and a second of 20 join
    // to 47, so only 14 of the second line remain.
    return FirstCharacters(first + ", " + second, kJoinedAddressCharacters);
}

bool FillCT600HPaymentDetails(TAXI_BOXDATA* boxes, int fillMode) {
    if (GetCT600StructForCTAP(g_ComputeCTAPCode) == nullptr) return true;
    // Twelve payments still print; a thirteenth replaces all rows by the pointer in box 0 and the
    // tick in box 36. Mode 2 never turns off here, as the return has no such limit.
    if (fillMode != 2 && CountCrossBorderRoyaltyRows() > kCT600HRows) {
        (void)WriteStringBoxById(kCT600HScheduleText, boxes, 0, fillMode, kNull, kNull, false, 0);
        (void)WriteStringBoxById(kBoxTick, boxes, 36, fillMode, kNull, kNull, false, 0);
        (void)MarkScheduleRequired(15);
        return true;
    }
    const std::string list = ListName();
    int k = 0;
    // Names start at box 0, addresses at 12 and types at 24. The third payment (k = 2) therefore
    // fills boxes 2, 14 and 26, and its element names end in 3.
    for (const CT600CrossBorderRoyaltyNode* r = Rows(); r != nullptr; r = r->next, ++k) {
        const std::string n = std::to_string(k + 1);
        (void)WriteStringBoxByNames(Field(r->recipient_name).c_str(), boxes, k, fillMode, list.c_str(),
                                    (Name(30447) + n).c_str(), false, 0);
        CT600AddressLines address{};
        const std::string lines[5] = {Field(r->address_line1), Field(r->address_line2), Field(r->address_line3),
                                      Field(r->address_line4), Field(r->postcode)};
        const ReturnAddress filed = AddressForReturn({lines[0], lines[1], lines[2], lines[3]}, lines[4],
                                                     "the recipient's address");
        // An address for which AddressForReturn reports a fault takes the other branch, so even
        // the electronic return then gets the lines as they were entered.
        if (fillMode == 2 && filed.fault.empty()) {
            // The return's three lines, its additional line and its postcode, in the address writer's places.
            if (filed.lines.size() > 0) Copy(address.line1, filed.lines[0]);
            // There may be fewer than three lines; the places not reached stay empty because the
            // structure starts zeroed.
            if (filed.lines.size() > 1) Copy(address.line2, filed.lines[1]);
            if (filed.lines.size() > 2) Copy(address.line3, filed.lines[2]);
            Copy(address.line4, filed.additional_line);
            Copy(address.line5, filed.postcode);
        } else {
            // Only when all five lines are filled are the first two joined and the second place
            // left blank. With one or more empty, each line keeps its own place.
            bool allFive = true;
            for (const std::string& l : lines) allFive = allFive && !l.empty();
            Copy(address.line1, allFive ? JoinedRoyaltyAddressLine(lines[0], lines[1]) : lines[0]);
            Copy(address.line2, allFive ? std::string() : lines[1]);
            Copy(address.line3, lines[2]);
            Copy(address.line4, lines[3]);
            Copy(address.line5, lines[4]);
        }
        (void)WriteAddressBoxByNames(address, boxes, kCT600HRows + k, fillMode, list.c_str(),
                                     (Name(30448) + n).c_str());
        (void)WriteStringBoxByNames(Field(r->royalty_type).c_str(), boxes, 2 * kCT600HRows + k, fillMode,
                                    list.c_str(), (Name(30449) + n).c_str(), false, 0);
    }
    return true;
}

bool FillCT600HPaymentAmounts(TAXI_BOXDATA* boxes, int fillMode) {
    if (GetCT600StructForCTAP(g_ComputeCTAPCode) == nullptr) return true;
    if (fillMode != 2 && CountCrossBorderRoyaltyRows() > kCT600HRows) {
        // Box 12 is the first of the agreement column. The null test comes first because an
        // element of the array is addressed directly. Schedule 15 is not flagged here; the details
        // part does that.
        if (boxes != nullptr) (void)CBoxHelper::String2Box(kCT600HScheduleText, &boxes[kCT600HRows], 0);
        return true;
    }
    const std::string list = ListName();
    int k = 0;
    // Five columns of twelve: gross amount from box 0, agreement 12, rate 24, tax deducted 36,
    // notes 48. The third payment fills 2, 14, 26, 38 and 50.
    for (const CT600CrossBorderRoyaltyNode* r = Rows(); r != nullptr; r = r->next, ++k) {
        const std::string n = std::to_string(k + 1);
        // The rate and the tax deducted are sent even at nil: a treaty may reduce the deduction to 0%, and every
        // royalty on the return states both.
        auto money = [&](double amount, int index, long element, bool force) {
            (void)WriteMoneyBoxByNames(amount, boxes, index, fillMode, list.c_str(), (Name(element) + n).c_str(),
                                       force);
        };
        money(r->gross_amount, k, 30450, false);
        // The kind selects the element the agreement's name goes under, while the box stays the
        // same. A kind outside the three tested gives 0 and the agreement is not written.
        const long agreement = r->agreement_kind == 0 || r->agreement_kind == 1 ? 30452
                               : r->agreement_kind == kCrossBorderRoyaltyAgreementInterestAndRoyalties ? 30451
                                                                                                      : 0;
        if (agreement != 0)
            (void)WriteStringBoxByNames(Field(r->agreement).c_str(), boxes, kCT600HRows + k, fillMode, list.c_str(),
                                        (Name(agreement) + n).c_str(), false, 0);
        money(r->rate, 2 * kCT600HRows + k, 30453, true);
        money(r->tax_deducted, 3 * kCT600HRows + k, 30454, true);
        // Only the electronic text is sanitised; the printed page shows the notes as entered.
        const std::string notes = fillMode == 2 ? SanitiseElementText(Field(r->notes).c_str()) : Field(r->notes);
        (void)WriteStringBoxByNames(notes.c_str(), boxes, 4 * kCT600HRows + k, fillMode, list.c_str(),
                                    (Name(30455) + n).c_str(), true, 1);
    }
    return true;
}

namespace {

// Fetches `count` layout boxes from `first` into indices from `at`; a box the layout lacks is reported with the
// error number from `error` and the rest still fetched.
void FetchRun(TAXI_BOXDATA* boxes, int at, long first, int count, int error) {
    // A non-zero result from taxi_getbox means failure. The error number moves with the box: the
    // third box of a run starting at 800 reports 802.
    for (int i = 0; i < count; ++i) {
        if (taxi_getbox(taxi_currentlayout(), first + i, 0, &boxes[at + i]) == 0) continue;
        // The label shows the array index, except for layout box 256, which shows its own id: box
        // 222 is reported as <2>, box 256 as <256>.
        const std::string label = "<" + std::to_string(first + i == 256 ? 256 : at + i) + ">";
        wp_messagebox("CT600 Form Error", (label + " could not be retrieved").c_str());
        _exgen_error(error + i, "Software - taxi_getbox()", 0, "CT600H", __LINE__);
    }
}

}  // namespace

int FetchCT600HPaymentDetailsBoxes() {
    TAXI_BOXDATA boxes[kCT600HDetailsBoxCount] = {};
    // Layout boxes 220 to 255 are the three columns of twelve; box 256, fetched apart, is the tick
    // at index 36.
    FetchRun(boxes, 0, 220, 36, 800);
    FetchRun(boxes, 36, 256, 1, 836);
    (void)FillCT600HPaymentDetails(boxes, 1);
    return 0;
}

int FetchCT600HPaymentAmountsBoxes() {
    TAXI_BOXDATA boxes[kCT600HAmountsBoxCount] = {};
    // Errors run from 837 to 896, following on from the details part's 836, so a number identifies
    // one box of the two parts.
    FetchRun(boxes, 0, 320, 60, 837);
    (void)FillCT600HPaymentAmounts(boxes, 1);
    return 0;
}
