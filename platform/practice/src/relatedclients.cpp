#include "practice/relatedclients.h"

#include <cstring>

#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "relatedclients";
constexpr int kKeyLength = 12;

FileSpec RelatedClientsSpec() {
    FileSpec spec;
    spec.record_length = kRelatedClientsRecordLength;
    spec.key_count = 1;
    spec.keys[0].segment_count = 4;
    spec.keys[0].segments[0] = KeySegment{0, 4, KeyType::Unsigned};
    spec.keys[0].segments[1] = KeySegment{4, 4, KeyType::Unsigned};
    spec.keys[0].segments[2] = KeySegment{8, 2, KeyType::Unsigned};
    spec.keys[0].segments[3] = KeySegment{10, 2, KeyType::Unsigned};
    return spec;
}

std::uint32_t U32(const char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool pmcl008_satisfies(const PM_RELC_DETAILS& details, const PM_RELC_CRITERIA& criteria) {
    if (criteria.kind != 0 && details.kind != criteria.kind) return false;
    if (criteria.current_on == 0) return true;
    return (details.start_date == 0 || details.start_date <= criteria.current_on) &&
           (details.end_date == 0 || details.end_date >= criteria.current_on);
}

const PM_RELATED_CLIENT* PM_RELATED_CLIENT::get_next() const {
    if (list_ == nullptr || at_ + 1 >= list_->entries_.size()) return nullptr;
    return &list_->entries_[at_ + 1];
}

PM_RELATED_CLIENTS::PM_RELATED_CLIENTS(const PMCO_INT_REF& client) {
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, kRelatedClientsRecordLength, kKeyLength, GetDBPath(0, nullptr, 0, 0),
                               kRelatedClientsFile, owner, kBtModeReadOnly, kSource, __LINE__, 0);
    if (opened == kBsFileNotFound) return;  // no file: no relationships
    if (opened != kBsOk) {
        valid_ = false;
        return;
    }
    const std::uint32_t number = client.client_no;
    std::memset(fcb->key, 0, kKeyLength);
    std::memcpy(fcb->key, &number, 4);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    std::vector<PM_RELC_DETAILS> found;
    for (; status == kBsOk; status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        if (U32(fcb->rec) != number) break;
        PM_RELC_DETAILS d;
        d.related_client_no = U32(fcb->rec + 4);
        std::uint16_t kind = 0;
        std::memcpy(&kind, fcb->rec + 8, 2);
        d.kind = kind;
        d.start_date = static_cast<long>(U32(fcb->rec + 12));
        d.end_date = static_cast<long>(U32(fcb->rec + 16));
        found.push_back(d);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    if (status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) {
        valid_ = false;
        return;
    }
    entries_.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) entries_.emplace_back(this, i, found[i]);
}

bool WriteRelatedClient(std::uint32_t clientNo, std::uint16_t index, const PM_RELC_DETAILS& details) {
    if (clientNo == 0 || details.kind < 0 || details.kind > 0xFFFF || details.start_date < 0 || details.end_date < 0 ||
        (details.start_date != 0 && details.end_date != 0 && details.end_date < details.start_date))
        return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kRelatedClientsFile, RelatedClientsSpec(), kKeyLength, kSource);
    if (fcb == nullptr) return false;
    char record[kRelatedClientsRecordLength] = {};
    const std::uint16_t kind = static_cast<std::uint16_t>(details.kind);
    const std::uint32_t start = static_cast<std::uint32_t>(details.start_date);
    const std::uint32_t end = static_cast<std::uint32_t>(details.end_date);
    std::memcpy(record, &clientNo, 4);
    std::memcpy(record + 4, &details.related_client_no, 4);
    std::memcpy(record + 8, &kind, 2);
    std::memcpy(record + 10, &index, 2);
    std::memcpy(record + 12, &start, 4);
    std::memcpy(record + 16, &end, 4);
    std::memcpy(fcb->rec, record, sizeof record);
    const int status = recordstore::UpdateOrInsertBuffer(fcb, kKeyLength, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}
