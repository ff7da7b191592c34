// `ctax mine` of a practice of N clients (default 200) made from the demo's companies, against mining the same
// clients one command each (`ctax mine DIR --client ID` for every client, one process a client). Each way starts
// from the same freshly imported folder; the ways are run alternately, R rounds (default 3), and the medians are
// printed by the wall clock and by processor time (user and system, the workers' included), with the ratio of one
// command a client to the one run. What the ways print per client (the periods computed and the records written)
// is compared: a run that mined otherwise than one command a client is reported and fails the bench.
//
//   mine_jobs_bench [--ctax PATH] [--clients N] [--rounds R] [--jobs LIST]
//
// --jobs: the worker counts of the one run to time (default "0", the command's own default; "1,0" times one worker
// too).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../common/demo_practice.h"
#include "../common/run_ctax.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string g_ctax = CTAX_BINARY;

[[noreturn]] void Fail(const std::string& why) {
    std::cerr << "mine_jobs_bench: " << why << "\n";
    std::exit(1);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A copy of the folder as the import left it, at the path it was made at (its settings name that path).
void Restore(const fs::path& pristine, const fs::path& dir) {
    fs::remove_all(dir);
    fs::copy(pristine, dir, fs::copy_options::recursive);
}

struct Way {
    std::string name;
    std::vector<double> wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
    int clients = 200, rounds = 3;
    std::vector<int> jobs = {0};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ctax" && i + 1 < argc) {
            g_ctax = argv[++i];
        } else if (a == "--clients" && i + 1 < argc) {
            clients = std::max(2, std::atoi(argv[++i]));
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--jobs" && i + 1 < argc) {
            jobs.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) jobs.push_back(std::max(0, std::atoi(item.c_str())));
        } else {
            Fail("usage: mine_jobs_bench [--ctax PATH] [--clients N] [--rounds R] [--jobs LIST]");
        }
    }
    std::ifstream in(CTAX_DEMO_PRACTICE);
    const json demo = json::parse(in, nullptr, false);
    if (demo.is_discarded() || !demo.contains("clients") || demo["clients"].empty()) Fail("cannot read the demo");

    std::string pattern = (fs::temp_directory_path() / "ctaxminebench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder");
    const fs::path root = pattern;
    std::vector<std::string> ids;
    const json practice = bench::DemoPractice(demo, clients, &ids);
    const fs::path file = root / "practice.json";
    std::ofstream(file) << practice.dump();
    const fs::path dir = root / "folder", pristine = root / "pristine";
    bench::CtaxOutput quiet;
    if (bench::RunCtax(g_ctax, {"init", dir.string()}, quiet).wall < 0 ||
        bench::RunCtax(g_ctax, {"import", dir.string(), file.string()}, quiet).wall < 0)
        Fail("the practice could not be made");
    fs::rename(dir, pristine);

    std::vector<Way> ways;
    ways.push_back({"one command a client", {}, {}});
    for (int j : jobs) ways.push_back({j == 0 ? "one run (default --jobs)" : "one run, --jobs " + std::to_string(j), {}, {}});
    std::string eachPrinted;
    std::vector<std::string> runPrinted(jobs.size());
    for (int r = 0; r < rounds; ++r) {
        // Alternating: one command a client, then each one run, each from the imported folder.
        Restore(pristine, dir);
        double wall = 0, cpu = 0;
        std::string printed;
        for (const std::string& id : ids) {
            bench::CtaxOutput output;
            output.out = (root / "each.out").string();
            const bench::CtaxRun t = bench::RunCtax(g_ctax, {"mine", dir.string(), "--client", id}, output);
            if (t.wall < 0) Fail("ctax mine --client " + id + " failed");
            wall += t.wall;
            cpu += t.cpu;
            std::ifstream out(output.out);
            std::string line;
            if (std::getline(out, line)) printed += line + "\n";
        }
        ways[0].wall.push_back(wall);
        ways[0].cpu.push_back(cpu);
        eachPrinted = printed;
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            Restore(pristine, dir);
            std::vector<std::string> args = {"mine", dir.string()};
            if (jobs[k] > 0) args.insert(args.end(), {"--jobs", std::to_string(jobs[k])});
            bench::CtaxOutput output;
            output.out = (root / "run.out").string();
            const bench::CtaxRun t = bench::RunCtax(g_ctax, args, output);
            if (t.wall < 0) Fail("ctax mine failed");
            ways[k + 1].wall.push_back(t.wall);
            ways[k + 1].cpu.push_back(t.cpu);
            std::ifstream out(output.out);
            std::stringstream all;
            all << out.rdbuf();
            std::string text = all.str();
            text = text.substr(0, text.rfind('\n', text.size() - 2) + 1);  // the total's line left out
            runPrinted[k] = text;
        }
    }
    fs::remove_all(root);
    bool same = true;
    for (std::size_t k = 0; k < jobs.size(); ++k)
        if (runPrinted[k] != eachPrinted) {
            std::fprintf(stderr, "mine_jobs_bench: %s printed other clients' results than one command a client\n",
                         ways[k + 1].name.c_str());
            same = false;
        }
    std::printf("ctax: %s\nclients %d, rounds %d (medians; wall / cpu in seconds, cpu user and system with workers)\n",
                g_ctax.c_str(), clients, rounds);
    const double eachWall = Median(ways[0].wall), eachCpu = Median(ways[0].cpu);
    for (const Way& w : ways) {
        const double wall = Median(w.wall), cpu = Median(w.cpu);
        std::printf("%-28s %8.2f / %8.2f   %6.1f ms / %6.1f ms a client   x%.1f wall, x%.1f cpu\n", w.name.c_str(),
                    wall, cpu, 1000 * wall / clients, 1000 * cpu / clients, eachWall / wall, eachCpu / cpu);
    }
    return same ? 0 : 1;
}
