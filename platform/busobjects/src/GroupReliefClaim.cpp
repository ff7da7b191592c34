#include "busobjects/GroupReliefClaim.h"

#include <algorithm>
#include <cstring>

#include "sharedtypes/bytes.h"
#include <stdexcept>

#include "store.h"

namespace Orba::Tax::DAL::Wrappers {

namespace {

const busobjects::detail::Layout kLayout{
    kGroupReliefClaimsFile, kGroupReliefClaimsRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};
static_assert(kGroupReliefClaimsKeyLength == 16);

constexpr int kKind = 16, kLineType = 17, kName = 20, kStart = 76, kEnd = 80, kReference = 84, kReferenceWidth = 16,
              kCurrentYear = 132, kBroughtForward = 140, kAmounts = 148;
static_assert(kAmounts + 16 * 8 + 4 == kGroupReliefClaimsRecordLength);
static_assert(kReferenceWidth == kGroupReliefReferencePartBytes + 1);
constexpr std::uint8_t kClaimLine = 1, kAnalysisLine = 2;

bool IsSet(double amount) { return amount > 0.005 || amount < -0.005; }


// A text field: at most `width` bytes kept (the caller's import refuses longer texts), read up to its first NUL.
void PutText(unsigned char* r, int at, int width, const std::string& text) {
    std::memcpy(r + at, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(width)));
}
std::string GetText(const unsigned char* r, int at, int width) {
    const char* p = reinterpret_cast<const char*>(r + at);
    return std::string(p, strnlen(p, static_cast<std::size_t>(width)));
}

struct CTAPKey {
    std::uint32_t words[4];
};

CTAPKey KeyOf(std::uint32_t client, std::uint32_t period, long ctapCode, std::uint32_t line = 0) {
    return CTAPKey{{client, period, static_cast<std::uint32_t>(ctapCode), line}};
}

// The line numbers of the CTAP's lines, of one kind or (kind 0) of all.
[[nodiscard]] bool LinesOf(std::uint32_t client, std::uint32_t period, long ctapCode, int kind,
                           std::vector<std::uint32_t>* lines) {
    const CTAPKey key = KeyOf(client, period, ctapCode);
    return busobjects::detail::ReadEachRecord(kLayout, key.words, 12, [&](const unsigned char* r) {
        if (kind == 0 || r[kKind] == kind) lines->push_back(le::Take<std::uint32_t>(r, 12));
    });
}

[[nodiscard]] bool RemoveLines(std::uint32_t client, std::uint32_t period, long ctapCode, int kind,
                               std::uint32_t* lastKept) {
    std::vector<std::uint32_t> all, ofKind;
    if (!LinesOf(client, period, ctapCode, 0, &all) || !LinesOf(client, period, ctapCode, kind, &ofKind))
        return false;
    *lastKept = 0;
    for (std::uint32_t n : all)
        if (std::find(ofKind.begin(), ofKind.end(), n) == ofKind.end()) *lastKept = std::max(*lastKept, n);
    for (std::uint32_t n : ofKind) {
        const CTAPKey key = KeyOf(client, period, ctapCode, n);
        if (!busobjects::detail::DeleteRecord(kLayout, key.words)) return false;
    }
    return true;
}

[[nodiscard]] bool AppendLines(std::uint32_t client, std::uint32_t period, long ctapCode, int kind,
                               const GroupReliefClaim::KindData& data, std::uint32_t* line) {
    unsigned char r[kGroupReliefClaimsRecordLength];
    const auto begin = [&](std::uint8_t type, const std::string& name) {
        std::memset(r, 0, sizeof r);
        const CTAPKey key = KeyOf(client, period, ctapCode, ++*line);
        std::memcpy(r, key.words, sizeof key.words);
        r[kKind] = static_cast<unsigned char>(kind);
        r[kLineType] = type;
        PutText(r, kName, kGroupReliefCompanyNameBytes, name);
    };
    for (const GroupReliefClaim::GroupReliefRow& row : data.rows) {
        begin(kClaimLine, row.companyName);
        le::Put<std::int32_t>(r, kStart, row.periodStart);
        le::Put<std::int32_t>(r, kEnd, row.periodEnd);
        const std::string* parts[3] = {&row.reference1, &row.reference2, &row.reference3};
        for (int i = 0; i < 3; ++i)
            PutText(r, kReference + i * kReferenceWidth, kGroupReliefReferencePartBytes, *parts[i]);
        le::Put<double>(r, kCurrentYear, row.currentYearAmount);
        le::Put<double>(r, kBroughtForward, row.broughtForwardAmount);
        if (!busobjects::detail::StoreRecord(kLayout, r, r)) return false;
    }
    for (const GroupReliefClaim::SurrenderDetailsRow& row : data.details) {
        begin(kAnalysisLine, row.companyName);
        for (std::size_t i = 0; i < row.amounts.size(); ++i)
            le::Put<double>(r, kAmounts + static_cast<int>(i) * 8, row.amounts[i]);
        if (!busobjects::detail::StoreRecord(kLayout, r, r)) return false;
    }
    return true;
}

}  // namespace

