#include "records/pages/losses/InsuranceDataAccess.h"

#include <cstring>

#include "records/client/CTAPAccessors.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "InsuranceDataAccess.cpp";

// Where the block keeps its figures.
constexpr std::size_t kDeclarationAt = 0;
constexpr std::size_t kBoxesAt = 4;  // D1 to D16, 8 bytes each
constexpr std::size_t kHasDataAt = 132;
constexpr std::size_t kLoadedAt = 133;
static_assert(sizeof(CT600Struct::insurance.data) == kLoadedAt + 1);

// The record's fields (3600 the tick, 3601 to 3616 boxes D1 to D16) over a set of figures.
struct InsuranceMap {
    explicit InsuranceMap(InsuranceFigures& f) {
        rows[0] = {3600, 4, kFacNumber, &f.declaration};
        for (int box = 1; box <= 16; ++box) rows[box] = {static_cast<std::uint32_t>(3600 + box), 8, kFacNumber, &f.d[box]};
        rows[17] = FAC_ROW{};
    }
    InsuranceMap(const InsuranceMap&) = delete;
    InsuranceMap& operator=(const InsuranceMap&) = delete;
    FAC_ROW rows[18];
};

// The boxes the person keys (D13 too: it is stored, and worked out again on reading).
constexpr int kKeyedBoxes[] = {1, 2, 4, 5, 7, 8, 10, 11, 12, 13, 14};

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

}  // namespace

InsuranceFigures InsuranceOf(const CT600Struct& r) {
    InsuranceFigures f;
    const unsigned char* b = r.insurance.data;
    std::memcpy(&f.declaration, b + kDeclarationAt, sizeof f.declaration);
    std::memcpy(&f.d[1], b + kBoxesAt, 16 * sizeof(double));
    f.has_data = b[kHasDataAt];
    f.loaded = b[kLoadedAt];
    return f;
}

void SetInsurance(CT600Struct& r, const InsuranceFigures& f) {
    unsigned char* b = r.insurance.data;
    std::memcpy(b + kDeclarationAt, &f.declaration, sizeof f.declaration);
    std::memcpy(b + kBoxesAt, &f.d[1], 16 * sizeof(double));
    b[kHasDataAt] = f.has_data;
    b[kLoadedAt] = f.loaded;
}

double InsuranceD13(double x, double d9) {
    if (kqdoubcmp(x, 0.0) < 0 || kqdoubcmp(d9, 0.0) < 0) return 0.0;
    return kqdoubcmp(x, d9) <= 0 ? x : d9;
}

void WorkOutInsuranceBoxes(InsuranceFigures& f) {
    double* d = f.d;
    d[3] = d[1] + d[2];
    d[6] = d[4] + d[5];
    d[9] = d[6] + d[7] + d[8];
    d[13] = InsuranceD13(d[2] + d[10] - d[11] - d[12], d[9]);
    d[15] = d[13] + d[14];
    d[16] = kqdoubcmp(d[15], d[3]) <= 0 ? d[3] - d[15] : 0.0;
}

int ReadInsurance(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    InsuranceFigures stored;
    if (!force && r->insurance.data[kLoadedAt] != 0) {
        // The block holds what was last read or stored: only the worked-out boxes are worked out again.
        stored = InsuranceOf(*r);
    } else {
        InsuranceMap map(stored);
        // A record that cannot be read has been reported by the store and reads as an empty page.
        if (ReadPageRecord(kInsuranceRecordType, code, 0, map.rows, kSource) != kBsOk) stored = InsuranceFigures{};
    }
    InsuranceFigures f;
    f.declaration = stored.declaration;
    for (int box : kKeyedBoxes) f.d[box] = stored.d[box];
    f.loaded = 1;
    f.has_data = f.declaration != 0 ? 1 : 0;
    WorkOutInsuranceBoxes(f);
    for (int box : {3, 6, 9, 13, 15, 16})
        if (NonZero(f.d[box])) f.has_data = 1;
    SetInsurance(*r, f);
    return 1;
}

bool WriteInsurance(std::int32_t code, const InsuranceFigures& figures) {
    InsuranceFigures copy = figures;
    InsuranceMap map(copy);
    const PageStore op = WritePageRecord(kInsuranceRecordType, code, 0, map.rows, kSource);
    if (op == PageStore::Failed) return false;
    if (CT600Struct* r = GetCT600StructForCTAP(code); r != nullptr && IsStored(op)) r->insurance.data[kLoadedAt] = 0;
    return true;
}
