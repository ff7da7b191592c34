// A fresh data folder with the module's record files, and the session state cleared around each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingCodes.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/ClientCollections.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "records/computation/ResultRecord.h"
#include "ctax/session.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "sharedtypes/client.h"
#include "suite/toolbar.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/PeriodIndex.h"
#include "taxdata/daynumber.h"

inline long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

class ClientFixture : public ::testing::Test {
public:
    static constexpr std::uint32_t kClient = 42;
    static constexpr const char* kChart = "ELTD";
    static constexpr const char* kPostingCode = "ABC";

protected:
    void SetUp() override {
        // A parameterised test's suite and name hold a '/': the folder stays one level under the temporary folder,
        // so that removing it leaves nothing behind.
        std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder_ = std::filesystem::temp_directory_path() / ("ctax_client_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        for (const char* f : {"dvar1350.kql", taxdata::periodindex::kFileName, taxdata::clientdetails::kFileName,
                              "dvar1204.kql", "dvar1205.kql", "dvar3000.kql", "dvcpELTD.kql", "dvcaELTD.kql",
                              "dvcsELTD.kql"})
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), f, owner, false), kBsOk) << f;
        char path[260];
        ASSERT_EQ(GetPostingPath(path, sizeof path), 0);
        ASSERT_EQ(recordstore::CreateKnownFile(path, "ELTDABCp.kql", owner, false), kBsOk);
        std::strcpy(GetToolBar()->chart_code, kChart);
        ClearSession();
        kq::ClearErrors();
    }

    void TearDown() override {
        // Ended while this test's folder is still there: the session stores what it holds before dropping it.
        ClearSession();
        kq::SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }

    static void ClearSession() { ctax::EndSession(); }

public:
    // Runs `fill` on an open file's buffers and inserts the record.
    template <class Fill>
    static void Insert(const char* folder, const char* file, int recordLength, int keyLength, Fill fill) {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(_btopen(&fcb, 0, 0, recordLength, keyLength, folder, file, owner, kBtModeNormal, "test", __LINE__, 1),
                  kBsOk);
        std::memset(fcb->rec, 0, fcb->record_length);
        fill(fcb);
        fcb->data_length = fcb->record_length;
        EXPECT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }

    // An accounting period of the client in the period index: its end and its id.
    static void AddPeriod(std::uint32_t client, long end, std::uint32_t periodId) {
        namespace periodindex = taxdata::periodindex;
        Insert(GetDBPath(), periodindex::kFileName, periodindex::RecordLength(), periodindex::KeyLength(),
               [&](KQ_FCB* fcb) {
                   periodindex::Encode({client, static_cast<std::uint32_t>(end), periodindex::kAccountingPeriodKind,
                                        periodId},
                                       fcb->rec, fcb->record_length);
               });
    }

    // Stores `rows` in the client's record of `kind` in the client details file, through the file's owner: merged
    // into the stored record, or packed anew when `replace`.
    static void StoreClientDetails(std::uint32_t client, std::uint32_t kind, const FAC_ROW* rows, bool replace) {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(taxdata::clientdetails::Open(&fcb, kBtModeNormal, "test", __LINE__, 1), kBsOk);
        EXPECT_EQ(taxdata::clientdetails::StoreFields(fcb, client, kind, rows, replace, "test", __LINE__), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }

    // The company's incorporation date (the start of its earliest period).
    static void AddIncorporation(std::uint32_t client, long date) {
        std::uint32_t day = static_cast<std::uint32_t>(date);
        const FAC_ROW rows[] = {taxdata::clientdetails::Row(taxdata::clientdetails::kIncorporated, &day), {}};
        StoreClientDetails(client, taxdata::clientdetails::kDatesKind, rows, false);
    }

    static void AddPostingCode(std::uint32_t client, const char* code) {
        ASSERT_EQ(postingcodes::Write(kChart, client, code), kBsOk);
    }

    static void AddPostingEntry(std::uint32_t entry, std::uint32_t periodId, std::uint32_t variant) {
        KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB(kPostingCode, kChart);
        ASSERT_NE(fcb, nullptr);
        PostingEntryRecord r;
        r.entry = entry;
        r.period_id = periodId;
        r.variant = variant;
        std::strcpy(r.description, "Business tax entry");
        ASSERT_EQ(WritePostingEntryRecord(fcb, r), kBsOk);
        ORBAPostingsDataAccess::ClosePostFCB();
    }

    // The client record as client loading leaves it before the period set-up.
    static void PrepareClient(std::uint32_t client, std::uint32_t entry) {
        ClientSetup(&g_CTaxCurrency).ResetClient();
        SetClientNumber(g_CTaxCurrency, client);
        g_CTaxCurrency.business_type = 8002;
        std::strcpy(g_CTaxCurrency.chart_code, kChart);
        g_CTaxCurrency.posting_entry_no = entry;
    }

    // A client whose period runs from `start` to `end` with id `periodId`, loaded up to its CTAPs.
    static bool LoadPeriod(long start, long end, std::uint32_t periodId) {
        AddIncorporation(kClient, start);
        AddPeriod(kClient, end, periodId);
        AddPostingCode(kClient, kPostingCode);
        AddPostingEntry(3, periodId, 9);
        PrepareClient(kClient, 3);
        return ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency);
    }

    std::filesystem::path folder_;
};
