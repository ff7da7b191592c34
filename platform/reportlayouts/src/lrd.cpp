// The facsimile layout file: the installed layouts' header records and page files, and the print of a layout's
// pages with their box groups filled through the callback table.
#include <cstring>
#include <filesystem>
#include <cerrno>
#include <sstream>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/folderaccess.h"
#include "base/datafolder.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "useragent/useragent.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kSource = "lrd.cpp";
constexpr const char* kOwner = kLayoutFileOwner;

// What lrd_read remembers for a handle: the layout number and the caller's callback table, which
// is not copied.
struct ReadLayout {
    int number = 0;
    const TAXI_CALLBACK* table = nullptr;
};
std::map<int, ReadLayout>& ReadLayouts() {
    static std::map<int, ReadLayout> layouts;
    return layouts;
}

// The key's two unsigned 16-bit segments, at bytes 0 and 2, must match what PackKey writes.
FileSpec LayoutFileSpec() {
    FileSpec spec;
    spec.record_length = kLayoutRecordLength;
    spec.key_count = 1;
    spec.keys[0].segment_count = 2;
    spec.keys[0].segments[0] = {0, 2, KeyType::Unsigned};
    spec.keys[0].segments[1] = {2, 2, KeyType::Unsigned};
    return spec;
}

// Writes four bytes in the machine's own byte order: layout 600 gives 600 in bytes 0 to 1 and
// 32752 in bytes 2 to 3.
void PackKey(char* key, std::uint16_t layout) {
    std::memcpy(key, &layout, 2);
    std::memcpy(key + 2, &kLayoutHeaderMark, 2);
}

// Layout 600 lies at layouts/600.layout under the folder.
fs::path PageFile(const char* folder, int layout) {
    return fs::path(folder != nullptr ? folder : "") / "layouts" / (std::to_string(layout) + ".layout");
}

// The fetcher of a callback number in a table; null when the table has none.
int (*FindFetcher(const TAXI_CALLBACK* table, std::uint16_t number))() {
    // The table has no count: the first entry without a fetcher ends it, so entries after that are
    // never reached.
    for (const TAXI_CALLBACK* e = table; e != nullptr && e->fetcher != nullptr; ++e)
        if (e->number == number) return e->fetcher;
    return nullptr;
}

}  // namespace


// Collects the layout files first, then makes the target folder and opens the layout file, and
// only then installs one layout after another. An unreadable source folder therefore changes
// nothing in the data folder.
int lrd_installlayouts(const char* sourceDir, const char* folder) {
    std::error_code ec;
    std::vector<std::pair<int, fs::path>> found;
    for (fs::directory_iterator it(sourceDir != nullptr ? sourceDir : "", ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".layout") continue;
        const std::string stem = p.stem().string();
        // At most four digits are accepted, so the number is 9999 at most: std::stoi cannot
        // overflow and the value fits the 16-bit key.
        if (stem.empty() || stem.size() > 4 || stem.find_first_not_of("0123456789") != std::string::npos) continue;
        found.emplace_back(std::stoi(stem), p);
    }
    // The loop also ends on an iteration error, so the code is checked here to keep a partly read
    // folder from passing as complete.
    if (ec) {
        _exgen_error(0, ("The page layouts could not be read: " + std::string(sourceDir != nullptr ? sourceDir : ""))
                            .c_str(), 0, kSource, __LINE__);
        return -1;
    }
    const fs::path target = fs::path(folder) / "layouts";
    fs::create_directories(target, ec);
    if (ec) {
        _exgen_error(0, ("The layouts folder could not be made: " + target.string()).c_str(), 0, kSource, __LINE__);
        return -1;
    }
    KQ_FCB* fcb = nullptr;
    // The first open is silent because a missing layout file is normal on a first install. The
    // create and the second open do report.
    if (_btopen(&fcb, 0, 0, kLayoutRecordLength, kLayoutKeyLength, folder, kLayoutFileName, kOwner, kBtModeNormal,
                kSource, __LINE__, 0) != kBsOk) {
        if (_btcreate(folder, kLayoutFileName, LayoutFileSpec(), kOwner, false, kSource, __LINE__, 1) != kBsOk ||
            _btopen(&fcb, 0, 0, kLayoutRecordLength, kLayoutKeyLength, folder, kLayoutFileName, kOwner,
                    kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
            return -1;
    }
    int installed = 0;
    for (const auto& [number, path] : found) {
        // The page file first, whole, then its header: a layout with a header always has its pages.
        const fs::path dest = target / path.filename();
        // Written whole beside its place with the mode of a file the program makes, never through a link.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in || in.bad() || !kq::WriteFileWhole(dest.string(), bytes.str())) {
            // errno is consulted only when the source was read, as the failure is then the
            // write's; otherwise the message names the source file.
            const std::string why = in && !in.bad() ? kq::WriteFailure(dest.string(), errno) : path.string() + ": cannot be read";
            _exgen_error(0, ("The page layout could not be installed: " + dest.string() + ": " + why).c_str(), 0,
                         kSource, __LINE__);
            static_cast<void>(_btclose(&fcb, kSource, __LINE__, 0));
            // Layouts installed earlier in this loop stay in place, although the caller gets -1
            // and not their count.
            return -1;
        }
        std::memset(fcb->rec, 0, kLayoutRecordLength);
        PackKey(fcb->rec, static_cast<std::uint16_t>(number));
        std::memcpy(fcb->key, fcb->rec, kLayoutKeyLength);
        // The header is already there and holds nothing but the key, so it needs no update. The
        // page file has just been replaced, so the layout still counts as installed.
        if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) {
            ++installed;
            continue;
        }
        // The lookup used the same record buffer, so the header is built again before the insert.
        // Only the first 4 of its 14 bytes are set; the rest are zeros.
        std::memset(fcb->rec, 0, kLayoutRecordLength);
        PackKey(fcb->rec, static_cast<std::uint16_t>(number));
        fcb->data_length = kLayoutRecordLength;
        if (_bt(kBtInsert, fcb, 0, kSource, __LINE__, 1) != kBsOk) {
            static_cast<void>(_btclose(&fcb, kSource, __LINE__, 0));
            return -1;
        }
        ++installed;
    }
    static_cast<void>(_btclose(&fcb, kSource, __LINE__, 0));
    return installed;
}

