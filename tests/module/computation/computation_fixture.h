// A loaded client with a business-tax posting entry and a return record per CTAP, for the computation's tests;
// helpers to mark CTAPs computed and to follow the computation's runs.
#pragma once

#include "../records/accounts/accounts_fixture.h"

#include "records/client/CTAPAccessors.h"
#include "computation/CTAPComputation.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

class ComputationFixture : public AccountsFixture {
protected:
    // Loads the period with the period shares given (one per CTAP) and a zeroed return record per CTAP.
    void LoadComputationClient(long start, long end, std::initializer_list<double> shares) {
        LoadWithShares(start, end, shares);
        ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).AllocateCTAPData(&g_CTaxCurrency, int(shares.size())));
    }

    // The client's posting entry is taken away: the client has no business-tax postings.
    static void WithoutPostings() { g_CTaxCurrency.bt_posting_entry = 0; }

    static ctap_datastruct* Result(int number) {
        ctap_datastruct* r = g_CTaxCurrency.ctap_data;
        for (int i = 1; r != nullptr && i < number; ++i) r = r->next;
        return r;
    }

    static void MarkAll(std::uint32_t computed) {
        for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->computed = computed;
    }
};
