#include "records/pages/losses/ScheduleDVI.h"

#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/ct600struct.h"
#include "taxdata/CTAPEnumerationSupport.h"

ScheduleDVIRecord g_ScheduleDVIImage{};

namespace {

constexpr const char* kSource = "ScheduleDVIDataAccess";
constexpr std::uint16_t kRecordType = 210;
constexpr std::size_t kLoadedFlag = sizeof(ScheduleDVIRecord);
static_assert(sizeof(CT600Struct{}.schedule_d_case_6.data) == sizeof(ScheduleDVIRecord) + 1);

PerCTAPCache<ScheduleDVIRecord> g_caches;

ScheduleDVIRecord& W() { return g_ScheduleDVIImage; }

const FAC_ROW g_table[] = {
    {5700, 8, kFacNumber, &W().brought_forward},
    {5701, 8, kFacNumber, &W().carried_forward},
    {5702, 8, kFacNumber, &W().unavailable},
    {5703, 8, kFacNumber, &W().utilised},
    {5704, 1, kFacNumber, &W().utilised_given},
    {},
};

}  // namespace

const FAC_ROW* ScheduleDVIFieldTable() { return g_table; }

bool GetScheduleDVISection(std::int32_t code, ScheduleDVIRecord* out) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    std::memcpy(out, r->schedule_d_case_6.data, sizeof *out);
    return true;
}

bool SetScheduleDVISection(std::int32_t code, const ScheduleDVIRecord& in) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    std::memcpy(r->schedule_d_case_6.data, &in, sizeof in);
    return true;
}

bool IsScheduleDVILoaded(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr && r->schedule_d_case_6.data[kLoadedFlag] == 1;
}

namespace {

// The period's result of the CTAP's miscellaneous-income postings, each rounded: a loss negative.
double ScheduleDVIPeriodResult(std::int32_t code) {
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (master == nullptr) return 0.0;
    const auto ctap = static_cast<std::int32_t>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    double result = 0.0;
    for (const POSTING& posting : master->GetType1PostingsForCTAP(ctap)) result += BTSHFunctions::round(posting.amount);
    return result;
}

}  // namespace

double ScheduleDVIPeriodLoss(std::int32_t code) {
    const double result = ScheduleDVIPeriodResult(code);
    return kqdoubcmp(result, 0.0) <= 0 ? result : 0.0;
}

int ReadScheduleDVI(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    unsigned char* section = r->schedule_d_case_6.data;
    ScheduleDVIRecord* cache = g_caches.For(code);
    if (section[kLoadedFlag] != 1) {
        std::memset(section, 0, sizeof r->schedule_d_case_6.data);
        // A missing record reads as zeros: the figures still follow the postings and the previous CTAP.
        (void)ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
        if (cache != nullptr) *cache = W();
    } else if (cache != nullptr) {
        W() = *cache;
    }
    const ScheduleDVIRecord stored = W();
    ScheduleDVIRecord s{};
    std::memcpy(&s, section, sizeof s);
    s.brought_forward = stored.brought_forward;
    if (code != kCTAPCode1) {
        ScheduleDVIRecord previous{};
        if (GetScheduleDVISection(PreviousCTAPCode(code), &previous)) s.brought_forward = previous.carried_forward;
    }
    s.carried_forward = stored.carried_forward;
    s.unavailable = stored.unavailable;
    s.utilised_given = stored.utilised_given;
    const double result = ScheduleDVIPeriodResult(code);
    const double loss = kqdoubcmp(result, 0.0) <= 0 ? result : 0.0;
    // A period with other income sets the losses brought forward against it, as far as they go (the computation
    // takes them off the income): what it takes is not carried forward again.
    double worked = loss;
    if (kqdoubcmp(result, 0.0) > 0) {
        const double available = s.brought_forward - stored.unavailable;
        worked = kqdoubcmp(available, 0.0) > 0 ? (kqdoubcmp(result, available) < 0 ? result : available) : 0.0;
    }
    s.utilised = s.utilised_given != 0 ? stored.utilised : worked;
    double carried = s.brought_forward - s.unavailable - s.utilised;
    if (s.utilised_given != 0 && kqdoubcmp(loss, 0.0) < 0) carried -= loss;
    const bool storedPositive = kqdoubcmp(stored.carried_forward, 0.0) > 0;
    s.carried_forward = kqdoubcmp(carried, 0.0) > 0 ? carried : 0.0;
    std::memcpy(section, &s, sizeof s);
    // A carried-forward figure that the losses no longer support is cleared in the file at once.
    // (A failed store has been reported by the record store; the section keeps its figures either way.)
    if (kqdoubcmp(carried, 0.0) <= 0 && storedPositive) (void)WriteScheduleDVI(code);
    section[kLoadedFlag] = 1;
    return 1;
}

int WriteScheduleDVI(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    std::memcpy(&W(), r->schedule_d_case_6.data, sizeof W());
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    if (IsStored(op)) r->schedule_d_case_6.data[kLoadedFlag] = 0;
    return op == PageStore::Failed ? 0 : 1;
}

bool SaveScheduleDVIResults(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || r->schedule_d_case_6.data[kLoadedFlag] != 1) return true;
    ScheduleDVIRecord s{};
    std::memcpy(&s, r->schedule_d_case_6.data, sizeof s);
    // The stored record keeps its other figures; one that cannot be read is not written over.
    const int status = ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
    const bool found = status == kBsOk;
    if (!found && status != kBsKeyNotFound && status != kBsFileNotOpen && status != kBsFileNotFound) return false;
    // The first CTAP's losses brought forward are the record's own: a section that holds others was read before the
    // record last changed (a bring forward stored it since), and its figures are not stored over the record's.
    if (code == kCTAPCode1 && kqdoubcmp(W().brought_forward, s.brought_forward) != 0) return true;
    if (found ? kqdoubcmp(W().carried_forward, s.carried_forward) == 0 &&
                    kqdoubcmp(W().brought_forward, s.brought_forward) == 0
              : kqdoubcmp(s.brought_forward, 0.0) == 0 && kqdoubcmp(s.carried_forward, 0.0) == 0)
        return true;  // as stored, or nothing to keep
    W().brought_forward = s.brought_forward;
    W().carried_forward = s.carried_forward;
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    if (op == PageStore::Failed) return false;
    if (ScheduleDVIRecord* cache = g_caches.For(code)) {
        cache->brought_forward = s.brought_forward;
        cache->carried_forward = s.carried_forward;
    }
    return true;
}

void UnloadScheduleDVI(std::int32_t code) {
    if (CT600Struct* r = GetCT600StructForCTAP(code)) r->schedule_d_case_6.data[kLoadedFlag] = 0;
}
