/*
 * Asks for the annual investment allowance limit of each CTAP in turn and stores the answers, both
 * on the CTAP's result record and in the period record g_PeriodData. Each dialog offers the
 * statutory limit, or the override already held, and a figure that differs from the statutory one
 * becomes an override. The client's record chain is pointed at one CTAP at a time and restored
 * before anything is written. Without write access the records and the period record get their
 * earlier values back.
 */
#include "computation/capital_allowances/menu/AssetAIALimits.h"

#include <cstdio>
#include <string>
#include <vector>

#include "busobjects/AIALimitCalculation.h"
#include "bustax/writeaccess.h"
#include "bustaxdialogs/AIALimitDlg.h"
#include "bustaxperiod/AccountPeriod.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"

// The limit is kept only with a flag of exactly 1; with any other flag it is stored as 0, so a
// limit in the period record goes with an override.
void SetPeriodAIALimitOverride(std::int32_t overrideFlag, double limit) {
    g_PeriodData.aia_limit_override = overrideFlag;
    g_PeriodData.aia_limit = overrideFlag == 1 ? limit : 0;
}

void EditAssetAIALimits() {
    G_CURRENCY& client = g_CTaxCurrency;
    const CCTAPCollection* ctaps =
        client.account_period != nullptr ? client.account_period->GetCTAPCollection() : nullptr;
    if (ctaps == nullptr) return;
    // The dialogs make each CTAP's record the head of the chain in turn; the chain is put back at the end.
    ctap_datastruct* const head = client.ctap_data;
    const int count = ctaps->GetNumberOfCTAPs();
    if (count > 1) {
        char text[256];
        std::snprintf(text, sizeof text, CStringTableDEvu::GetString(545).c_str(), count);
        wp_messagebox(CStringTableDEvu::GetString(276).c_str(), text);
    }
    // What the records held before the dialogs: without write access they get it back, so that no later write of
    // the result records or of the period record stores a limit that was never saved.
    struct Held {
        // The record is not owned; it belongs to the CTAP collection and must outlive the dialogs.
        ctap_datastruct* record;
        double limit;
        std::int32_t override_flag;
    };
    std::vector<Held> held;
    const double periodLimit = g_PeriodData.aia_limit;
    const std::int32_t periodOverride = g_PeriodData.aia_limit_override;
    const counted_ptr<CAIALimitCalculation> calculation = busobjects::GetAIALimitCalculation();
    const int type = static_cast<int>(client.business_type);
    for (int n = 1; n <= count; ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        ctap_datastruct* r = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
        // The loop stops at the first CTAP without a result record, so the CTAPs after it get no
        // dialog either.
        if (r == nullptr) break;
        held.push_back(Held{r, r->aia_limit, r->aia_limit_override});
        client.ctap_data = r;
        const long start = r->ctap_start.GetDay();
        const long end = r->ctap_end.GetDay();
        const double statutory = kqround(calculation->GetAIALimit(type, start, end), 0, 2);
        CAIALimitDlg dialog(&client, statutory);
        // An earlier override is offered again; otherwise the statutory limit is, so that
        // accepting the dialog unchanged leaves the flag at 0.
        double limit = r->aia_limit_override != 0 ? r->aia_limit : statutory;
        // With a statutory limit of 200,000, keying 150,000 sets the flag to 1 and puts 150,000 in
        // both records. Keying 200,000 sets the flag to 0: the CTAP's record holds 200,000 and the
        // period record 0.
        if (dialog.Show(limit)) {
            r->aia_limit_override = limit != statutory ? 1 : 0;
            r->aia_limit = limit;
            SetPeriodAIALimitOverride(r->aia_limit_override, r->aia_limit);
        }
    }
    // Restored before the writes below, which are given the client and must find the chain
    // starting at its first CTAP.
    client.ctap_data = head;

    if (!write_access()) {
        for (const Held& h : held) {
            h.record->aia_limit = h.limit;
            h.record->aia_limit_override = h.override_flag;
        }
        g_PeriodData.aia_limit = periodLimit;
        g_PeriodData.aia_limit_override = periodOverride;
        wp_messagebox(CStringTableDEvu::GetString(276).c_str(),
                      "You do not have write access: the AIA limits have not been saved.");
        return;
    }
    bool stored = true;
    // The CTAPs' own records are written only when there are several; with one CTAP the period
    // record carries the limit. The period write stands before "&& stored", so it is attempted
    // even when the first write failed.
    if (count > 1) stored = WriteAssetCTAPDataForCurrentTrade(&client);
    stored = BusinessTaxPeriods().WritePeriodData(&client, static_cast<std::uint32_t>(client.trade_no)) && stored;
    if (!stored) wp_messagebox(CStringTableDEvu::GetString(276).c_str(), "^eThe AIA limits could not be saved.");
}
