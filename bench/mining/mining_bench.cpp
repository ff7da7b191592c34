// The data-mining extract on a practice of N clients (default 1,000), each with two twelve-month periods of one CTAP,
// 20 account totals and 10 postings a period, imported through `ctax import`. The practice is mined twice: the
// first run computes every period and writes a record per CTAP, the second computes every mined period again to
// keep its records up to its figures and, nothing having changed, writes none. Prints the seconds a computed period
// costs in each run and each run's total.
//
//   mining_bench [--ctax PATH] [--clients N] [--dir DIR] [--keep]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/run_ctax.h"

namespace {

namespace fs = std::filesystem;

std::string g_ctax = CTAX_BINARY;

// Runs ctax with its standard output into `out` (thrown away when empty); seconds taken, or -1 when it failed.
double Run(const std::vector<std::string>& args, const std::string& out = "") {
    bench::CtaxOutput output;
    if (!out.empty()) output.out = out;
    output.err.clear();  // the reasons of a failed run stay in view
    return bench::RunCtax(g_ctax, args, output).wall;
}

// One client: two years to 31 March 2023 and 2024, twenty accounts with a total each and ten postings a period.
std::string Client(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "M%05d", n);
    std::ostringstream s;
    s << R"({"id":")" << id << R"(","name":"Mining Company )" << n << R"( Ltd","company_number":")" << 10000000 + n
      << R"(","tax_reference":")" << 1000000000LL + n
      << R"(","incorporated":"2015-01-10","trade_began":"2015-02-01","address":["1 High Street","","Leeds","","",)"
      << R"("LS1 1AA"],"business_type":8002,"accounts":[)";
    for (int a = 0; a < 20; ++a)
        s << (a ? "," : "") << R"({"number":)" << 1000 + 100 * a << R"(,"description":"Account )" << a << R"("})";
    s << R"(],"periods":[)";
    for (int p = 0; p < 2; ++p) {
        const int end = 2023 + p;
        s << (p ? "," : "") << R"({"start":")" << end - 1 << R"(-04-01","end":")" << end << R"(-03-31","totals":{)";
        for (int a = 0; a < 20; ++a) {
            const long amount = a == 0 ? 400000 + 1000L * (n % 97) + 5000 * p : -(8000 + 300L * a + n % 13);
            s << (a ? "," : "") << '"' << 1000 + 100 * a << R"(":)" << amount;
        }
        s << R"(},"postings":[)";
        for (int k = 0; k < 10; ++k)
            s << (k ? "," : "") << R"({"type":3,"amount":)" << 50 + 10 * k << R"(,"description":"Disallowed )" << k
              << R"(","account":)" << 1100 + 100 * k << "}";
        s << "]}";
    }
    s << "]}";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 1000;
    std::string dir = (fs::temp_directory_path() / ("mining_bench_" + std::to_string(::getpid()))).string();
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ctax" && i + 1 < argc) g_ctax = argv[++i];
        else if (a == "--clients" && i + 1 < argc) clients = std::atoi(argv[++i]);
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--keep") keep = true;
        else {
            std::cerr << "usage: mining_bench [--ctax PATH] [--clients N] [--dir DIR] [--keep]\n";
            return 2;
        }
    }
    if (clients < 1) {
        std::cerr << "mining_bench: --clients must be at least 1\n";
        return 2;
    }
    fs::remove_all(dir);
    const std::string practice = dir + ".json";
    {
        std::ofstream out(practice);
        out << R"({"clients":[)";
        for (int n = 1; n <= clients; ++n) out << (n > 1 ? "," : "") << Client(n);
        out << "]}\n";
        if (!out) {
            std::cerr << "mining_bench: cannot write " << practice << "\n";
            return 1;
        }
    }
    if (Run({"init", dir}) < 0 || Run({"import", dir, practice}) < 0) {
        std::cerr << "mining_bench: the practice could not be made in " << dir << "\n";
        return 1;
    }
    const std::string log = dir + ".mine.txt";
    const double first = Run({"mine", dir}, log);
    std::string summary;
    {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) summary = line;
    }
    const double second = Run({"mine", dir});
    if (first < 0 || second < 0) {
        std::cerr << "mining_bench: ctax mine failed\n";
        return 1;
    }
    const int periods = 2 * clients;
    std::printf("clients %d, periods computed %d (%s)\n", clients, periods, summary.c_str());
    std::printf("first run:  %.2f s, %.1f ms a computed period\n", first, 1000.0 * first / periods);
    std::printf("second run: %.2f s, %.1f ms a computed period (every record found up to its figures)\n", second,
                1000.0 * second / periods);
    if (!keep) {
        fs::remove_all(dir);
        fs::remove(practice);
        fs::remove(log);
    }
    return 0;
}
