// A client with a loaded period, a ledger posting file and a business-tax posting file, built through the record
// store; helpers to add ledger lines and business-tax postings.
#pragma once

#include "../client/client_fixture.h"

#include <cstdlib>

#include "records/client/PostingMasterCTAX.h"
#include "records/client/ReadAccountTotals.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"

// Derived fixtures call this SetUp before their own work and this TearDown after it, because the
// posting files and globals rest on what ClientFixture prepares.
class AccountsFixture : public ClientFixture {
protected:
    // SetUp ties business-tax entry 1 to accounts-production entry 3. Ledger lines are written
    // under the latter and business-tax postings under the former.
    static constexpr std::uint32_t kApEntry = 3;
    static constexpr std::uint32_t kBtEntry = 1;

    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_EQ(CreateBusinessTaxPostingFile(kChart, kPostingCode, false), kBsOk);
        // Slot 10 is the business-tax posting file; TearDown releases the same slot.
        KQ_FCB* bt = FCBBroker::Get(10, kChart, kPostingCode);
        ASSERT_NE(bt, nullptr);
        ASSERT_EQ(WriteBusinessTaxEntry(bt, kBtEntry, kApEntry, "Computation", 0), kBsOk);
        CAccountTotalHelper::SetPostingCurrency(0);
        number_ = 0;
    }

    void TearDown() override {
        FreeTotals();
        FCBBroker::Release(10);
        // These globals may point into memory that ends with the test, such as the vector
        // GroupTablesTest owns, so they are cleared before the next test.
        g_DefaultGroupControl = nullptr;
        g_GroupControl = nullptr;
        CAccountTotalHelper::SetPostingCurrency(0);
        ClientFixture::TearDown();
    }

    static void FreeTotals() {
        if (acc_block != nullptr) _kqbc_free_struct(nullptr, acc_block, "test", __LINE__);
        // Clearing the pointer makes a second call harmless; ReadTotals and TearDown both call
        // this.
        acc_block = nullptr;
    }

    // Loads a period and gives its CTAPs the period shares.
    void LoadWithShares(long start, long end, std::initializer_list<double> shares) {
        ASSERT_TRUE(LoadPeriod(start, end, 1001));
        std::strcpy(g_CTaxCurrency.posting_code, kPostingCode);
        g_CTaxCurrency.bt_posting_entry = kBtEntry;
        ctap_datastruct* r = g_CTaxCurrency.ctap_data;
        // The number of shares must equal the number of CTAPs: too many fail inside the loop, too
        // few at the check after it.
        for (double share : shares) {
            ASSERT_NE(r, nullptr);
            r->period_share = share;
            r = r->next;
        }
        ASSERT_EQ(r, nullptr) << "the period has more CTAPs than shares given";
    }

    // A ledger line of the client's accounts-production entry.
    void AddLedgerLine(std::uint32_t number, std::uint32_t debit, std::uint32_t credit, double amount, long date,
                       std::uint8_t flags = 0) {
        KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB(kPostingCode, kChart);
        ASSERT_NE(fcb, nullptr);
        ORBA_POSTING line{};
        // The entry is stored with 9999 added, so entry 3 is written as 10002, while ReadTotals
        // passes the plain 3.
        line.entry_word = kApEntry + 9999;
        line.posting_no = number;
        line.debit_account = debit;
        line.credit_account = credit;
        line.amount = amount;
        line.date = static_cast<std::uint32_t>(date);
        line.flags = flags;
        ASSERT_EQ(WriteLedgerLine(fcb, line), kBsOk);
    }

    void ReadTotals() {
        // The block from the previous read is owned here and must go before the pointer is
        // overwritten.
        FreeTotals();
        acc_block = ReadClientAccountTotals(&g_CTaxCurrency, static_cast<std::int32_t>(kApEntry));
    }

    POSTING AddPosting(std::uint32_t kind, std::uint32_t type, double amount, long date = 0,
                       std::uint32_t number = 0, std::uint8_t usePostingDate = 0, std::uint32_t last = 0) {
        POSTING p{};
        p.kind = kind;
        p.entry = kBtEntry;
        p.posting_type = type;
        // The meaning of the number depends on the kind: a link gives the ledger line's number, a
        // total gives the account. Without one, postings are numbered 101, 102 and so on, which
        // keeps them distinct within a test.
        p.number = number != 0 ? number : ++number_ + 100;
        p.last_field = last;
        p.amount = amount;
        p.date = static_cast<std::uint32_t>(date);
        p.use_posting_date = usePostingDate;
        std::snprintf(p.description, sizeof p.description, "posting %u", p.number);
        // ASSERT_EQ would not compile here, as it needs a function returning void.
        EXPECT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
        return p;
    }

    // Keeps the list's order, so comparisons with ElementsAre check order as well as amounts.
    static std::vector<double> Amounts(const PostingList& list) {
        std::vector<double> out;
        for (const POSTING& p : list) out.push_back(p.amount);
        return out;
    }

    std::uint32_t number_ = 0;
};
