// Two builds of `ctax` side by side: each command's whole process timed alternately with the other build's, on a
// demo practice each build made for itself as users make one (`ctax demo`, then `ctax mine`), the bench and its
// children pinned to one processor. A machine shared with other work changes speed from minute to minute; pairs
// run one straight after the other, their order swapped each time, see the same machine.
//
//   side_by_side_bench --before PATH [--ctax PATH] [--pairs N] [--cpu N]
//
// --before: the earlier build's ctax; --ctax: the later one (default this build's); --pairs: runs of each command
// by each build (default 11); --cpu: the processor both are pinned to (default 0). For each command it prints the
// medians of both builds by the wall clock and in processor time, and the later build's time over the earlier's:
// the median of the pairs' ratios, with their lowest and highest.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../common/run_ctax.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "side_by_side_bench: %s\n", why.c_str());
    std::exit(1);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Build {
    std::string ctax;
    fs::path demo, mined;  // the demo practice as made, and mined
};

// One command of the comparison: its arguments for a data folder, and what is done, untimed, before each run.
struct Command {
    std::string name;
    std::function<std::vector<std::string>(const Build&)> args;
    std::function<void(const Build&)> before = [](const Build&) {};
};

}  // namespace

int main(int argc, char** argv) {
    std::string before, after = CTAX_BINARY;
    int pairs = 11, cpu = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--before" && i + 1 < argc)
            before = argv[++i];
        else if (a == "--ctax" && i + 1 < argc)
            after = argv[++i];
        else if (a == "--pairs" && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cpu" && i + 1 < argc)
            cpu = std::atoi(argv[++i]);
        else
            Fail("usage: side_by_side_bench --before PATH [--ctax PATH] [--pairs N] [--cpu N]");
    }
    if (before.empty()) Fail("--before names the earlier build's ctax");
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (::sched_setaffinity(0, sizeof set, &set) != 0) Fail("cannot pin to processor " + std::to_string(cpu));

    std::string pattern = (fs::temp_directory_path() / "ctaxsidebyside-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder");
    const fs::path root = pattern;
    Build builds[2] = {{before, root / "before-demo", root / "before-mined"}, {after, root / "after-demo", root / "after-mined"}};
    for (const Build& b : builds) {
        if (bench::RunCtax(b.ctax, {"demo", "--dir", b.demo.string()}).wall < 0) Fail(b.ctax + " demo failed");
        fs::copy(b.demo, b.mined, fs::copy_options::recursive);
        if (bench::RunCtax(b.ctax, {"mine", b.mined.string()}).wall < 0) Fail(b.ctax + " mine failed");
    }
    const auto fresh = [&root](const Build& b) {
        const fs::path copy = root / "mine-copy";
        fs::remove_all(copy);
        fs::copy(b.demo, copy, fs::copy_options::recursive);
        ::sync();
    };
    const std::vector<Command> commands = {
        {"compute ACME01", [](const Build& b) { return std::vector<std::string>{"compute", b.mined.string(), "--client", "ACME01"}; }},
        {"report TWIN07 --row 14",
         [](const Build& b) { return std::vector<std::string>{"report", b.mined.string(), "--client", "TWIN07", "--row", "14"}; }},
        {"mine (the demo as made)", [&root](const Build&) { return std::vector<std::string>{"mine", (root / "mine-copy").string()}; },
         fresh},
    };
    std::printf("before: %s\nafter:  %s\n%d pairs, alternating, pinned to processor %d; milliseconds, medians\n\n",
                before.c_str(), after.c_str(), pairs, cpu);
    std::printf("%-26s %9s %9s %9s %9s   %-22s %s\n", "command", "bef wall", "aft wall", "bef cpu", "aft cpu",
                "after/before wall", "cpu");
    for (const Command& c : commands) {
        // A run of each first, untimed: the files they read are in memory for both.
        for (const Build& b : builds) {
            c.before(b);
            if (bench::RunCtax(b.ctax, c.args(b)).wall < 0) Fail(b.ctax + ": " + c.name + " failed");
        }
        std::vector<double> wall[2], time[2], wallRatio, cpuRatio;
        for (int p = 0; p < pairs; ++p) {
            bench::CtaxRun run[2];
            for (int k = 0; k < 2; ++k) {
                const int which = (p % 2 == 0) ? k : 1 - k;
                c.before(builds[which]);
                run[which] = bench::RunCtax(builds[which].ctax, c.args(builds[which]));
                if (run[which].wall < 0) Fail(builds[which].ctax + ": " + c.name + " failed");
            }
            for (int k = 0; k < 2; ++k) {
                wall[k].push_back(run[k].wall);
                time[k].push_back(run[k].cpu);
            }
            wallRatio.push_back(run[1].wall / run[0].wall);
            cpuRatio.push_back(run[0].cpu > 0 ? run[1].cpu / run[0].cpu : 0);
        }
        const auto [wl, wh] = std::minmax_element(wallRatio.begin(), wallRatio.end());
        const auto [cl, ch] = std::minmax_element(cpuRatio.begin(), cpuRatio.end());
        std::printf("%-26s %9.2f %9.2f %9.2f %9.2f   %.3fx (%.2f-%.2f)    %.3fx (%.2f-%.2f)\n", c.name.c_str(),
                    1000 * Median(wall[0]), 1000 * Median(wall[1]), 1000 * Median(time[0]), 1000 * Median(time[1]),
                    Median(wallRatio), *wl, *wh, Median(cpuRatio), *cl, *ch);
        std::fflush(stdout);
    }
    fs::remove_all(root);
    return 0;
}
