#pragma once
// The CTAP records of the period-pools file dvar1204.kql: key {period id, record code, trade}, codes 2, 3, 17 and
// 18 for CTAPs 1 to 4. A CTAP record holds the CTAP's own values of the period figures (the same field numbers as
// the period record) and its three capital-allowance pools; both are read into and written from the CTAP's result
// record and its pool blocks.

#include <cstdint>
#include <optional>
#include <vector>

#include "recordstore/fac.h"
#include "sharedtypes/sharedtypes.h"

// Record codes of the CTAP records, CTAP 1 to 4.
inline constexpr std::uint16_t kCTAPPoolRecordCodes[4] = {2, 3, 17, 18};

// The field lists of a CTAP record over one result record and its pool blocks, each ended by the end row.
std::vector<FAC_ROW> CTAPRecordFields(ctap_datastruct& r);
std::vector<FAC_ROW> GeneralPoolFields(ap_data& pool);
std::vector<FAC_ROW> MotorPoolFields(ap_data& pool);
std::vector<FAC_ROW> SpecialPoolFields(ap_data& pool);

class AssetCTAPDataAccess {
public:
    // Reads the CTAP record {client's period id, code, trade} into the result record and its three pool blocks
    // (a field the record does not hold reads as 0). False, changing nothing, without a result record or when the
    // record is not there.
    bool Read(const G_CURRENCY* client, ctap_datastruct* result, std::uint16_t code, std::uint32_t trade);
    // Stores the result record and its pool blocks as the CTAP record {client's period id, code, trade}: updated
    // when present, inserted when missing; a record left holding nothing but its key is deleted (or not stored).
    // Then tells the business objects (event 9). Nothing without a result record. The store's status (0 when
    // stored or when there was nothing to store); the business objects are told only of a stored record.
    [[nodiscard]] int Write(const G_CURRENCY* client, ctap_datastruct* result, std::uint16_t code,
                            std::uint32_t trade);
};

// Whether the record {period id, code, trade} of the pool records (the period record, code 1, or a CTAP record)
// marks the motor pool merged into the general pool: its general or motor pool's merge flag (fields 215 and 225)
// not 0. Nothing when the record is missing. The key buffer of a handle borrowed from the module is put back.
std::optional<bool> ReadPoolsMergedFlag(std::uint32_t periodId, std::uint16_t code, std::uint32_t trade);

// Writes the CTAP records of the client's whole chain for the trade: nothing for a business that is not a
// corporation-tax business, nor for a period with a single CTAP of trade 0; otherwise CTAP 1 under code 2 and
// each later CTAP (up to the fourth) under its code. False when a record could not be stored (the store reports
// it); the later CTAPs are still written.
[[nodiscard]] bool WriteAssetCTAPData(const G_CURRENCY* client, std::uint32_t trade);

// Replaces the pools of every CTAP of the client's period by their sums over the client's trades (each trade's
// pools loaded from its business objects), and stores them as the company's pools (trade 0). Balancing figures,
// values carried forward, the motor pool's value brought forward and the flags of the summed pools stay 0. False
// when a CTAP's business objects could not be stored (reported by the record store).
[[nodiscard]] bool SumMultipleTradePools(G_CURRENCY* client);
// Zeroes the three pool blocks of every CTAP of the client's chain.
void ClearCTAPPoolBlocks(G_CURRENCY* client);
// Writes each CTAP's pools into the company's business objects of that CTAP and stores them. False when one could
// not be stored (reported by the record store); the others are stored all the same.
[[nodiscard]] bool StoreSummedPoolsInPeriodData(G_CURRENCY* client);
// The company-level loss brought back into CTAP `ctapNo` of the client's period `periodId`, a period of
// `numberOfCTAPs` CTAPs.
double GetCTAPLossBroughtBack(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, int numberOfCTAPs);
