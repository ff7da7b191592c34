// The UITF40 adjustment of the business objects: the accounting periods over which a company's UITF40 adjustment
// is spread, each with its CTAPs. The module's spreading routine fills it (AddAccountPeriod, AddCTAP, SetProfit);
// the periods and CTAPs are kept in the order added.
//
// The adjustment (the one-off figure arising on the change of accounting basis; positive a receipt) and the
// user's own figures for single CTAPs are kept in the record file bouitf40.kql of the data folder, 36-byte records
// (packed, little-endian): 0 u32 client number | 4 u32 period id | 8 u32 CTAP code | 12 double amount | 20 16 bytes
// reserved (0); key 0 = {client, period id, CTAP code}, unique. The record {client, 0, 0} holds the adjustment; a
// record with a period id and a CTAP code holds the figure the user put in place of the computed one for that CTAP.
//
// `Compute` spreads the adjustment over the CTAPs that end on or after the adoption date, in the order added:
// a CTAP ending within six years of the adoption date (bands 2 and 3) takes the least of what is left, one third
// of the adjustment and one sixth of its profit (nothing for a CTAP without a profit); the first CTAP ending later
// (band 4), or the last CTAP of the spread, takes whatever is left. A CTAP with the user's own figure takes that
// figure instead. A negative adjustment is a deduction given whole in the first CTAP of the spread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kUITF40File = "bouitf40.kql";
inline constexpr int kUITF40RecordLength = 36;
inline constexpr int kUITF40KeyLength = 12;  // {client, period id, CTAP code}

class CUITF40AdjustmentCTAP {
public:
    CUITF40AdjustmentCTAP(int number, std::int32_t code, std::uint32_t value, long start, long end, int band)
        : number_(number), code_(code), value_(value), start_(start), end_(end), band_(band) {}
    int GetNumber() const { return number_; }
    std::int32_t GetCode() const { return code_; }
    std::uint32_t GetValue() const { return value_; }
    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    // Where the CTAP ends against the adoption date: -1 before it, 2 within three years, 3 within six, 4 later.
    int GetBand() const { return band_; }
    void SetProfit(double profit) {
        profit_ = profit;
        has_profit_ = true;
    }
    double GetProfit() const { return profit_; }
    bool HasProfit() const { return has_profit_; }

    // The figure the spread gives the CTAP (set by `Compute`).
    double GetComputedAdjustment() const { return computed_; }
    void SetComputedAdjustment(double amount) { computed_ = amount; }
    // The user's own figure for the CTAP, when there is one.
    bool HasAdjustedAdjustment() const { return has_adjusted_; }
    double GetAdjustedAdjustment() const { return adjusted_; }
    void SetAdjustedAdjustment(double amount) {
        adjusted_ = amount;
        has_adjusted_ = true;
    }
    // The CTAP's adjustment: the user's figure when there is one, else the computed one.
    double GetAdjustment() const { return has_adjusted_ ? adjusted_ : computed_; }

private:
    int number_;
    std::int32_t code_;
    std::uint32_t value_;
    long start_;
    long end_;
    int band_;
    double profit_ = 0;
    bool has_profit_ = false;
    double computed_ = 0;
    double adjusted_ = 0;
    bool has_adjusted_ = false;
};

class CUITF40AdjustmentAccountPeriod {
public:
    CUITF40AdjustmentAccountPeriod(std::int32_t id, int sequence, long start, long end, int actual)
        : id_(id), sequence_(sequence), start_(start), end_(end), actual_(actual) {}
    CUITF40AdjustmentCTAP* AddCTAP(int number, std::int32_t code, std::uint32_t value, long start, long end,
                                   int band);
    std::int32_t GetId() const { return id_; }  // -1 for a period computed beyond the client's last one
    int GetSequence() const { return sequence_; }
    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    // 1 for one of the client's accounting periods, 0 for a computed one.
    int IsActual() const { return actual_; }
    const std::vector<std::unique_ptr<CUITF40AdjustmentCTAP>>& GetCTAPs() const { return ctaps_; }
    CUITF40AdjustmentCTAP* FindCTAP(std::int32_t code) const;

private:
    std::int32_t id_;
    int sequence_;
    long start_;
    long end_;
    int actual_;
    std::vector<std::unique_ptr<CUITF40AdjustmentCTAP>> ctaps_;
};

class CUITF40AdjustmentCTax {
public:
    CUITF40AdjustmentCTax(const PMCO_INT_REF& client, double base) : client_(client), base_(base), amount_(base) {}
    void SetReference(const PMCO_INT_REF& client) { client_ = client; }
    const PMCO_INT_REF& GetReference() const { return client_; }
    double GetBase() const { return base_; }
    // The adjustment to spread: the figure given to the constructor, or the stored one when that was 0.
    double GetAdjustmentAmount() const { return amount_; }

    // Loads the stored adjustment (when the constructor was given 0) and the user's figures of the CTAPs of the
    // client's own periods. False when nothing is stored for the client.
    bool Populate();
    // Spreads the adjustment over the CTAPs added (see above).
    void Compute();

    // Stores the client's adjustment, and the user's figure for one CTAP; false when the file cannot be written.
    [[nodiscard]] static bool StoreAdjustment(std::uint32_t clientNo, double amount);
    static bool StoreCTAPAdjustment(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code, double amount);

    CUITF40AdjustmentAccountPeriod* AddAccountPeriod(std::int32_t id, int sequence, long start, long end, int actual);
    const std::vector<std::unique_ptr<CUITF40AdjustmentAccountPeriod>>& GetAccountPeriods() const { return periods_; }
    // The CTAP of the code in the accounting period with the id; null when none.
    CUITF40AdjustmentCTAP* GetCTAP(std::int32_t periodId, std::int32_t code) const;

private:
    PMCO_INT_REF client_;
    double base_;
    double amount_ = 0;
    std::vector<std::unique_ptr<CUITF40AdjustmentAccountPeriod>> periods_;
};
