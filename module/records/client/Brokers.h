#pragma once
// Cached views of the neighbouring non-corporate-distributions and capital-assets modules for the loaded client,
// and the fixed-width money formatter.

#include <cstdint>
#include <map>

#include "capassets/CGTDevuCalculation.h"
#include "ncd/NCDAccountPeriod.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CNCDBroker {
public:
    static CNCDBroker& Instance();
    virtual ~CNCDBroker();
    // The held NCD account period when it is of the record's client, period, dates and posting entry; otherwise
    // the held one is saved and replaced by a freshly built one.
    CNCDAccountPeriod* GetAccountPeriod(const G_CURRENCY* record);
    // Drops the held one (saved first) and builds a new one.
    CNCDAccountPeriod* Reset(const G_CURRENCY* record);

private:
    CNCDBroker() = default;
    CNCDAccountPeriod* Build(const G_CURRENCY* record);
    CNCDAccountPeriod* period_ = nullptr;
};

// Fills an NCD account period from the loaded period's CTAPs and computes it.
void BuildNCDAccountingPeriod(CNCDAccountPeriod* period);
// Maps each CTAP's NCD figures into its return record.
void MapNCDToAllCTAPs(CNCDAccountPeriod* period);
// Builds an NCD period for the loaded client, runs the NCD module's data entry on it and maps the results.
void RunNCDDataEntryForPeriod();
// The CTAP's NCD figures of a freshly built period into `out` (left as it is when the CTAP has none).
void GetNCDDataForCTAP(int ctap, CT600NonCorporateDistributions* out);

class CCapAssCTAPData {
public:
    CCapAssCTAPData(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId, long start,
                    long end, CTAPNo ctap);
    virtual ~CCapAssCTAPData() = default;
    double GetAllowableLosses() const;
    double GetNetChargeableGains() const;
    bool HasData() const;
    bool EnsureLoaded();
    void ClearLoaded() { loaded_ = false; }
    const CAPASS_RESULTS& GetResults() const { return results_; }

private:
    PMCO_INT_REF client_;
    std::uint32_t assets_period_;
    std::uint32_t period_id_;
    long start_;
    long end_;
    CTAPNo ctap_;
    bool loaded_ = false;
    CAPASS_RESULTS results_{};
};

class CCapAssDataCollection {
public:
    CCapAssDataCollection(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId, long start,
                          long end);
    virtual ~CCapAssDataCollection() = default;
    // The CTAP's data, created and loaded on first use.
    CCapAssCTAPData* GetCapAssCTAPData(CTAPNo ctap);
    void InvalidateAll();
    std::uint32_t GetClientNo() const { return client_.client_no; }
    std::uint32_t GetPeriodId() const { return period_id_; }

private:
    std::map<CTAPNo, CCapAssCTAPData> ctaps_;
    PMCO_INT_REF client_;
    std::uint32_t assets_period_;
    std::uint32_t period_id_;
    long start_;
    long end_;
};

extern CCapAssDataCollection* g_CapAssDataCollection;
void CreateCapAssDataCollection(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId,
                                long start, long end);
void DestroyCapAssDataCollection();
CCapAssDataCollection* GetCapAssDataCollection();

// True when any capital-gains figure of the CTAP's result record is non-zero: figures keyed for the CTAP, or the
// capital-assets module's that the computation took into the record, with the capital losses brought forward;
// also when the CTAP's gains are recorded as totals ("Record totals only"), nil ones too.
bool HasCapitalAssetsGains(std::int32_t code);

// The capital losses the computation brings into the CTAP of `code` besides the capital-assets module's own brought
// forward: what the CTAP before it (for the first CTAP, the period's record) carries forward, which the computation
// sets against the module's gains after the module's own losses. 0 for a CTAP whose gains are keyed rather than
// taken from the module, or that has no result record.
double CapitalLossesBroughtInBesideTheModule(std::int32_t code);

// `value` in `width` - 1 characters with `decimals` decimals, right-aligned, into `out` (`width` bytes with the
// terminator); asterisks when it does not fit; empty for 0 unless `showZero`.
void FormatFixedWidthMoney(double value, int decimals, char* out, int width, bool showZero);
