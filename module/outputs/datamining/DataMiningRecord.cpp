#include "outputs/datamining/DataMiningRecord.h"

#include <vector>

#include "bustax/paths.h"
#include "recordstore/kqhelpers.h"

namespace {

// One field of the summary: its offset and width; texts are the two reason fields.
struct SummaryField {
    std::uint32_t offset;
    std::uint32_t width;
};

// Every field of the summary in order of offset: each is a field of the tagged part whose id is its offset + 1.
std::vector<SummaryField> SummaryFields() {
    std::vector<SummaryField> f;
    f.push_back({0, 4});
    for (std::uint32_t o = 4; o <= 13; ++o) f.push_back({o, 1});
    f.push_back({14, 81});
    f.push_back({95, 81});
    for (std::uint32_t o = 176; o <= 189; ++o) f.push_back({o, 1});
    for (std::uint32_t o = 190; o <= 406; o += 8) f.push_back({o, 8});
    for (std::uint32_t o = 414; o <= 426; o += 4) f.push_back({o, 4});
    for (std::uint32_t o = 430; o <= 494; o += 8) f.push_back({o, 8});
    f.push_back({502, 4});
    for (std::uint32_t o = 506; o <= 922; o += 8) f.push_back({o, 8});
    for (std::uint32_t o = 930; o <= 933; ++o) f.push_back({o, 1});
    f.push_back({934, 4});
    f.push_back({938, 1});
    for (std::uint32_t o = 939; o < kDataMiningSummarySize; o += 8) f.push_back({o, 8});
    return f;
}

const FAC_ROW* SummaryFieldTable() {
    static const std::vector<FAC_ROW> table = [] {
        std::vector<FAC_ROW> rows;
        for (const SummaryField& s : SummaryFields()) {
            FAC_ROW row;
            row.field_id = s.offset + 1;
            row.width = s.width;
            row.kind = (s.offset == dm::kNoAccountsReason || s.offset == dm::kNoComputationsReason) ? kFacText
                                                                                                   : kFacNumber;
            // The rows of a file specification give each variable as its offset within the summary.
            row.var = reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.offset));
            rows.push_back(row);
        }
        rows.push_back(FAC_ROW{});
        return rows;
    }();
    return table.data();
}

}  // namespace

void DVAR1460_CTTOTS_TLD::PutText(std::size_t offset, const char* text) {
    strncpy2(reinterpret_cast<char*>(bytes + offset), text, static_cast<int>(dm::kReasonTextWidth));
}

template <>
const XFA_FILESPEC& xfa_get_filespec<DVAR1460_REC>() {
    static const XFA_FILESPEC spec{"dvar1460.kql", sizeof(DVAR1460_REC), sizeof(DVAR1460_KEYBUF),
                                   static_cast<std::uint16_t>(offsetof(DVAR1460_REC, data)), SummaryFieldTable()};
    return spec;
}

DataMiningTable::DataMiningTable() : XFA_TPLATE(GetDBPath(), nullptr, owner, nullptr, nullptr, nullptr, kBtModeNormal) {}

bool DataMiningTable::SetKey(std::uint32_t clientNo, std::uint32_t date) {
    char* key = key_pointer();
    if (key == nullptr) return false;  // the table is not open: there is no key buffer
    DVAR1460_KEYBUF k{};
    k.kind = kDataMiningRecordKind;
    k.client_kind = kClientKindCompany;
    k.client_no = clientNo;
    k.date = date;
    k.zero = 0;
    std::memcpy(key, &k, sizeof k);
    return true;
}

bool DataMiningTable::Exists(std::uint32_t clientNo, std::uint32_t date) {
    return SetKey(clientNo, date) && fa_get(kBtGetEqual + kBtKeyOnly, 0, 0) == kBsOk;
}
