#include "practice/documents.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "base/boundedread.h"
#include "base/datafolder.h"
#include "base/filemanagement.h"
#include "base/folderaccess.h"
#include "base/shown.h"
#include "base/teststeps.h"
#include "bustax/clientindex.h"
#include "sharedtypes/dates.h"
#include "useragent/useragent.h"

namespace fs = std::filesystem;

namespace documentstore {
namespace {

constexpr const char* kIndexName = "index.txt";
// The per-client lists: for each run of kClientsAList client numbers a file "byclient/<first number / 64>.txt" of
// lines "<client number>\t<byte offset of the document's line in the index>", and "byclient/complete" once every
// whole line of the index has its offset in them.
constexpr const char* kClientListsFolder = "byclient";
constexpr const char* kCompleteName = "complete";
constexpr std::uint32_t kClientsAList = 64;
// The longest line of the index a look-up takes (a longer one is no line the store wrote).
constexpr std::size_t kLongestLine = 1 << 20;
int g_fetches = 0;
ReadCount g_reads;

fs::path IndexPath() { return fs::path(StoreFolder()) / kIndexName; }
fs::path ClientListsFolder() { return fs::path(StoreFolder()) / kClientListsFolder; }
fs::path CompletePath() { return ClientListsFolder() / kCompleteName; }
// The list that holds a client's documents, and its file.
std::uint32_t ListOf(std::uint32_t clientNo) { return clientNo / kClientsAList; }
fs::path ListPath(std::uint32_t list) {
    char name[32];
    std::snprintf(name, sizeof name, "%06u.txt", list);
    return ClientListsFolder() / name;
}

bool ParseUnsigned(const std::string& text, int base, std::uint64_t limit, std::uint64_t* value) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
        if (d < 0 || d >= base) return false;
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

// A stored name holds only letters, digits, '.', '-' and '_' and is not "." or "..".
bool PlainStoredName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

bool ParseLine(const std::string& line, StoredDocument* d) {
    ++g_reads.lines;
    std::vector<std::string> f;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (f.size() != 10) return false;
    std::uint64_t v[8] = {};
    const std::uint64_t limits[8] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffu,
                                     0xffffffffu, 43199u,      0x7fffffffu};
    for (int i = 0; i < 8; ++i)
        if (!ParseUnsigned(f[static_cast<std::size_t>(i)], i == 2 ? 16 : 10, limits[i], &v[i])) return false;
    if (!PlainStoredName(f[8]) || f[9].empty()) return false;
    d->number = static_cast<std::uint32_t>(v[0]);
    d->client_no = static_cast<std::uint32_t>(v[1]);
    d->template_code = static_cast<std::uint32_t>(v[2]);
    d->category = static_cast<std::uint32_t>(v[3]);
    d->status = static_cast<std::uint16_t>(v[4]);
    d->time_stamp.day = static_cast<std::uint32_t>(v[5]);
    d->time_stamp.half_seconds = static_cast<std::uint16_t>(v[6]);
    d->period_end = static_cast<std::int32_t>(v[7]);
    d->stored_name = f[8];
    d->name = f[9];
    return true;
}

std::string FormatLine(const StoredDocument& d) {
    char code[16];
    std::snprintf(code, sizeof code, "%08X", d.template_code);
    std::ostringstream out;
    out << d.number << '\t' << d.client_no << '\t' << code << '\t' << d.category << '\t' << d.status << '\t'
        << d.time_stamp.day << '\t' << d.time_stamp.half_seconds << '\t' << d.period_end << '\t' << d.stored_name
        << '\t' << d.name << '\n';
    return out.str();
}

// A file descriptor closed with its holder.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string Reason() { return std::strerror(errno); }

// What a person does about a failure of the system named by `why` (empty when it names none that calls for it).
std::string Advice(const std::string& why) {
    if (why.find(std::strerror(ENOSPC)) != std::string::npos || why.find(std::strerror(EDQUOT)) != std::string::npos)
        return " (the disk is full: free some space, then add the document again)";
    if (why.find(std::strerror(EROFS)) != std::string::npos)
        return " (the data folder is on a read-only file system: make it writable, then add the document again)";
    return "";
}

// `size` bytes at `offset` of an open file, fewer only at its end. False when the system reports a failure.
bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string* out) {
    out->assign(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, out->data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out->resize(got);
    g_reads.bytes += got;
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    kq::TestWriteStep();
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether a file of the store is there: false with the reason when the system cannot say (a file it would not let
// this see is no proof that the file is not there).
bool Exists(const fs::path& path, bool* there, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        *there = true;
        return true;
    }
    if (errno == ENOENT) {
        *there = false;
        return true;
    }
    *error = "the document store's file " + path.string() + " cannot be read: " + Reason();
    return false;
}

// Past this many files written together, one wait for the whole file system costs less than a wait for each (each
// of which may wait for a write of the file system's journal).
constexpr std::size_t kSyncedOneByOne = 64;

// Waits until a file or a folder (its entries) is on the disk.
bool SyncPath(const fs::path& path) {
    const Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    return f.fd >= 0 && (kq::TestWriteStep(), ::fsync(f.fd) == 0);
}

// The line of the index that starts at `offset`, without its '\n': false unless a whole line (one a '\n' ends within
// the first `size` bytes) starts there. A line the store wrote starts at the file's start or after a '\n'.
bool LineAt(int fd, std::uint64_t size, std::uint64_t offset, std::string* line, std::string* error) {
    line->clear();
    if (offset >= size) return false;
    std::uint64_t at = offset == 0 ? 0 : offset - 1;
    std::string chunk;
    bool first = true;
    while (at < size && line->size() <= kLongestLine) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, 512));
        if (!ReadAt(fd, at, want, &chunk)) {
            *error = "the document store's index " + IndexPath().string() + " cannot be read: " + Reason();
            return false;
        }
        if (chunk.empty()) return false;
        std::size_t from = 0;
        if (first && offset > 0) {
            if (chunk[0] != '\n') return false;
            from = 1;
        }
        first = false;
        const std::size_t end = chunk.find('\n', from);
        if (end != std::string::npos) {
            line->append(chunk, from, end - from);
            return true;
        }
        line->append(chunk, from, std::string::npos);
        at += chunk.size();
    }
    return false;
}

