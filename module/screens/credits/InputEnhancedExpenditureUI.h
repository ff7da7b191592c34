#pragma once
// The input enhanced expenditure form ("Enhanced Expenditure", 31055): for a CTAP that runs across a change of the
// R&D rules, its R&D, sub-contracted and vaccine research expenditure split into the part before the change and the
// part on or after it. The figures go straight into the capital allowances object the caller holds (the caller
// stores it); which rows and columns are offered follows the company's size and the CTAP's legislation year.

#include <cstdint>

#include "busobjects/CapitalAllowances.h"
#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"

inline constexpr int kInputEnhancedExpenditureDialog = 31055;
inline constexpr long kIEERAndDBefore = 31056;
inline constexpr long kIEERAndDAfter = 31057;
inline constexpr long kIEESubconBefore = 31058;
inline constexpr long kIEESubconAfter = 31059;
inline constexpr long kIEEVaccineBefore = 31060;
inline constexpr long kIEEVaccineAfter = 31061;
inline constexpr long kIEEHeadingBefore = 1233;
inline constexpr long kIEEHeadingAfter = 1234;
inline constexpr long kIEEVaccineLabel = 1232;
inline constexpr long kIEEGroupBox = 1230;

class CInputEnhancedExpenditureUI : public fp_FORM {
public:
    CInputEnhancedExpenditureUI(int companySize, counted_ptr<CCapitalAllowances> allowances, long periodId, long ctap,
                                PMCO_INT_REF client, long ctapStart, long ctapEnd, long legislationDate);

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    long form_exit() override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

    fp_MONEY_FIELD& Amount(long id);
    fp_STRING_FIELD& Text(long id);

private:
    void LoadFigures();
    void SaveFigures();
    void CloseSubcontractedRowGap();
    // Whether the sub-contracted row is offered (not hidden or taken out for the CTAP's legislation).
    bool SubcontractedRowShown() const { return subconShown_; }

    fp_MONEY_FIELD rdBefore_, subconBefore_, vaccineBefore_, rdAfter_, subconAfter_, vaccineAfter_;
    fp_STRING_FIELD headingBefore_, headingAfter_, vaccineLabel_, groupBox_;
    fp_BUTTON_FIELD ok_, cancel_;
    // The object alone holds what is keyed; the client, period, CTAP and legislation date name it for the caller.
    std::int32_t companySize_;
    counted_ptr<CCapitalAllowances> allowances_;
    std::int32_t ctapStart_;
    std::int32_t ctapEnd_;
    bool subconShown_ = true;
};

// Runs the form on the object; true when it was confirmed, which the caller takes as a change of the figures.
bool RunInputEnhancedExpenditureUI(int companySize, counted_ptr<CCapitalAllowances> allowances, long periodId,
                                   long ctap, PMCO_INT_REF client, long ctapStart, long ctapEnd,
                                   long legislationDate);
