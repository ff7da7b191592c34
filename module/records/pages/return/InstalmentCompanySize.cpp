#include "records/pages/return/InstalmentCompanySize.h"

#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

IndicatorsInstalmentCompanySize::IndicatorsInstalmentCompanySize(CorpTaxInstalmentType size,
                                                                 const fpw_DATE_VALUE& periodDate, double profits,
                                                                 bool useProfits)
    : m_GivenSize(size), m_PeriodDate(periodDate), m_Profits(profits), m_UseProfits(useProfits) {}

CorpTaxInstalmentType IndicatorsInstalmentCompanySize::GetSize() const {
    if (!m_UseProfits) return m_GivenSize;
    const std::int32_t from = CBusinessTaxLegislationDates::GetDate(129);
    if (m_PeriodDate.GetDay() < from) return CorpTaxInstalmentType_Large;
    if (kqdoubcmp(m_Profits, 20000000.0) > 0) return CorpTaxInstalmentType_VeryLarge;
    if (kqdoubcmp(m_Profits, 1500000.0) < 0) return CorpTaxInstalmentType_NotApplicable;
    return CorpTaxInstalmentType_Large;
}
