// Practices of 10, 100 and 1,000 clients made from the demo's companies, timed through `ctax` in one run: the
// import, computing one client, computing every client (or an even sample of them), and listing the clients. Prints
// the cost a client at each size and the ratio of the largest practice's cost a client to the smallest's (linear
// growth gives a ratio near 1).
//
//   practice_bench [--ctax PATH] [--sizes 10,100,1000] [--sample N] [--repeat N]
//
// --sample: at most N clients of a practice are computed one by one for "compute every client" (spread evenly;
// default 100); --repeat: runs of the single-client compute, the median is kept (default 5).
#include <stdlib.h>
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

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string g_ctax = CTAX_BINARY;

// Runs ctax with its output thrown away; seconds taken, or a negative number when it failed.
double Run(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(g_ctax.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            ::_exit(126);
        ::execv(g_ctax.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Row {
    int clients = 0;
    double import_s = 0, one_s = 0, every_s = 0, clients_s = 0;
    int computed = 0;
};

void Fail(const std::string& what) {
    std::cerr << "practice_bench: " << what << "\n";
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {10, 100, 1000};
    int sample = 100, repeat = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ctax" && i + 1 < argc) {
            g_ctax = argv[++i];
        } else if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::atoi(item.c_str()));
        } else if (a == "--sample" && i + 1 < argc) {
            sample = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            Fail("usage: practice_bench [--ctax PATH] [--sizes 10,100,1000] [--sample N] [--repeat N]");
        }
    }
    std::ifstream in(CTAX_DEMO_PRACTICE);
    const json demo = json::parse(in, nullptr, false);
    if (demo.is_discarded() || !demo.contains("clients") || demo["clients"].empty()) Fail("cannot read the demo");

    std::string pattern = (fs::temp_directory_path() / "ctaxbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder");
    const fs::path root = pattern;
    std::vector<Row> rows;
    for (int n : sizes) {
        // The demo's companies over and over, each copy under its own id and with the default posting code.
        json practice;
        practice["clients"] = json::array();
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i) {
            json c = demo["clients"][std::size_t(i) % demo["clients"].size()];
            char id[16];
            std::snprintf(id, sizeof id, "P%05d", i + 1);
            c["id"] = id;
            c.erase("posting_code");
            ids.push_back(id);
            practice["clients"].push_back(c);
        }
        const fs::path file = root / ("practice" + std::to_string(n) + ".json");
        std::ofstream(file) << practice.dump();
        const fs::path dir = root / ("folder" + std::to_string(n));
        if (Run({"init", dir.string()}) < 0) Fail("ctax init failed");
        Row row;
        row.clients = n;
        row.import_s = Run({"import", dir.string(), file.string()});
        if (row.import_s < 0) Fail("ctax import failed at " + std::to_string(n));
        std::vector<double> one;
        for (int r = 0; r < repeat; ++r) {
            const double t = Run({"compute", dir.string(), "--client", ids[ids.size() / 2], "--json"});
            if (t < 0) Fail("ctax compute failed");
            one.push_back(t);
        }
        row.one_s = Median(one);
        const int step = std::max(1, n / sample);
        for (int i = 0; i < n; i += step) {
            const double t = Run({"compute", dir.string(), "--client", ids[std::size_t(i)], "--json"});
            if (t < 0) Fail("ctax compute failed for " + ids[std::size_t(i)]);
            row.every_s += t;
            ++row.computed;
        }
        std::vector<double> list;
        for (int r = 0; r < repeat; ++r) list.push_back(Run({"clients", dir.string(), "--json"}));
        row.clients_s = Median(list);
        rows.push_back(row);
        fs::remove_all(dir);
    }
    fs::remove_all(root);

    std::printf("ctax: %s\n", g_ctax.c_str());
    std::printf("%8s %16s %16s %18s %16s\n", "clients", "import ms/client", "compute one ms",
                "compute each ms/cl", "clients ms/client");
    for (const Row& r : rows)
        std::printf("%8d %16.2f %16.1f %18.1f %16.3f   (%d computed)\n", r.clients, 1000 * r.import_s / r.clients,
                    1000 * r.one_s, 1000 * r.every_s / r.computed, 1000 * r.clients_s / r.clients, r.computed);
    if (rows.size() >= 2) {
        const Row& a = rows.front();
        const Row& b = rows.back();
        std::printf("ratio %d:%d a client: import %.2f, compute one %.2f, compute each %.2f, clients %.2f\n", b.clients,
                    a.clients, (b.import_s / b.clients) / (a.import_s / a.clients), b.one_s / a.one_s,
                    (b.every_s / b.computed) / (a.every_s / a.computed),
                    (b.clients_s / b.clients) / (a.clients_s / a.clients));
    }
    return 0;
}
