// Record-file throughput: the page data table's layout (2,018-byte records, the 18-byte key in five segments).
//
// For each of insert (one transaction each), get equal in random order and a walk with get greater, the same
// work is timed through the record store and through SQLite prepared statements used directly the way the store
// must use them (a fresh indexed seek per call, the key in sortable form), on the same records in the same run.
// Then the program's own pattern: open, get equal and close for each record read (against the get equal on a
// file kept open, directly on SQLite), and get next over a key with duplicates (a walk over 100 values of 1% of
// the records each).
//
//   recordstore_bench [records] [folder]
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

struct Row {
    const char* name;
    double store_seconds = 0, raw_seconds = 0;
    long store_kb = 0, raw_kb = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string folder;
    bool own_folder = false;
    if (argc > 2) {
        folder = argv[2];
    } else {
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
                           "PRAGMA mmap_size = 1073741824;"
                           "CREATE TABLE records(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, data BLOB NOT NULL);"
                           "CREATE UNIQUE INDEX records_k0 ON records(k0);",
                           nullptr, nullptr, nullptr),
          "schema");
    sqlite3_stmt* raw_insert = Prepare(db, "INSERT INTO records(k0, data) VALUES(?1, ?2)");
    sqlite3_stmt* raw_equal = Prepare(db, "SELECT id, k0, data FROM records WHERE k0 = ?1 LIMIT 1");
    sqlite3_stmt* raw_greater = Prepare(db, "SELECT id, k0, data FROM records WHERE k0 > ?1 ORDER BY k0 LIMIT 1");
    std::vector<char> raw_rec(kRecord);
    std::uint8_t sort[kKey];

    Row rows[5] = {{"insert"}, {"get equal (random)"}, {"walk (get greater)"}, {"open+get+close"},
                   {"get next (dups)"}};
    int walked_store = 0, walked_raw = 0;

    // Insert.
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        std::memcpy(f->rec, &images[std::size_t(i) * kRecord], kRecord);
        if (int s = _bt(kBtInsert, f, 0, "bench", __LINE__, 0)) Fail("insert", s);
    }
    rows[0].store_seconds = Seconds(t);
    rows[0].store_kb = PeakKb();
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        const char* rec = &images[std::size_t(i) * kRecord];
        int len = kRecord;
        while (len > 0 && rec[len - 1] == 0) --len;
        Sortable(rec, sort);
        sqlite3_bind_blob(raw_insert, 1, sort, kKey, SQLITE_STATIC);
        sqlite3_bind_blob(raw_insert, 2, rec, len, SQLITE_STATIC);
        Check(db, sqlite3_step(raw_insert), "raw insert");
        sqlite3_reset(raw_insert);
    }
    rows[0].raw_seconds = Seconds(t);
    rows[0].raw_kb = PeakKb();

    // Get equal in random order.
    t = std::chrono::steady_clock::now();
    for (int i : lookups) {
        Pack(f->key, keys[std::size_t(i)]);
        if (int s = _bt(kBtGetEqual, f, 0, "bench", __LINE__, 0)) Fail("get equal", s);
    }
    rows[1].store_seconds = Seconds(t);
    rows[1].store_kb = PeakKb();
    t = std::chrono::steady_clock::now();
    for (int i : lookups) {
        char packed[kKey];
        Pack(packed, keys[std::size_t(i)]);
        Sortable(packed, sort);
        sqlite3_bind_blob(raw_equal, 1, sort, kKey, SQLITE_STATIC);
        if (sqlite3_step(raw_equal) != SQLITE_ROW) Fail("raw get equal", 4);
        const int size = sqlite3_column_bytes(raw_equal, 2);
        std::memcpy(raw_rec.data(), sqlite3_column_blob(raw_equal, 2), std::size_t(size));
        std::memset(raw_rec.data() + size, 0, std::size_t(kRecord - size));
        sqlite3_reset(raw_equal);
    }
    rows[1].raw_seconds = Seconds(t);
    rows[1].raw_kb = PeakKb();

    // Walk the whole file with get greater, from a zero key.
    t = std::chrono::steady_clock::now();
    std::memset(f->key, 0, kKey);
    while (_bt(kBtGetGreater, f, 0, "bench", __LINE__, 0) == kBsOk) ++walked_store;
    rows[2].store_seconds = Seconds(t);
    rows[2].store_kb = PeakKb();
    t = std::chrono::steady_clock::now();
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
        ++walked_raw;
    }
    rows[2].raw_seconds = Seconds(t);
    rows[2].raw_kb = PeakKb();
    if (walked_store != n || walked_raw != n) {
        std::fprintf(stderr, "walks visited %d and %d of %d records\n", walked_store, walked_raw, n);
        return 1;
    }

    // Open, get equal, close: one record a time, as the program reads most records.
    const int opens = std::min(n, 20000);
    t = std::chrono::steady_clock::now();
    for (int j = 0; j < opens; ++j) {
        KQ_FCB* g = nullptr;
        if (int s = _btopen(&g, 0, 0, kRecord, kKey, folder.c_str(), "dvar1350.kql", "bench", 0, "bench", __LINE__, 0))
            Fail("open", s);
        Pack(g->key, keys[std::size_t(lookups[std::size_t(j)])]);
        if (int s = _bt(kBtGetEqual, g, 0, "bench", __LINE__, 0)) Fail("get equal", s);
        _btclose(&g, "bench", __LINE__, 0);
    }
    rows[3].store_seconds = Seconds(t) * n / opens;
    rows[3].store_kb = PeakKb();
    rows[3].raw_seconds = rows[1].raw_seconds;
    rows[3].raw_kb = rows[1].raw_kb;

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
    int walked_dups = 0, walked_dups_raw = 0;
    t = std::chrono::steady_clock::now();
    for (int s = _bt(kBtGetFirst, d, 0, "bench", __LINE__, 0); s == kBsOk; s = _bt(kBtGetNext, d, 0, "bench", __LINE__, 0))
        ++walked_dups;
    rows[4].store_seconds = Seconds(t);
    rows[4].store_kb = PeakKb();
    sqlite3_stmt* same = Prepare(db, "SELECT id, k0, data FROM dups WHERE k0 = ?1 AND id > ?2 ORDER BY id LIMIT 1");
    sqlite3_stmt* above = Prepare(db, "SELECT id, k0, data FROM dups WHERE k0 > ?1 ORDER BY k0, id LIMIT 1");
    t = std::chrono::steady_clock::now();
    {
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
            ++walked_dups_raw;
        }
    }
    rows[4].raw_seconds = Seconds(t);
    rows[4].raw_kb = PeakKb();
    sqlite3_finalize(raw_dup_insert);
    sqlite3_finalize(same);
    sqlite3_finalize(above);
    _btclose(&d, "bench", __LINE__, 0);
    if (walked_dups != n || walked_dups_raw != n) {
        std::fprintf(stderr, "duplicate walks visited %d and %d of %d records\n", walked_dups, walked_dups_raw, n);
        return 1;
    }

    std::printf("%d records of %d bytes, %d-byte key in 5 segments; folder %s\n", n, kRecord, kKey, folder.c_str());
    std::printf("%-20s %14s %14s %12s %16s\n", "operation", "store /s", "sqlite /s", "store/sqlite", "peak RSS (MiB)");
    bool within = true;
    for (const Row& r : rows) {
        const double ratio = r.store_seconds / r.raw_seconds;  // time taken, store over SQLite directly
        within = within && ratio <= 1.5;
        std::printf("%-20s %14.0f %14.0f %12.2f %16.1f\n", r.name, n / r.store_seconds, n / r.raw_seconds, ratio,
                    double(std::max(r.store_kb, r.raw_kb)) / 1024.0);
    }
    std::printf("peak RSS of the run: %.1f MiB; every ratio within 1.5: %s\n", double(PeakKb()) / 1024.0,
                within ? "yes" : "no");

    sqlite3_finalize(raw_insert);
    sqlite3_finalize(raw_equal);
    sqlite3_finalize(raw_greater);
    sqlite3_close(db);
    _btclose(&f, "bench", __LINE__, 0);
    if (own_folder) std::filesystem::remove_all(folder);
    return 0;
}
