// What a data folder holds, as the program sees it: the records of each record file (not its bytes: SQLite lays
// the same rows out in many ways) and the bytes of every other file. Logs, lock files, the import journal and
// SQLite's log and index files beside a record file are left out.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../recordstore/sqlite_integrity.h"
#include "ctax_runner.h"

namespace ctaxtest {

inline bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The stored record images of a record file, sorted; "<unreadable>" when the file cannot be read.
inline std::vector<std::string> Records(const fs::path& path) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<unreadable>"};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT data FROM records", -1, &stmt, nullptr) != SQLITE_OK) {
        rows = {"<unreadable>"};
    } else {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            rows.emplace_back(bytes == nullptr ? "" : std::string(bytes, std::size_t(sqlite3_column_bytes(stmt, 0))));
        }
        if (rc != SQLITE_DONE) rows.push_back("<unreadable>");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
}

using FolderContent = std::map<std::string, std::vector<std::string>>;

inline bool Kept(const fs::path& relative) {
    const std::string first = relative.begin()->string();
    if (first.rfind(".ctax-", 0) == 0 || first == "locks" || first == "Reports") return false;
    const std::string name = relative.filename().string();
    return !EndsWith(name, ".log") && !EndsWith(name, "-shm") && !EndsWith(name, "-wal") &&
           !EndsWith(name, "-journal") && !EndsWith(name, ".lock");
}

inline FolderContent Content(const fs::path& dir) {
    FolderContent content;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(dir);
        if (!Kept(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string name = relative.string();
        content[name] = EndsWith(name, ".kql") ? Records(it->path()) : std::vector<std::string>{Slurp(it->path())};
    }
    return content;
}

// The logs and indexes SQLite keeps beside record files ("-wal", "-shm") anywhere in the folder, relative: none once
// every command on it has ended whole. Looked at before anything opens the files (Content opens them).
inline std::vector<std::string> LogsBesideRecordFiles(const fs::path& dir) {
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (EndsWith(name, ".kql-wal") || EndsWith(name, ".kql-shm") || EndsWith(name, ".KQL-wal") ||
            EndsWith(name, ".KQL-shm"))
            left.push_back(e.path().lexically_relative(dir).string());
    }
    std::sort(left.begin(), left.end());
    return left;
}

// A copy of the folder as a backup of its files takes it: every file but the logs and indexes beside record files
// (what a record file holds must be in it alone).
inline void CopyWithoutLogs(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path target = to / it->path().lexically_relative(from);
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            fs::create_directories(target);
        } else if (it->is_regular_file() && !EndsWith(name, "-wal") && !EndsWith(name, "-shm")) {
            fs::create_directories(target.parent_path());
            fs::copy_file(it->path(), target);
        }
    }
}

// The files whose content differs, for messages.
inline std::string Differences(const FolderContent& a, const FolderContent& b) {
    std::string out;
    for (const auto& [name, rows] : a) {
        const auto it = b.find(name);
        if (it == b.end())
            out += name + " only before; ";
        else if (it->second != rows)
            out += name + " differs (" + std::to_string(rows.size()) + " / " + std::to_string(it->second.size()) +
                   " rows); ";
    }
    for (const auto& [name, rows] : b)
        if (!a.count(name)) out += name + " only after; ";
    return out;
}

}  // namespace ctaxtest
