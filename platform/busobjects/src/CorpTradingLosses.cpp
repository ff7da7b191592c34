#include "busobjects/CorpTradingLosses.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "recordstore/btrieve.h"
#include "store.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"
#include "bustax/writeaccess.h"

namespace {

const busobjects::detail::Layout kLayout{
    kCorpTradingLossesFile, kCorpTradingLossesRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};
const busobjects::detail::Layout kReliefsLayout{
    kCorpTradingLossesReliefsFile, kCorpTradingLossesReliefsRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};

void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap, long trade) {
    const std::uint32_t words[4] = {client.client_no, period, std::uint32_t(ctap), std::uint32_t(trade)};
    std::memcpy(key, words, 16);
}

double Get(const unsigned char* r, int offset) {
    double v;
    std::memcpy(&v, r + offset, 8);
    return v;
}

void Put(unsigned char* r, int offset, double v) { std::memcpy(r + offset, &v, 8); }

double NotBelowZero(double v) { return v > 0 ? v : 0.0; }

// The records stored while a hold lives, by key: the losses record, and the reliefs record when one was stored.
struct HeldRecord {
    unsigned char losses[kCorpTradingLossesRecordLength] = {};
    bool has_reliefs = false;
    unsigned char reliefs[kCorpTradingLossesReliefsRecordLength] = {};
};

struct Holding {
    int depth = 0;
    std::uint64_t generation = 0;
    std::map<std::array<unsigned char, 16>, HeldRecord> records;
};

Holding& Held() {
    static Holding held;
    return held;
}

std::array<unsigned char, 16> KeyOf(const unsigned char* record) {
    std::array<unsigned char, 16> key{};
    std::memcpy(key.data(), record, key.size());
    return key;
}

}  // namespace

CCorpTradingLossesHold::CCorpTradingLossesHold() { ++Held().depth; }

CCorpTradingLossesHold::~CCorpTradingLossesHold() {
    if (!ended_) (void)Store();  // a store refused is reported by the record store
}

bool CCorpTradingLossesHold::Store() {
    if (ended_) return true;
    ended_ = true;
    Holding& held = Held();
    if (--held.depth > 0) return true;
    bool stored = true;
    for (const auto& [key, record] : held.records) {
        if (!busobjects::detail::StoreRecord(kLayout, record.losses, record.losses)) {
            stored = false;
            continue;
        }
        if (record.has_reliefs && !busobjects::detail::StoreRecord(kReliefsLayout, record.reliefs, record.reliefs))
            stored = false;
    }
    held.records.clear();
    ++held.generation;
    return stored;
}

std::uint64_t CorpTradingLossesHeldGeneration() { return Held().generation; }

CCorpTradingLosses::CCorpTradingLosses(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId)
    : client_(client), period_id_(periodId), ctap_no_(ctapNo), trade_id_(tradeId) {
    unsigned char key[16];
    PackKey(key, client, periodId, ctapNo, tradeId);
    // A record stored while a hold lives is read as stored.
    const Holding& held = Held();
    const auto kept = held.records.find(KeyOf(key));
    const HeldRecord* record = kept != held.records.end() ? &kept->second : nullptr;
    unsigned char x[kCorpTradingLossesReliefsRecordLength];
    if (record != nullptr && record->has_reliefs)
        DecodeReliefs(record->reliefs);
    else if (busobjects::detail::ReadRecord(kReliefsLayout, key, x))
        DecodeReliefs(x);
    unsigned char r[kCorpTradingLossesRecordLength];
    if (record != nullptr)
        DecodeLosses(record->losses);
    else if (busobjects::detail::ReadRecord(kLayout, key, r))
        DecodeLosses(r);
}

void CCorpTradingLosses::DecodeReliefs(const unsigned char* x) {
    reliefs_found_ = true;
    brought_back_ = Get(x, 16);
    carried_back_ = Get(x, 24);
    unavailable_ = Get(x, 32);
    against_investment_ = Get(x, 40);
    against_non_trade_ = Get(x, 48);
    bf_surrendered_ = Get(x, 56);
    bf_other_trades_ = Get(x, 64);
    used_override_pre_ = Get(x, 72);
    used_override_post_ = Get(x, 80);
    used_overridden_ = x[88] != 0;
    no_claim_ = x[89] != 0;
}

void CCorpTradingLosses::DecodeLosses(const unsigned char* r) {
    bf_ = Get(r, 16);
    bf_pre_ = Get(r, 24);
    bf_post_ = Get(r, 32);
    result_ = Get(r, 40);
    used_ = Get(r, 48);
    other_trades_ = Get(r, 56);
    total_profits_ = Get(r, 64);
    surrendered_ = Get(r, 72);
    cf_ = Get(r, 80);
    cf_pre_ = Get(r, 88);
    cf_post_ = Get(r, 96);
    cf_overridden_ = r[104] != 0;
    arising_ = Get(r, 112);
}

