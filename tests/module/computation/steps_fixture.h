// The computation fixture with the helpers the step tests share: a posting master over the postings written,
// account groups mapped from ledger accounts, charge postings with their trade flag and kind.
#pragma once

#include "computation_fixture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "bustaxaccounts/ChartAccounts.h"
#include "computation/ComputationSteps.h"
#include "recordstore/fac.h"

class StepsFixture : public ComputationFixture {
protected:
    void TearDown() override {
        SetNetProfit(0);
        ComputationFixture::TearDown();
    }

    // A period from `start` to `end` with one CTAP and a return record; the first CTAP is the one computed.
    void LoadOneCTAP(long start, long end) {
        LoadComputationClient(start, end, {1.0});
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        Result(1)->currency_factor = 1.0;
    }

    // The company's dates record, incorporated on `incorporated`, with the date its trade ended (0: none); any
    // earlier record of the company is replaced.
    static void SetTradeEnded(long incorporated, long ended) {
        taxdata::clientdetails::Dates dates;
        dates.trade_ended = std::uint32_t(ended);
        dates.incorporated = std::uint32_t(incorporated);
        const std::vector<FAC_ROW> rows = taxdata::clientdetails::DatesFields(dates);
        StoreClientDetails(kClient, taxdata::clientdetails::kDatesKind, rows.data(), true);
    }

    // Builds the session's posting master over what has been written so far.
    void BuildPostingMaster() {
        delete g_CTaxCurrency.posting_master;
        g_CTaxCurrency.posting_master = new CPostingMasterCTAX(8002, g_CTaxCurrency.ctap_data);
    }

    // Maps ledger accounts to an account group of the chart and makes the group table.
    void MapGroup(std::uint32_t group, std::initializer_list<std::uint32_t> accounts) {
        std::vector<BT_ORBA_ACCOUNT> keys;
        for (std::uint32_t a : accounts) {
            keys.push_back(BT_ORBA_ACCOUNT{a, 0, 0, 0});
            ASSERT_EQ(WriteChartAccount(kChart, 0, a, 0, "Account"), kBsOk);
        }
        // Every mapping is a chart row of the company's record type (10).
        ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, group, keys.data(), int(keys.size())), kBsOk);
    }

    // Reads the totals and builds the account groups from the mappings written.
    void BuildGroups() {
        ReadTotals();
        CBusinessTaxAccounts bta(kChart, 0, g_CTaxCurrency.client_ref, false, true, 0, 0);
        ASSERT_TRUE(bta.Populate());
        BuildAccountGroupTable(&g_CTaxCurrency);
    }

    // A posting of `kind` with its amount, description and two further amounts, for a posting master's lists.
    static POSTING MakePosting(std::uint32_t kind, double amount, const char* description, double first = 0,
                               double second = 0) {
        POSTING p{};
        p.kind = kind;
        p.amount = amount;
        p.further_amounts[0] = first;
        p.further_amounts[1] = second;
        std::snprintf(p.description, sizeof p.description, "%s", description);
        return p;
    }

    // A charge on income (posting type 2) dated in the CTAP.
    void AddCharge(double amount, bool forTrade, std::int32_t kind, long date) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 2;
        p.number = ++number_ + 100;
        p.amount = amount;
        p.date = static_cast<std::uint32_t>(date);
        p.trade_flag = forTrade ? 'Y' : 'N';
        p.tag = kind;
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }

    static CT600Struct* Return() { return GetCT600StructForCTAP(6); }

private:
};
