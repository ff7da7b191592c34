#pragma once
// What both families of the tagged computation share: the print layouts of their tagged values (field specs of the
// report writer, printed alike in the tagged document and in the printed computation), the identifier scheme of
// every entity, and the report constants of the non-dimensional reports.

#include "xbrl/XBRL.h"

// The layout texts.
// The widths of the accounting-period and tax-reference columns of the group relief claims and surrenders tables.
inline constexpr int kClaimPeriodWidth = 19;
inline constexpr int kClaimReferenceWidth = 15;
inline constexpr const char* kWholeAmountLayout = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl";
inline constexpr const char* kPenceAmountLayout = "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:bl";
inline constexpr const char* kWholeAmountZeroLayout = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";
inline constexpr const char* kWholeCurrencyLayout = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk";
inline constexpr const char* kPenceCurrencyLayout = "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:ni cs:uk";
inline constexpr const char* kNarrowPenceZeroLayout = "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze";
inline constexpr const char* kInlineWholeDashLayout = "de:0 ne:ns ne:br ro:ne co:ye ze:da";
inline constexpr const char* kInlineRateLayout = "de:2 dz:nt ne:no ro:no co:ye ze:ze";
// Defined with the others; no section prints with it.
inline constexpr const char* kNarrowPenceNilLayout = "le:12 de:2 ne:br ro:ne co:ye ju:ri ze:ni";

// The layouts, made once at start-up.
extern const CXBRLUsingString WholeAmountLayout;
extern const CXBRLUsingString PenceAmountLayout;
extern const CXBRLUsingString WholeAmountZeroLayout;
extern const CXBRLUsingString WholeCurrencyLayout;
extern const CXBRLUsingString PenceCurrencyLayout;
extern const CXBRLUsingString NarrowPenceZeroLayout;
extern const CXBRLUsingString InlineWholeDashLayout;
extern const CXBRLUsingString InlineRateLayout;
extern const CXBRLUsingString NarrowPenceNilLayout;

// The pound sign, before money cells and over money columns.
inline constexpr const char* kPoundSign = "\xC2\xA3";

// The companies registry's identifier scheme: the scheme of every entity of both families.
inline constexpr const char* kCompaniesRegistryScheme = "http://www.companieshouse.gov.uk/";

// The production software's name, shared by the reports of both families.
inline constexpr const char* kProductionSoftwareName = "ORBA Vazivudi Rur";
// The taxonomy of the non-dimensional reports and its schema location.
inline constexpr const char* kNonDimensionalTaxonomyName = "ct-2013-07-21";
inline constexpr const char* kNonDimensionalSchemaLocation =
    "http://www.hmrc.gov.uk/schemas/ct/comp/taxonomies/2013-07-21/ct-2013-07-21.xsd";
