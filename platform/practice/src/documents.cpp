#include "practice/documents.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "base/boundedread.h"
#include "base/datafolder.h"
#include "base/filemanagement.h"
#include "base/shown.h"
#include "bustax/clientindex.h"
#include "sharedtypes/dates.h"
#include "useragent/useragent.h"

namespace fs = std::filesystem;

namespace documentstore {
namespace {

constexpr const char* kIndexName = "index.txt";
int g_fetches = 0;

fs::path IndexPath() { return fs::path(StoreFolder()) / kIndexName; }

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

// The whole index: false with the reason when it cannot be read; a missing index is an empty store.
bool ReadIndex(std::vector<StoredDocument>* documents, std::string* text, std::string* error) {
    documents->clear();
    text->clear();
    std::error_code ec;
    if (!fs::exists(IndexPath(), ec)) return true;
    std::string reason;
    if (!kq::ReadBoundedFile(IndexPath().string(), kq::InputLimit(), text, &reason)) {
        *error = "the document store's index " + reason;
        return false;
    }
    std::istringstream in(*text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        StoredDocument d;
        if (!ParseLine(line, &d)) {
            *error = "the document store's index " + IndexPath().string() + " cannot be read at line " +
                     std::to_string(n);
            return false;
        }
        documents->push_back(d);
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

}  // namespace

std::string StoreFolder() {
    const std::string data = kq::GetDataFolder();
    return (fs::path(data.empty() ? "." : data) / "Documents").string();
}

bool List(std::uint32_t clientNo, std::vector<StoredDocument>* documents, std::string* error) {
    std::string text;
    std::string reason;
    std::vector<StoredDocument> all;
    if (!ReadIndex(&all, &text, &reason)) {
        if (error != nullptr) *error = reason;
        return false;
    }
    documents->clear();
    for (const StoredDocument& d : all)
        if (clientNo == 0 || d.client_no == clientNo) documents->push_back(d);
    return true;
}

bool Add(const NewDocument& document, const std::string& file, StoredDocument* added, std::string* error) {
    std::vector<StoredDocument> made;
    if (!AddAll({NewFile{document, file, {}, {}}}, &made, error)) return false;
    if (added != nullptr && !made.empty()) *added = made.front();
    return true;
}

bool AddAll(const std::vector<NewFile>& files, std::vector<StoredDocument>* added, std::string* error) {
    std::string reason;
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
    fs::create_directories(StoreFolder(), ec);
    if (ec) return fail("the document store " + StoreFolder() + " cannot be made: " + ec.message());
    // Additions to the store queue on its lock: each reads the index and writes it back whole.
    struct Lock {
        int fd = -1;
        ~Lock() {
            if (fd >= 0) ::close(fd);
        }
    } lock;
    const std::string lockPath = (fs::path(StoreFolder()) / ".lock").string();
    lock.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0)
        return fail("the document store's lock " + lockPath + " cannot be had: " + std::strerror(errno));
    std::vector<StoredDocument> all;
    std::string text;
    if (!ReadIndex(&all, &text, &reason)) return fail(reason);
    std::uint32_t next = 1;
    for (const StoredDocument& e : all) next = std::max(next, e.number + 1);
    // Each copy is whole or absent (a temporary file renamed); the copies and their folders go to the disk together,
    // in one sync of the store's file system, and the index names them only then, in one write of it; copies the
    // index could not take are removed again with their folders. So the store syncs once however many files are
    // added, besides its index.
    std::vector<StoredDocument> made;
    const auto remove_made = [&made] {
        std::error_code ignored;
        for (const StoredDocument& m : made) {
            static_cast<void>(CFileManagement::ForceDeleteFile(FileOf(m).c_str()));
            fs::remove(FileOf(m).parent_path(), ignored);
        }
    };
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
        fs::create_directory(target.parent_path(), ec);
        if (ec || fs::exists(target, ec) ||
            !(f.file.empty() ? kq::ReplaceFileUnsynced(target.string(), f.text)
                             : kq::CopyFileUnsynced(f.file, target.string()))) {
            fs::remove(target.parent_path(), ec);
            remove_made();
            return fail("the file " + kq::Quoted(f.file.empty() ? f.name : f.file) +
                        " could not be copied into the document store");
        }
        made.push_back(d);
        text += FormatLine(d);
    }
    if (!made.empty() && !kq::SyncFileSystemOf(StoreFolder())) {
        remove_made();
        return fail("the copies in the document store " + StoreFolder() + " could not be written to the disk");
    }
    if (!made.empty() && !kq::ReplaceFileAtomically(IndexPath().string(), text)) {
        remove_made();
        return fail("the document store's index " + IndexPath().string() + " could not be written");
    }
    if (added != nullptr) *added = std::move(made);
    return true;
}

std::string PathOf(const std::string& storedName) {
    if (!PlainStoredName(storedName)) return "";
    std::vector<StoredDocument> all;
    std::string text;
    std::string reason;
    if (!ReadIndex(&all, &text, &reason)) return "";
    for (const StoredDocument& d : all)
        if (d.stored_name == storedName) {
            const fs::path path = FileOf(d);
            std::error_code ec;
            return fs::is_regular_file(path, ec) ? path.string() : std::string();
        }
    return "";
}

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
