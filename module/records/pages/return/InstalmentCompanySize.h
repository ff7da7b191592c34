#pragma once
// The instalment size of a company for a CTAP: from the CTAP's profits chargeable on and after the date from which
// the size counts (legislation date 129), else the size given.

#include "sharedtypes/dates.h"

enum CorpTaxInstalmentType : int {
    CorpTaxInstalmentType_NotApplicable = 0,
    CorpTaxInstalmentType_Large = 1,
    CorpTaxInstalmentType_VeryLarge = 2,
};

class IndicatorsInstalmentCompanySize {
public:
    IndicatorsInstalmentCompanySize(CorpTaxInstalmentType size, const fpw_DATE_VALUE& periodDate, double profits,
                                    bool useProfits);
    IndicatorsInstalmentCompanySize(const IndicatorsInstalmentCompanySize&) = default;
    IndicatorsInstalmentCompanySize& operator=(const IndicatorsInstalmentCompanySize&) = default;
    ~IndicatorsInstalmentCompanySize() = default;

    // On or after the date with profits used: very large above 20,000,000, not applicable below 1,500,000, else
    // large (both limits themselves give large). Before the date with profits used: large. Profits not used: the
    // size given.
    CorpTaxInstalmentType GetSize() const;

private:
    CorpTaxInstalmentType m_GivenSize;
    fpw_DATE_VALUE m_PeriodDate;
    double m_Profits;
    bool m_UseProfits;
};
