// Practices of 10, 100 and 1,000 clients made from the demo's companies, timed through `ctax` in one run: the
// import, computing one client, computing every client (or an even sample of them), and listing the clients. Prints
// the cost a client at each size and the ratio of the largest practice's cost a client to the smallest's (linear
// growth gives a ratio near 1).
//
//   practice_bench [--ctax PATH] [--sizes 10,100,1000] [--sample N] [--repeat N]
//
// --sample: at most N clients of a practice are computed one by one for "compute every client" (spread evenly;
// default 100); --repeat: runs of the single-client compute, the median is kept (default 5).
//
// Against what the data access alone costs: `ctax` counts its record operations (CTAX_STORE_COUNTERS=1: files
// opened, gets by key, steps to the next record, writes and the bytes written, files written), and the bench
// replays the same numbers of operations directly on SQLite, each file opened once: a file for each file `ctax`
// opened, filled beforehand with 2,000 records of the average size written; the gets as random indexed seeks,
// the steps as seeks to the next key, the writes spread over the files written (an update that found its record
// as it would store it wrote nothing, and is not replayed). For a compute each write is a
// transaction of its own (as the program commits each write when its operation ends); for the import the writes
// of each file are one transaction. The ratios printed are the command's time over its replay's, and again with the
// cost of starting and ending the program (`ctax --help`) taken off, as the replay runs inside the bench.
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

#include <sqlite3.h>

#include "../common/run_ctax.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string g_ctax = CTAX_BINARY;

// Runs ctax with its output thrown away (standard error into `errors` when given, with the record operations
// counted); seconds taken, or a negative number when it failed.
double Run(const std::vector<std::string>& args, const std::string& errors = "") {
    bench::CtaxOutput output;
    if (!errors.empty()) output.err = errors;
    output.count_operations = !errors.empty();
    return bench::RunCtax(g_ctax, args, output).wall;
}

// What `ctax` counted of its record operations (its CTAX_STORE_COUNTERS lines).
struct Counts {
    long long opened = 0, gets = 0, steps = 0, writes = 0, bytes = 0, files_written = 0, unchanged = 0;
    bool read = false;
};

Counts ReadCounts(const std::string& path) {
    Counts c;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (std::sscanf(line.c_str(), "record files: %lld opened", &c.opened) == 1) continue;
        const int n = std::sscanf(line.c_str(),
                                  "record operations: %lld gets, %lld steps, %lld writes, %lld bytes written, %lld "
                                  "files written, %lld updates that changed nothing",
                                  &c.gets, &c.steps, &c.writes, &c.bytes, &c.files_written, &c.unchanged);
        if (n >= 5) c.read = true;
    }
    return c;
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "practice_bench: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

