// Record-file throughput: the page data table's layout (2,018-byte records, the 18-byte key in five segments).
//
// For each of insert (one transaction each), get equal in random order and a walk with get greater, the same
// work is timed through the record store and through SQLite prepared statements used directly the way the store
// must use them (a fresh indexed seek per call, the key in sortable form), on the same records in the same run.
// Then the program's own pattern: open, get equal and close for each record read, once on a file the store keeps
// open (against the get equal on a file kept open, directly on SQLite) and once cold (the store's file really closed
// after each read, against sqlite3_open_v2, prepare, step, finalize and close), and get next over a key with
// duplicates (a walk over 100 values of 1% of the records each).
//
// Each row is run in blocks, the store's and SQLite's alternately (which goes first changes from block to block),
// so that a busy machine slows both sides alike; each side's median block is kept, by the wall clock and by the
// processor time the process used (user and system).
//
//   recordstore_bench [records] [folder] [--blocks N]
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "recordstore/btrieve.h"

namespace {

constexpr int kRecord = 2018;
constexpr int kKey = 18;

struct Key {
    std::uint16_t type;
    std::uint32_t client, period, ctap, seq;
};

void Pack(char* out, const Key& k) {
    std::memcpy(out, &k.type, 2);
    std::memcpy(out + 2, &k.client, 4);
    std::memcpy(out + 6, &k.period, 4);
    std::memcpy(out + 10, &k.ctap, 4);
    std::memcpy(out + 14, &k.seq, 4);
}

// The sortable key the store keeps: each unsigned segment big-endian.
void Sortable(const char* packed, std::uint8_t* out) {
    static const int widths[] = {2, 4, 4, 4, 4};
    for (int w : widths) {
        for (int i = 0; i < w; ++i) out[i] = std::uint8_t(packed[w - 1 - i]);
        packed += w;
        out += w;
    }
}

void Record(char* rec, const Key& k, std::mt19937& random) {
    Pack(rec, k);
    for (int i = kKey; i < kRecord - 200; ++i) rec[i] = char(random() % 90 + 32);
    std::memset(rec + kRecord - 200, 0, 200);  // pages seldom fill their data area
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// User and system seconds of this process so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Fail(const char* what, int status) {
    std::fprintf(stderr, "%s failed: %d\n", what, status);
    std::exit(1);
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), sql);
    return stmt;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One row of the table: the median block of each side, by wall clock and by processor time, and the operations a
// block does.
struct Row {
    explicit Row(const char* row_name) : name(row_name) {}
    const char* name;
    long operations = 0;
    std::vector<double> store_wall, store_cpu, raw_wall, raw_cpu;
    long peak_kb = 0;
};

// Times `blocks` blocks of each side, alternately; block b of a side is `side(b)`.
template <typename Store, typename Raw>
void Alternate(Row& row, int blocks, long operationsABlock, Store store, Raw raw) {
    row.operations = operationsABlock;
    const auto time = [](auto& side, int b, std::vector<double>& wall, std::vector<double>& cpu) {
        const double cpu0 = CpuSeconds();
        const auto t = std::chrono::steady_clock::now();
        side(b);
        wall.push_back(Seconds(t));
        cpu.push_back(CpuSeconds() - cpu0);
    };
    for (int b = 0; b < blocks; ++b) {
        if (b % 2 == 0) {
            time(store, b, row.store_wall, row.store_cpu);
            time(raw, b, row.raw_wall, row.raw_cpu);
        } else {
            time(raw, b, row.raw_wall, row.raw_cpu);
            time(store, b, row.store_wall, row.store_cpu);
        }
    }
    row.peak_kb = PeakKb();
}

}  // namespace

