// A computation of every demo company makes no XML call: libxml2 and libxslt, loaded on their first call, are not
// loaded by it (a computation's process does not pay for finding, mapping and relocating them).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Practice.h"
#include "../../../host/demo_in_process.h"
#include "base/datafolder.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"

namespace fs = std::filesystem;

namespace {

bool Loaded(const char* soname) {
    void* library = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return false;
    ::dlclose(library);
    return true;
}

class ComputeWithoutXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_compute_no_xml_" + std::to_string(::getpid()));
        ASSERT_NO_FATAL_FAILURE(ctaxtest::MakeDemoFolder(dir_));
    }
    void TearDown() override {
        ctax::EndSession();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
};

TEST_F(ComputeWithoutXmlTest, EveryDemoClientIsComputedWithoutLoadingTheXmlLibraries) {
    // The look-up sees a library the program did load.
    ASSERT_TRUE(Loaded("libsqlite3.so.0"));
    ASSERT_FALSE(Loaded("libxml2.so.2"));
    const std::vector<host::ClientSummary> clients = host::ListClients();
    ASSERT_FALSE(clients.empty());
    for (const host::ClientSummary& c : clients) {
        SCOPED_TRACE(c.id);
        ASSERT_FALSE(c.periods.empty());
        ctaxtest::PutLatestPeriodOnToolbar(c);
        const ctax::ComputeRun run = ctax::ComputeClientPeriod(c.client_no, c.periods.back().second);
        EXPECT_TRUE(run.AllComputed());
        ctax::EndSession();
    }
    EXPECT_FALSE(Loaded("libxml2.so.2"));
    EXPECT_FALSE(Loaded("libxslt.so.1"));
}

}  // namespace
