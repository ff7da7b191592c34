// Practices of 10, 100 and 1,000 clients (or up to 100,000 and more) made from the demo's companies, timed through
// `ctax` in one run: the import, computing one client, computing every client (or an even sample of them), mining
// them all (`ctax mine --jobs N`), and, in the mined folder, computing the one client again, listing the clients and
// importing one more client. Prints the cost a client at each size, the ratio of each size's cost a client to every
// smaller size's (linear growth gives ratios near 1), and, where the sizes run include them, the limits a practice's
// size is held to: one compute after `mine` at 10,000 clients against 10, `clients --json` a client at 100,000
// against 10,000, one more client imported at 100,000 against 10 (the smaller practice kept mined and its command
// timed alternately with the larger one's), the import and mine a client at 100,000 against 1,000
// (`--sizes 10,1000,10000,100000` runs them all).
//
//   practice_bench [--ctax PATH] [--sizes 10,100,1000] [--sample N] [--repeat N] [--jobs N] [--replay-max N]
//   practice_bench [--ctax PATH] [--repeat N] --folder DIR --client ID
//
// With --folder, only a compute of the one client of that data folder (a copy of it) against the replay of its
// own statements, e.g. ACME01 of the folder `ctax demo --dir DIR` made.
//
// --sample: at most N clients of a practice are computed one by one for "compute every client" (spread evenly;
// default 100); --repeat: runs of the single-client compute, the median is kept (default 5); --jobs: the workers of
// the one `ctax mine` run timed at each size (default 8); --replay-max: the largest practice whose import in one
// process (--jobs 1) and single-client compute are set against their replays (default 1,000; a larger practice's
// compute is timed alone). Every practice is then imported once as a user
// imports it (a large one's work shared among processes), timed and counted, without its statements logged.
//
// Against what the data access alone costs: `ctax` logs every statement its record store runs (CTAX_STORE_LOG=FILE:
// the record file, the statement, the values it ran with), and the bench replays that log directly on SQLite on a
// copy of the folder as the command found it, each file opened once and each statement prepared once: the same
// statements with the same values, in the same order, with the same transactions. The command and its replay are
// run alternately, and each one's median is kept, by the wall clock and by processor time (user and system); the
// ratios printed are the command's over its replay's, and again with the cost of starting and ending the program
// (`ctax --help`) taken off, as the replay runs inside the bench. The record operations `ctax` counted
// (CTAX_STORE_COUNTERS=1) are printed beside them.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "../common/demo_practice.h"
#include "../common/run_ctax.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string g_ctax = CTAX_BINARY;

