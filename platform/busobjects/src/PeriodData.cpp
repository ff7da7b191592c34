/*
 * Loads and stores the capital-allowance figures of one client, period, CTAP and trade, and works
 * out what the general, motor and special pools carry forward. Two records under one key are
 * joined into a single byte image; the constructor and EnsurePersisted copy members from and to
 * fixed offsets in it, so the two must change together. The constructor reads at once, and the
 * carry-forward methods then work from the members alone. Changed figures reach the records
 * through EnsurePersisted.
 */
#include "busobjects/PeriodData.h"

#include <cstring>
#include <iterator>

#include "store.h"
#include "bustax/writeaccess.h"
#include "recordstore/kqhelpers.h"

namespace {

const busobjects::detail::Layout kLayout{kPeriodDataFile, kPeriodDataRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};
const busobjects::detail::Layout kPoolsLayout{kPeriodPoolsDataFile, kPeriodPoolsDataRecordLength, {0, 4, 8, 12},
                                              {4, 4, 4, 4}, 4};

// The object is worked on as one image: the period data record's 48 bytes, then the pools record after its key.
constexpr int kKeyLength = kPeriodDataKeyLength;
// One packed key serves both records and the joined image holds it once, hence the subtraction
// below: 48 + 368 - 16 = 400 bytes.
static_assert(kPeriodPoolsDataKeyLength == kKeyLength);
constexpr int kImageLength = kPeriodDataRecordLength + kPeriodPoolsDataRecordLength - kKeyLength;

// Where the pool blocks and the flags lie in the record (see the header).
constexpr int kGeneralPoolAt = 48;
constexpr int kMotorPoolAt = 192;
constexpr int kSpecialPoolAt = 240;
constexpr int kPooled100At = 368;
constexpr int kGpMergeAt = 376;
constexpr int kMpMergeAt = 380;
constexpr int kOverrideAt = 384;
constexpr int kBytesAt = 388;  // nine one-byte flags in the order of the header
static_assert(kImageLength == kBytesAt + 12, "the image ends with the flag bytes and their reserve");

// Fills the 16 key bytes that both layouts describe as four parts at 0, 4, 8 and 12. The trade
// number has to fit in 32 bits.
void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap, long trade) {
    const std::uint32_t words[4] = {client.client_no, period, std::uint32_t(ctap), std::uint32_t(trade)};
    std::memcpy(key, words, 16);
}

// A pool block is a run of doubles with nothing between them, so it moves as one run of bytes.
template <class Block>
void Take(Block& block, const unsigned char* r, int at) {
    static_assert(sizeof(Block) % sizeof(double) == 0);
    std::memcpy(&block, r + at, sizeof block);
}
template <class Block>
void Put(unsigned char* r, int at, const Block& block) {
    std::memcpy(r + at, &block, sizeof block);
}

bool Closed(char lastYear, bool balancingAdjustmentMade) { return lastYear != 0 || balancingAdjustmentMade; }

// A closed pool, or one whose deductions outrun its value, carries nothing forward. The wda comes
// off after that test: a total of 1000 with a wda of 180 leaves 820, while a total of -50 gives 0.
double CarriedForward(double total, double wda, bool closed) {
    if (closed || total < 0) return 0.0;
    return total - wda;
}

}  // namespace

CPeriodData::CPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId, bool singleCTAP)
    : client_(client), period_id_(periodId), ctap_no_(ctapNo), trade_id_(tradeId), single_ctap_(singleCTAP) {
    static_assert(sizeof(GeneralPool) == kMotorPoolAt - kGeneralPoolAt && sizeof(MotorPool) == kSpecialPoolAt - kMotorPoolAt &&
                      sizeof(SpecialPool) == kPooled100At - kSpecialPoolAt,
                  "the pool blocks fill their places in the record exactly");
    unsigned char key[kKeyLength];
    // Zeroed so that the pool part of the image loads as zeros when the period record exists
    // without a pools record.
    unsigned char r[kImageLength] = {};
    unsigned char pools[kPeriodPoolsDataRecordLength];
    PackKey(key, client, periodId, ctapNo, tradeId);
    const bool found = busobjects::detail::ReadRecord(kLayout, key, r);
    const bool poolsFound = busobjects::detail::ReadRecord(kPoolsLayout, key, pools);
    // With neither record stored, the members keep their initial values.
    if (!found && !poolsFound) return;
    // The pools record's own key is skipped: its bytes from 16 on land at 48 in the image.
    if (poolsFound)
        std::memcpy(r + kPeriodDataRecordLength, pools + kKeyLength, kPeriodPoolsDataRecordLength - kKeyLength);
    std::memcpy(&charges_bf_, r + 16, 8);
    std::memcpy(&charges_cf_, r + 24, 8);
    // Byte 32 holds the single-CTAP mark, so this double starts at the odd offset 33 and has to be
    // moved by memcpy. The mark is not loaded: single_ctap_ keeps the constructor's argument.
    std::memcpy(&loss_bb_, r + 33, 8);
    Take(Gp_, r, kGeneralPoolAt);
    Take(Mp_, r, kMotorPoolAt);
    Take(Sp_, r, kSpecialPoolAt);
    std::memcpy(&pooled_100_, r + kPooled100At, 8);
    std::memcpy(&gp_mergeassets_, r + kGpMergeAt, 4);
    std::memcpy(&mp_mergeassets_, r + kMpMergeAt, 4);
    std::memcpy(&override_gp_wdvbf_, r + kOverrideAt, 4);
    // The order here fixes each flag's place from byte 388 on and must match the list in
    // EnsurePersisted.
    char* bytes[] = {&gp_last_yr_, &mp_last_yr_, &sp_last_yr_, &gp_balca_, &mp_balca_,
                     &flags_,      &pflag_,      &spflag_,     &last_yr_};
    for (std::size_t i = 0; i < std::size(bytes); ++i) *bytes[i] = static_cast<char>(r[kBytesAt + i]);
}

