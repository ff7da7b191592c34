// The printed computation's sections over every demo company: each CTAP of the latest period printed in the run's
// order into a text and a PDF report, whose profits chargeable line shows the computed profits chargeable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Practice.h"
#include "../../../host/demo_in_process.h"
#include "base/datafolder.h"
#include "basic_computation_run.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CorporationTaxComputation.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the PDF's bytes as written. A file that cannot be opened gives an empty
// string, which the caller's checks on the contents then fail.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works on demo data in a temporary folder named by the process id, so that test processes running
// side by side do not share files.
class BasicComputationDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_basic_demo_" + std::to_string(::getpid()));
        // A fatal failure inside the helper would only return from the helper; the macro makes it
        // end SetUp as well.
        ASSERT_NO_FATAL_FAILURE(ctaxtest::MakeDemoFolder(dir_));
        out_ = dir_ / "printed";
        fs::create_directories(out_);
        rp_setoutputfolder(out_.string());
    }
    // The folder is removed last, after the session has ended and the data folder setting is
    // cleared. The toolbar is zeroed because the test puts a client's period on it.
    void TearDown() override {
        basic::DestroySets();
        rp_reset();
        ctax::EndSession();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    // Declared before the scope that refers to it, so it is built first and destroyed after that
    // scope has ended.
    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    fs::path out_;
};

TEST_F(BasicComputationDemoTest, EveryCTAPPrintsItsProfitsChargeableAsComputed) {
    const std::vector<host::ClientSummary> clients = host::ListClients();
    ASSERT_FALSE(clients.empty());
    bool acmeSeen = false;
    for (const host::ClientSummary& c : clients) {
        SCOPED_TRACE(c.id);
        ASSERT_FALSE(c.periods.empty());
        ctaxtest::PutLatestPeriodOnToolbar(c);
        const ctax::ComputeRun run = ctax::ComputeClientPeriod(c.client_no, c.periods.back().second);
        ASSERT_TRUE(run.AllComputed());
        G_CURRENCY& client = ctax::LoadedClient();
        ASSERT_NE(client.account_period, nullptr);

        // Counts the linked result records from 1 and serves as the CTAP number too, so the
        // records must stand in CTAP order to be paired with the right CTAP.
        int n = 0;
        for (const ctap_datastruct* r = client.ctap_data; r != nullptr; r = r->next) {
            ++n;
            SCOPED_TRACE(n);
            CCTAP* ctap = client.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
            ASSERT_NE(ctap, nullptr);
            RP_INIT_t block{};
            // One stem for each client and CTAP, such as ACME01-ctap1, keeps the outputs apart;
            // the text file is read back under the same stem as the PDF.
            const std::string stem = c.id + "-ctap" + std::to_string(n);
            std::snprintf(block.title, sizeof block.title, "Computation %s", stem.c_str());
            block.output_flags = kRpOutputPdf | kRpOutputTextFile;
            std::snprintf(block.output_file, sizeof block.output_file, "%s.pdf", stem.c_str());
            ASSERT_EQ(rp_openVV(0, &block), 1);
            // Must precede the sections: it sets the CTAP code that they, and the lookup of the
            // return's record below, work from.
            ctaxtest::BeginBasicCTAP(*r, n);
            const double net = ctaxtest::PrintBasicSections(&client, ctap, &block);
            // Closed before the files are read back, so that they are complete.
            ASSERT_EQ(rp_close(0), 1);

            const std::string pdf = Slurp(out_ / (stem + ".pdf"));
            EXPECT_EQ(pdf.rfind("%PDF", 0), 0u) << "a PDF document";
            const std::string text = Slurp(out_ / (stem + ".txt"));
            ASSERT_FALSE(text.empty());
            std::vector<std::string> lines;
            std::stringstream in(text);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            // The line is accepted in either casing, with the mixed-case wording tried first.
            std::size_t at = ctaxtest::FindLine(lines, "Profits chargeable to corporation tax");
            if (at == std::string::npos) at = ctaxtest::FindLine(lines, "PROFITS CHARGEABLE TO CORPORATION TAX");
            ASSERT_NE(at, std::string::npos) << text;
            const std::string pounds = rp_formatamount(r->pcct, "le:0 de:0 ne:br ro:ne co:ye ze:ni");
            // Column 1003 means that the amount ends at character 76 of the line, so a right
            // amount in a wrong column fails too.
            EXPECT_EQ(ctaxtest::ColumnOf(lines[at], pounds), 1003) << lines[at] << " / " << pounds;
            // The demo companies have no reliefs, credits or tax paid: the net is the corporation tax chargeable as
            // the return states it, with the tax on loans to participators of a close company that made them.
            const CorporationTaxChargeableLines tax = GetCorporationTaxChargeableLines(&client, n);
            const CT600Struct* stated = GetCT600StructForCTAP(g_ComputeCTAPCode);
            ASSERT_NE(stated, nullptr);
            const double loansTax = stated->deductions.TaxPayableOnLoansToParticipators;
            // Checked both ways: GRANGE06 must have this tax and the other companies must not, so
            // the sum below is tried with and without it.
            EXPECT_EQ(loansTax > 0, c.id == "GRANGE06") << loansTax;
            EXPECT_NEAR(net, tax.chargeable + loansTax, 0.005);
            // The other checks compare the print with the computation and would pass if both were
            // wrong alike; this fixed figure ties one CTAP to a known result.
            if (c.id == "ACME01" && n == 1) {
                acmeSeen = true;
                EXPECT_EQ(pounds, "171,831");
            }
        }
        rp_reset();
        ctax::EndSession();
    }
    // Fails if the fixed figure was never reached, for instance because the demo client is gone.
    EXPECT_TRUE(acmeSeen);
}

}  // namespace
