// Every tagged computation `ctax` makes for the demo practice passes the taxonomy check, duplicate facts included:
// each client's tagged computation as the report table prints it (rows 0 and 16), and the period of two CTAPs for
// its second CTAP and for both grouped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class TaggedDemoDocumentsTest : public DataFolderTest {};

TEST_F(TaggedDemoDocumentsTest, EveryDemoClientsTaggedComputationStatesEachFactOnce) {
    const std::string demo = dir_.string() + "_demo";
    written_.push_back(demo);
    fs::remove_all(demo);
    const Result made = Ctax("demo --dir " + Q(demo));
    ASSERT_EQ(made.code, 0) << made.err;

    const struct {
        const char* client;
        const char* row;
        const char* options;
    } runs[] = {
        {"ACME01", "0", ""},     {"ACME01", "16", ""},   {"BRIDGE02", "0", ""}, {"BRIDGE02", "16", ""},
        {"GRANGE06", "0", ""},   {"GRANGE06", "16", ""}, {"LONG03", "0", ""},   {"LONG03", "0", " --ctap 2"},
        {"LONG03", "16", " --group-all"},                {"OLD05", "0", ""},    {"OLD05", "16", ""},
        {"SMALL04", "0", ""},    {"SMALL04", "16", ""},
    };
    int n = 0;
    for (const auto& run : runs) {
        const std::string what = std::string(run.client) + " row " + run.row + run.options;
        SCOPED_TRACE(what);
        const fs::path out = fs::path(demo) / ("tagged" + std::to_string(++n));
        const Result r = Ctax("report " + Q(demo) + " --client " + run.client + " --row " + run.row + run.options +
                              " --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        // The one tagged document the run wrote, whatever its row and CTAP name it.
        std::vector<fs::path> written;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".xhtml") written.push_back(e.path());
        ASSERT_EQ(written.size(), 1u) << r.out;
        const std::string document = Slurp(written[0]);
        ASSERT_FALSE(document.empty()) << r.out;
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        EXPECT_TRUE(check.duplicates.empty());
        EXPECT_GT(check.facts, 0);
    }
}

}  // namespace