// Where the whole lines of the index end (the bytes after them are a line cut short), and the last whole line.
bool LastWholeLine(int fd, std::uint64_t size, std::uint64_t* wholeEnd, std::string* last, std::string* error) {
    *wholeEnd = 0;
    last->clear();
    std::string chunk;
    std::uint64_t end = size;  // what is still to be searched: [0, end)
    bool foundEnd = false;
    std::string tail;  // the bytes of the last whole line found so far, from its end backwards
    while (end > 0) {
        const std::uint64_t from = end > 4096 ? end - 4096 : 0;
        if (!ReadAt(fd, from, static_cast<std::size_t>(end - from), &chunk)) {
            *error = "the document store's index " + IndexPath().string() + " cannot be read: " + Reason();
            return false;
        }
        for (std::size_t i = chunk.size(); i-- > 0;) {
            if (chunk[i] == '\n') {
                if (!foundEnd) {
                    foundEnd = true;
                    *wholeEnd = from + i + 1;
                    continue;
                }
                std::reverse(tail.begin(), tail.end());
                *last = tail;
                return true;
            }
            if (foundEnd) {
                tail += chunk[i];
                if (tail.size() > kLongestLine) {
                    *error = "the document store's index " + IndexPath().string() + " cannot be read at its end";
                    return false;
                }
            }
        }
        end = from;
    }
    std::reverse(tail.begin(), tail.end());
    *last = tail;
    return true;
}

