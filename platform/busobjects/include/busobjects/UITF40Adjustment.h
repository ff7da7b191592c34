// The UITF40 adjustment of the business objects: the accounting periods over which a company's UITF40 adjustment
// is spread, each with its CTAPs. The module's spreading routine fills it (AddAccountPeriod, AddCTAP, SetProfit);
// the periods and CTAPs are kept in the order added.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sharedtypes/recordkeys.h"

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

private:
    int number_;
    std::int32_t code_;
    std::uint32_t value_;
    long start_;
    long end_;
    int band_;
    double profit_ = 0;
    bool has_profit_ = false;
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
    CUITF40AdjustmentCTax(const PMCO_INT_REF& client, double base) : client_(client), base_(base) {}
    void SetReference(const PMCO_INT_REF& client) { client_ = client; }
    const PMCO_INT_REF& GetReference() const { return client_; }
    double GetBase() const { return base_; }

    CUITF40AdjustmentAccountPeriod* AddAccountPeriod(std::int32_t id, int sequence, long start, long end, int actual);
    const std::vector<std::unique_ptr<CUITF40AdjustmentAccountPeriod>>& GetAccountPeriods() const { return periods_; }
    // The CTAP of the code in the accounting period with the id; null when none.
    CUITF40AdjustmentCTAP* GetCTAP(std::int32_t periodId, std::int32_t code) const;

private:
    PMCO_INT_REF client_;
    double base_;
    std::vector<std::unique_ptr<CUITF40AdjustmentAccountPeriod>> periods_;
};
