#include "busobjects/Declaration.h"

#include <cstring>

#include "bustax/writeaccess.h"
#include "recordstore/kqhelpers.h"
#include "store.h"

namespace {

const busobjects::detail::Layout kLayout{kDeclarationFile, kDeclarationRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};

constexpr int kName = 12, kStatus = 69, kChoice = 110, kDate = 112;

void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap) {
    const std::uint32_t words[3] = {client.client_no, period, std::uint32_t(ctap)};
    std::memcpy(key, words, 12);
}

std::string TextAt(const unsigned char* r, int offset, int size) {
    const char* s = reinterpret_cast<const char*>(r + offset);
    return std::string(s, strnlen(s, static_cast<std::size_t>(size)));
}

}  // namespace

CDeclaration::CDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo)
    : client_(client), period_id_(periodId), ctap_no_(ctapNo) {
    unsigned char key[12];
    unsigned char r[kDeclarationRecordLength];
    PackKey(key, client, periodId, ctapNo);
    if (!busobjects::detail::ReadRecord(kLayout, key, r)) return;
    populated_ = true;
    name_ = TextAt(r, kName, kDeclarationNameSize - 1);
    status_ = TextAt(r, kStatus, kDeclarationStatusSize - 1);
    std::uint16_t choice = 0;
    std::int32_t date = 0;
    std::memcpy(&choice, r + kChoice, 2);
    std::memcpy(&date, r + kDate, 4);
    blank_date_ = static_cast<short>(choice);
    date_ = date;
}

bool CDeclaration::EnsurePersisted() {
    if (!write_access()) return bustax::ReportNoWriteAccess("the declaration", "Declaration", __LINE__);
    unsigned char r[kDeclarationRecordLength] = {};
    PackKey(r, client_, period_id_, ctap_no_);
    strncpy2(reinterpret_cast<char*>(r + kName), name_.c_str(), kDeclarationNameSize);
    strncpy2(reinterpret_cast<char*>(r + kStatus), status_.c_str(), kDeclarationStatusSize);
    const auto choice = static_cast<std::uint16_t>(blank_date_);
    const auto date = static_cast<std::int32_t>(date_);
    std::memcpy(r + kChoice, &choice, 2);
    std::memcpy(r + kDate, &date, 4);
    return busobjects::detail::StoreRecord(kLayout, r, r);
}

namespace busobjects {
counted_ptr<CDeclaration> GetDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CDeclaration>(client, periodId, ctapNo);
}
}  // namespace busobjects
