// The chart structure's prefill cache: the records a filter admits, in key order, however many other clients'
// records the chart holds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bustaxaccounts/ChartDatabase.h"
#include "recordstore/btrieve.h"

namespace {

const char* const kHere = "chart_prefill_test";

using Row = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;  // type, business, group, seq

Row RowOf(const std::string& image) {
    std::uint32_t w[4];
    std::memcpy(w, image.data(), sizeof w);
    return {w[0], w[1], w[2], w[3]};
}

TEST(ChartPrefillCache, AdmitsWhatTheFilterNamesInKeyOrder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kqprefill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(recordstore::CreateKnownFile(folder.c_str(), "dvcsabcd.kql", "", false), kBsOk);
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(_btopen(&fcb, 0, 0, 1040, 16, folder.c_str(), "dvcsabcd.kql", "", kBtModeNormal, kHere, __LINE__, 1), kBsOk);
    // Types 9 to 12, the chart's own markers (business 0) and clients 1 to 40, three groups, two lines each;
    // inserted in an order unlike the key's.
    std::vector<Row> all;
    for (std::uint32_t business = 40;; --business) {
        for (std::uint32_t type : {12u, 10u, 9u, 11u})
            for (std::uint32_t group : {320u, 300u, 310u})
                for (std::uint32_t seq : {1u, 0u}) {
                    std::memset(fcb->rec, 0, fcb->record_length);
                    const std::uint32_t w[4] = {type, business, group, seq};
                    std::memcpy(fcb->rec, w, sizeof w);
                    ASSERT_EQ(_bt(kBtInsert, fcb, 0, kHere, __LINE__, 1), kBsOk);
                    all.emplace_back(type, business, group, seq);
                }
        if (business == 0) break;
    }
    std::sort(all.begin(), all.end());
    struct Case {
        const char* filter;
        std::function<bool(const Row&)> admits;
    };
    const Case cases[] = {
        {"rec_type = '10' AND ( bus_recno = '17' OR bus_recno = '0' )",
         [](const Row& r) { return std::get<0>(r) == 10 && (std::get<1>(r) == 17 || std::get<1>(r) == 0); }},
        {"rec_type = '11' AND bus_recno = '40' AND group_id = '310'",
         [](const Row& r) { return std::get<0>(r) == 11 && std::get<1>(r) == 40 && std::get<2>(r) == 310; }},
        {"( rec_type = '12' OR rec_type = '9' ) AND ( bus_recno = '1' OR bus_recno = '41' )",
         [](const Row& r) { return (std::get<0>(r) == 12 || std::get<0>(r) == 9) && std::get<1>(r) == 1; }},
        {"bus_recno = '5'", [](const Row& r) { return std::get<1>(r) == 5; }},
        {"rec_type = '10' AND group_id = '300'",
         [](const Row& r) { return std::get<0>(r) == 10 && std::get<2>(r) == 300; }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CICOREUsePrefillCacheEmulator2(fcb, c.filter), 0) << c.filter;
        ASSERT_EQ(CICOREUsePrefillCacheForNextCall2(fcb), 0) << c.filter;
        const std::vector<std::string>* rows = CICORETakePrefillCache(fcb);
        ASSERT_NE(rows, nullptr) << c.filter;
        std::vector<Row> got, expected;
        for (const std::string& image : *rows) got.push_back(RowOf(image));
        for (const Row& r : all)
            if (c.admits(r)) expected.push_back(r);
        EXPECT_FALSE(expected.empty()) << c.filter;
        EXPECT_EQ(got, expected) << c.filter;
        EXPECT_EQ(CICOREDropPrefillCacheEmulator2(fcb), 0);
    }
    _btclose(&fcb, kHere, __LINE__, 1);
    recordstore::CloseAllFiles();
    std::filesystem::remove_all(folder);
}

}  // namespace
