#include "busobjects/BusinessSize.h"

counted_ptr<CBusinessSize> CBusinessSize::Create(std::uint32_t periodId) {
    return std::make_shared<CBusinessSize>(periodId);
}

bool CBusinessSize::EnsurePopulated(bool force) {
    if (populated_ && !force) return true;
    populated_ = period_id_ != 0;
    return populated_;
}