// Runs ctax with its output thrown away (standard error into `errors` when given, with the record operations
// counted; the store's statements logged into `log` when given); wall and processor seconds, the wall negative
// when it failed.
bench::CtaxRun Run(const std::vector<std::string>& args, const std::string& errors = "", const std::string& log = "") {
    bench::CtaxOutput output;
    if (!errors.empty()) output.err = errors;
    output.count_operations = !errors.empty();
    output.statement_log = log;
    return bench::RunCtax(g_ctax, args, output);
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

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A value a logged statement ran with.
struct Value {
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    long long integer = 0;
    double real = 0;
    std::string bytes;
};

// One statement of the log: the file (an index into the files), the statement (an index into that file's
// statements), its values; `exec` for text of several statements, run as it is.
struct Logged {
    std::size_t file = 0, statement = 0;
    std::vector<Value> values;
    bool exec = false;
};

struct ReplayLog {
    std::vector<std::string> files;                    // paths relative to the folder
    std::vector<std::vector<std::string>> statements;  // by file
    std::vector<Logged> lines;
    bool ok = false;
};

int Hex(char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The values of `expanded` (sqlite3_expanded_sql) where `sql` has its parameters (?N, in order); false when the two
// do not line up.
bool ValuesOf(const std::string& sql, const std::string& expanded, std::vector<Value>* values) {
    std::size_t a = 0, b = 0;
    while (a < sql.size()) {
        if (sql[a] == '?') {
            ++a;
            while (a < sql.size() && std::isdigit(static_cast<unsigned char>(sql[a]))) ++a;
            Value v;
            if (expanded.compare(b, 4, "NULL") == 0) {
                b += 4;
            } else if (b + 1 < expanded.size() && (expanded[b] == 'x' || expanded[b] == 'X') && expanded[b + 1] == '\'') {
                v.kind = Value::Blob;
                b += 2;
                while (b + 1 < expanded.size() && expanded[b] != '\'') {
                    v.bytes.push_back(char(Hex(expanded[b]) * 16 + Hex(expanded[b + 1])));
                    b += 2;
                }
                ++b;
            } else if (b < expanded.size() && expanded[b] == '\'') {
                v.kind = Value::Text;
                for (++b; b < expanded.size(); ++b) {
                    if (expanded[b] == '\'') {
                        if (b + 1 < expanded.size() && expanded[b + 1] == '\'') {
                            v.bytes.push_back('\'');
                            ++b;
                            continue;
                        }
                        ++b;
                        break;
                    }
                    v.bytes.push_back(expanded[b]);
                }
            } else {
                const std::size_t from = b;
                while (b < expanded.size() && (std::isdigit(static_cast<unsigned char>(expanded[b])) ||
                                               expanded[b] == '-' || expanded[b] == '.' || expanded[b] == 'e' ||
                                               expanded[b] == '+'))
                    ++b;
                const std::string number = expanded.substr(from, b - from);
                if (number.empty()) return false;
                if (number.find_first_of(".e") != std::string::npos) {
                    v.kind = Value::Real;
                    v.real = std::strtod(number.c_str(), nullptr);
                } else {
                    v.kind = Value::Integer;
                    v.integer = std::strtoll(number.c_str(), nullptr, 10);
                }
            }
            values->push_back(std::move(v));
            continue;
        }
        if (b >= expanded.size() || expanded[b] != sql[a]) return false;
        ++a;
        ++b;
    }
    return b == expanded.size();
}

// Reads the statement log of a command run on the data folder `folder`.
ReplayLog ReadLog(const std::string& path, const std::string& folder) {
    ReplayLog log;
    std::ifstream in(path);
    std::map<std::string, std::size_t> fileIndex;
    std::vector<std::map<std::string, std::size_t>> statementIndex;
    const std::string base = fs::absolute(folder).lexically_normal().string() + "/";
    for (std::string line; std::getline(in, line);) {
        const std::size_t t1 = line.find('\t');
        const std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) return log;
        std::string file = line.substr(0, t1);
        if (file.rfind(base, 0) != 0) return log;  // a file outside the folder: the replay could not copy it
        file = file.substr(base.size());
        const std::string sql = line.substr(t1 + 1, t2 - t1 - 1);
        const std::string expanded = line.substr(t2 + 1);
        Logged l;
        auto [fit, newFile] = fileIndex.emplace(file, log.files.size());
        if (newFile) {
            log.files.push_back(file);
            log.statements.emplace_back();
            statementIndex.emplace_back();
        }
        l.file = fit->second;
        const std::size_t semicolon = sql.find(';');
        l.exec = semicolon != std::string::npos && sql.find_first_not_of(" ;", semicolon) != std::string::npos;
        if (!l.exec && !ValuesOf(sql, expanded, &l.values)) return log;
        auto [sit, newStatement] = statementIndex[l.file].emplace(sql, log.statements[l.file].size());
        if (newStatement) log.statements[l.file].push_back(sql);
        l.statement = sit->second;
        log.lines.push_back(std::move(l));
    }
    log.ok = !log.lines.empty();
    return log;
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "practice_bench: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

struct Timed {
    double wall = 0, cpu = 0;
};

// The log replayed directly on SQLite in `folder` (a copy of the folder as the command found it): each file opened
// once when its first statement comes, each statement prepared once, stepped once as the store steps it, and
// everything closed at the end. A file the command made is made by its logged statements; one it then published
// under another name (a rename) is not there for the replay, whose statements on it are left out.
Timed Replay(const ReplayLog& log, const std::string& folder) {
    struct File {
        sqlite3* db = nullptr;
        std::vector<sqlite3_stmt*> statements;
    };
    std::vector<File> files(log.files.size());
    std::uint64_t seen = 0;
    const double cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const Logged& l : log.lines) {
        File& f = files[l.file];
        if (f.db == nullptr) {
            Check(f.db, sqlite3_open_v2((folder + "/" + log.files[l.file]).c_str(), &f.db,
                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
                  "open");
            sqlite3_busy_timeout(f.db, 10000);
            f.statements.assign(log.statements[l.file].size(), nullptr);
        }
        const std::string& sql = log.statements[l.file][l.statement];
        if (l.exec) {
            sqlite3_exec(f.db, sql.c_str(), nullptr, nullptr, nullptr);
            continue;
        }
        sqlite3_stmt*& stmt = f.statements[l.statement];
        if (stmt == nullptr &&
            sqlite3_prepare_v3(f.db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                SQLITE_OK)
            continue;  // as the store, which went on without it
        for (std::size_t i = 0; i < l.values.size(); ++i) {
            const Value& v = l.values[i];
            const int at = int(i) + 1;
            switch (v.kind) {
                case Value::Null: sqlite3_bind_null(stmt, at); break;
                case Value::Integer: sqlite3_bind_int64(stmt, at, v.integer); break;
                case Value::Real: sqlite3_bind_double(stmt, at, v.real); break;
                case Value::Text: sqlite3_bind_text(stmt, at, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC); break;
                case Value::Blob: sqlite3_bind_blob(stmt, at, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC); break;
            }
        }
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_count(stmt) > 0)
            seen += std::uint64_t(sqlite3_column_bytes(stmt, sqlite3_column_count(stmt) - 1));
        sqlite3_reset(stmt);
    }
    for (File& f : files) {
        for (sqlite3_stmt* stmt : f.statements) sqlite3_finalize(stmt);
        sqlite3_close(f.db);
    }
    Timed t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = CpuSeconds() - cpu0;
    if (seen == 0) std::fprintf(stderr, "practice_bench: the replay read nothing\n");
    return t;
}

// A copy of a data folder (its record files, posting files and the rest), made outside any timing.
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// The import and `mine` of a large practice leave hundreds of megabytes for the kernel to write out, which it does
// for seconds after they end, on the machine's processors and disk. A command timed meanwhile pays for the one
// before it (the larger the practice, the more), so the writes are put on disk before a single command is timed.
void SettleWrites() { ::sync(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A command against its replay: the medians of each, by wall clock and processor time.
struct Versus {
    Timed command, replay;
    Counts counts;
    long long statements = 0, files = 0;
    bool replayed = false;
};

// A limit's two practices, each mined and timed alternately with the other (see Mined).
struct Paired {
    int small = 0;      // the smaller practice's clients; 0 when not paired
    Timed big, other;   // medians: this practice's command, the smaller one's
    int small_held = 0;  // the clients the smaller practice held when timed (with those imported one by one)
};

struct Row {
    int clients = 0;
    double import_s = 0, every_s = 0, clients_s = 0, mine_s = 0, mined_compute_s = 0, one_more_s = 0;
    double import_cpu = 0, every_cpu = 0, clients_cpu = 0, mine_cpu = 0, mined_compute_cpu = 0, one_more_cpu = 0;
    Versus compute, import, importOne;  // importOne: the import in one process, against its replay
    int computed = 0;
    Paired pairedCompute, pairedClients, pairedOneMore;  // after mine, against the limit's smaller practice
};

// The limits a practice's size is held to that compare a command in two mined practices: one compute at 10,000
// clients against 10, the listing a client at 100,000 against 10,000, and one more client imported at 100,000
// against 10.
constexpr int kComputeLimitBig = 10000, kComputeLimitSmall = 10;
constexpr int kClientsLimitBig = 100000, kClientsLimitSmall = 10000;
constexpr int kOneMoreLimitBig = 100000, kOneMoreLimitSmall = 10;

// A mined practice kept for a larger one's limit: its folder, its single-client compute, and the clients imported
// into it one by one since it was mined (by the timing of one more client's import).
struct Mined {
    int clients = 0;
    fs::path dir;
    std::vector<std::string> compute;
    int added = 0;
};

void Fail(const std::string& what) {
    std::cerr << "practice_bench: " << what << "\n";
    std::exit(1);
}

// Runs `args` (a command on the folder `dir`) `repeat` times alternately with the replay of its logged statements on
// copies of `snapshot` (the folder as the command found it); `again` runs before each command when it must find
// the folder as the snapshot has it (an import into an empty folder).
template <typename Again>
Versus RunVersus(const std::vector<std::string>& args, const fs::path& dir, const fs::path& snapshot,
                 const fs::path& work, int repeat, Again again) {
    Versus v;
    const std::string counted = (work / "counts.txt").string();
    const std::string logPath = (work / "statements.log").string();
    fs::remove(logPath);
    again();
    if (Run(args, counted, logPath).wall < 0) Fail("ctax " + args[0] + " failed");
    v.counts = ReadCounts(counted);
    const ReplayLog log = ReadLog(logPath, dir.string());
    v.replayed = log.ok;
    v.statements = static_cast<long long>(log.lines.size());
    v.files = static_cast<long long>(log.files.size());
    std::vector<double> cw, cc, rw, rc;
    const fs::path copy = work / "replay";
    for (int r = 0; r < repeat; ++r) {
        const auto command = [&] {
            again();
            const bench::CtaxRun t = Run(args);
            if (t.wall < 0) Fail("ctax " + args[0] + " failed");
            cw.push_back(t.wall);
            cc.push_back(t.cpu);
        };
        const auto replay = [&] {
            if (!log.ok) return;
            CopyFolder(snapshot, copy);
            const Timed t = Replay(log, copy.string());
            rw.push_back(t.wall);
            rc.push_back(t.cpu);
        };
        if (r % 2 == 0) {
            command();
            replay();
        } else {
            replay();
            command();
        }
    }
    fs::remove_all(copy);
    v.command = {Median(cw), Median(cc)};
    v.replay = {Median(rw), Median(rc)};
    return v;
}

// Runs `args` and `other` alternately, `runs` times each: the medians of each, in `mine` and `theirs`. The machine's
// load moves from second to second (a shared machine's the more), so two practices' commands compared for a limit
// are timed side by side, not minutes apart.
void Alternate(const std::vector<std::string>& args, const std::vector<std::string>& other, int runs, Timed* mine,
               Timed* theirs) {
    std::vector<double> mw, mc, tw, tc;
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool own = (r + k) % 2 == 0;
            const bench::CtaxRun t = Run(own ? args : other);
            if (t.wall < 0) Fail("ctax " + (own ? args : other)[0] + " failed");
            (own ? mw : tw).push_back(t.wall);
            (own ? mc : tc).push_back(t.cpu);
        }
    }
    *mine = {Median(mw), Median(mc)};
    *theirs = {Median(tw), Median(tc)};
}

// One more client for a mined practice: the demo's first company (with the demo's other sections, its agents) under
// an id and a tax reference no practice made here uses (N00001, N00002, ...: `next` counts them), written to a
// practice file of its own in `work`. The import arguments for the folder `dir`.
std::vector<std::string> OneMoreClient(const json& demo, const fs::path& work, const fs::path& dir, int* next) {
    json practice = demo;
    json c = demo["clients"][0];
    char id[16];
    std::snprintf(id, sizeof id, "N%05d", ++*next);
    c["id"] = id;
    c.erase("posting_code");
    // A company of its own: its own tax reference (9 and the id's digits), which no client of a practice made here
    // gives. (A copy of the demo's reference would share it with every copy of that company in the practice, whose
    // clients the import then names, each of them, in its warning.)
    c["tax_reference"] = "9" + std::string(id + 1) + "0000";
    practice["clients"] = json::array({c});
    const fs::path file = work / (std::string("one-more-") + id + ".json");
    std::ofstream(file) << practice.dump();
    return {"import", dir.string(), file.string()};
}

// One more client imported into each of the mined folders `dir` and (when not empty) `other`, alternately, `runs`
// times each (a new client each time): the medians of each, in `mine` and `theirs`; `*added` and `*otherAdded`
// count the clients each folder gained. A first import into each, untimed, checks what the commands before it
// left, as a first compute after `mine` does.
void TimeOneMore(const json& demo, const fs::path& work, const fs::path& dir, const fs::path& other, int runs,
                 int* next, int* added, int* otherAdded, Timed* mine, Timed* theirs) {
    SettleWrites();
    for (const bool own : {true, false}) {
        if (!own && other.empty()) continue;
        const auto args = OneMoreClient(demo, work, own ? dir : other, next);
        if (Run(args).wall < 0) Fail("ctax import of one more client failed");
        ++*(own ? added : otherAdded);
    }
    std::vector<double> mw, mc, tw, tc;
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool own = (r + k) % 2 == 0;
            if (!own && other.empty()) continue;
            const auto args = OneMoreClient(demo, work, own ? dir : other, next);
            const bench::CtaxRun t = Run(args);
            if (t.wall < 0) Fail("ctax import of one more client failed");
            ++*(own ? added : otherAdded);
            (own ? mw : tw).push_back(t.wall);
            (own ? mc : tc).push_back(t.cpu);
        }
    }
    *mine = {Median(mw), Median(mc)};
    *theirs = {Median(tw), Median(tc)};
}

