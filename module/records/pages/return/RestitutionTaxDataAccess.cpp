/*
 * Reads and stores the two keyed amounts of restitution tax and works the tax out from them.
 * ReadRestitutionTax takes the stored amounts into a fresh block, has CalculateRestitutionTax
 * split the interest over the financial years and total the tax, then puts the block into the
 * CTAP's return record in memory. That block is raw bytes there, so it is changed as a copy and
 * set back whole. WriteRestitutionTax stores the amounts only and leaves the block in memory as it
 * was.
 */
#include "records/pages/return/RestitutionTaxDataAccess.h"

#include <cstring>

#include "records/client/CTAPAccessors.h"
#include "helpers/kqhelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/fac.h"
#include "sharedtypes/ctapdata.h"

namespace {

constexpr const char* kSource = "RestitutionTax";

// The record's two fields, over the given variables.
struct RestitutionMap {
    double interest = 0;
    double withheld = 0;
    // The empty last row ends the map.
    FAC_ROW rows[3] = {{12500, 8, kFacNumber, &interest}, {12501, 8, kFacNumber, &withheld}, {}};
    RestitutionMap() = default;
    // The rows point at this object's own members; a copy's rows would still point at the
    // original's.
    RestitutionMap(const RestitutionMap&) = delete;
    RestitutionMap& operator=(const RestitutionMap&) = delete;
};

// The interest falling in a financial year of `days` days out of the CTAP's `ctapDays`, in whole pounds.
double Apportioned(double interest, std::uint32_t days, long ctapDays) {
    // Interest of 10000 with 50 of 200 days gives 2500, on which TaxAt at 45 gives 1125. Each year
    // is rounded by itself, so the two shares need not add up exactly to the interest.
    return kqround(interest * (static_cast<double>(days) / static_cast<double>(ctapDays)), 0, 2);
}

// Restitution interest is charged at 45% whatever the financial year (CTA 2010 s357YW), not at the main rate.
constexpr double kRestitutionInterestRate = 45.0;

double TaxAt(double rate, double amount) { return kqround(rate / 100.0 * amount, 2, 2); }

}  // namespace

RestitutionTaxBlock RestitutionTaxBlockOf(const CT600Struct& r) {
    RestitutionTaxBlock block{};
    std::memcpy(&block, r.restitution_tax.data, sizeof block);
    return block;
}

void SetRestitutionTaxBlock(CT600Struct& r, const RestitutionTaxBlock& block) {
    std::memcpy(r.restitution_tax.data, &block, sizeof block);
}

void CalculateRestitutionTax(std::int32_t code, RestitutionTaxBlock& block) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* d = GetCTAPDataForCTAP(code);
    if (r == nullptr || d == nullptr) return;
    // Taken as it stands in the reconciliation, which must be worked out beforehand for K5 and K30
    // to be current.
    block.k5 = r->reconciliation.TaxPayable;
    // Both end days count, hence the 1: a CTAP from 1 to 31 January has 31 days. The test for days
    // above 0 below also guards the division.
    const long days = static_cast<long>(d->ctap_end.GetDay()) - static_cast<long>(d->ctap_start.GetDay()) + 1;
    if (d->fy_slices != nullptr && days > 0) {
        const FinancialYearSlice& first = d->fy_slices[0];
        if (first.days > 0) {
            block.year1 = d->fy1_year;
            block.interest1 = Apportioned(block.interest, first.days, days);
            block.rate1 = kRestitutionInterestRate;
            block.tax1 = TaxAt(block.rate1, block.interest1);
        }
        const FinancialYearSlice& second = d->fy_slices[1];
        if (d->fy2_year > 0 && second.days > 0) {
            block.year2 = d->fy2_year;
            block.interest2 = Apportioned(block.interest, second.days, days);
            block.rate2 = kRestitutionInterestRate;
            block.tax2 = TaxAt(block.rate2, block.interest2);
        }
    }
    block.k20 = block.tax1 + block.tax2;
    // Too much withheld is dropped, not cut to the total: 1200 against a K20 of 1125 makes K25 0
    // and K35 the full 1125.
    if (kqdoubcmp(block.k25, block.k20) > 0) block.k25 = 0;
    // With K5 5000, K20 1125 and K25 125, K30 is 6000 and K35 is 1000.
    block.k30 = block.k5 + block.k20 - block.k25;
    block.k35 = block.k20 - block.k25;
}

// Looks only at the block in memory, so the interest counts once ReadRestitutionTax has filled it.
bool HasRestitutionInterest(const CT600Struct* r) {
    if (r == nullptr) return false;
    return kqdoubcmp(RestitutionTaxBlockOf(*r).interest, 0.0) > 0;
}

int ReadRestitutionTax(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    if (!force && RestitutionTaxBlockOf(*r).loaded != 0) return 1;
    RestitutionTaxBlock block{};
    RestitutionMap map;
    // Without a readable record the block stays all zero but is still marked loaded, so only a
    // forced read tries again.
    if (ReadTypedPageRecord(kRestitutionTaxRecordType, code, 0, map.rows, kSource) == 0) {
        // Kept apart from K25, which the calculation may set to 0, so the amount as stored is not
        // lost.
        block.stored_interest = map.interest;
        block.stored_withheld = map.withheld;
        block.interest = map.interest;
        block.k25 = map.withheld;
        CalculateRestitutionTax(code, block);
    }
    block.has_interest = kqdoubcmp(block.interest, 0.0) > 0 ? 1 : 0;
    block.loaded = 1;
    SetRestitutionTaxBlock(*r, block);
    return 1;
}

bool WriteRestitutionTax(std::int32_t code, double interest, double withheld) {
    RestitutionMap map;
    map.interest = interest;
    map.withheld = withheld;
    return WriteTypedPageRecord(kRestitutionTaxRecordType, code, 0, map.rows, kSource) == 0;
}
