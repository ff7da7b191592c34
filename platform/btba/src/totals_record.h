// The buildings allowance totals record (kBtbaTotalsSize bytes) as the module reads it, written from the figures of
// a company or of one of its trades.
#pragma once

#include <cstring>

#include "btba/btba010.h"

namespace btba {

inline void PutAmount(unsigned char* r, int offset, double v) { std::memcpy(r + offset, &v, sizeof v); }

inline void WriteTotalsRecord(const BuildingsAllowanceFigures& f, unsigned char* t) {
    std::memset(t, 0, kBtbaTotalsSize);
    PutAmount(t, kBtbaTotalsIndustrialCharges, f.industrial_charges);
    PutAmount(t, kBtbaTotalsIndustrialAllowances, f.industrial_allowances);
    PutAmount(t, kBtbaTotalsAgriculturalCharges, f.agricultural_charges);
    PutAmount(t, kBtbaTotalsAgriculturalAllowances, f.agricultural_allowances);
    PutAmount(t, kBtbaTotalsIndustrialAllowancesFirst, f.industrial_allowances);
    PutAmount(t, kBtbaTotalsAgriculturalAllowancesFirst, f.agricultural_allowances);
    PutAmount(t, kBtbaTotalsIndustrialWDVBroughtForward, f.industrial_wdv_brought_forward);
    PutAmount(t, kBtbaTotalsIndustrialWDVCarriedForward, f.industrial_wdv_carried_forward);
    PutAmount(t, kBtbaTotalsAgriculturalWDVBroughtForward, f.agricultural_wdv_brought_forward);
    PutAmount(t, kBtbaTotalsAgriculturalWDVCarriedForward, f.agricultural_wdv_carried_forward);
}

}  // namespace btba
