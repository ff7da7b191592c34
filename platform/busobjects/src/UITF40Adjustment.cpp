#include "busobjects/UITF40Adjustment.h"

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

CUITF40AdjustmentCTAP* CUITF40AdjustmentCTax::GetCTAP(std::int32_t periodId, std::int32_t code) const {
    for (const auto& p : periods_)
        if (p->GetId() == periodId) return p->FindCTAP(code);
    return nullptr;
}
