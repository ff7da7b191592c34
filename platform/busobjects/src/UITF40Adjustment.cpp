/*
 * Spreads a UITF 40 adjustment over the CTAPs of a client's accounting periods. Periods and their
 * CTAPs are added first, Populate then settles the amount and picks up stored adjustments, and
 * Compute shares the amount out in the order in which they were added. The total and the figures
 * of single CTAPs lie in one file under different keys.
 */
#include "busobjects/UITF40Adjustment.h"

#include <algorithm>

#include "figures.h"
#include "recordstore/kqhelpers.h"

// The period owns the CTAP. The returned pointer stays valid as more are added, because the vector
// moves only the owning pointers.
CUITF40AdjustmentCTAP* CUITF40AdjustmentAccountPeriod::AddCTAP(int number, std::int32_t code, std::uint32_t value,
                                                               long start, long end, int band) {
    ctaps_.push_back(std::make_unique<CUITF40AdjustmentCTAP>(number, code, value, start, end, band));
    return ctaps_.back().get();
}

CUITF40AdjustmentCTAP* CUITF40AdjustmentAccountPeriod::FindCTAP(std::int32_t code) const {
    for (const auto& c : ctaps_)
        if (c->GetCode() == code) return c.get();
    return nullptr;
}

CUITF40AdjustmentAccountPeriod* CUITF40AdjustmentCTax::AddAccountPeriod(std::int32_t id, int sequence, long start,
                                                                        long end, int actual) {
    periods_.push_back(std::make_unique<CUITF40AdjustmentAccountPeriod>(id, sequence, start, end, actual));
    return periods_.back().get();
}

// Only the first period with this id is searched; if it lacks the code, the answer is null.
CUITF40AdjustmentCTAP* CUITF40AdjustmentCTax::GetCTAP(std::int32_t periodId, std::int32_t code) const {
    for (const auto& p : periods_)
        if (p->GetId() == periodId) return p->FindCTAP(code);
    return nullptr;
}

namespace {

// Period 0 with code 0 is the key of the client's whole adjustment; other values name one CTAP's
// own figure.
busobjects::detail::FiguresKey AdjustmentKey(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code) {
    return busobjects::detail::FiguresKey{{clientNo, periodId, static_cast<std::uint32_t>(code), 0}, 3};
}

}  // namespace

bool CUITF40AdjustmentCTax::StoreAdjustment(std::uint32_t clientNo, double amount) {
    return busobjects::detail::StoreFigures(kUITF40File, kUITF40RecordLength, AdjustmentKey(clientNo, 0, 0), &amount, 1);
}

bool CUITF40AdjustmentCTax::StoreCTAPAdjustment(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                                                double amount) {
    return busobjects::detail::StoreFigures(kUITF40File, kUITF40RecordLength, AdjustmentKey(clientNo, periodId, code),
                                            &amount, 1);
}

// A base_ other than zero takes precedence over the stored total. The result tells whether any
// record was found, so it can be false although base_ supplied an amount.
bool CUITF40AdjustmentCTax::Populate() {
    double stored = 0;
    const bool found =
        busobjects::detail::ReadFigures(kUITF40File, kUITF40RecordLength, AdjustmentKey(client_.client_no, 0, 0),
                                        &stored, 1);
    amount_ = kqdoubcmp(base_, 0.0) != 0 ? base_ : stored;
    bool any = found;
    for (const auto& period : periods_) {
        if (period->GetId() < 0) continue;  // a computed period has nothing stored
        for (const auto& ctap : period->GetCTAPs()) {
            double own = 0;
            if (busobjects::detail::ReadFigures(
                    kUITF40File, kUITF40RecordLength,
                    AdjustmentKey(client_.client_no, static_cast<std::uint32_t>(period->GetId()), ctap->GetCode()),
                    &own, 1)) {
                ctap->SetAdjustedAdjustment(own);
                any = true;
            }
        }
    }
    return any;
}

// Relies on amount_ as Populate left it. Only CTAPs with a band above 0 take part, and their
// earlier computed figures are cleared first, so a repeated run starts afresh.
void CUITF40AdjustmentCTax::Compute() {
    std::vector<CUITF40AdjustmentCTAP*> spread;
    for (const auto& period : periods_)
        for (const auto& ctap : period->GetCTAPs())
            if (ctap->GetBand() > 0) {
                ctap->SetComputedAdjustment(0);
                spread.push_back(ctap.get());
            }
    if (spread.empty() || kqdoubcmp(amount_, 0.0) == 0) return;

    // A negative adjustment is not spread: the first CTAP takes all of it.
    if (amount_ < 0) {
        spread.front()->SetComputedAdjustment(amount_);
        return;
    }
    const double third = amount_ / 3.0;
    double left = amount_;
    for (std::size_t i = 0; i < spread.size(); ++i) {
        CUITF40AdjustmentCTAP* ctap = spread[i];
        // The last CTAP, or the first one in band 4 or above, takes all that is left; those after
        // it keep 0.
        const bool last = i + 1 == spread.size() || ctap->GetBand() >= 4;
        double charge = 0;
        if (last) {
            charge = left;
        } else {
            const double sixth = ctap->HasProfit() ? ctap->GetProfit() / 6.0 : 0.0;
            // The least of the remainder, a third of the amount and a sixth of the profit. For
            // 9000 with profits of 12000 and 30000, the first CTAP takes 2000, the second 3000,
            // and the last is left with 4000.
            charge = std::min({left, third, sixth});
            if (charge < 0) charge = 0;
        }
        charge = kqround(charge, 2, 0);
        ctap->SetComputedAdjustment(charge);
        // Deducts the adjustment the CTAP reports after being set, not the charge itself.
        left -= ctap->GetAdjustment();
        if (left < 0) left = 0;
        if (last) break;
    }
}
