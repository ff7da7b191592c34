// One process, several clients: ending a session leaves the module as a fresh process has it, so a client loaded
// after another gets the figures and the client-record members it gets in a process of its own; and a CTAP that
// cannot be computed is named.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "CtapJson.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "records/client/Session.h"
#include "computation/CTAPComputation.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "suite/toolbar.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// The length is bounded by the field's size, so a field filled to its last byte without a
// terminator is not read past its end. Bytes after the first null are left out, so two fields
// holding the same text compare equal whatever follows it.
std::string Text(const char* chars, std::size_t size) { return std::string(chars, strnlen(chars, size)); }

// The client record's members that a load sets (the owned objects by whether they are there) and the session
// state around it.
json Members() {
    const G_CURRENCY& c = g_CTaxCurrency;
    json m;
    m["visible_id"] = Text(c.visible_id, sizeof c.visible_id);
    m["chart_code"] = Text(c.chart_code, sizeof c.chart_code);
    m["base_chart"] = Text(c.base_chart, sizeof c.base_chart);
    m["name"] = Text(c.name, sizeof c.name);
    m["posting_code"] = Text(c.posting_code, sizeof c.posting_code);
    m["entry_description"] = Text(c.entry_description, sizeof c.entry_description);
    for (const auto& line : c.address) m["address"].push_back(Text(line, sizeof line));
    // The unary plus passes a promoted copy of each member, so narrow types are written as plain
    // integers. The lists carry no names, so a mismatch has to be read by position.
    m["numbers"] = {+c.posting_entry_no, +c.client_ref.kind, +c.client_ref.client_no, +c.period_no, +c.client_no,
                    +c.spare_word_1, +c.period_id, +c.bt_posting_entry, +c.trade_no, +c.assets_period};
    m["signed"] = {+c.report_status, +c.business_type, +c.subtype, +c.entry_variant, +c.ca_basis, +c.ca_transition_date,
                   +c.chart_type, +c.version2};
    m["dates"] = {c.period_no_end.GetDay(), c.trade_ended.GetDay(), c.entry_period_end.GetDay(),
                  c.period_start.GetDay(), c.period_end.GetDay(), c.report_date.GetDay()};
    m["flags"] = {+c.period_length, +c.has_profits_record, +c.bring_forward_running, +c.external_driver};
    m["aia_cap"] = +c.aia_cap;
    // Only presence is recorded: the addresses may differ from one load to the next, and comparing
    // them would fail two loads that are otherwise alike.
    m["owned"] = {c.ctap_data != nullptr, c.ct600 != nullptr, c.account_period != nullptr, c.accounts != nullptr,
                  c.posting_entries != nullptr, c.partner_list != nullptr, c.posting_master != nullptr,
                  c.bring_forward != nullptr, c.comp_driver != nullptr};
    // These live outside the client record, so clearing the record alone would not restore them.
    // The count of open module files is among them, so files left open at a session's end show as
    // a difference.
    m["session"] = {g_CurrentCTAPCode, g_ComputeCTAPCode, g_ReportCTAPCode, g_SavedCTAPCode, g_IsFirstCTAP,
                    g_FY1Start,        g_FY2Start,        fy1end,           g_Version2Client, g_LockedPeriodId,
                    g_SavedPostingEntryNo, g_SavedBtPostingEntry, g_ModuleFilesOpenCount, g_LastReselectResult};
    m["posting_currency"] = g_PostingCurrency;
    m["period_data"] = {+g_PeriodData.field_50, +g_PeriodData.field_51, +g_PeriodData.field_43, +g_PeriodData.field_72};
    return m;
}