GroupReliefClaim::GroupReliefClaim(const PMCO_INT_REF& client, std::uint32_t periodId, long ctapCode,
                                   const IDALConnect&) {
    const CTAPKey key = KeyOf(client.client_no, periodId, ctapCode);
    const bool read = busobjects::detail::ReadEachRecord(kLayout, key.words, 12, [&](const unsigned char* r) {
        const int kind = r[kKind];
        if (kind < Claim || kind > EUFTSurrender) return;  // not a kind this version keeps
        KindData& data = kinds_[static_cast<GroupReliefType>(kind)];
        if (r[kLineType] == kClaimLine) {
            GroupReliefRow row;
            row.companyName = GetText(r, kName, kGroupReliefCompanyNameBytes);
            row.periodStart = le::Take<std::int32_t>(r, kStart);
            row.periodEnd = le::Take<std::int32_t>(r, kEnd);
            row.reference1 = GetText(r, kReference, kGroupReliefReferencePartBytes);
            row.reference2 = GetText(r, kReference + kReferenceWidth, kGroupReliefReferencePartBytes);
            row.reference3 = GetText(r, kReference + 2 * kReferenceWidth, kGroupReliefReferencePartBytes);
            row.currentYearAmount = le::Take<double>(r, kCurrentYear);
            row.broughtForwardAmount = le::Take<double>(r, kBroughtForward);
            data.rows.push_back(std::move(row));
        } else if (r[kLineType] == kAnalysisLine) {
            SurrenderDetailsRow row;
            row.companyName = GetText(r, kName, kGroupReliefCompanyNameBytes);
            for (std::size_t i = 0; i < row.amounts.size(); ++i)
                row.amounts[i] = le::Take<double>(r, kAmounts + static_cast<int>(i) * 8);
            data.details.push_back(std::move(row));
        }
    });
    if (!read) throw std::runtime_error("the group relief claims could not be read");
}

const GroupReliefClaim::KindData* GroupReliefClaim::Find(GroupReliefType type) const {
    const auto it = kinds_.find(type);
    return it != kinds_.end() ? &it->second : nullptr;
}

std::pair<bool, bool> GroupReliefClaim::GetGroupReliefDataFlags(GroupReliefType type) const {
    std::pair<bool, bool> flags{false, false};
    const KindData* data = Find(type);
    if (data == nullptr) return flags;
    for (const GroupReliefRow& row : data->rows) {
        flags.first = flags.first || IsSet(row.currentYearAmount);
        flags.second = flags.second || IsSet(row.broughtForwardAmount);
    }
    return flags;
}

std::vector<GroupReliefClaim::GroupReliefRow> GroupReliefClaim::GetGroupReliefTable(GroupReliefType type) const {
    const KindData* data = Find(type);
    return data != nullptr ? data->rows : std::vector<GroupReliefRow>{};
}

std::pair<double, double> GroupReliefClaim::GetGroupReliefTotals(GroupReliefType type) const {
    std::pair<double, double> totals{0.0, 0.0};
    if (const KindData* data = Find(type))
        for (const GroupReliefRow& row : data->rows) {
            totals.first += row.currentYearAmount;
            totals.second += row.broughtForwardAmount;
        }
    return totals;
}

std::vector<GroupReliefClaim::SurrenderDetailsRow> GroupReliefClaim::GetSurrenderDetailsTable(
    GroupReliefType type) const {
    const KindData* data = Find(type);
    return data != nullptr ? data->details : std::vector<SurrenderDetailsRow>{};
}

GroupReliefClaim::SurrenderDetailsRow GroupReliefClaim::GetSurrenderDetailsTotals(GroupReliefType type) const {
    SurrenderDetailsRow totals;
    if (const KindData* data = Find(type))
        for (const SurrenderDetailsRow& row : data->details)
            for (std::size_t i = 0; i < totals.amounts.size(); ++i) totals.amounts[i] += row.amounts[i];
    return totals;
}

bool GroupReliefClaim::Store(std::uint32_t clientNo, std::uint32_t periodId, long ctapCode, GroupReliefType type,
                             KindData data) {
    std::uint32_t line = 0;
    return RemoveLines(clientNo, periodId, ctapCode, type, &line) &&
           AppendLines(clientNo, periodId, ctapCode, type, data, &line);
}

bool GroupReliefClaim::StoreCTAP(std::uint32_t clientNo, std::uint32_t periodId, long ctapCode,
                                 const std::map<GroupReliefType, KindData>& kinds) {
    std::uint32_t line = 0;
    if (!RemoveLines(clientNo, periodId, ctapCode, 0, &line)) return false;
    line = 0;
    for (const auto& [type, data] : kinds)
        if (!AppendLines(clientNo, periodId, ctapCode, type, data, &line)) return false;
    return true;
}

void GroupReliefClaim::Forget() {
    std::vector<CTAPKey> keys;
    const CTAPKey first{{0, 0, 0, 0}};
    busobjects::detail::ForEachRecord(kLayout, first.words, 0, [&](const unsigned char* r) {
        CTAPKey key{};
        std::memcpy(key.words, r, sizeof key.words);
        keys.push_back(key);
    });
    for (const CTAPKey& key : keys) static_cast<void>(busobjects::detail::DeleteRecord(kLayout, key.words));  // best effort: a test's clean-up
}

}  // namespace Orba::Tax::DAL::Wrappers
