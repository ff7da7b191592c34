// The buildings allowances of a company with several trades, kept trade by trade (kelvbtmt.kql).
#include <cstring>

#include "btba/btba010.h"
#include "totals_record.h"
#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "btba010";
// The four key words of 4 bytes fill offsets 0 to 15, so the figures start at 16. Figure n is a
// double at 16 + 8 * n, which puts the last, n = 11, at 104.
constexpr int kFirstFigure = 16;

// The segments are client, period, CTAP and trade, in that order, so the records of one CTAP lie
// together and btba010_read_trade_figures can read them as one run.
FileSpec TradeSpec() {
    return bustax::OneKeyFileSpec(kTradeBuildingsAllowancesRecordLength, {{0, 4, KeyType::Unsigned},
                                                                          {4, 4, KeyType::Unsigned},
                                                                          {8, 4, KeyType::Unsigned},
                                                                          {12, 4, KeyType::Unsigned}});
}

// The twelve figures in the order kelvbtba.kql keeps them.
double* Figure(BuildingsAllowanceFigures& f, int n) {
    // Storing, reading and adding up all go through this order, so moving an entry would put the
    // figures of records already kept under other names. The pointers lead into f itself, for
    // reading or writing, and n must be 0 to 11.
    double* const all[12] = {&f.industrial_allowances,
                             &f.industrial_charges,
                             &f.agricultural_allowances,
                             &f.agricultural_charges,
                             &f.renovation_allowance,
                             &f.renovation_improvements,
                             &f.structures_allowance,
                             &f.structures_qualifying_expenditure,
                             &f.industrial_wdv_brought_forward,
                             &f.industrial_wdv_carried_forward,
                             &f.agricultural_wdv_brought_forward,
                             &f.agricultural_wdv_carried_forward};
    return all[n];
}

void Put(unsigned char* r, int offset, double v) { std::memcpy(r + offset, &v, sizeof v); }

}  // namespace

// Writes one trade's record, replacing the one with the same key if there is one. Trade 0 is
// refused; TradeFigures takes it to mean the sum of the trades.
bool btba010_store_trade_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, std::uint32_t tradeId,
                                 const BuildingsAllowanceFigures& figures) {
    if (tradeId == 0 || ctapNo < 1 || ctapNo > 4) return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kTradeBuildingsAllowancesFile, TradeSpec(),
                                               kTradeBuildingsAllowancesKeyLength, kSource);
    if (fcb == nullptr) return false;
    unsigned char r[kTradeBuildingsAllowancesRecordLength] = {};
    const std::uint32_t key[4] = {clientNo, periodId, static_cast<std::uint32_t>(ctapNo), tradeId};
    std::memcpy(r, key, sizeof key);
    // Figure needs a set it may change, so the constant argument is copied.
    BuildingsAllowanceFigures f = figures;
    for (int n = 0; n < 12; ++n) Put(r, kFirstFigure + 8 * n, *Figure(f, n));
    std::memcpy(fcb->key, r, kTradeBuildingsAllowancesKeyLength);
    const int status = recordstore::UpdateOrInsert(
        fcb, [&](char*, bool) { std::memcpy(fcb->rec, r, sizeof r); }, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

std::vector<std::pair<std::uint32_t, BuildingsAllowanceFigures>> btba010_read_trade_figures(std::uint32_t clientNo,
                                                                                          std::uint32_t periodId,
                                                                                          int ctapNo) {
    std::vector<std::pair<std::uint32_t, BuildingsAllowanceFigures>> out;
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, kTradeBuildingsAllowancesRecordLength, kTradeBuildingsAllowancesKeyLength,
                         GetDBPath(0, nullptr, 0, 0), kTradeBuildingsAllowancesFile, owner, kBtModeReadOnly, kSource,
                         __LINE__, 0);
    if (status != kBsOk) return out;  // no file: no figures by trade (another failure is the record store's report)
    // Trade 0 is lower than the trades the store accepts, so the search lands on the CTAP's first
    // trade, or on a later key when it has none.
    const std::uint32_t key[4] = {clientNo, periodId, static_cast<std::uint32_t>(ctapNo), 0};
    std::memcpy(fcb->key, key, sizeof key);
    status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(fcb->rec);
        std::uint32_t words[4];
        std::memcpy(words, r, sizeof words);
        // The first record of another client, period or CTAP ends the run, since the keys come in
        // ascending order.
        if (words[0] != clientNo || words[1] != periodId || words[2] != static_cast<std::uint32_t>(ctapNo)) break;
        BuildingsAllowanceFigures f;
        for (int n = 0; n < 12; ++n) std::memcpy(Figure(f, n), r + kFirstFigure + 8 * n, 8);
        out.emplace_back(words[3], f);
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return out;
}

namespace {

// The trade's figures of the CTAP, or with trade 0 their sum; false when the CTAP keeps none by trade.
bool TradeFigures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, std::uint32_t tradeId,
                  BuildingsAllowanceFigures* out) {
    // A trade that is not among the CTAP's gives true with all figures 0, as the CTAP does keep
    // figures by trade. With 100 for trade 5 and 250 for trade 7, trade 0 gives 350, trade 7 gives
    // 250 and trade 9 gives 0.
    const auto trades = btba010_read_trade_figures(clientNo, periodId, ctapNo);
    *out = BuildingsAllowanceFigures{};
    if (trades.empty()) return false;
    for (auto [id, figures] : trades) {
        if (tradeId != 0 && id != tradeId) continue;
        for (int n = 0; n < 12; ++n) *Figure(*out, n) += *Figure(figures, n);
    }
    return true;
}

}  // namespace

int btba010_get_multitrade_totals(std::uint32_t clientNo, std::uint32_t periodId, const char*, int ctapNo,
                                  void* totals, std::uint32_t tradeId) {
    if (totals == nullptr) return 0;
    BuildingsAllowanceFigures f;
    if (!TradeFigures(clientNo, periodId, ctapNo, tradeId, &f)) {
        // The caller's buffer must hold kBtbaTotalsSize bytes; it is cleared here so that a return
        // of 0 leaves no old totals in it.
        std::memset(totals, 0, kBtbaTotalsSize);
        return 0;
    }
    btba::WriteTotalsRecord(f, static_cast<unsigned char*>(totals));
    return 1;
}

int btba010_get_multitrade_BPRA_improvements(std::uint32_t clientNo, std::uint32_t periodId, const char*, int ctapNo,
                                             void* record, std::uint32_t tradeId) {
    if (record == nullptr) return 0;
    unsigned char* r = static_cast<unsigned char*>(record);
    // Cleared before the lookup, so the record is all zeros on a return of 0 and, on 1, holds
    // zeros outside the one field set below.
    std::memset(r, 0, kBtbaRenovationSize);
    BuildingsAllowanceFigures f;
    if (!TradeFigures(clientNo, periodId, ctapNo, tradeId, &f)) return 0;
    // One field takes both renovation amounts: 400 of allowance and 150 on improvements are given
    // as 550.
    Put(r, kBtbaRenovationAllowance, f.renovation_allowance + f.renovation_improvements);
    return 1;
}