// Calls `take(offset, line)` for each whole line of `text` (a line that no '\n' ends is cut short: it is no line).
template <class Take>
bool EachWholeLine(const std::string& text, Take take) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        if (!take(static_cast<std::uint64_t>(start), text.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// The whole index: false with the reason when it cannot be read; a missing index is an empty store.
bool ReadIndex(std::vector<StoredDocument>* documents, std::string* error) {
    documents->clear();
    bool there = false;
    if (!Exists(IndexPath(), &there, error)) return false;
    if (!there) return true;
    std::string text;
    std::string reason;
    // A file of the folder a command acts on: a regular file, never through a link, never waited on.
    if (!kq::ReadDataFolderFile(IndexPath().string(), kq::InputLimit(), &text, &reason)) {
        *error = "the document store's index: " + reason;
        return false;
    }
    g_reads.bytes += text.size();
    int n = 0;
    return EachWholeLine(text, [&](std::uint64_t, const std::string& line) {
        ++n;
        if (line.empty()) return true;
        StoredDocument d;
        if (!ParseLine(line, &d)) {
            *error = "the document store's index " + IndexPath().string() + " cannot be read at line " +
                     std::to_string(n);
            return false;
        }
        documents->push_back(d);
        return true;
    });
}

// Appends each text to its per-client list, each starting on a line of its own (after a line a kill cut short), and
// waits until the lists and their folder are on the disk.
bool AppendToClientLists(const std::map<std::uint32_t, std::string>& texts, std::string* error) {
    std::error_code ec;
    const bool madeFolder = fs::create_directories(ClientListsFolder(), ec);
    bool madeList = false;
    if (ec) {
        *error = "the document store's folder " + ClientListsFolder().string() + " cannot be made: " + ec.message();
        return false;
    }
    for (const auto& [list, text] : texts) {
        const fs::path path = ListPath(list);
        Fd f(kq::OpenInDataFolder(path.string(), O_RDWR | O_APPEND));
        if (f.fd < 0 && errno == ENOENT) {
            f.fd = kq::OpenInDataFolder(path.string(), O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0666);
            madeList = true;
        }
        struct stat st {};
        const bool stated = f.fd >= 0 && ::fstat(f.fd, &st) == 0;
        bool ok = stated;
        std::string last;
        if (ok && st.st_size > 0) ok = ReadAt(f.fd, static_cast<std::uint64_t>(st.st_size) - 1, 1, &last);
        if (ok) ok = WriteAll(f.fd, (last.empty() || last == "\n" ? "" : "\n") + text);
        if (!ok) {
            *error = "the document store's list " + path.string() + " could not be written: " + Reason();
            // What was written of it goes again: the list is as it was.
            if (stated && ::ftruncate(f.fd, st.st_size) == 0) static_cast<void>(::fdatasync(f.fd));
            return false;
        }
    }
    // Written first, then waited for: each with the folders' entries of lists and of the lists' folder made now,
    // or, for many, the file system at once.
    if (texts.size() > kSyncedOneByOne) {
        if (!kq::SyncFileSystemOf(ClientListsFolder().string())) {
            *error = "the document store's lists in " + ClientListsFolder().string() +
                     " could not be written to the disk: " + Reason();
            return false;
        }
        return true;
    }
    for (const auto& entry : texts)
        if (!SyncPath(ListPath(entry.first))) {
            *error = "the document store's list " + ListPath(entry.first).string() +
                     " could not be written to the disk: " + Reason();
            return false;
        }
    if ((madeList && !SyncPath(ClientListsFolder())) || (madeFolder && !SyncPath(StoreFolder()))) {
        *error = "the document store's folder " + ClientListsFolder().string() +
                 " could not be written to the disk: " + Reason();
        return false;
    }
    return true;
}

// Under the store's lock, before an addition: a store whose index was made before the per-client lists gets them
// (its index read once, each document's offset listed under its client), so that a client's documents are found
// from then on without reading the others'.
bool MakeClientLists(int indexFd, std::uint64_t size, std::string* error) {
    bool listed = false;
    if (!Exists(CompletePath(), &listed, error)) return false;
    if (listed) return true;
    std::map<std::uint32_t, std::string> texts;
    if (size > 0) {
        if (size > kq::InputLimit()) {
            *error = "the document store's index " + IndexPath().string() + " is larger than " +
                     kq::SizeText(kq::InputLimit());
            return false;
        }
        std::string text;
        if (!ReadAt(indexFd, 0, static_cast<std::size_t>(size), &text)) {
            *error = "the document store's index " + IndexPath().string() + " cannot be read: " + Reason();
            return false;
        }
        int n = 0;
        const bool read = EachWholeLine(text, [&](std::uint64_t offset, const std::string& line) {
            ++n;
            if (line.empty()) return true;
            StoredDocument d;
            if (!ParseLine(line, &d)) {
                *error = "the document store's index " + IndexPath().string() + " cannot be read at line " +
                         std::to_string(n);
                return false;
            }
            texts[ListOf(d.client_no)] += std::to_string(d.client_no) + '\t' + std::to_string(offset) + '\n';
            return true;
        });
        if (!read) return false;
    }
    if (!AppendToClientLists(texts, error)) return false;
    // The lists are on the disk: the mark that they are whole is made (its name is all it says, so no temporary
    // file is needed for it).
    const Fd mark(::open(CompletePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (mark.fd < 0 || !WriteAll(mark.fd, "1\n") || (kq::TestWriteStep(), ::fsync(mark.fd) != 0) || !SyncPath(ClientListsFolder())) {
        *error = "the document store's list " + CompletePath().string() + " could not be written: " + Reason();
        return false;
    }
    return true;
}

// The stored name of a document: its number and its base name reduced to safe characters.
std::string StoredNameOf(std::uint32_t number, const std::string& name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%06u-", number);
    std::string safe;
    for (char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ? c : '_';
    if (safe.empty() || safe == "." || safe == "..") safe = "document";
    return prefix + safe;
}

// Where a document's file lies: a folder of its own, named by its number, under the name it was added with (made
// safe), so that the file a fetch gives has the document's own name.
fs::path FileOf(const StoredDocument& d) {
    char number[16];
    std::snprintf(number, sizeof number, "%06u", d.number);
    const std::size_t dash = d.stored_name.find('-');
    return fs::path(StoreFolder()) / number / d.stored_name.substr(dash == std::string::npos ? 0 : dash + 1);
}

bool Fits(const StoredDocument& d, std::uint32_t clientNo, const CommunicationTrackingRequest& r) {
    if (d.client_no != clientNo) return false;
    if (r.template_key_kind == '^' && r.template_code != 0 && d.template_code != r.template_code) return false;
    bool anyCategory = true;
    bool categoryFits = false;
    for (std::uint32_t c : r.categories) {
        if (c == 0) continue;
        anyCategory = false;
        categoryFits = categoryFits || c == d.category;
    }
    if (!anyCategory && !categoryFits) return false;
    return r.date == 0 || d.period_end == 0 || static_cast<std::uint32_t>(d.period_end) == r.date;
}

CommunicationTrackingDocument Listed(const StoredDocument& d) {
    CommunicationTrackingDocument out;
    out.local_path = d.name;
    out.client_key = PMCO_INT_REF{1, d.client_no};
    out.status = d.status;
    out.template_key = PMCO_TEMPLATE_KEY{'^', d.template_code};
    out.category = d.category;
    out.time_stamp = d.time_stamp;
    out.store_reference = d.stored_name;
    return out;
}

// The name a new document is added under: its file's name, or the name given with its text.
std::string NameOf(const NewFile& f) { return f.file.empty() ? f.name : fs::path(f.file).filename().string(); }

std::string StampText(const PMCO_TIMESTAMP& t) {
    const civil::CivilDate c = civil::ToCivil(static_cast<std::int32_t>(t.day));
    char text[48];
    const int seconds = t.half_seconds * 2;
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", c.day, c.month, c.year, seconds / 3600,
                  seconds / 60 % 60);
    return text;
}

// The line of the index of document `number`. The index lists documents in the order of their numbers (an addition
// numbers its documents after the last line's), so the line is searched for by halves; a stretch whose line cannot
// be read is searched line by line.
bool FindByNumber(std::uint32_t number, StoredDocument* found) {
    const Fd f(kq::OpenToReadInDataFolder(IndexPath().string()));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::string line;
    std::string error;
    std::string chunk;
    // The first line that starts at or after `at` (`size` when none does).
    const auto lineStart = [&](std::uint64_t at, std::uint64_t* start) {
        if (at == 0) {
            *start = 0;
            return true;
        }
        for (std::uint64_t from = at - 1; from < size; from += chunk.size()) {
            if (!ReadAt(f.fd, from, 512, &chunk)) return false;
            if (chunk.empty()) break;
            if (const std::size_t nl = chunk.find('\n'); nl != std::string::npos) {
                *start = from + nl + 1;
                return true;
            }
        }
        *start = size;
        return true;
    };
    std::uint64_t lo = 0;  // a line's start: the line sought, if listed, starts in [lo, hi)
    std::uint64_t hi = size;
    while (hi - lo > 2048) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        std::uint64_t start = 0;
        if (!lineStart(mid, &start)) return false;
        if (start >= hi) {
            hi = mid;
            continue;
        }
        StoredDocument d;
        if (!LineAt(f.fd, size, start, &line, &error)) {
            if (!error.empty()) return false;
            hi = start;  // the end, cut short
            continue;
        }
        if (!ParseLine(line, &d)) break;
        if (d.number == number) {
            *found = d;
            return true;
        }
        if (d.number < number)
            lo = start + line.size() + 1;
        else
            hi = start;
    }
    // The stretch left, read at once with what follows it up to a line's length.
    if (lo >= hi || !ReadAt(f.fd, lo, static_cast<std::size_t>(std::min<std::uint64_t>(size, hi + 1024) - lo), &chunk))
        return false;
    for (std::uint64_t at = lo; at < hi;) {
        std::size_t end = chunk.find('\n', static_cast<std::size_t>(at - lo));
        if (end == std::string::npos) {
            // A line longer than what was read: read on its own.
            if (!LineAt(f.fd, size, at, &line, &error)) return false;
        } else {
            line = chunk.substr(static_cast<std::size_t>(at - lo), end - static_cast<std::size_t>(at - lo));
        }
        StoredDocument d;
        if (ParseLine(line, &d) && d.number == number) {
            *found = d;
            return true;
        }
        at += line.size() + 1;
    }
    return false;
}

}  // namespace

std::string StoreFolder() {
    const std::string data = kq::GetDataFolder();
    return (fs::path(data.empty() ? "." : data) / "Documents").string();
}

bool List(std::uint32_t clientNo, std::vector<StoredDocument>* documents, std::string* error) {
    std::string reason;
    if (clientNo == 0) {
        if (ReadIndex(documents, &reason)) return true;
        if (error != nullptr) *error = reason;
        return false;
    }
    std::map<std::uint32_t, std::vector<StoredDocument>> of;
    if (!ListOfClients({clientNo}, &of, &reason)) {
        if (error != nullptr) *error = reason;
        return false;
    }
    *documents = std::move(of[clientNo]);
    return true;
}

bool ListOfClients(const std::vector<std::uint32_t>& clients,
                   std::map<std::uint32_t, std::vector<StoredDocument>>* documents, std::string* error) {
    documents->clear();
    for (std::uint32_t c : clients) (*documents)[c];
    bool there = false;
    if (!Exists(IndexPath(), &there, error)) return false;
    if (!there) return true;
    bool listed = false;
    if (!Exists(CompletePath(), &listed, error)) return false;
    if (!listed) {
        // A store made before the per-client lists: read whole until an addition makes them.
        std::vector<StoredDocument> all;
        if (!ReadIndex(&all, error)) return false;
        for (StoredDocument& d : all)
            if (const auto it = documents->find(d.client_no); it != documents->end()) it->second.push_back(std::move(d));
        return true;
    }
    const Fd f(kq::OpenToReadInDataFolder(IndexPath().string()));
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
        *error = "the document store's index: " + kq::ReadFailure(IndexPath().string(), errno);
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Each list read once for the clients it holds; the offsets of each client's lines, in the order added.
    std::map<std::uint32_t, std::vector<std::uint32_t>> lists;
    for (const auto& [c, unused] : *documents) lists[ListOf(c)].push_back(c);
    for (const auto& entry : lists) {
        const fs::path path = ListPath(entry.first);
        const std::vector<std::uint32_t>& ofList = entry.second;
        if (!Exists(path, &there, error)) return false;
        if (!there) continue;
        std::string text;
        std::string reason;
        if (!kq::ReadDataFolderFile(path.string(), kq::InputLimit(), &text, &reason)) {
            *error = "the document store's list: " + reason;
            return false;
        }
        g_reads.bytes += text.size();
        std::map<std::uint32_t, std::set<std::uint64_t>> offsets;
        // A line that cannot be read is one a kill cut short, and a line whose document line is not there one of an
        // addition that did not end: each offset is taken only where the index holds a whole line of that client.
        static_cast<void>(EachWholeLine(text, [&](std::uint64_t, const std::string& line) {
            const std::size_t tab = line.find('\t');
            std::uint64_t client = 0;
            std::uint64_t offset = 0;
            if (tab != std::string::npos && ParseUnsigned(line.substr(0, tab), 10, 0xffffffffu, &client) &&
                ParseUnsigned(line.substr(tab + 1), 10, ~std::uint64_t{0} >> 1, &offset) &&
                std::find(ofList.begin(), ofList.end(), client) != ofList.end())
                offsets[static_cast<std::uint32_t>(client)].insert(offset);
            return true;
        }));
        for (const auto& [client, at] : offsets)
            for (std::uint64_t offset : at) {
                std::string line;
                std::string unread;
                if (!LineAt(f.fd, size, offset, &line, &unread)) {
                    if (!unread.empty()) {
                        *error = unread;
                        return false;
                    }
                    continue;
                }
                StoredDocument d;
                if (ParseLine(line, &d) && d.client_no == client) (*documents)[client].push_back(std::move(d));
            }
    }
    return true;
}

bool Add(const NewDocument& document, const std::string& file, StoredDocument* added, std::string* error) {
    std::vector<StoredDocument> made;
    if (!AddAll({NewFile{document, file, {}, {}}}, &made, error)) return false;
    if (added != nullptr && !made.empty()) *added = made.front();
    return true;
}

bool AddAll(const std::vector<NewFile>& files, std::vector<StoredDocument>* added, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    std::error_code ec;
    for (const NewFile& f : files) {
        const fs::path source(f.file);
        if (!f.file.empty() && !fs::exists(source, ec)) return fail("there is no file " + kq::Quoted(f.file));
        if (!f.file.empty() && !fs::is_regular_file(source, ec))
            return fail(kq::Quoted(f.file) + " is not a regular file");
        const std::string name = NameOf(f);
        if (name.empty() || kq::FindControlCharacter(name) != std::string::npos)
            return fail("the file's name " + kq::Quoted(name) + " holds control characters");
    }
    if (added != nullptr) added->clear();
    if (files.empty()) return true;
    fs::create_directories(StoreFolder(), ec);
    if (ec) return fail("the document store " + StoreFolder() + " cannot be made: " + ec.message());
    // Additions to the store queue on its lock. Readers take none: what they read is written before anything names
    // it.
    const std::string lockPath = (fs::path(StoreFolder()) / ".lock").string();
    const Fd lock(kq::OpenInDataFolder(lockPath, O_RDWR | O_CREAT, 0666));
    if (lock.fd < 0) return fail("the document store's lock cannot be had: " + kq::ReadFailure(lockPath, errno));
    if (::flock(lock.fd, LOCK_EX) != 0)
        return fail("the document store's lock " + lockPath + " cannot be had: " + Reason());
    const Fd index(kq::OpenInDataFolder(IndexPath().string(), O_RDWR | O_APPEND | O_CREAT, 0666));
    struct stat st {};
    if (index.fd < 0) return fail("the document store's index: " + kq::ReadFailure(IndexPath().string(), errno));
    if (::fstat(index.fd, &st) != 0)
        return fail("the document store's index " + IndexPath().string() + " cannot be read: " + Reason());
    // The index is only ever appended to: its last whole line holds the highest number. Bytes after it are a line a
    // kill cut short, which no reader takes; they go, so that the next line starts on a line of its own.
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t whole = 0;
    std::string last;
    std::string reason;
    if (!LastWholeLine(index.fd, size, &whole, &last, &reason)) return fail(reason);
    if (whole < size) {
        kq::TestWriteStep();
        if (::ftruncate(index.fd, static_cast<off_t>(whole)) != 0 || ::fdatasync(index.fd) != 0)
            return fail("the document store's index " + IndexPath().string() + " could not be written: " + Reason());
        size = whole;
    }
    std::uint32_t next = 1;
    if (!last.empty()) {
        StoredDocument d;
        if (!ParseLine(last, &d))
            return fail("the document store's index " + IndexPath().string() + " cannot be read at its last line");
        next = d.number + 1;
    }
    if (!MakeClientLists(index.fd, size, &reason)) return fail(reason);

    // Each copy is made in a folder of its own that no line names yet; the copies, their folders and the store's
    // folder go to the disk (for a few, each waited for, not the whole file system), then each client's list takes the offsets the lines will have, and only then does the
    // index take the lines, in one write. A kill leaves the lines written each with its copy whole; copies no line
    // names are removed by the next addition that reaches their numbers, or by this one when it fails.
    std::vector<StoredDocument> made;
    const auto remove_made = [&made] {
        std::error_code ignored;
        for (const StoredDocument& m : made) fs::remove_all(FileOf(m).parent_path(), ignored);
    };
    std::string text;
    std::map<std::uint32_t, std::string> listed;
    for (const NewFile& f : files) {
        StoredDocument d;
        d.number = next++;
        d.client_no = f.document.client_no;
        d.template_code = f.document.template_code;
        d.category = f.document.category;
        d.status = f.document.status;
        d.time_stamp = f.document.time_stamp;
        if (d.time_stamp.day == 0) pmco002_set_now(&d.time_stamp);
        d.period_end = f.document.period_end;
        d.name = NameOf(f);
        d.stored_name = StoredNameOf(d.number, d.name);
        const fs::path target = FileOf(d);
        const fs::path folder = target.parent_path();
        // A folder of this number is what an addition killed before its line was written left: no line names it.
        std::error_code look;
        std::error_code made_ec;
        if (fs::is_directory(fs::symlink_status(folder, look))) fs::remove_all(folder, made_ec);
        bool ok = !made_ec && fs::create_directory(folder, made_ec) && !made_ec;
        // What stopped the copy: the system's reason for the step that failed.
        std::string why = made_ec ? made_ec.message() : std::string();
        if (ok) {
            made.push_back(d);
            std::string bytes;
            if (f.file.empty()) {
                bytes = f.text;
            } else {
                std::ifstream in(f.file, std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                ok = !in.bad() && in.is_open();
                if (!ok) why = "it cannot be read: " + Reason();
            }
            const Fd out(ok ? ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666) : -1);
            if (ok && out.fd < 0) why = Reason();
            ok = out.fd >= 0 && WriteAll(out.fd, bytes);
            if (out.fd >= 0 && !ok) why = Reason();
        }
        if (!ok) {
            remove_made();
            return fail("the file " + kq::Quoted(f.file.empty() ? f.name : f.file) +
                        " could not be copied into the document store " + StoreFolder() + ": " +
                        (why.empty() ? std::string("the system gave no reason") : why) + Advice(why) +
                        "; nothing was added");
        }
        listed[ListOf(d.client_no)] +=
            std::to_string(d.client_no) + '\t' + std::to_string(size + text.size()) + '\n';
        text += FormatLine(d);
    }
    // A few copies are waited for one by one (with their folders and the store's), many with one wait for the file
    // system.
    bool synced = true;
    if (made.size() > kSyncedOneByOne) {
        synced = kq::SyncFileSystemOf(StoreFolder());
    } else {
        for (const StoredDocument& m : made)
            synced = synced && SyncPath(FileOf(m)) && SyncPath(FileOf(m).parent_path());
        synced = synced && SyncPath(StoreFolder());
    }
    if (!synced) {
        remove_made();
        return fail("the copies in the document store " + StoreFolder() + " could not be written to the disk: " +
                    Reason());
    }
    if (!AppendToClientLists(listed, &reason)) {
        remove_made();
        return fail(reason);
    }
    if (!WriteAll(index.fd, text) || (kq::TestWriteStep(), ::fdatasync(index.fd) != 0)) {
        const std::string why = Reason();
        if (::ftruncate(index.fd, static_cast<off_t>(size)) == 0) static_cast<void>(::fdatasync(index.fd));
        remove_made();
        return fail("the document store's index " + IndexPath().string() + " could not be written: " + why);
    }
    if (added != nullptr) *added = std::move(made);
    return true;
}

std::string PathOf(const std::string& storedName) {
    if (!PlainStoredName(storedName)) return "";
    const std::size_t dash = storedName.find('-');
    std::uint64_t number = 0;
    if (dash == std::string::npos || !ParseUnsigned(storedName.substr(0, dash), 10, 0xffffffffu, &number)) return "";
    StoredDocument d;
    if (!FindByNumber(static_cast<std::uint32_t>(number), &d) || d.stored_name != storedName) return "";
    return PathOf(d);
}

bool NewerThan(const StoredDocument& a, const StoredDocument& b) {
    if (a.time_stamp.day != b.time_stamp.day) return a.time_stamp.day > b.time_stamp.day;
    if (a.time_stamp.half_seconds != b.time_stamp.half_seconds) return a.time_stamp.half_seconds > b.time_stamp.half_seconds;
    return a.number > b.number;
}

std::string PathOf(const StoredDocument& listed) {
    if (!PlainStoredName(listed.stored_name)) return "";
    const fs::path path = FileOf(listed);
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec)) ? path.string() : std::string();
}

