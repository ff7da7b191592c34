#include "taxdata/PeriodPools.h"

#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "recordstore/kqhelpers.h"

namespace taxdata::periodpools {

namespace {
constexpr const char* kSource = "periodpools";
constexpr int kKeyBytes = 10;
}  // namespace

int RecordLength() { return recordstore::KnownRecordLength(kFileName); }

int KeyLength() { return recordstore::KnownKeyLength(kFileName); }

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    return recordstore::OpenKnownFile(fcb, GetDBPath(), kFileName, owner, mode, source, line, report);
}

void PutKey(char* at, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade) {
    std::memcpy(at, &periodId, 4);
    std::memcpy(at + 4, &code, 2);
    std::memcpy(at + 6, &trade, 4);
}

void SetKey(KQ_FCB* fcb, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade) {
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey(fcb->key, periodId, code, trade);
}

std::vector<FAC_ROW> PeriodRecordFields(PERIOD_DATA& p) {
    auto n = [](std::uint32_t id, void* var, std::uint32_t width) { return FAC_ROW{id, width, kFacNumber, var}; };
    auto t = [](std::uint32_t id, char* var, std::uint32_t width) { return FAC_ROW{id, width, kFacText, var}; };
    return {
        t(10, p.field_10, 4),   t(11, p.field_11, 6),    t(12, p.field_12, 6),     n(13, &p.field_13, 4),
        n(14, &p.field_14, 4),  n(15, &p.field_15, 1),   n(16, &p.last_yr, 1),     n(30, &p.field_30, 8),
        n(31, &p.field_31, 8),  n(32, &p.field_32, 8),   n(40, &p.field_40, 8),    n(41, &p.field_41, 8),
        n(42, &p.field_42, 8),  n(43, &p.field_43, 8),   n(50, &p.field_50, 8),    n(261, &p.field_261, 8),
        n(262, &p.field_262, 8), n(254, &p.field_254, 8), n(51, &p.field_51, 8),   n(263, &p.field_263, 8),
        n(264, &p.field_264, 8), n(265, &p.field_265, 4), n(52, &p.loss_bb, 8),    n(53, &p.field_53, 8),
        n(60, &p.field_60, 8),  n(61, &p.field_61, 8),   n(70, &p.field_70, 8),    n(71, &p.field_71, 8),
        n(72, &p.field_72, 8),  n(73, &p.field_73, 8),   n(74, &p.field_74, 8),    n(80, &p.field_80, 8),
        n(81, &p.field_81, 8),  n(82, &p.field_82, 8),   n(229, &p.field_229, 4),  n(90, &p.field_90, 8),
        n(91, &p.field_91, 8),  n(92, &p.field_92, 8),   n(93, &p.field_93, 8),    n(94, &p.field_94, 8),
        n(120, &p.pflag, 1),    n(127, &p.spflag, 1),    n(121, &p.field_121, 8),  n(122, &p.field_122, 8),
        n(126, &p.flags, 1),    n(95, &p.transitional_basis_kind, 2), n(96, &p.field_96, 8),
        n(98, &p.field_98, 8),  n(97, &p.field_97, 8),   n(75, &p.field_75, 8),    n(76, &p.field_76, 8),
        n(77, &p.field_77, 8),  n(78, &p.field_78, 8),   n(79, &p.field_79, 8),    n(300, &p.field_300, 8),
        n(226, &p.green_flag, 4), n(227, &p.field_227, 4), n(228, &p.field_228, 4), n(245, &p.aia_limit, 8),
        n(246, &p.aia_used, 8), n(247, &p.aia_limit_override, 4), n(248, &p.pooled_additions_at_100_percent, 8),
        n(249, &p.field_249, 1), n(17, &p.field_17, 4), n(18, &p.field_18, 4), n(45, &p.field_45, 1),
        n(46, &p.field_46, 8), n(47, &p.field_47, 1),
        FAC_ROW{},
    };
}

int StoreFields(KQ_FCB* fcb, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade, const FAC_ROW* rows,
                bool replace, const char* source, int line, recordstore::FieldRecord* done) {
    if (fcb == nullptr) {
        if (done != nullptr) *done = recordstore::FieldRecord::Unchanged;
        return kBsFileNotOpen;
    }
    SetKey(fcb, periodId, code, trade);
    return recordstore::StoreFieldsOrDelete(
        fcb, rows, kKeyBytes, replace, [&](char* record) { PutKey(record, periodId, code, trade); }, source, line,
        done);
}

namespace {

// Stores the given fields of a period's record (the list ends with an empty row), the others as they were.
int StorePeriodRecordFields(std::uint32_t periodId, const FAC_ROW* rows) {
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeNormal, kSource, __LINE__, 1);
    if (opened != kBsOk) return opened;
    const int status = StoreFields(fcb, periodId, kPeriodRecordCode, 0, rows, false, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 1);
    return status;
}

}  // namespace

int WriteImportedFields(std::uint32_t periodId, const ImportedPeriodFields& fields) {
    PERIOD_DATA p{};
    strncpy2(p.field_10, fields.office_prefix.c_str(), sizeof p.field_10);
    p.field_50 = fields.losses_brought_forward;
    p.field_261 = fields.losses_brought_forward_pre_2017;
    p.field_262 = fields.losses_brought_forward - fields.losses_brought_forward_pre_2017;
    p.field_70 = fields.act_paid;
    p.field_72 = fields.act_brought_forward;
    const bool associated = fields.associated_companies >= 0;
    p.field_13 = associated ? fields.associated_companies : 0;
    p.field_14 = p.field_13;
    // The rows of the full table that the import gives, and no other: the merge leaves the rest as stored.
    std::vector<FAC_ROW> rows;
    for (const FAC_ROW& row : PeriodRecordFields(p)) {
        const std::uint32_t id = row.field_id;
        if (id == 10 || id == 50 || id == 261 || id == 262 || id == 70 || id == 72 ||
            (associated && (id == 13 || id == 14)))
            rows.push_back(row);
    }
    rows.push_back(FAC_ROW{});
    return StorePeriodRecordFields(periodId, rows.data());
}

int ReadLossCarriedBack(std::uint32_t periodId, double* out) {
    *out = 0.0;
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeNormal, kSource, __LINE__, 0);
    if (opened == kBsFileNotFound) return kBsOk;
    if (opened != kBsOk) return opened;
    SetKey(fcb, periodId, kPeriodRecordCode, 0);
    int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) {
        const FAC_ROW rows[] = {FAC_ROW{53, 8, kFacNumber, out}, FAC_ROW{}};
        status = get_fac(rows, fcb, kKeyBytes);
    } else if (status == kBsKeyNotFound) {
        status = kBsOk;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

int WriteLossCarriedBack(std::uint32_t periodId, double value) {
    const FAC_ROW rows[] = {FAC_ROW{53, 8, kFacNumber, &value}, FAC_ROW{}};
    return StorePeriodRecordFields(periodId, rows);
}

int WriteGainsBeforeFirstApril2020(std::uint32_t periodId, double value) {
    PERIOD_DATA p{};
    p.field_46 = value;
    p.field_47 = 1;
    std::vector<FAC_ROW> rows;
    for (const FAC_ROW& row : PeriodRecordFields(p))
        if (row.field_id == 46 || row.field_id == 47) rows.push_back(row);
    rows.push_back(FAC_ROW{});
    return StorePeriodRecordFields(periodId, rows.data());
}

}  // namespace taxdata::periodpools
