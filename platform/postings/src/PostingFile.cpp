#include "postings/PostingFile.h"

#include <strings.h>

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"

KQ_FCB* g_post_fcb = nullptr;
KQ_FCB* btpost_fcb = nullptr;

namespace {

std::string g_open_name;

struct EntryFields {
    std::uint32_t period_id = 0;
    char description[41] = {};
    std::uint32_t field_103 = 0;
    std::uint32_t variant = 0;
};

void Table(EntryFields& f, FAC_ROW (&rows)[5]) {
    rows[0] = FAC_ROW{101, 4, kFacNumber, &f.period_id};
    rows[1] = FAC_ROW{102, 41, kFacText, f.description};
    rows[2] = FAC_ROW{103, 4, kFacNumber, &f.field_103};
    rows[3] = FAC_ROW{121, 4, kFacNumber, &f.variant};
    rows[4] = FAC_ROW{};
}

void SetKey(KQ_FCB* fcb, std::uint32_t kind, std::uint32_t number) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &kind, 4);
    std::memcpy(fcb->key + 4, &number, 4);
}

void Unpack(KQ_FCB* fcb, PostingEntryRecord* out) {
    EntryFields f;
    FAC_ROW rows[5];
    Table(f, rows);
    get_fac(rows, fcb, kPostingDataOffset);
    std::memcpy(&out->entry, fcb->rec + 4, 4);
    out->period_id = f.period_id;
    std::memcpy(out->description, f.description, sizeof out->description);
    out->field_103 = f.field_103;
    out->variant = f.variant;
}

}  // namespace

std::string PostingFileName(const char* chartCode, const char* postingCode) {
    if (chartCode == nullptr || postingCode == nullptr || *chartCode == '\0' || *postingCode == '\0') return {};
    return std::string(chartCode) + postingCode + "p.kql";
}

KQ_FCB* ORBAPostingsDataAccess::OpenPostFCB(const char* postingCode, const char* chartCode) {
    const std::string name = PostingFileName(chartCode, postingCode);
    if (g_post_fcb != nullptr) {
        if (!name.empty() && strcasecmp(name.c_str(), g_open_name.c_str()) == 0) return g_post_fcb;
        ClosePostFCB();
    }
    if (name.empty()) return nullptr;
    char folder[260];
    GetPostingPath(folder, sizeof folder);
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kPostingRecordLength, kPostingKeyLength, folder, name.c_str(), owner, kBtModeNormal,
                "PostingFile", __LINE__, 1) != kBsOk)
        return nullptr;
    g_post_fcb = fcb;
    g_open_name = name;
    return g_post_fcb;
}

void ORBAPostingsDataAccess::ClosePostFCB() {
    if (g_post_fcb != nullptr) _btclose(&g_post_fcb, "PostingFile", __LINE__, 1);
    g_post_fcb = nullptr;
    g_open_name.clear();
}

KQ_FCB* ORBAPostingsDataAccess::GetPostFCB() { return g_post_fcb; }

std::string ORBAPostingsDataAccess::GetOpenFileName() { return g_post_fcb != nullptr ? g_open_name : std::string(); }

int ReadPostingEntryRecord(KQ_FCB* fcb, std::uint32_t entry, PostingEntryRecord* out) {
    if (out != nullptr) *out = PostingEntryRecord{};
    if (fcb == nullptr) return kBsFileNotOpen;
    SetKey(fcb, kPostingKindEntry, entry);
    const int status = _bt(kBtGetEqual, fcb, 0, "PostingFile", __LINE__, 0);
    if (status != kBsOk) return status;
    if (out != nullptr) Unpack(fcb, out);
    return kBsOk;
}

int WritePostingEntryRecord(KQ_FCB* fcb, const PostingEntryRecord& record) {
    if (fcb == nullptr) return kBsFileNotOpen;
    SetKey(fcb, kPostingKindEntry, record.entry);
    const bool exists = _bt(kBtGetEqual, fcb, 0, "PostingFile", __LINE__, 0) == kBsOk;
    std::memset(fcb->rec, 0, fcb->record_length);
    const std::uint32_t kind = kPostingKindEntry;
    std::memcpy(fcb->rec, &kind, 4);
    std::memcpy(fcb->rec + 4, &record.entry, 4);
    EntryFields f;
    f.period_id = record.period_id;
    std::memcpy(f.description, record.description, sizeof f.description);
    f.description[40] = '\0';
    f.field_103 = record.field_103;
    f.variant = record.variant;
    FAC_ROW rows[5];
    Table(f, rows);
    insert_fac(fcb, rows, kPostingDataOffset);
    fcb->data_length = fcb->record_length;
    return _bt(exists ? kBtUpdate : kBtInsert, fcb, 0, "PostingFile", __LINE__, 1);
}

int ForEachPostingEntryRecord(KQ_FCB* fcb, const std::function<bool(const PostingEntryRecord&)>& visit) {
    if (fcb == nullptr) return 0;
    SetKey(fcb, kPostingKindEntry, 0);
    int count = 0;
    int status = _bt(kBtGetGreaterEqual, fcb, 0, "PostingFile", __LINE__, 0);
    while (status == kBsOk) {
        std::uint32_t kind = 0;
        std::memcpy(&kind, fcb->rec, 4);
        if (kind != kPostingKindEntry) break;
        PostingEntryRecord r;
        Unpack(fcb, &r);
        ++count;
        if (visit && !visit(r)) break;
        status = _bt(kBtGetNext, fcb, 0, "PostingFile", __LINE__, 0);
    }
    return count;
}