// Runs `args` `repeat` times without a replay: the medians, and the record operations of a first run.
Versus TimeAlone(const std::vector<std::string>& args, const fs::path& work, int repeat) {
    Versus v;
    const std::string counted = (work / "counts.txt").string();
    if (Run(args, counted).wall < 0) Fail("ctax " + args[0] + " failed");
    v.counts = ReadCounts(counted);
    std::vector<double> wall, cpu;
    for (int r = 0; r < repeat; ++r) {
        const bench::CtaxRun t = Run(args);
        if (t.wall < 0) Fail("ctax " + args[0] + " failed");
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    v.command = {Median(wall), Median(cpu)};
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {10, 100, 1000};
    int sample = 100, repeat = 5, jobs = 8, replayMax = 1000;
    std::string folder, client;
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
        } else if (a == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--replay-max" && i + 1 < argc) {
            replayMax = std::atoi(argv[++i]);
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (a == "--client" && i + 1 < argc) {
            client = argv[++i];
        } else {
            Fail("usage: practice_bench [--ctax PATH] [--sizes 10,100,1000] [--sample N] [--repeat N] [--jobs N] "
                 "[--replay-max N]\n"
                 "       practice_bench [--ctax PATH] [--repeat N] --folder DIR --client ID");
        }
    }
    if (folder.empty() != client.empty()) Fail("--folder and --client go together");
    std::ifstream in(CTAX_DEMO_PRACTICE);
    const json demo = json::parse(in, nullptr, false);
    if (demo.is_discarded() || !demo.contains("clients") || demo["clients"].empty()) Fail("cannot read the demo");

    // What a run of `ctax` costs before it touches a record file: starting the program (loading its shared
    // libraries) and ending it. The replay runs inside this process and pays neither.
    std::vector<double> starts, startsCpu;
    for (int r = 0; r < std::max(repeat, 5); ++r) {
        const bench::CtaxRun t = Run({"--help"});
        if (t.wall < 0) Fail("ctax --help failed");
        starts.push_back(t.wall);
        startsCpu.push_back(t.cpu);
    }
    const double start_s = Median(starts), start_cpu = Median(startsCpu);

    std::string pattern = (fs::temp_directory_path() / "ctaxbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder");
    const fs::path root = pattern;
    if (!folder.empty()) {
        // One client of a given folder: a first compute makes its results, then the folder as it stands is the
        // replay's, as for the practices below.
        const fs::path dir = root / "folder";
        const fs::path computed = root / "computed";
        CopyFolder(folder, dir);
        const std::vector<std::string> one = {"compute", dir.string(), "--client", client, "--json"};
        if (Run(one).wall < 0) Fail("ctax compute failed for " + client);
        CopyFolder(dir, computed);
        const Versus v = RunVersus(one, dir, computed, root, repeat, [] {});
        fs::remove_all(root);
        if (!v.replayed) Fail("no statement log from this ctax");
        std::printf("ctax: %s\ncompute %s of %s against the replay of its %lld statements on %lld files directly on "
                    "SQLite, alternating, %d runs each, medians in milliseconds:\n",
                    g_ctax.c_str(), client.c_str(), folder.c_str(), v.statements, v.files, repeat);
        std::printf("  command  wall %8.2f  cpu %8.2f\n  replay   wall %8.2f  cpu %8.2f\n", 1000 * v.command.wall,
                    1000 * v.command.cpu, 1000 * v.replay.wall, 1000 * v.replay.cpu);
        std::printf("  ctax --help (start and end) wall %8.2f  cpu %8.2f\n", 1000 * start_s, 1000 * start_cpu);
        std::printf("  ratio wall %.2fx  cpu %.2fx;  less start: wall %.2fx  cpu %.2fx\n",
                    v.command.wall / v.replay.wall, v.command.cpu / v.replay.cpu,
                    (v.command.wall - start_s) / v.replay.wall, (v.command.cpu - start_cpu) / v.replay.cpu);
        return 0;
    }
    std::vector<Row> rows;
    std::vector<Mined> kept;
    int oneMoreIds = 0;  // the clients imported one by one, for their ids
    for (int n : sizes) {
        std::vector<std::string> ids;
        const json practice = bench::DemoPractice(demo, n, &ids);
        const fs::path file = root / ("practice" + std::to_string(n) + ".json");
        std::ofstream(file) << practice.dump();
        const fs::path dir = root / ("folder" + std::to_string(n));
        const fs::path empty = root / ("empty" + std::to_string(n));
        if (Run({"init", dir.string()}).wall < 0) Fail("ctax init failed");
        CopyFolder(dir, empty);
        Row row;
        row.clients = n;
        // The import in one process (--jobs 1), against its replay on the folder as init left it, each import into
        // a fresh copy of it: the replay is of one process's statements. A practice larger than --replay-max is not
        // replayed. Then the import as a user runs it (its work shared among processes when the practice is large),
        // once, timed and counted (the counts are the importing process's own).
        if (n <= replayMax) {
            row.importOne = RunVersus({"import", dir.string(), file.string(), "--jobs", "1"}, dir, empty, root,
                                      std::min(repeat, 3), [&] { CopyFolder(empty, dir); });
            CopyFolder(empty, dir);
        }
        {
            const std::string counted = (root / "counts.txt").string();
            const bench::CtaxRun t = Run({"import", dir.string(), file.string()}, counted);
            if (t.wall < 0) Fail("ctax import failed");
            row.import.command = {t.wall, t.cpu};
            row.import.counts = ReadCounts(counted);
        }
        row.import_s = row.import.command.wall;
        row.import_cpu = row.import.command.cpu;
        // One client computed: a first compute makes its results, then the folder as it stands is the replay's. The
        // client is a copy of the same demo company at every size (the one of the copies nearest the middle), so that
        // the sizes compare one company's compute. A practice larger than --replay-max is not copied for a replay
        // (a copy of each of its files for each run would cost more than the practice's own bench).
        const std::size_t companies = demo["clients"].size();
        const std::string middle = ids[std::min(ids.size() - 1, (ids.size() / 2) / companies * companies)];
        const std::vector<std::string> one = {"compute", dir.string(), "--client", middle, "--json"};
        SettleWrites();
        if (Run(one).wall < 0) Fail("ctax compute failed");
        if (n <= replayMax) {
            const fs::path computed = root / ("computed" + std::to_string(n));
            CopyFolder(dir, computed);
            row.compute = RunVersus(one, dir, computed, root, repeat, [] {});
            fs::remove_all(computed);
        } else {
            row.compute = TimeAlone(one, root, repeat);
        }
        fs::remove_all(empty);
        const int step = std::max(1, n / sample);
        for (int i = 0; i < n; i += step) {
            const bench::CtaxRun t = Run({"compute", dir.string(), "--client", ids[std::size_t(i)], "--json"});
            if (t.wall < 0) Fail("ctax compute failed for " + ids[std::size_t(i)]);
            row.every_s += t.wall;
            row.every_cpu += t.cpu;
            ++row.computed;
        }
        // Every client mined in one run, its workers' processor time with its own.
        const bench::CtaxRun mined = Run({"mine", dir.string(), "--jobs", std::to_string(jobs)});
        if (mined.wall < 0) Fail("ctax mine failed");
        row.mine_s = mined.wall;
        row.mine_cpu = mined.cpu;
        // Once mined, the folder as a practice uses it from then on: every client's files have been checked and
        // recorded. The same client's compute again, and the listing of every client; medians. A first compute
        // checks what the mining wrote; it is not timed. The computes run one after another, then the listings: a
        // compute timed just after a listing of every client would pay for what the listing did to the caches (the
        // larger the practice, the more), which is not the compute's own cost. A compute takes tens of
        // milliseconds: it is timed at least kLeastComputeRuns times, the listing at least kLeastListRuns times (a
        // median of three moved by a fifth from run to run). Where this practice is a limit's larger one and the
        // smaller one was run, each is timed alternately with the smaller one's (kept mined for it), and the limit
        // is read off those runs.
        constexpr int kLeastComputeRuns = 9;
        constexpr int kLeastListRuns = 5;
        const auto keptOf = [&](int clients) -> Mined* {
            for (Mined& m : kept)
                if (m.clients == clients) return &m;
            return nullptr;
        };
        const std::vector<std::string> list = {"clients", dir.string(), "--json"};
        SettleWrites();
        if (Run(one).wall < 0) Fail("ctax compute failed after mine");
        Timed computeRun, listRun;
        if (const Mined* small = n == kComputeLimitBig ? keptOf(kComputeLimitSmall) : nullptr; small != nullptr) {
            Alternate(one, small->compute, std::max(repeat, kLeastComputeRuns), &computeRun,
                      &row.pairedCompute.other);
            row.pairedCompute.small = small->clients;
            row.pairedCompute.big = computeRun;
        } else {
            computeRun = TimeAlone(one, root, std::max(repeat, kLeastComputeRuns)).command;
        }
        if (const Mined* small = n == kClientsLimitBig ? keptOf(kClientsLimitSmall) : nullptr; small != nullptr) {
            Alternate(list, {"clients", small->dir.string(), "--json"}, std::max(repeat, kLeastListRuns), &listRun,
                      &row.pairedClients.other);
            row.pairedClients.small = small->clients;
            row.pairedClients.small_held = small->clients + small->added;
            row.pairedClients.big = listRun;
        } else {
            listRun = TimeAlone(list, root, std::max(repeat, kLeastListRuns)).command;
        }
        row.mined_compute_s = computeRun.wall;
        row.mined_compute_cpu = computeRun.cpu;
        row.clients_s = listRun.wall;
        row.clients_cpu = listRun.cpu;
        // Last, as it changes the practice: one more client imported, a new one each time, at least
        // kLeastOneMoreRuns times (alternately with the limit's smaller practice where this is its larger one).
        constexpr int kLeastOneMoreRuns = 5;
        int added = 0;
        {
            Mined* small = n == kOneMoreLimitBig ? keptOf(kOneMoreLimitSmall) : nullptr;
            Timed oneMore, other;
            int ignored = 0;
            TimeOneMore(demo, root, dir, small != nullptr ? small->dir : fs::path(),
                        std::max(repeat, kLeastOneMoreRuns), &oneMoreIds, &added,
                        small != nullptr ? &small->added : &ignored, &oneMore, &other);
            if (small != nullptr) row.pairedOneMore = {small->clients, oneMore, other, small->clients + small->added};
            row.one_more_s = oneMore.wall;
            row.one_more_cpu = oneMore.cpu;
        }
        rows.push_back(row);
        // Kept, mined, for a larger practice's limit when the sizes run include it.
        const bool smallOfLimit =
            (n == kComputeLimitSmall && std::count(sizes.begin(), sizes.end(), kComputeLimitBig) != 0) ||
            (n == kClientsLimitSmall && std::count(sizes.begin(), sizes.end(), kClientsLimitBig) != 0) ||
            (n == kOneMoreLimitSmall && std::count(sizes.begin(), sizes.end(), kOneMoreLimitBig) != 0);
        if (smallOfLimit)
            kept.push_back({n, dir, one, added});
        else
            fs::remove_all(dir);
    }
    fs::remove_all(root);

    std::printf("ctax: %s\n", g_ctax.c_str());
    std::printf("(wall / cpu: by the wall clock / processor time, user and system, in milliseconds)\n");
    std::printf("(\"mined\": after `ctax mine`, the same client's compute, the listing of every client and the import "
                "of one more client)\n");
    std::printf("%8s %22s %22s %22s %22s %22s %22s %22s\n", "clients", "import ms/client", "compute one ms",
                "compute each ms/cl", "mine ms/client", "mined: compute ms", "mined: clients ms/cl",
                "mined: import 1 ms");
    for (const Row& r : rows)
        std::printf("%8d %10.2f / %9.2f %10.1f / %9.1f %10.1f / %9.1f %10.2f / %9.2f %10.1f / %9.1f %10.4f / %9.4f "
                    "%10.1f / %9.1f   (%d computed)\n",
                    r.clients, 1000 * r.import_s / r.clients, 1000 * r.import_cpu / r.clients,
                    1000 * r.compute.command.wall, 1000 * r.compute.command.cpu, 1000 * r.every_s / r.computed,
                    1000 * r.every_cpu / r.computed, 1000 * r.mine_s / r.clients, 1000 * r.mine_cpu / r.clients,
                    1000 * r.mined_compute_s, 1000 * r.mined_compute_cpu, 1000 * r.clients_s / r.clients,
                    1000 * r.clients_cpu / r.clients, 1000 * r.one_more_s, 1000 * r.one_more_cpu, r.computed);
    std::printf("import and mine (--jobs %d) together, wall:", jobs);
    for (const Row& r : rows) std::printf("  %d clients %.1f s", r.clients, r.import_s + r.mine_s);
    std::printf("\n");
    std::printf("\nagainst the replay of the command's own statements directly on SQLite (each file opened once), "
                "alternating, medians:\n");
    std::printf("(\"less start\": the ratio once the %.1f ms wall / %.1f ms cpu of starting and ending `ctax`, timed "
                "as `ctax --help`, is taken off)\n",
                1000 * start_s, 1000 * start_cpu);
    std::printf("%8s %-8s %6s %6s %7s %7s %7s %8s %8s %8s %8s %7s %7s %7s %7s\n", "clients", "command", "files",
                "opened", "stmts", "gets", "writes", "ctax ms", "cpu ms", "replay", "rep cpu", "wall x", "cpu x",
                "less st", "cpu l.s");
    for (const Row& r : rows) {
        const auto line = [&](const char* what, const Versus& v) {
            if (!v.replayed) {
                std::printf("%8d %-8s %6s %6lld %7s %7lld %7lld %8.1f %8.1f   (not replayed)\n", r.clients, what, "",
                            v.counts.opened, "", v.counts.gets + v.counts.steps, v.counts.writes,
                            1000 * v.command.wall, 1000 * v.command.cpu);
                return;
            }
            std::printf("%8d %-8s %6lld %6lld %7lld %7lld %7lld %8.1f %8.1f %8.1f %8.1f %7.2f %7.2f %7.2f %7.2f\n",
                        r.clients, what, v.files, v.counts.opened, v.statements, v.counts.gets + v.counts.steps,
                        v.counts.writes, 1000 * v.command.wall, 1000 * v.command.cpu, 1000 * v.replay.wall,
                        1000 * v.replay.cpu, v.command.wall / v.replay.wall, v.command.cpu / v.replay.cpu,
                        (v.command.wall - start_s) / v.replay.wall, (v.command.cpu - start_cpu) / v.replay.cpu);
        };
        line("compute", r.compute);
        if (r.importOne.replayed) line("import 1", r.importOne);
        line("import", r.import);
    }
    // Each size against every smaller one; wall / cpu. A client's cost is the command's over its clients; "mined:
    // compute" is one client's compute (no share of anything), so its ratio is of the one compute.
    const auto perClient = [](double t, int n) { return t / n; };
    const auto ratio = [&](const Row& a, const Row& b) {
        std::printf("ratio %d:%d a client (wall / cpu): import %.2f / %.2f, mine %.2f / %.2f, import and mine %.2f / "
                    "%.2f, compute one %.2f / %.2f, compute each %.2f / %.2f, mined: compute %.2f / %.2f, clients "
                    "%.2f / %.2f\n",
                    b.clients, a.clients, perClient(b.import_s, b.clients) / perClient(a.import_s, a.clients),
                    perClient(b.import_cpu, b.clients) / perClient(a.import_cpu, a.clients),
                    perClient(b.mine_s, b.clients) / perClient(a.mine_s, a.clients),
                    perClient(b.mine_cpu, b.clients) / perClient(a.mine_cpu, a.clients),
                    perClient(b.import_s + b.mine_s, b.clients) / perClient(a.import_s + a.mine_s, a.clients),
                    perClient(b.import_cpu + b.mine_cpu, b.clients) / perClient(a.import_cpu + a.mine_cpu, a.clients),
                    b.compute.command.wall / a.compute.command.wall, b.compute.command.cpu / a.compute.command.cpu,
                    perClient(b.every_s, b.computed) / perClient(a.every_s, a.computed),
                    perClient(b.every_cpu, b.computed) / perClient(a.every_cpu, a.computed),
                    b.mined_compute_s / a.mined_compute_s, b.mined_compute_cpu / a.mined_compute_cpu,
                    perClient(b.clients_s, b.clients) / perClient(a.clients_s, a.clients),
                    perClient(b.clients_cpu, b.clients) / perClient(a.clients_cpu, a.clients));
    };
    std::printf("\n");
    for (std::size_t j = 1; j < rows.size(); ++j)
        for (std::size_t i = 0; i < j; ++i) ratio(rows[i], rows[j]);

    // What a practice's size may cost, where the sizes run include the pair each limit is set on: one compute after
    // `mine` at 10,000 clients against 10; `clients --json` a client at 100,000 against 10,000; the import and mine
    // a client at 100,000 against 1,000, and the two together within 10 minutes at 100,000. By the wall clock, as a
    // user waits; processor time beside it.
    const auto find = [&](int n) -> const Row* {
        for (const Row& r : rows)
            if (r.clients == n) return &r;
        return nullptr;
    };
    const auto limit = [](const char* what, int big, int small, double wall, double cpu, double most) {
        std::printf("  %-34s %6d:%-6d %5.2f (cpu %5.2f), at most %.2f: %s\n", what, big, small, wall, cpu, most,
                    wall <= most ? "within" : "OVER");
    };
    bool heading = false;
    const auto head = [&] {
        if (!heading) std::printf("\nlimits (wall clock):\n");
        heading = true;
    };
    // The two limits of a mined practice are read off the runs made alternately with the smaller practice's.
    if (const Row* b = find(kComputeLimitBig); b != nullptr && b->pairedCompute.small == kComputeLimitSmall) {
        head();
        const Paired& p = b->pairedCompute;
        limit("one compute after mine", kComputeLimitBig, kComputeLimitSmall, p.big.wall / p.other.wall,
              p.big.cpu / p.other.cpu, 1.2);
        std::printf("  %-34s (alternately: %.1f / %.1f ms against %.1f / %.1f ms)\n", "", 1000 * p.big.wall,
                    1000 * p.big.cpu, 1000 * p.other.wall, 1000 * p.other.cpu);
    }
    if (const Row* b = find(kClientsLimitBig); b != nullptr && b->pairedClients.small == kClientsLimitSmall) {
        head();
        const Paired& p = b->pairedClients;
        const double share = double(p.small_held) / kClientsLimitBig;  // the larger one is listed before it gains any
        limit("clients --json, a client", kClientsLimitBig, kClientsLimitSmall, share * p.big.wall / p.other.wall,
              share * p.big.cpu / p.other.cpu, 1.2);
        std::printf("  %-34s (alternately: %.2f / %.2f s against %.2f / %.2f s)\n", "", p.big.wall, p.big.cpu,
                    p.other.wall, p.other.cpu);
    }
    if (const Row* b = find(kOneMoreLimitBig); b != nullptr && b->pairedOneMore.small == kOneMoreLimitSmall) {
        head();
        const Paired& p = b->pairedOneMore;
        limit("one more client imported, mined", kOneMoreLimitBig, kOneMoreLimitSmall, p.big.wall / p.other.wall,
              p.big.cpu / p.other.cpu, 1.2);
        std::printf("  %-34s (alternately: %.1f / %.1f ms against %.1f / %.1f ms)\n", "", 1000 * p.big.wall,
                    1000 * p.big.cpu, 1000 * p.other.wall, 1000 * p.other.cpu);
    }
    if (const Row *a = find(1000), *b = find(100000); a != nullptr && b != nullptr) {
        head();
        limit("import and mine, a client", 100000, 1000,
              perClient(b->import_s + b->mine_s, b->clients) / perClient(a->import_s + a->mine_s, a->clients),
              perClient(b->import_cpu + b->mine_cpu, b->clients) / perClient(a->import_cpu + a->mine_cpu, a->clients),
              1.25);
        limit("import, a client", 100000, 1000, perClient(b->import_s, b->clients) / perClient(a->import_s, a->clients),
              perClient(b->import_cpu, b->clients) / perClient(a->import_cpu, a->clients), 1.25);
        limit("mine, a client", 100000, 1000, perClient(b->mine_s, b->clients) / perClient(a->mine_s, a->clients),
              perClient(b->mine_cpu, b->clients) / perClient(a->mine_cpu, a->clients), 1.25);
    }
    if (const Row* b = find(100000); b != nullptr) {
        head();
        std::printf("  %-34s %13d %6.1f s, at most 600 s: %s\n", "import and mine together", 100000,
                    b->import_s + b->mine_s, b->import_s + b->mine_s <= 600 ? "within" : "OVER");
    }
    return 0;
}
