#include "busobjects/PeriodData.h"

#include <cstring>

#include "store.h"

namespace {

const busobjects::detail::Layout kLayout{kPeriodDataFile, kPeriodDataRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};

void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap, long trade) {
    const std::uint32_t words[4] = {client.client_no, period, std::uint32_t(ctap), std::uint32_t(trade)};
    std::memcpy(key, words, 16);
}

}  // namespace

CPeriodData::CPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId, bool singleCTAP)
    : client_(client), period_id_(periodId), ctap_no_(ctapNo), trade_id_(tradeId), single_ctap_(singleCTAP) {
    unsigned char key[16];
    unsigned char r[kPeriodDataRecordLength];
    PackKey(key, client, periodId, ctapNo, tradeId);
    if (!busobjects::detail::ReadRecord(kLayout, key, r)) return;
    std::memcpy(&charges_bf_, r + 16, 8);
    std::memcpy(&charges_cf_, r + 24, 8);
    std::memcpy(&loss_bb_, r + 33, 8);
}

bool CPeriodData::EnsurePersisted() {
    unsigned char r[kPeriodDataRecordLength] = {};
    PackKey(r, client_, period_id_, ctap_no_, trade_id_);
    std::memcpy(r + 16, &charges_bf_, 8);
    std::memcpy(r + 24, &charges_cf_, 8);
    r[32] = single_ctap_ ? 1 : 0;
    std::memcpy(r + 33, &loss_bb_, 8);
    return busobjects::detail::StoreRecord(kLayout, r, r);
}

CPeriodData GetPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId,
                          bool singleCTAP) {
    return CPeriodData(client, periodId, ctapNo, tradeId, singleCTAP);
}