int main(int argc, char** argv) {
    int n = 100000, blocks = 5;
    std::string folder;
    for (int a = 1, positional = 0; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--blocks" && a + 1 < argc) {
            blocks = std::max(1, std::atoi(argv[++a]));
        } else if (positional++ == 0) {
            n = std::atoi(arg.c_str());
        } else {
            folder = arg;
        }
    }
    n = std::max(n, 20 * blocks);
    bool own_folder = false;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kqbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", errno);
        folder = pattern;
        own_folder = true;
    }

    // The records: rows of 20 record types for 500 clients, inserted in random order.
    std::mt19937 random(1350);
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back({std::uint16_t(1 + i % 20), std::uint32_t(1 + (i / 20) % 500), 7, 6, std::uint32_t(i)});
    std::shuffle(keys.begin(), keys.end(), random);
    std::vector<char> images(std::size_t(n) * kRecord);
    for (int i = 0; i < n; ++i) Record(&images[std::size_t(i) * kRecord], keys[std::size_t(i)], random);
    std::vector<int> lookups(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) lookups[std::size_t(i)] = i;
    std::shuffle(lookups.begin(), lookups.end(), random);

    FileSpec spec;
    spec.record_length = kRecord;
    spec.key_count = 1;
    spec.keys[0].segment_count = 5;
    const std::uint16_t offsets[] = {0, 2, 6, 10, 14}, lengths[] = {2, 4, 4, 4, 4};
    for (int s = 0; s < 5; ++s) spec.keys[0].segments[s] = {offsets[s], lengths[s], KeyType::Unsigned};
    if (int s = _btcreate(folder.c_str(), "dvar1350.kql", spec, "bench", true, "bench", __LINE__, 0)) Fail("create", s);
    KQ_FCB* f = nullptr;
    if (int s = _btopen(&f, 0, 0, kRecord, kKey, folder.c_str(), "dvar1350.kql", "bench", 0, "bench", __LINE__, 0))
        Fail("open", s);

    // SQLite directly: the same table shape, the same settings.
    const std::string raw_path = folder + "/raw.db";
    std::filesystem::remove(raw_path);
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(raw_path.c_str(), &db), "open raw");
    Check(db, sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536;"
                           "CREATE TABLE records(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, data BLOB NOT NULL);"
                           "CREATE UNIQUE INDEX records_k0 ON records(k0);",
                           nullptr, nullptr, nullptr),
          "schema");
    sqlite3_stmt* raw_insert = Prepare(db, "INSERT INTO records(k0, data) VALUES(?1, ?2)");
    sqlite3_stmt* raw_equal = Prepare(db, "SELECT id, k0, data FROM records WHERE k0 = ?1 LIMIT 1");
    sqlite3_stmt* raw_greater = Prepare(db, "SELECT id, k0, data FROM records WHERE k0 > ?1 ORDER BY k0 LIMIT 1");
    std::vector<char> raw_rec(kRecord);
    std::uint8_t sort[kKey];

    Row rows[6] = {Row("insert"), Row("get equal (random)"), Row("walk (get greater)"),
                   Row("open+get+close (kept)"), Row("open+get+close (cold)"), Row("get next (dups)")};

    // Insert: block b inserts its own share of the records on each side.
    const int share = n / blocks;
    const auto chunk = [&](int b) { return std::pair<int, int>(b * share, b + 1 == blocks ? n : (b + 1) * share); };
    Alternate(
        rows[0], blocks, share,
        [&](int b) {
            for (int i = chunk(b).first; i < chunk(b).second; ++i) {
                std::memcpy(f->rec, &images[std::size_t(i) * kRecord], kRecord);
                if (int s = _bt(kBtInsert, f, 0, "bench", __LINE__, 0)) Fail("insert", s);
            }
        },
        [&](int b) {
            for (int i = chunk(b).first; i < chunk(b).second; ++i) {
                const char* rec = &images[std::size_t(i) * kRecord];
                int len = kRecord;
                while (len > 0 && rec[len - 1] == 0) --len;
                Sortable(rec, sort);
                sqlite3_bind_blob(raw_insert, 1, sort, kKey, SQLITE_STATIC);
                sqlite3_bind_blob(raw_insert, 2, rec, len, SQLITE_STATIC);
                Check(db, sqlite3_step(raw_insert), "raw insert");
                sqlite3_reset(raw_insert);
            }
        });

    // Get equal in random order: every record each block.
    const auto raw_get = [&](int i) {
        char packed[kKey];
        Pack(packed, keys[std::size_t(i)]);
        Sortable(packed, sort);
        sqlite3_bind_blob(raw_equal, 1, sort, kKey, SQLITE_STATIC);
        if (sqlite3_step(raw_equal) != SQLITE_ROW) Fail("raw get equal", 4);
        const int size = sqlite3_column_bytes(raw_equal, 2);
        std::memcpy(raw_rec.data(), sqlite3_column_blob(raw_equal, 2), std::size_t(size));
        std::memset(raw_rec.data() + size, 0, std::size_t(kRecord - size));
        sqlite3_reset(raw_equal);
    };
    Alternate(
        rows[1], blocks, n,
        [&](int) {
            for (int i : lookups) {
                Pack(f->key, keys[std::size_t(i)]);
                if (int s = _bt(kBtGetEqual, f, 0, "bench", __LINE__, 0)) Fail("get equal", s);
            }
        },
        [&](int) {
            for (int i : lookups) raw_get(i);
        });

    // Walk the whole file with get greater, from a zero key.
    Alternate(
        rows[2], blocks, n,
        [&](int) {
            int walked = 0;
            std::memset(f->key, 0, kKey);
            while (_bt(kBtGetGreater, f, 0, "bench", __LINE__, 0) == kBsOk) ++walked;
            if (walked != n) Fail("walk", walked);
        },
        [&](int) {
            int walked = 0;
            std::memset(sort, 0, kKey);
            for (;;) {
                sqlite3_bind_blob(raw_greater, 1, sort, kKey, SQLITE_TRANSIENT);
                if (sqlite3_step(raw_greater) != SQLITE_ROW) {
                    sqlite3_reset(raw_greater);
                    break;
                }
                std::memcpy(sort, sqlite3_column_blob(raw_greater, 1), kKey);
                const int size = sqlite3_column_bytes(raw_greater, 2);
                std::memcpy(raw_rec.data(), sqlite3_column_blob(raw_greater, 2), std::size_t(size));
                std::memset(raw_rec.data() + size, 0, std::size_t(kRecord - size));
                sqlite3_reset(raw_greater);
                ++walked;
            }
            if (walked != n) Fail("raw walk", walked);
        });

    // Open, get equal, close: one record a time, as the program reads most records. The store keeps the file open
    // between uses (its own block `f` is open too): a lookup of its cache, against a get equal on SQLite.
    const int opens = std::min(n, 20000);
    Alternate(
        rows[3], blocks, opens,
        [&](int b) {
            for (int j = 0; j < opens; ++j) {
                KQ_FCB* g = nullptr;
                if (int s = _btopen(&g, 0, 0, kRecord, kKey, folder.c_str(), "dvar1350.kql", "bench", 0, "bench",
                                    __LINE__, 0))
                    Fail("open", s);
                Pack(g->key, keys[std::size_t(lookups[std::size_t((j + b * opens) % n)])]);
                if (int s = _bt(kBtGetEqual, g, 0, "bench", __LINE__, 0)) Fail("get equal", s);
                _btclose(&g, "bench", __LINE__, 0);
            }
        },
        [&](int b) {
            for (int j = 0; j < opens; ++j) raw_get(lookups[std::size_t((j + b * opens) % n)]);
        });

    // The same cold: nothing holds the file between two reads, so each open is a real one (the store reads the
    // file's layout and prepares its statement), against SQLite opening the file, preparing, stepping, closing.
    _btclose(&f, "bench", __LINE__, 0);
    const std::string store_path = recordstore::RecordFilePath(folder.c_str(), "dvar1350.kql");
    const int cold = std::min(n, 2000);
    Alternate(
        rows[4], blocks, cold,
        [&](int b) {
            for (int j = 0; j < cold; ++j) {
                KQ_FCB* g = nullptr;
                if (int s = _btopen(&g, 0, 0, kRecord, kKey, folder.c_str(), "dvar1350.kql", "bench", 0, "bench",
                                    __LINE__, 0))
                    Fail("open", s);
                Pack(g->key, keys[std::size_t(lookups[std::size_t((j + b * cold) % n)])]);
                if (int s = _bt(kBtGetEqual, g, 0, "bench", __LINE__, 0)) Fail("get equal", s);
                _btclose(&g, "bench", __LINE__, 0);
                recordstore::CloseIdleFiles();
            }
        },
        [&](int b) {
            for (int j = 0; j < cold; ++j) {
                sqlite3* c = nullptr;
                Check(c, sqlite3_open_v2(store_path.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
                      "cold open");
                sqlite3_stmt* stmt = Prepare(c, "SELECT id, k0, data FROM records WHERE k0 = ?1 ORDER BY k0 LIMIT 1");
                char packed[kKey];
                Pack(packed, keys[std::size_t(lookups[std::size_t((j + b * cold) % n)])]);
                Sortable(packed, sort);
                sqlite3_bind_blob(stmt, 1, sort, kKey, SQLITE_STATIC);
                if (sqlite3_step(stmt) != SQLITE_ROW) Fail("cold get equal", 4);
                const int size = sqlite3_column_bytes(stmt, 2);
                std::memcpy(raw_rec.data(), sqlite3_column_blob(stmt, 2), std::size_t(size));
                sqlite3_finalize(stmt);
                sqlite3_close(c);
            }
        });

    // Get next over a key with duplicates: 64-byte records, key {u32 value} with 100 values.
    FileSpec dups;
    dups.record_length = 64;
    dups.key_count = 1;
    dups.keys[0].segment_count = 1;
    dups.keys[0].duplicates = true;
    dups.keys[0].segments[0] = {0, 4, KeyType::Unsigned};
    if (int s = _btcreate(folder.c_str(), "dups.kql", dups, "bench", true, "bench", __LINE__, 0)) Fail("create", s);
    KQ_FCB* d = nullptr;
    if (int s = _btopen(&d, 0, 0, 64, 4, folder.c_str(), "dups.kql", "bench", 0, "bench", __LINE__, 0)) Fail("open", s);
    Check(db, sqlite3_exec(db,
                           "CREATE TABLE dups(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, data BLOB NOT NULL);"
                           "CREATE INDEX dups_k0 ON dups(k0); BEGIN",
                           nullptr, nullptr, nullptr),
          "dups schema");
    sqlite3_stmt* raw_dup_insert = Prepare(db, "INSERT INTO dups(k0, data) VALUES(?1, ?2)");
    for (int i = 0; i < n; ++i) {
        std::memset(d->rec, 0, 64);
        const std::uint32_t value = std::uint32_t(random() % 100);
        std::memcpy(d->rec, &value, 4);
        std::memcpy(d->rec + 4, &i, 4);
        if (int s = _bt(kBtInsert, d, 0, "bench", __LINE__, 0)) Fail("insert", s);
        std::uint8_t be[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                              std::uint8_t(value)};
        sqlite3_bind_blob(raw_dup_insert, 1, be, 4, SQLITE_STATIC);
        sqlite3_bind_blob(raw_dup_insert, 2, d->rec, 8, SQLITE_STATIC);
        Check(db, sqlite3_step(raw_dup_insert), "raw dup insert");
        sqlite3_reset(raw_dup_insert);
    }
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    sqlite3_stmt* same = Prepare(db, "SELECT id, k0, data FROM dups WHERE k0 = ?1 AND id > ?2 ORDER BY id LIMIT 1");
    sqlite3_stmt* above = Prepare(db, "SELECT id, k0, data FROM dups WHERE k0 > ?1 ORDER BY k0, id LIMIT 1");
    Alternate(
        rows[5], blocks, n,
        [&](int) {
            int walked = 0;
            for (int s = _bt(kBtGetFirst, d, 0, "bench", __LINE__, 0); s == kBsOk;
                 s = _bt(kBtGetNext, d, 0, "bench", __LINE__, 0))
                ++walked;
            if (walked != n) Fail("duplicate walk", walked);
        },
        [&](int) {
            int walked = 0;
            std::uint8_t at[4] = {};
            sqlite3_int64 id = -1;
            char rec[64];
            for (;;) {
                sqlite3_bind_blob(same, 1, at, 4, SQLITE_TRANSIENT);
                sqlite3_bind_int64(same, 2, id);
                sqlite3_stmt* hit = same;
                if (sqlite3_step(same) != SQLITE_ROW) {
                    sqlite3_reset(same);
                    sqlite3_bind_blob(above, 1, at, 4, SQLITE_TRANSIENT);
                    hit = above;
                    if (sqlite3_step(above) != SQLITE_ROW) {
                        sqlite3_reset(above);
                        break;
                    }
                }
                id = sqlite3_column_int64(hit, 0);
                std::memcpy(at, sqlite3_column_blob(hit, 1), 4);
                std::memcpy(rec, sqlite3_column_blob(hit, 2), std::size_t(sqlite3_column_bytes(hit, 2)));
                sqlite3_reset(hit);
                ++walked;
            }
            if (walked != n) Fail("raw duplicate walk", walked);
        });
    sqlite3_finalize(raw_dup_insert);
    sqlite3_finalize(same);
    sqlite3_finalize(above);
    _btclose(&d, "bench", __LINE__, 0);

    std::printf("%d records of %d bytes, %d-byte key in 5 segments; folder %s; %d blocks a side, alternating, "
                "medians\n",
                n, kRecord, kKey, folder.c_str(), blocks);
    std::printf("%-22s %9s %11s %11s %11s %11s %8s %8s %10s\n", "operation", "ops/block", "store us/op",
                "sqlite us/op", "store cpu", "sqlite cpu", "wall x", "cpu x", "peak MiB");
    bool within = true;
    for (const Row& r : rows) {
        const double sw = Median(r.store_wall), rw = Median(r.raw_wall);
        const double sc = Median(r.store_cpu), rc = Median(r.raw_cpu);
        const double ops = double(std::max(1L, r.operations));
        const double cpu_ratio = rc > 0 ? sc / rc : 0;  // processor time taken, store over SQLite directly
        within = within && cpu_ratio <= 1.5;
        std::printf("%-22s %9ld %11.2f %11.2f %11.2f %11.2f %8.2f %8.2f %10.1f\n", r.name, r.operations,
                    1e6 * sw / ops, 1e6 * rw / ops, 1e6 * sc / ops, 1e6 * rc / ops, rw > 0 ? sw / rw : 0, cpu_ratio,
                    double(r.peak_kb) / 1024.0);
    }
    std::printf("(us/op: microseconds an operation, by the wall clock and by processor time; x: store over SQLite)\n");
    std::printf("peak RSS of the run: %.1f MiB; every processor-time ratio within 1.5: %s\n",
                double(PeakKb()) / 1024.0, within ? "yes" : "no");

    sqlite3_finalize(raw_insert);
    sqlite3_finalize(raw_equal);
    sqlite3_finalize(raw_greater);
    sqlite3_close(db);
    if (own_folder) std::filesystem::remove_all(folder);
    return 0;
}
