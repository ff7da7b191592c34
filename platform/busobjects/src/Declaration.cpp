#include "busobjects/Declaration.h"

#include <cstring>

#include "recordstore/kqhelpers.h"
#include "store.h"

namespace {

constexpr std::size_t kChoice = 12;
constexpr std::size_t kDate = 14;
constexpr std::size_t kName = 18;
constexpr std::size_t kNameSize = 57;
constexpr std::size_t kStatus = 75;
constexpr std::size_t kStatusSize = 41;

busobjects::detail::Layout DeclarationLayout() {
    return busobjects::detail::Layout{kDeclarationFile, kDeclarationRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};
}

std::string TextAt(const unsigned char* record, std::size_t offset, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, size));
}

}  // namespace

CDeclaration::CDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo)
    : client_(client), period_id_(periodId), ctap_no_(ctapNo) {
    const std::uint32_t key[3] = {client.client_no, periodId, static_cast<std::uint32_t>(ctapNo)};
    unsigned char record[kDeclarationRecordLength] = {};
    if (!busobjects::detail::ReadRecord(DeclarationLayout(), key, record)) return;
    std::memcpy(&date_choice_, record + kChoice, sizeof date_choice_);
    std::int32_t date = 0;
    std::memcpy(&date, record + kDate, sizeof date);
    date_ = date;
    name_ = TextAt(record, kName, kNameSize);
    status_ = TextAt(record, kStatus, kStatusSize);
    populated_ = true;
}

bool CDeclaration::EnsurePersisted() const {
    unsigned char record[kDeclarationRecordLength] = {};
    const std::uint32_t key[3] = {client_.client_no, period_id_, static_cast<std::uint32_t>(ctap_no_)};
    std::memcpy(record, key, sizeof key);
    std::memcpy(record + kChoice, &date_choice_, sizeof date_choice_);
    const std::int32_t date = static_cast<std::int32_t>(date_);
    std::memcpy(record + kDate, &date, sizeof date);
    strncpy2(reinterpret_cast<char*>(record + kName), name_.c_str(), static_cast<int>(kNameSize));
    strncpy2(reinterpret_cast<char*>(record + kStatus), status_.c_str(), static_cast<int>(kStatusSize));
    return busobjects::detail::StoreRecord(DeclarationLayout(), record, record);
}

namespace busobjects {
counted_ptr<CDeclaration> GetDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CDeclaration>(client, periodId, ctapNo);
}
}  // namespace busobjects
