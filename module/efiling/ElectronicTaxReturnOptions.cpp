// The electronic return's options: the check of the stored returns before a transmission.
#include <cstdio>
#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "client/ClientRecord.h"
#include "efiling/ElectronicFilingServices.h"
#include "practice/storedreturns.h"
#include "winctl/boxes.h"

namespace {

// Stored returns older than this cannot carry chargeable gains in the computation the tax authority accepts.
constexpr const char* kChargeableGainsVersion = "11.9.0.0";

// The zeros are set first because sscanf leaves a part untouched once matching stops: "11.9" gives
// 11, 9, 0, 0, and a text without a leading number gives four zeros.
void ReadVersion(const std::string& text, int (&parts)[4]) {
    for (int& p : parts) p = 0;
    (void)std::sscanf(text.c_str(), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);  // missing parts stay 0
}

}  // namespace

int CompareDottedVersions(const std::string& first, const std::string& second) {
    int a[4];
    int b[4];
    ReadVersion(first, a);
    ReadVersion(second, b);
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    return 0;
}

CElectronicTaxReturnOptions::CElectronicTaxReturnOptions(const PMCO_INT_REF& client, long periodStart, long periodEnd)
    : client_(client), period_start_(periodStart), period_end_(periodEnd) {}

bool CElectronicTaxReturnOptions::CheckGeneratedReturnsVersion() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    CCTAPCollection* ctaps = period != nullptr ? const_cast<CAccountPeriod*>(period)->GetCTAPCollection() : nullptr;
    // With no period loaded there is no stored return to object to, so the check passes.
    if (ctaps == nullptr) return true;
    bool passed = true;
    const int count = ctaps->GetNumberOfCTAPs();
    // CTAPs are numbered from 1, and no more than four are looked at, whatever the collection's
    // count.
    for (int n = 1; n <= count && n <= 4; ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        // Each continue from here on lets the CTAP pass: no active return, no stored XML, no
        // version in it, a version new enough, or no chargeable gains. A return is refused only
        // when it gets through all of these tests.
        if (IsThereAnActiveReturn(client_, ctap->GetEndDate(), 1) == 0) continue;
        std::string xml;
        if (!RetrieveStoredReturnXML(client_, ctap->GetEndDate(), &xml) || xml.empty()) continue;
        std::string version;
        if (!FindXmlPathText(xml, {"GovTalkDetails", "ChannelRouting", "Channel", "Version"}, &version) ||
            version.empty())
            continue;
        if (CompareDottedVersions(version, kChargeableGainsVersion) != -1) continue;
        // The presence of the element is what counts here, so no string is given to receive its
        // text.
        if (!FindXmlPathText(xml, {"Body", "IRenvelope", "CompanyTaxReturn", "CompanyTaxCalculation", "ChargeableGains"},
                             nullptr))
            continue;
        wp_messagebox("Invalid iXBRL Computation generated",
                      "Due to changes made by HMRC to iXBRL, please re-generate the\nCT600 electronic tax return and "
                      "computation.");
        // The loop goes on after a refusal, so the user learns of every CTAP to generate again in
        // one run.
        passed = false;
    }
    return passed;
}
