// The worked-out rows of the tax reconciliation and the rounding of keyed enhanced expenditure.
#include <gtest/gtest.h>

#include "computation/credits/EnhancedExpenditure.h"
#include "computation/credits/TaxReconciliation.h"

namespace {

struct RowsCase {
    const char* name;
    double t, a, lr, l, c, p;
    bool post2015;
    double r560, r570, r575, r580, r600, r605;
};

// T tax payable, A R&D vaccines and films credit, LR land remediation, L life assurance, C first-year credit,
// P tax already paid.
const RowsCase kRows[] = {
    // A below T: nothing of the R&D credit is payable; the land remediation credit is, beyond what is left of T.
    {"A below T, land remediation beyond it", 1000, 400, 900, 0, 0, 0, false, -1, 0, 300, 0, 0, 300},
    {"A below T, all within T", 1000, 400, 500, 0, 0, 0, false, -1, 0, 0, 0, 100, 0},
    {"A above T", 1000, 1500, 200, 0, 0, 0, false, -1, 500, 200, 0, 0, 700},
    {"first-year credit beyond the rest", 1000, 0, 0, 0, 1500, 0, false, -1, 0, 0, 500, 0, 500},
    {"tax already paid leaves the rest outstanding", 1000, 100, 0, 0, 0, 300, false, -1, 0, 0, 0, 600, 0},
    // From April 2015 the life assurance credit joins the land remediation credit (row 560 = 550 + 555).
    {"April 2015 CT600 adds life assurance", 1000, 0, 300, 900, 0, 0, true, 1200, 0, 200, 0, 0, 200},
    // On an earlier CT600 row 560 keeps its value and the life assurance credit counts nothing.
    {"earlier CT600 leaves 560 alone", 1000, 0, 300, 900, 0, 0, false, -1, 0, 0, 0, 700, 0},
};

TEST(TaxReconciliationRowsTest, WorkedOutRowsFollowTheKeyedOnes) {
    for (const RowsCase& k : kRows) {
        TaxReconciliationRows r;
        r.taxPayable = k.t;
        r.researchVaccinesFilms = k.a;
        r.landRemediation = k.lr;
        r.lifeAssurance = k.l;
        r.capitalAllowancesCredit = k.c;
        r.taxAlreadyPaid = k.p;
        r.landAndLifeTotal = -1;  // kept unless the CT600 from April 2015 is in use
        RecalculateTaxReconciliation(r, k.post2015);
        EXPECT_DOUBLE_EQ(r.landAndLifeTotal, k.r560) << k.name;
        EXPECT_DOUBLE_EQ(r.researchPayable, k.r570) << k.name;
        EXPECT_DOUBLE_EQ(r.landOrLifePayable, k.r575) << k.name;
        EXPECT_DOUBLE_EQ(r.firstYearPayable, k.r580) << k.name;
        EXPECT_DOUBLE_EQ(r.taxOutstanding, k.r600) << k.name;
        EXPECT_DOUBLE_EQ(r.taxOverpaid, k.r605) << k.name;
        EXPECT_DOUBLE_EQ(r.landRemediation, k.lr) << k.name << ": row 550 itself is not changed";
    }
}

TEST(TaxReconciliationRowsTest, KeyedEnhancedExpenditureIsKeptInWholePounds) {
    const struct {
        double keyed, kept;
    } cases[] = {{10000, 10000}, {2500.40, 2500}, {2500.50, 2501}, {0.49, 0}, {1234567.5, 1234568}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundEnhancedExpenditure(c.keyed), c.kept) << c.keyed;
}

}  // namespace