void CCorpTradingLosses::SetAmountToCarryForwardOverride(double total, double pre2017, double post2017) {
    cf_ = total;
    cf_pre_ = pre2017;
    cf_post_ = post2017;
    cf_overridden_ = true;
}

void CCorpTradingLosses::CalculateAmountToCarryForward(long start, long end) {
    if (cf_overridden_) return;
    // Brought forward: the utilised amount comes out of the part before 1 April 2017 first.
    double pre = NotBelowZero(bf_pre_), post = NotBelowZero(bf_post_);
    double used = NotBelowZero(std::min(used_, pre + post));
    const double fromPre = std::min(used, pre);
    pre -= fromPre;
    post = NotBelowZero(post - (used - fromPre));

    // The CTAP's own loss, less the reliefs taken from it.
    const double own = NotBelowZero(NotBelowZero(-result_) - NotBelowZero(other_trades_) -
                                    NotBelowZero(total_profits_) - NotBelowZero(surrendered_));
    switch (CBusinessTaxLegislation::GetLossesLegislationType(std::int32_t(start), std::int32_t(end))) {
        case 0:
            pre += own;
            break;
        case 1: {
            const long reform = taxdata::DayNumber(2017, 4, 1);
            const double days = double(end - start + 1);
            const double before = days > 0 ? double(reform - start) / days : 0.0;
            pre += own * before;
            post += own - own * before;
            break;
        }
        default:
            post += own;
            break;
    }
    cf_pre_ = pre;
    cf_post_ = post;
    cf_ = pre + post;
}

bool CCorpTradingLosses::EnsurePersisted() {
    if (!write_access()) return bustax::ReportNoWriteAccess("the trading losses", "CorpTradingLosses", __LINE__);
    unsigned char r[kCorpTradingLossesRecordLength] = {};
    PackKey(r, client_, period_id_, ctap_no_, trade_id_);
    Put(r, 16, bf_);
    Put(r, 24, bf_pre_);
    Put(r, 32, bf_post_);
    Put(r, 40, result_);
    Put(r, 48, used_);
    Put(r, 56, other_trades_);
    Put(r, 64, total_profits_);
    Put(r, 72, surrendered_);
    Put(r, 80, cf_);
    Put(r, 88, cf_pre_);
    Put(r, 96, cf_post_);
    r[104] = cf_overridden_ ? 1 : 0;
    Put(r, 112, arising_);
    const bool reliefs = reliefs_found_ || HasReliefs();
    unsigned char x[kCorpTradingLossesReliefsRecordLength] = {};
    if (reliefs) {
        PackKey(x, client_, period_id_, ctap_no_, trade_id_);
        Put(x, 16, brought_back_);
        Put(x, 24, carried_back_);
        Put(x, 32, unavailable_);
        Put(x, 40, against_investment_);
        Put(x, 48, against_non_trade_);
        Put(x, 56, bf_surrendered_);
        Put(x, 64, bf_other_trades_);
        Put(x, 72, used_override_pre_);
        Put(x, 80, used_override_post_);
        x[88] = used_overridden_ ? 1 : 0;
        x[89] = no_claim_ ? 1 : 0;
    }
    HeldRecord superseded;
    if (Holding& held = Held(); held.depth > 0 && recordstore::InWriteBatch()) {
        // A write batch takes the record as it comes (its roll-back undoes it, its journal holds it), with what was
        // kept of it.
        if (const auto kept = held.records.find(KeyOf(r)); kept != held.records.end()) {
            superseded = kept->second;
            held.records.erase(kept);
            ++held.generation;
        }
    } else if (held.depth > 0) {
        // Kept until the hold stores it; a reliefs record not stored now stays as it was.
        HeldRecord& record = held.records[KeyOf(r)];
        std::memcpy(record.losses, r, sizeof r);
        if (reliefs) {
            std::memcpy(record.reliefs, x, sizeof x);
            record.has_reliefs = true;
            reliefs_found_ = true;
        }
        ++held.generation;
        return true;
    }
    if (!busobjects::detail::StoreRecord(kLayout, r, r)) return false;
    if (!reliefs && superseded.has_reliefs)
        return busobjects::detail::StoreRecord(kReliefsLayout, superseded.reliefs, superseded.reliefs);
    if (!reliefs) return true;
    if (!busobjects::detail::StoreRecord(kReliefsLayout, x, x)) return false;
    reliefs_found_ = true;
    return true;
}

bool CCorpTradingLosses::HasReliefs() const {
    for (double v : {brought_back_, carried_back_, unavailable_, against_investment_, against_non_trade_,
                     bf_surrendered_, bf_other_trades_, used_override_pre_, used_override_post_})
        if (v != 0.0) return true;
    return used_overridden_ || no_claim_;
}