ReadCount IndexReads() { return g_reads; }
void ClearIndexReads() { g_reads = ReadCount{}; }

void ChooseDocuments(CommunicationTrackingRequest* request) {
    if (request == nullptr) return;
    request->results.clear();
    clientindex::Entry client;
    if (!clientindex::Find(request->visible_id.str(), &client)) return;
    std::vector<StoredDocument> documents;
    if (!List(client.number, &documents, nullptr)) return;
    std::vector<StoredDocument> fitting;
    for (const StoredDocument& d : documents)
        if (Fits(d, client.number, *request)) fitting.push_back(d);
    if (request->look_up != 0) {
        for (const StoredDocument& d : fitting) request->results.push_back(Listed(d));
        return;
    }
    ua::ChooserView view;
    view.kind = ua::ChooserView::Kind::Rows;
    view.title = "Communication Tracking";
    view.multiple = request->request_kind != 4;
    for (const StoredDocument& d : fitting) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", d.template_code);
        view.rows.push_back(d.name + "  (template " + code + ", category " + std::to_string(d.category) + ", " +
                            StampText(d.time_stamp) + ")");
    }
    const ua::ChooserAnswer answer = ua::ShowChooser(view);
    if (answer.cancelled) return;
    for (int row : answer.rows) request->results.push_back(Listed(fitting[static_cast<std::size_t>(row)]));
}

void FetchDocument(CommunicationTrackingFetch* fetch) {
    if (fetch == nullptr) return;
    ++g_fetches;
    fetch->local_path = PathOf(fetch->store_reference.str());
}

int FetchCount() { return g_fetches; }
void ClearFetchCount() { g_fetches = 0; }

}  // namespace documentstore