// The counted operations replayed directly on SQLite, each file opened once (see the note at the top); seconds.
double Replay(Counts c, const std::string& folder, bool oneTransactionAFile) {
    // An update that found its record as it would store it wrote nothing: the replay writes what was written.
    c.writes -= std::min(c.writes, c.unchanged);
    const long long files = std::max(1LL, c.opened);
    const long long written = std::clamp(c.files_written, 1LL, files);
    const int recordBytes = c.writes > 0 ? int(std::max(16LL, c.bytes / std::max(1LL, c.writes))) : 256;
    constexpr int kFill = 2000;
    std::vector<unsigned char> data(std::size_t(recordBytes), 0x5a);
    auto key = [](long long n) {
        std::uint8_t k[8];
        for (int i = 0; i < 8; ++i) k[i] = std::uint8_t(n >> (56 - 8 * i));
        return std::string(reinterpret_cast<char*>(k), 8);
    };
    // The files, filled before the clock starts.
    for (long long f = 0; f < files; ++f) {
        const std::string path = folder + "/replay" + std::to_string(f) + ".db";
        fs::remove(path);
        sqlite3* db = nullptr;
        Check(db, sqlite3_open(path.c_str(), &db), "open");
        Check(db, sqlite3_exec(db,
                               "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                               "CREATE TABLE records(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, data BLOB NOT NULL);"
                               "CREATE UNIQUE INDEX records_k0 ON records(k0); BEGIN",
                               nullptr, nullptr, nullptr),
              "schema");
        sqlite3_stmt* insert = nullptr;
        Check(db, sqlite3_prepare_v2(db, "INSERT INTO records(k0, data) VALUES(?1, ?2)", -1, &insert, nullptr), "prepare");
        for (int i = 0; i < kFill; ++i) {
            const std::string k = key(2LL * i);
            sqlite3_bind_blob(insert, 1, k.data(), 8, SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 2, data.data(), recordBytes, SQLITE_STATIC);
            Check(db, sqlite3_step(insert), "fill");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
        sqlite3_close(db);
    }
    struct File {
        sqlite3* db = nullptr;
        sqlite3_stmt *equal = nullptr, *next = nullptr, *write = nullptr;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<File> open(static_cast<std::size_t>(files));
    for (long long f = 0; f < files; ++f) {
        File& o = open[std::size_t(f)];
        const std::string path = folder + "/replay" + std::to_string(f) + ".db";
        Check(o.db, sqlite3_open(path.c_str(), &o.db), "open");
        Check(o.db, sqlite3_exec(o.db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), "pragma");
        Check(o.db, sqlite3_prepare_v2(o.db, "SELECT id, k0, data FROM records WHERE k0 = ?1", -1, &o.equal, nullptr),
              "prepare");
        Check(o.db,
              sqlite3_prepare_v2(o.db, "SELECT id, k0, data FROM records WHERE k0 > ?1 ORDER BY k0 LIMIT 1", -1,
                                 &o.next, nullptr),
              "prepare");
        Check(o.db, sqlite3_prepare_v2(o.db, "INSERT OR REPLACE INTO records(k0, data) VALUES(?1, ?2)", -1, &o.write,
                                       nullptr),
              "prepare");
    }
    std::uint64_t seen = 0;
    auto run = [&](File& o, sqlite3_stmt* stmt, long long n) {
        const std::string k = key(n);
        sqlite3_bind_blob(stmt, 1, k.data(), 8, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) seen += std::uint64_t(sqlite3_column_bytes(stmt, 2));
        sqlite3_reset(stmt);
        (void)o;
    };
    for (long long i = 0; i < c.gets; ++i) {
        File& o = open[std::size_t(i % files)];
        run(o, o.equal, 2LL * ((i * 7919) % kFill));
    }
    for (long long i = 0; i < c.steps; ++i) {
        File& o = open[std::size_t(i % files)];
        run(o, o.next, 2LL * ((i * 104729) % kFill));
    }
    const long long perFile = (c.writes + written - 1) / written;
    for (long long f = 0; f < written; ++f) {
        File& o = open[std::size_t(f)];
        if (oneTransactionAFile) Check(o.db, sqlite3_exec(o.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
        for (long long i = f * perFile; i < std::min(c.writes, (f + 1) * perFile); ++i) {
            const std::string k = key(2LL * kFill + 2 * i + 1);
            sqlite3_bind_blob(o.write, 1, k.data(), 8, SQLITE_TRANSIENT);
            sqlite3_bind_blob(o.write, 2, data.data(), recordBytes, SQLITE_STATIC);
            Check(o.db, sqlite3_step(o.write), "write");
            sqlite3_reset(o.write);
        }
        if (oneTransactionAFile) Check(o.db, sqlite3_exec(o.db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    }
    for (File& o : open) {
        sqlite3_finalize(o.equal);
        sqlite3_finalize(o.next);
        sqlite3_finalize(o.write);
        sqlite3_close(o.db);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (long long f = 0; f < files; ++f) {
        const std::string path = folder + "/replay" + std::to_string(f) + ".db";
        for (const char* tail : {"", "-wal", "-shm"}) fs::remove(path + tail);
    }
    if (seen == 0 && c.gets + c.steps > 0) std::fprintf(stderr, "practice_bench: the replay read nothing\n");
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Row {
    int clients = 0;
    double import_s = 0, one_s = 0, every_s = 0, clients_s = 0;
    double import_replay_s = 0, one_replay_s = 0;
    Counts import_counts, one_counts;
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

    // What a run of `ctax` costs before it touches a record file: starting the program (loading its shared
    // libraries) and ending it. The replay runs inside this process and pays neither.
    std::vector<double> starts;
    for (int r = 0; r < std::max(repeat, 5); ++r) {
        const double t = Run({"--help"});
        if (t < 0) Fail("ctax --help failed");
        starts.push_back(t);
    }
    const double start_s = Median(starts);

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
        const std::string counted = (root / "counts.txt").string();
        row.import_s = Run({"import", dir.string(), file.string()}, counted);
        if (row.import_s < 0) Fail("ctax import failed at " + std::to_string(n));
        row.import_counts = ReadCounts(counted);
        std::vector<double> one;
        for (int r = 0; r < repeat; ++r) {
            const double t = Run({"compute", dir.string(), "--client", ids[ids.size() / 2], "--json"}, counted);
            if (t < 0) Fail("ctax compute failed");
            one.push_back(t);
        }
        row.one_s = Median(one);
        row.one_counts = ReadCounts(counted);
        // A `ctax` that does not count its record operations gets no replay.
        if (row.one_counts.read) {
            std::vector<double> replays;
            for (int r = 0; r < repeat; ++r) replays.push_back(Replay(row.one_counts, root.string(), false));
            row.one_replay_s = Median(replays);
        }
        if (row.import_counts.read) row.import_replay_s = Replay(row.import_counts, root.string(), true);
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
    std::printf("\nagainst the same numbers of record operations replayed directly on SQLite, files opened once:\n");
    std::printf("(an update that found its record as it would store it writes nothing, in `ctax` or in the replay: "
                "the writes that changed nothing are counted under \"unchanged\")\n");
    std::printf("(\"less start\": the ratio once the %.1f ms of starting and ending `ctax`, timed as `ctax --help`, is "
                "taken off)\n",
                1000 * start_s);
    std::printf("%8s %-10s %8s %8s %8s %8s %9s %8s %10s %10s %7s %11s\n", "clients", "command", "files", "gets",
                "steps", "writes", "unchanged", "written", "ctax ms", "replay ms", "ratio", "less start");
    for (const Row& r : rows) {
        const auto line = [&](const char* what, const Counts& c, double t, double replay) {
            if (!c.read) {
                std::printf("%8d %-10s (not counted by this ctax) %10.1f\n", r.clients, what, 1000 * t);
                return;
            }
            std::printf("%8d %-10s %8lld %8lld %8lld %8lld %9lld %8lld %10.1f %10.1f %7.2f %11.2f\n", r.clients,
                        what, c.opened, c.gets, c.steps, c.writes, c.unchanged, c.files_written, 1000 * t,
                        1000 * replay, t / replay, (t - start_s) / replay);
        };
        line("compute", r.one_counts, r.one_s, r.one_replay_s);
        line("import", r.import_counts, r.import_s, r.import_replay_s);
    }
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