// Each test starts from a freshly imported demo folder with no client loaded by the test itself.
// Compute() works inside the test's process and leaves its client loaded, so that Members() can be
// read; the test then calls ctax::EndSession() before computing the next one.
// FreshProcessFigures() gives the figures to compare with from a process of its own.
class SessionTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        // This must come before ListClients(), which is given no folder. The commands run through
        // Ctax() get the folder as an argument instead.
        kq::SetDataFolder(dir_.string());
        clients_ = host::ListClients();
        ASSERT_EQ(clients_.size(), 7u);
    }
    void TearDown() override {
        // The session ends while the data folder is still set and before the base fixture's
        // teardown. This also covers a test that stopped at a failed assertion with a client
        // loaded.
        ctax::EndSession();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    const host::ClientSummary& Client(const std::string& id) const {
        for (const host::ClientSummary& c : clients_)
            if (c.id == id) return c;
        ADD_FAILURE() << "no demo client " << id;
        // A reference has to be returned even after the failure is recorded. The list is not empty
        // here, because SetUp() stops the test unless it holds seven clients.
        return clients_.front();
    }

    // Loads and computes the client's latest period as `ctax compute` does; the figures of every CTAP.
    static json Compute(const host::ClientSummary& client) {
        TBCTRL* toolbar = GetToolBar();
        // The toolbar is cleared first so that no field set for the client computed before carries
        // over into this one.
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, client.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, client.chart.c_str(), sizeof toolbar->chart_code);
        // The number of periods stands for the latest one, matching periods.back() below: with
        // three periods this is 3. The client must have at least one period, as back() on an empty
        // list is undefined.
        toolbar->posting_entry = static_cast<std::uint32_t>(client.periods.size());
        toolbar->business_no = client.client_no;
        toolbar->liable_for_ct = 1;
        const ctax::ComputeRun run = ctax::ComputeClientPeriod(client.client_no, client.periods.back().second);
        EXPECT_TRUE(run.AllComputed()) << client.id;
        json figures = json::array();
        // The result records form a linked list, written in list order. Starting from
        // json::array() makes an empty list compare as an empty array and not as null.
        for (const ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next)
            figures.push_back(host::CtapFiguresJson(&g_CTaxCurrency, *r));
        return figures;
    }

    // The figures `ctax compute --json` prints in a process of its own, as CtapFiguresJson gives them.
    json FreshProcessFigures(const host::ClientSummary& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client.id + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        json figures = json::parse(r.out)["ctaps"];
        for (json& c : figures) {
            // The command adds the dates to each CTAP; they are removed because CtapFiguresJson
            // does not give them and the comparison is of whole objects.
            c.erase("start");
            c.erase("end");
        }
        return figures;
    }

    std::vector<host::ClientSummary> clients_;
};

TEST_F(SessionTest, ClientAfterAnotherGetsWhatAFreshProcessGets) {
    // Taken before anything is loaded, this is the state that every later end of session must
    // restore.
    const json untouched = Members();
    // LONG03 has two CTAPs, losses carried across them and the first CTAP in two financial years.
    const host::ClientSummary& b = Client("LONG03");
    // Asked before this process loads it: a loaded client's period is locked against other processes.
    const json ownProcess = FreshProcessFigures(b);
    const json freshFigures = Compute(b);
    const json freshMembers = Members();
    EXPECT_EQ(freshFigures, ownProcess);
    ctax::EndSession();
    EXPECT_EQ(Members(), untouched) << "the session's end left state behind";

    for (const char* other : {"ACME01", "OLD05", "SMALL04", "BRIDGE02"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(Compute(Client(other)).empty());
        // Shows that the snapshot does tell clients apart; without this, the equality checked
        // after LONG03 is loaded again would prove little.
        EXPECT_NE(Members(), freshMembers);
        ctax::EndSession();
        EXPECT_EQ(Members(), untouched);
        EXPECT_EQ(Compute(b), freshFigures);
        EXPECT_EQ(Members(), freshMembers);
        ctax::EndSession();
    }
}

TEST_F(SessionTest, EveryClientInOneProcessHasItsOwnProcesssFigures) {
    // Each client after all the others, in both orders.
    std::vector<json> fresh;
    // All the separate processes run before the first load here, since a loaded client's period is
    // locked against them.
    for (const host::ClientSummary& c : clients_) fresh.push_back(FreshProcessFigures(c));
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < clients_.size(); ++k) {
            // With seven clients the first pass takes indexes 0 to 6 and the second 6 down to 0,
            // so the last client is also computed twice running, with a session's end between.
            const std::size_t i = pass == 0 ? k : clients_.size() - 1 - k;
            SCOPED_TRACE(clients_[i].id + " pass " + std::to_string(pass));
            EXPECT_EQ(Compute(clients_[i]), fresh[i]);
            ctax::EndSession();
        }
    }
}

