// The EUFT records of the group and consortium page read per CTAP: the surrender header (105) with one row (106)
// per claimant, and Schedule C part 3 (103) with one row (104) per surrendering company, whose claimed total reaches
// the tax payable.
#include "issue_pages_fixture.h"

#include <cstring>
#include <string>

#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/EUFTClaimsDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"

namespace {

class EUFTClaimsTest : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2006, 1, 1), Day(2007, 6, 30), {0.67, 0.33});
    }
    // A row of the family for the CTAP: the company's name and the amount.
    static void PutRow(std::uint16_t type, std::uint32_t firstField, std::int32_t code, std::uint32_t sequence,
                       const char* name, double amount) {
        char text[256] = {};
        std::strncpy(text, name, sizeof text - 1);
        double a = amount;
        const FAC_ROW rows[] = {{firstField, 256, kFacText, text}, {firstField + 5, 8, kFacNumber, &a}, {}};
        ASSERT_TRUE(InsertPageRowOfPeriod(g_CTaxCurrency.period_id, type, code, sequence, rows, "test"));
    }
    static void PutSurrenderHeader(std::int32_t code, const char* name) {
        char text[256] = {};
        std::strncpy(text, name, sizeof text - 1);
        std::uint32_t attach = 1;
        const FAC_ROW rows[] = {{6702, 256, kFacText, text}, {6705, 4, kFacNumber, &attach}, {}};
        Put(kEUFTSurrenderHeaderType, code, rows);
    }
};

TEST_F(EUFTClaimsTest, SurrenderRowsAreTotalledAndMarkThePage) {
    ASSERT_EQ(ReadEUFTSurrender(6, false), 1);
    EXPECT_EQ(EUFTSurrenderOf(Return(6)).has_data, 0);
    EXPECT_TRUE(EUFTSurrenderRows(6).empty());

    PutRow(kEUFTSurrenderRowType, 6600, 6, 1, "First Ltd", 100);
    PutRow(kEUFTSurrenderRowType, 6600, 6, 2, "Second Ltd", 200);
    PutRow(kEUFTSurrenderRowType, 6600, 6, 3, "Third Ltd", 300);
    PutRow(kEUFTSurrenderRowType, 6600, 7, 1, "Other CTAP Ltd", 5000);  // the next CTAP's row is not read
    ASSERT_EQ(ReadEUFTSurrender(6, false), 1);
    const EUFTSurrenderFigures f = EUFTSurrenderOf(Return(6));
    EXPECT_DOUBLE_EQ(f.total, 600);
    EXPECT_EQ(f.has_data, 1);
    ASSERT_EQ(EUFTSurrenderRows(6).size(), 3u);
    EXPECT_EQ(EUFTSurrenderRows(6)[1].name, "Second Ltd");
    EXPECT_EQ(EUFTSurrenderRows(6)[2].sequence, 3u);

    // Every read replaces the list: read again, still three rows.
    ASSERT_EQ(ReadEUFTSurrender(6, false), 1);
    EXPECT_EQ(EUFTSurrenderRows(6).size(), 3u);
}

TEST_F(EUFTClaimsTest, SurrenderConsentTextAloneMarksThePage) {
    PutSurrenderHeader(7, "A. Director");
    ASSERT_EQ(ReadEUFTSurrender(7, false), 1);
    const EUFTSurrenderFigures f = EUFTSurrenderOf(Return(7));
    EXPECT_EQ(f.has_data, 1);
    EXPECT_EQ(f.consent_name, "A. Director");
    EXPECT_EQ(f.consent_to_be_attached, 1u);
    EXPECT_DOUBLE_EQ(f.total, 0);
}

TEST_F(EUFTClaimsTest, PartThreeTotalsTheClaimsAndTakesTheCompanysDetails) {
    std::strcpy(g_CTaxCurrency.name, "Claimant Co");
    PutRow(kScheduleCPart3RowType, 6800, 6, 1, "Surrenderer A", 1250.50);
    PutRow(kScheduleCPart3RowType, 6800, 6, 2, "Surrenderer B", 749.50);
    ASSERT_EQ(ReadScheduleCPart3(6, true), 1);
    EXPECT_DOUBLE_EQ(Return(6).schedule_c_part_3.EUFTClaimed, 2000);
    const ScheduleCPart3Figures f = ScheduleCPart3Of(Return(6));
    EXPECT_EQ(f.company_name, "Claimant Co");
    EXPECT_EQ(f.has_data, 1);
    EXPECT_EQ(f.loaded, 1);
    ASSERT_EQ(ScheduleCPart3Rows(6).size(), 2u);
    EXPECT_EQ(ScheduleCPart3Rows(6)[0].name, "Surrenderer A");

    // An unforced read of a loaded block leaves it: a row added since is not seen until a forced read.
    PutRow(kScheduleCPart3RowType, 6800, 6, 3, "Surrenderer C", 1000);
    ASSERT_EQ(ReadScheduleCPart3(6, false), 1);
    EXPECT_DOUBLE_EQ(Return(6).schedule_c_part_3.EUFTClaimed, 2000);
    ASSERT_EQ(ReadScheduleCPart3(6, true), 1);
    EXPECT_DOUBLE_EQ(Return(6).schedule_c_part_3.EUFTClaimed, 3000);

    // The other CTAP has no claims.
    ASSERT_EQ(ReadScheduleCPart3(7, true), 1);
    EXPECT_DOUBLE_EQ(Return(7).schedule_c_part_3.EUFTClaimed, 0);
    EXPECT_TRUE(ScheduleCPart3Rows(7).empty());
}

TEST_F(EUFTClaimsTest, PartThreeConsentTakesTheHeadersTextOverTheDeclarants) {
    char name[256] = "Consenting Officer";
    const FAC_ROW rows[] = {{6914, 256, kFacText, name}, {}};
    Put(kScheduleCPart3HeaderType, 6, rows);
    ASSERT_EQ(ReadScheduleCPart3(6, true), 1);
    const ScheduleCPart3Figures f = ScheduleCPart3Of(Return(6));
    EXPECT_EQ(f.consent_name, "Consenting Officer");
    EXPECT_EQ(f.consent_status, std::string(Return(6).declaration.declarant_status));
    EXPECT_EQ(f.has_data, 1);
    EXPECT_DOUBLE_EQ(f.claimed, 0);
}

}  // namespace
