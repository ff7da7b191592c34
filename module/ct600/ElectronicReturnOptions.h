#pragma once
// The electronic return's options model as the CT600 driver uses it: the CTAP, the pages chosen and the
// generation of the return into the return viewer. The generation belongs to the electronic filing, which is not
// in this version: it generates nothing, leaves the request empty and answers false. The pages handed to the last
// model are kept for tests.

#include <cstdint>
#include <vector>

#include "ct600/CT600Facsimile.h"
#include "ct600/Drilldown.h"
#include "sharedtypes/sharedtypes.h"

struct ElectronicReturnPage {
    int code;    // 42 main (43 short), 44-53 pages A to J, 59 K, 60 L
    bool blank;
    bool operator==(const ElectronicReturnPage&) const = default;
};

class CElectronicTaxReturnOptionsModel {
public:
    CElectronicTaxReturnOptionsModel() { LastPages().clear(); }
    void SetCTAP(long code) { code_ = code; }
    void SetActiveReturnStatus(bool active) { active_ = active; }
    void AddReturnPage(int code, bool blank) {
        pages_.push_back({code, blank});
        LastPages() = pages_;
    }
    bool HasReturnPages() const { return !pages_.empty(); }
    bool GenerateReturn(G_CURRENCY*, long, long, ControlledForeignCompanyRow*, bool, DrillDownRequest& request) {
        request = DrillDownRequest{};
        return false;
    }
    long CTAP() const { return code_; }
    static std::vector<ElectronicReturnPage>& LastPages() {
        static std::vector<ElectronicReturnPage> pages;
        return pages;
    }

private:
    long code_ = 0;
    bool active_ = false;
    std::vector<ElectronicReturnPage> pages_;
};