bool CPeriodData::ArePoolsInvalid(double aiaLimit) const { return kqdoubcmp(GetAia_used(), aiaLimit) > 0; }

// With 1000 brought forward, 500 added, 300 disposed of and a wda of 216, the total is 1200 and
// 984 is carried forward.
double CPeriodData::CalculateGPoolWDVCarriedForwards() const {
    const GeneralPool& p = Gp_;
    const double total = p.wdv_bf + p.add + p.add_aia + p.add_fya + p.add_fya40 + p.add_fya100 - p.aia - p.fya -
                         p.fya40 - p.fya100 - p.disp - p.write_off_small_pool_value;
    return CarriedForward(total, p.wda, Closed(gp_last_yr_, gp_balca_ != 0));
}

// Bit 0 of flags_ closes this pool too, besides its last-year flag and its balancing adjustment.
double CPeriodData::CalculateMPoolWDVCarriedForwards() const {
    const MotorPool& p = Mp_;
    return CarriedForward(p.wdv_bf + p.add - p.disp, p.wda,
                          Closed(mp_last_yr_, mp_balca_ != 0) || (flags_ & 1) != 0);
}

// The balancing mark of this pool lies inside its block, not among the flag bytes as for the other
// two.
double CPeriodData::CalculateSPoolWDVCarriedForwards() const {
    const SpecialPool& p = Sp_;
    const double total = p.wdv_bf + p.fromLLP + p.add + p.add_fya100 + p.add_aia - p.fya100 - p.aia - p.disp -
                         p.write_off_small_pool_value;
    return CarriedForward(total, p.wda, Closed(sp_last_yr_, p.balca != 0));
}

// Rebuilds the whole image from the members and splits it back into the two records. The pools
// record is written only once the period record has been stored, and the result is true only if
// both were.
bool CPeriodData::EnsurePersisted() {
    if (!write_access()) return bustax::ReportNoWriteAccess("the capital-allowance pools of the period", "PeriodData", __LINE__);
    // Zeroed so that the bytes no member fills, 41 to 47 and the three after the flags, are stored
    // as zeros.
    unsigned char r[kImageLength] = {};
    PackKey(r, client_, period_id_, ctap_no_, trade_id_);
    std::memcpy(r + 16, &charges_bf_, 8);
    std::memcpy(r + 24, &charges_cf_, 8);
    r[32] = single_ctap_ ? 1 : 0;
    std::memcpy(r + 33, &loss_bb_, 8);
    Put(r, kGeneralPoolAt, Gp_);
    Put(r, kMotorPoolAt, Mp_);
    Put(r, kSpecialPoolAt, Sp_);
    std::memcpy(r + kPooled100At, &pooled_100_, 8);
    std::memcpy(r + kGpMergeAt, &gp_mergeassets_, 4);
    std::memcpy(r + kMpMergeAt, &mp_mergeassets_, 4);
    std::memcpy(r + kOverrideAt, &override_gp_wdvbf_, 4);
    const char bytes[] = {gp_last_yr_, mp_last_yr_, sp_last_yr_, gp_balca_, mp_balca_,
                          flags_,      pflag_,      spflag_,     last_yr_};
    for (std::size_t i = 0; i < std::size(bytes); ++i) r[kBytesAt + i] = static_cast<unsigned char>(bytes[i]);
    unsigned char pools[kPeriodPoolsDataRecordLength] = {};
    std::memcpy(pools, r, kKeyLength);
    std::memcpy(pools + kKeyLength, r + kPeriodDataRecordLength, kPeriodPoolsDataRecordLength - kKeyLength);
    // Each record begins with its key, so the same buffer serves as key and as data.
    return busobjects::detail::StoreRecord(kLayout, r, r) && busobjects::detail::StoreRecord(kPoolsLayout, pools, pools);
}

CPeriodData GetPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId,
                          bool singleCTAP) {
    return CPeriodData(client, periodId, ctapNo, tradeId, singleCTAP);
}
