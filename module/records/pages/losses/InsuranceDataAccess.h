#pragma once
// The insurance page (CT600D) of a CTAP (page record type 90, sequence 0): the overseas life assurance business
// declaration and, for CTAPs before the third edition of the return, the Schedule 19AB repayment figures in boxes
// D1 to D16, of which D3, D6, D9, D13, D15 and D16 are worked out from the others.

#include <cstdint>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kInsuranceRecordType = 90;

// The page's figures: d[1] to d[16] are boxes D1 to D16 (d[0] is not used).
struct InsuranceFigures {
    std::uint32_t declaration = 0;  // "The company has obtained or completed all the certificates, ..." tick
    double d[17] = {};
    std::uint8_t has_data = 0;
    std::uint8_t loaded = 0;
};

// The block as the CTAP's return record holds it, and its store back.
InsuranceFigures InsuranceOf(const CT600Struct& r);
void SetInsurance(CT600Struct& r, const InsuranceFigures& figures);

// D13 from x = D2 + D10 - D11 - D12 and D9: the smaller of the two when both are at least 0, else 0.
double InsuranceD13(double x, double d9);
// Works out D3, D6, D9, D13, D15 and D16, in that order, from the keyed boxes.
void WorkOutInsuranceBoxes(InsuranceFigures& figures);

// Declared with the schedule page readers:
//   int ReadInsurance(int code, bool force);  the record into the CTAP's block with the worked-out boxes; a
//                                             loaded block, unless forced, only has its boxes worked out again; 1.

// Stores the tick and the keyed boxes as the CTAP's record (an empty record is deleted) and clears the block's
// loaded flag. False when the store failed (reported by the store): the block then keeps its loaded flag.
[[nodiscard]] bool WriteInsurance(std::int32_t code, const InsuranceFigures& figures);
