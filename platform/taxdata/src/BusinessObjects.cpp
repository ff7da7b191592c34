#include "taxdata/BusinessObjects.h"

#include <cctype>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "bustax/writeaccess.h"
#include "companyinfo/CompanyDetails.h"

namespace {

constexpr const char* kSource = "BusinessObjects";
constexpr int kRecord = 64;
constexpr int kKey = 15;

struct Values {
    double rate = 0.0;
    char name[41] = {};
    std::uint8_t in_use = 0;
    std::uint8_t creative_industries_upgrade = 0;
    std::uint8_t above_the_line_ver3_upgrade = 0;
    std::uint8_t relief_allocation_warning_suppressed = 0;
};

// The losses deduction allowance of a CTAP: whether its loss-restriction warning is suppressed.
constexpr std::uint16_t kReliefAllocationType = 11;

// The fields of an object type; a record written before a field existed reads it as 0.
void Table(Values& v, std::uint16_t type, FAC_ROW (&rows)[4]) {
    for (FAC_ROW& row : rows) row = FAC_ROW{};
    if (type == 1) {
        rows[0] = {1, 8, kFacNumber, &v.rate};
    } else if (type == 2) {
        rows[0] = {1, 1, kFacNumber, &v.in_use};
        rows[1] = {2, 1, kFacNumber, &v.creative_industries_upgrade};
        rows[2] = {3, 1, kFacNumber, &v.above_the_line_ver3_upgrade};
    } else if (type == kReliefAllocationType) {
        rows[0] = {1, 1, kFacNumber, &v.relief_allocation_warning_suppressed};
    } else {
        rows[0] = {2, 41, kFacText, v.name};
    }
}

void PutKey(char* at, const PMCO_INT_REF& client, std::uint32_t period, std::uint32_t ctap, std::uint16_t type) {
    at[0] = static_cast<char>(client.kind);
    std::memcpy(at + 1, &client.client_no, 4);
    std::memcpy(at + 5, &period, 4);
    std::memcpy(at + 9, &ctap, 4);
    std::memcpy(at + 13, &type, 2);
}

FileSpec Spec() {
    return bustax::OneKeyFileSpec(kRecord, {{0, 1, KeyType::Unsigned},
                                            {1, 4, KeyType::Unsigned},
                                            {5, 4, KeyType::Unsigned},
                                            {9, 4, KeyType::Unsigned},
                                            {13, 2, KeyType::Unsigned}});
}

// The values of a record; empty when it is missing or cannot be read (`*sure` then false when given, unless the
// record is simply not there).
Values Read(const PMCO_INT_REF& client, std::uint32_t period, std::uint32_t ctap, std::uint16_t type,
            bool* sure = nullptr) {
    Values v;
    KQ_FCB* fcb = bustax::OpenDataFile(taxdata::bo::kStoreFile, kRecord, kKey, false, kSource);
    if (fcb == nullptr) {
        if (sure != nullptr) *sure = false;
        return v;
    }
    PutKey(fcb->key, client, period, ctap, type);
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) {
        FAC_ROW rows[4];
        Table(v, type, rows);
        get_fac(rows, fcb, kKey);
    } else if (status != kBsKeyNotFound && sure != nullptr) {
        *sure = false;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return v;
}

// The names of each client read since the values read once were last forgotten (ValuesReadOnceEpoch); a write of a
// client's name lines drops that client's, and a change to the company details file reads its registered name again.
struct NameCache {
    std::uint64_t epoch = 0;
    struct Names {
        BusinessNameLines lines;
        std::string full;                // the name as registered
        std::uint64_t details_generation = 0;  // of the company details file when `full` was read
    };
    std::map<std::pair<std::uint8_t, std::uint32_t>, Names> names;
};
// The cache's key of a client (copied out of the packed client key).
std::pair<std::uint8_t, std::uint32_t> NameKey(const PMCO_INT_REF& client) {
    const std::uint8_t kind = client.kind;
    const std::uint32_t number = client.client_no;
    return {kind, number};
}

NameCache& Names() {
    static NameCache cache;
    if (cache.epoch != recordstore::ValuesReadOnceEpoch()) {
        cache.names.clear();
        cache.epoch = recordstore::ValuesReadOnceEpoch();
    }
    return cache;
}

// The company's name as registered; empty when none is kept (`*sure` then false when the details could not be read).
std::string RegisteredName(const PMCO_INT_REF& client, bool* sure) {
    const std::optional<companyinfo::CompanyDetails> details = companyinfo::ReadCompanyDetails(client, sure);
    return details ? details->registered_name : std::string();
}

// Whether what was read may be kept: never what a write batch may still roll back, nor outside a load.
bool MayKeep(const NameCache& cache) { return cache.epoch != 0 && !recordstore::InWriteBatch(); }

bool IsNameType(std::uint16_t type) { return type == 3 || (type >= 5 && type <= 10); }

bool Write(const PMCO_INT_REF& client, std::uint32_t period, std::uint32_t ctap, std::uint16_t type, Values v) {
    if (IsNameType(type)) Names().names.erase(NameKey(client));
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(taxdata::bo::kStoreFile, Spec(), kKey, kSource);
    if (fcb == nullptr) return false;
    PutKey(fcb->key, client, period, ctap, type);
    FAC_ROW rows[4];
    Table(v, type, rows);
    // The record is written whole: the object's fields replace what it held.
    const int status = recordstore::UpdateOrInsert(
        fcb,
        [&](char* record, bool) {
            std::memset(record, 0, fcb->record_length);
            PutKey(record, client, period, ctap, type);
            insert_fac(fcb, rows, kKey);
        },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

}  // namespace

TRADING_PREFIX_TYPE CBusinessName::GetFullApPrefix() const {
    std::string text;
    for (char c : lines_.trading_prefix)
        if (c != ' ') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "0" || text == "tradingas") return TradingPrefix_TradingAs;
    if (text == "1" || text == "t/a") return TradingPrefix_TA;
    return TradingPrefix_None;
}

namespace taxdata::bo {

int CreateStore(bool replace) {
    Names().names.clear();
    return bustax::CreateDataFile(kStoreFile, Spec(), replace, kSource);
}

CExchangeRate GetExchangeRate(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap) {
    return CExchangeRate(Read(client, periodId, ctap, 1).rate, Read(client, periodId, ctap, 4).name);
}

bool SetExchangeRate(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap, double rate) {
    Values v;
    v.rate = rate;
    return Write(client, periodId, ctap, 1, v);
}

bool SetExchangeRateDefaultNote(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap,
                                const char* note) {
    Values v;
    strncpy2(v.name, note, sizeof v.name);
    return Write(client, periodId, ctap, 4, v);
}

CName GetName(const PMCO_INT_REF& client) {
    NameCache& cache = Names();
    const auto key = NameKey(client);
    const std::uint64_t details = recordstore::FileWriteGeneration(kCompanyDetailsFile);
    if (auto it = cache.names.find(key); it != cache.names.end()) {
        NameCache::Names& kept = it->second;
        if (kept.details_generation != details) {
            bool sure = true;
            std::string full = RegisteredName(client, &sure);
            if (!sure || !MayKeep(cache)) {
                BusinessNameLines lines = kept.lines;
                cache.names.erase(it);
                return CName(std::move(lines), std::move(full));
            }
            kept.full = std::move(full);
            kept.details_generation = details;
        }
        return CName(kept.lines, kept.full);
    }
    BusinessNameLines lines;
    bool sure = true;
    lines.name[0] = Read(client, 0, 0, 3, &sure).name;
    lines.name[1] = Read(client, 0, 0, 5, &sure).name;
    lines.name[2] = Read(client, 0, 0, 6, &sure).name;
    lines.trading_prefix = Read(client, 0, 0, 7, &sure).name;
    for (int i = 0; i < 3; ++i) lines.trade[i] = Read(client, 0, 0, static_cast<std::uint16_t>(8 + i), &sure).name;
    std::string full = RegisteredName(client, &sure);
    // Kept only when every line was read (or is not there).
    if (sure && MayKeep(cache)) cache.names[key] = {lines, full, details};
    return CName(std::move(lines), std::move(full));
}

std::optional<CCompanyBusinessName> GetCompanyBusinessName(const PMCO_INT_REF& client) {
    const std::optional<companyinfo::CompanyDetails> details = companyinfo::ReadCompanyDetails(client);
    const std::string business = GetName(client).GetBusinessName().GetText();
    if (!details && business.empty()) return std::nullopt;
    return details ? CCompanyBusinessName(details->registered_name, business, details->trading_name)
                   : CCompanyBusinessName({}, business, {});
}

bool SetBusinessNameLines(const PMCO_INT_REF& client, const BusinessNameLines& lines) {
    const std::string* texts[7] = {&lines.name[0], &lines.name[1], &lines.name[2], &lines.trading_prefix,
                                   &lines.trade[0], &lines.trade[1], &lines.trade[2]};
    const std::uint16_t types[7] = {3, 5, 6, 7, 8, 9, 10};
    bool ok = true;
    for (int i = 0; i < 7; ++i) {
        Values v;
        strncpy2(v.name, texts[i]->c_str(), sizeof v.name);
        ok = Write(client, 0, 0, types[i], v) && ok;
    }
    return ok;
}

bool SetBusinessName(const PMCO_INT_REF& client, const char* name) {
    Values v;
    strncpy2(v.name, name, sizeof v.name);
    return Write(client, 0, 0, 3, v);
}

CDataFlags GetDataFlags(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap) {
    const Values v = Read(client, periodId, ctap, 2);
    return CDataFlags(client, periodId, ctap, v.in_use != 0, v.creative_industries_upgrade != 0,
                      v.above_the_line_ver3_upgrade != 0);
}

bool GetSuppressReliefAllocationWarning(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap) {
    return Read(client, periodId, ctap, kReliefAllocationType).relief_allocation_warning_suppressed != 0;
}

bool SetSuppressReliefAllocationWarning(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap,
                                        bool suppress) {
    if (!write_access()) return bustax::ReportNoWriteAccess("the loss restriction warning", "BusinessObjects", __LINE__);
    Values v;
    v.relief_allocation_warning_suppressed = suppress ? 1 : 0;
    return Write(client, periodId, ctap, kReliefAllocationType, v);
}

}  // namespace taxdata::bo

bool CDataFlags::EnsurePersisted() {
    if (!write_access()) return bustax::ReportNoWriteAccess("the data flags", "BusinessObjects", __LINE__);
    Values v;
    v.in_use = in_use_ ? 1 : 0;
    v.creative_industries_upgrade = creative_industries_upgrade_ ? 1 : 0;
    v.above_the_line_ver3_upgrade = above_the_line_ver3_upgrade_ ? 1 : 0;
    return Write(client_, period_, ctap_, 2, v);
}
