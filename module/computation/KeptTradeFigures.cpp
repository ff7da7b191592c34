/*
 * Answers a sum over a client's trades from one process-wide map while four readings (the load's
 * epoch, the write generations of the trades and losses files, and that of held losses records)
 * stand as they did when the map was filled. Otherwise it runs the caller's work and keeps the
 * answer.
 */
#include "computation/KeptTradeFigures.h"

#include <map>
#include <tuple>

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"

bool TradeFigureKey::operator<(const TradeFigureKey& other) const {
    return std::tie(figure, client_kind, client_no, period_id, ctap_no, start, end) <
           std::tie(other.figure, other.client_kind, other.client_no, other.period_id, other.ctap_no, other.start,
                    other.end);
}

namespace {

struct Generations {
    std::uint64_t epoch = 0, trades = 0, losses = 0, held = 0;
    bool operator==(const Generations&) const = default;
};

Generations Now() {
    return Generations{recordstore::ValuesReadOnceEpoch(), recordstore::FileWriteGeneration(kMultipleTradeFile),
                       recordstore::FileWriteGeneration(kCorpTradingLossesFile), CorpTradingLossesHeldGeneration()};
}

struct Kept {
    Generations as_of;
    std::map<TradeFigureKey, double> figures;
};

Kept& KeptFigures() {
    static Kept kept;
    return kept;
}

}  // namespace

double KeptTradeFigure(const TradeFigureKey& key, const std::function<std::optional<double>()>& work) {
    Kept& kept = KeptFigures();
    if (!(kept.as_of == Now())) kept.figures.clear();
    if (const auto it = kept.figures.find(key); it != kept.figures.end()) return it->second;
    const std::optional<double> figure = work();
    if (!figure) return 0.0;
    // Read again after the work, because work that writes the losses file moves the readings: kept
    // under the earlier ones, its figure would be dropped at the next call.
    const Generations after = Now();
    if (after.epoch == 0 || recordstore::InWriteBatch()) return *figure;
    if (!(kept.as_of == after)) {
        kept.figures.clear();
        kept.as_of = after;
    }
    // The whole map is emptied at 1024 figures, which costs no more than working them out again.
    if (kept.figures.size() >= 1024) kept.figures.clear();
    kept.figures[key] = *figure;
    return *figure;
}