TEST_F(SessionTest, EndingWithNothingLoadedTwiceChangesNothing) {
    const json untouched = Members();
    // The count belongs to the process and may already have been raised by earlier tests, so only
    // the difference is checked.
    const int before = CTaxSession::Current().Ends();
    ctax::EndSession();
    ctax::EndSession();
    EXPECT_EQ(CTaxSession::Current().Ends(), before + 2);
    EXPECT_EQ(Members(), untouched);
}

// A CTAP without its result record stops the run, and what `ctax compute` says names it.
TEST_F(SessionTest, ACTAPWithoutAResultRecordIsNamed) {
    const host::ClientSummary& client = Client("LONG03");
    ASSERT_EQ(Compute(client).size(), 2u);
    CCTAPCollection* ctaps = g_CTaxCurrency.account_period->GetCTAPCollection();
    CCTAP* first = ctaps->Get(static_cast<CTAPNo>(1));
    CCTAP* second = ctaps->Get(static_cast<CTAPNo>(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The dates and the first result are read before Clear(), after which the old CTAP pointers
    // are not used again.
    const long start = second->GetStartDate(), end = second->GetEndDate();
    ctap_datastruct* firstResult = first->GetCTAXResult();
    const long firstStart = first->GetStartDate(), firstEnd = first->GetEndDate();
    ctaps->Clear();
    ASSERT_TRUE(ctaps->Add(new CCTAP(static_cast<CTAPNo>(1), firstStart, firstEnd, firstResult)));
    // The second CTAP keeps its dates but gets a null result, while the first keeps its own
    // record, so the run has one CTAP it can compute before the one that stops it.
    ASSERT_TRUE(ctaps->Add(new CCTAP(static_cast<CTAPNo>(2), start, end, nullptr)));

    // Compute() would not serve here, as it expects every CTAP to be computed.
    const ctax::ComputeRun run = ctax::RecomputeLoadedPeriod();
    EXPECT_TRUE(run.loaded);
    EXPECT_FALSE(run.completed);
    EXPECT_FALSE(run.AllComputed());
    ASSERT_EQ(run.ctaps.size(), 2u);
    EXPECT_TRUE(run.ctaps[0].computed);
    EXPECT_FALSE(run.ctaps[1].has_result);
    ASSERT_NE(run.FirstNotComputed(), nullptr);
    EXPECT_EQ(run.FirstNotComputed()->number, 2);
    EXPECT_EQ(host::ComputeFailureText("LONG03", run),
              "the computation of client LONG03 did not run to the end: CTAP 2 (" + host::IsoDate(start) + " to " +
                  host::IsoDate(end) + ") has no result record; no figures are shown");
}

// A CTAP left not computed by the run (its result record there) is named as not computed.
TEST_F(SessionTest, ACTAPLeftNotComputedIsNamed) {
    ctax::ComputeRun run;
    run.loaded = true;
    run.completed = true;
    // The last two values of each row are has_result and computed. CTAPs 2 and 3 are both left not
    // computed, so the check that follows also settles that the earlier one is named.
    run.ctaps = {{1, 100, 200, true, true}, {2, 201, 300, true, false}, {3, 301, 400, true, false}};
    ASSERT_NE(run.FirstNotComputed(), nullptr);
    EXPECT_EQ(run.FirstNotComputed()->number, 2);
    EXPECT_FALSE(run.AllComputed());
    EXPECT_NE(host::ComputeFailureText("X", run).find("CTAP 2 (" + host::IsoDate(201) + " to " + host::IsoDate(300) +
                                                      ") was not computed"),
              std::string::npos);
    // completed is still true here, so an empty list must itself count as not computed; a bare
    // check that no CTAP failed would pass.
    run.ctaps.clear();
    EXPECT_FALSE(run.AllComputed()) << "a period without CTAPs was not computed";
    EXPECT_NE(host::ComputeFailureText("X", run).find("no CTAP"), std::string::npos);
}

}  // namespace