int lrd_read(int layoutNumber, const char* fileName, const TAXI_CALLBACK* table, const char* folder) {
    // The key holds 16 bits: without this test 65536 would be cut to 0 and looked up as another
    // layout.
    if (layoutNumber <= 0 || layoutNumber > 0xFFFF) return 0;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kLayoutRecordLength, kLayoutKeyLength, folder,
                fileName != nullptr ? fileName : kLayoutFileName, kOwner, kBtModeReadOnly, kSource, __LINE__,
                0) != kBsOk)
        return 0;
    PackKey(fcb->key, static_cast<std::uint16_t>(layoutNumber));
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    // The file is needed for this one lookup only, so it is closed before the status is judged;
    // that way both outcomes release it.
    static_cast<void>(_btclose(&fcb, kSource, __LINE__, 0));
    if (status != kBsOk) return 0;
    const std::string path = PageFile(folder, layoutNumber).string();
    const int handle = taxi_loadlayout(path.c_str(), 0);
    if (handle == 0) return 0;
    // Registered only after the pages have loaded, so a failed read leaves no entry for lrd_reset
    // to free.
    ReadLayouts()[handle] = ReadLayout{layoutNumber, table};
    return handle;
}

void lrd_reset() {
    for (const auto& [handle, layout] : ReadLayouts()) taxi_freelayout(handle);
    // Once the map is empty, old handles count as unknown: taxi answers -1 for them and
    // taxi_layoutnumber 0.
    ReadLayouts().clear();
}

int taxi_layoutnumber(int layout) {
    auto it = ReadLayouts().find(layout);
    return it != ReadLayouts().end() ? it->second.number : 0;
}

// Both ends are included: pages 2 to 4 give 3 when each one prints. When first is beyond last, the
// boxes are still cleared and the result is 0.
int taxi(int first, int last, int fill, int layout) {
    auto it = ReadLayouts().find(layout);
    if (it == ReadLayouts().end()) return -1;
    const TAXI_CALLBACK* table = it->second.table;
    int printed = 0;
    // The boxes are cleared once for the run: a box group may fill boxes of a later page of the same form, which
    // keep their texts until that page prints.
    taxi_clearboxes(layout);
    for (int page = first; page <= last; ++page) {
        // Checked before each page, so a quit set while the previous page printed stops the run
        // here; the pages already counted are still returned.
        if (rp_userquit() != 0) break;
        // The person is asked only between pages, not before the first. Setting the quit flag lets
        // the rest of the report see the stop as well.
        if (page > first && ua::Agent().StopPrinting()) {
            rp_setuserquit();
            break;
        }
        std::vector<std::uint16_t> callbacks;
        // A page whose callback list cannot be had is passed over without being counted, and the
        // run goes on with the next.
        if (taxi_pagecallbacks(layout, page, &callbacks) != 0) continue;
        if (fill == 1) {
            // The fetchers run in the order the page lists them and before it prints, because they
            // fill its boxes. A number the table lacks is skipped, and the fetchers' results are
            // ignored.
            for (std::uint16_t number : callbacks)
                if (int (*fetcher)() = FindFetcher(table, number)) static_cast<void>(fetcher());
        }
        // A negative answer means the page is not counted, but it does not end the loop by itself.
        if (taxi_printpage(layout, page) >= 0) ++printed;
    }
    return printed;
}
