// A company carrying on many trades, imported and computed through `ctax`: the demo's first company with 100, 300,
// 1,000 and 3,000 trades (the demo's agents with it), each imported into a data folder of its own (`ctax import`)
// and computed (`ctax compute --json`) a few times. Prints the median wall-clock and processor time of the import
// and of a compute at each size, their processor time a trade, and the ratio of the largest size's time a trade to
// the smallest's for each (linear growth gives a ratio near 1, quadratic the ratio of the sizes).
//
//   trades_bench [--ctax PATH] [--sizes 100,300,1000,3000] [--repeat N]
//
// Processor time (user and system, from the child's resource usage) is the figure to compare on a shared machine:
// the wall-clock time also counts the time other programs held the processors.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../common/run_ctax.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string g_ctax = CTAX_BINARY;

using Timing = bench::CtaxRun;

// Runs ctax with its output thrown away.
Timing Run(const std::vector<std::string>& args) { return bench::RunCtax(g_ctax, args); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Fail(const std::string& what) {
    std::cerr << "trades_bench: " << what << "\n";
    std::exit(1);
}

struct Row {
    int trades = 0;
    double import_wall = 0, import_cpu = 0;
    double wall = 0, cpu = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {100, 300, 1000, 3000};
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ctax" && i + 1 < argc) {
            g_ctax = argv[++i];
        } else if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::max(2, std::atoi(item.c_str())));
        } else if (a == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            Fail("usage: trades_bench [--ctax PATH] [--sizes 100,300,1000,3000] [--repeat N]");
        }
    }
    std::ifstream in(CTAX_DEMO_PRACTICE);
    const json demo = json::parse(in, nullptr, false);
    if (demo.is_discarded() || !demo.contains("clients") || demo["clients"].empty()) Fail("cannot read the demo");

    std::string pattern = (fs::temp_directory_path() / "ctaxtrades-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder");
    const fs::path root = pattern;
    std::vector<Row> rows;
    for (int n : sizes) {
        json client = demo["clients"][0];
        client["id"] = "TRADES";
        client["trades"] = json::array();
        for (int t = 1; t <= n; ++t)
            client["trades"].push_back({{"id", t}, {"name", "Trade " + std::to_string(t)}, {"start", "2015-04-01"}});
        // The demo's other sections (its agents, which the company names) go with the company.
        json practice = demo;
        practice["clients"] = json::array({client});
        const fs::path file = root / ("trades" + std::to_string(n) + ".json");
        std::ofstream(file) << practice.dump();
        const fs::path dir = root / ("folder" + std::to_string(n));
        const fs::path empty = root / ("empty" + std::to_string(n));
        if (Run({"init", dir.string()}).wall < 0) Fail("ctax init failed");
        fs::copy(dir, empty, fs::copy_options::recursive);
        // Each import into a fresh copy of the folder as init left it.
        std::vector<double> importWall, importCpu;
        for (int r = 0; r < repeat; ++r) {
            fs::remove_all(dir);
            fs::copy(empty, dir, fs::copy_options::recursive);
            const Timing t = Run({"import", dir.string(), file.string()});
            if (t.wall < 0) Fail("ctax import failed at " + std::to_string(n));
            importWall.push_back(t.wall);
            importCpu.push_back(t.cpu);
        }
        fs::remove_all(empty);
        std::vector<double> wall, cpu;
        for (int r = 0; r < repeat; ++r) {
            const Timing t = Run({"compute", dir.string(), "--client", "TRADES", "--json"});
            if (t.wall < 0) Fail("ctax compute failed at " + std::to_string(n));
            wall.push_back(t.wall);
            cpu.push_back(t.cpu);
        }
        rows.push_back(Row{n, Median(importWall), Median(importCpu), Median(wall), Median(cpu)});
        fs::remove_all(dir);
    }
    fs::remove_all(root);

    std::printf("ctax: %s\n", g_ctax.c_str());
    std::printf("(medians of %d runs; wall / cpu: by the wall clock / processor time, user and system)\n", repeat);
    std::printf("%8s %22s %16s %22s %16s\n", "trades", "import s wall / cpu", "import ms/trade", "compute s wall / cpu",
                "compute ms/trade");
    for (const Row& r : rows)
        std::printf("%8d %10.2f / %9.2f %16.3f %10.2f / %9.2f %16.3f\n", r.trades, r.import_wall, r.import_cpu,
                    1000 * r.import_cpu / r.trades, r.wall, r.cpu, 1000 * r.cpu / r.trades);
    if (rows.size() >= 2) {
        const Row& a = rows.front();
        const Row& b = rows.back();
        std::printf("ratio %d:%d a trade (cpu): import %.2f, compute %.2f (sizes %.1fx)\n", b.trades, a.trades,
                    (b.import_cpu / b.trades) / (a.import_cpu / a.trades), (b.cpu / b.trades) / (a.cpu / a.trades),
                    double(b.trades) / a.trades);
    }
    return 0;
}
