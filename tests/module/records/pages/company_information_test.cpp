// The company information page: the stored choices of record type 5, the figures rebuilt at every read (names,
// registration number, tax reference, address, dates), the company type and the screen.
#include "pages_fixture.h"

#include <cstdlib>
#include <cstring>

#include "companyinfo/CompanyDetails.h"
#include "screens/pages/return/CompanyInformationUI.h"
#include "practice/addressbook.h"
#include "taxdata/BusinessObjects.h"

namespace {

// Drives the company information page of a CTAP through its data access object and its screen,
// then checks the block in memory and record type 5 in the store. A test loads its CTAPs, plants
// source data (the client's text, company details, an address entry or a raw record), reads the
// page and compares the block; the storing tests then read the record back field by field. Block
// and record are separate state: a save that writes or deletes the record clears the block's
// loaded flag, so the next read goes back to the store. Code 6 is the first loaded CTAP and 7 the
// second.
class CompanyInformationTest : public PagesFixture {
protected:
    // Gives the live block, not a copy, so a test edits the page by assigning through it. The
    // pointer is used unchecked: pass only the code of a loaded CTAP.
    static CT600CompanyInformation& Block(std::int32_t code = 6) { return GetCT600StructForCTAP(code)->company_information; }

    // The stored fields of record type 5 of the CTAP.
    struct Stored {
        // The sizes must match the byte counts in the rows of ReadStored, which hands out raw
        // pointers to these members. Six bytes hold five characters and a terminator.
        std::uint16_t name_choice = 0, address_choice = 0;
        std::int32_t company_type = 0, type_code = 0;
        char prefix[4] = {}, district[6] = {}, reference[6] = {};
    };
    // Goes straight to the record and past the block, so it shows what a save wrote and not what
    // the page still holds. Answers false when the CTAP has no record.
    static bool ReadStored(std::int32_t code, Stored* s) {
        const FAC_ROW rows[] = {{200, 2, kFacNumber, &s->name_choice}, {201, 4, kFacText, s->prefix},
                                {202, 6, kFacText, s->district},       {203, 6, kFacText, s->reference},
                                {204, 2, kFacNumber, &s->address_choice}, {205, 4, kFacNumber, &s->company_type},
                                {206, 4, kFacNumber, &s->type_code},   {}};
        return RecordExists(kCompanyInformationRecordType, code, rows);
    }

    CompanyInformationDataAccess access_;
};

// ---- Tax reference ----

struct TaxReferenceCase {
    // The first two members are planted as input; the last three are the parts expected in the
    // block.
    const char* work_text;
    const char* period_prefix;
    const char* prefix;
    const char* district;
    const char* reference;
};

class TaxReferenceTest : public CompanyInformationTest, public ::testing::WithParamInterface<TaxReferenceCase> {};

// The read is forced so that the parts come from the text just planted and not from an earlier
// read. For "1/1234567890" the part before the slash is padded to "001", the first five digits
// become the district and the next five the reference; a period prefix of "456" replaces the
// "001".
TEST_P(TaxReferenceTest, TheWorkTextIsTakenApart) {
    const TaxReferenceCase& c = GetParam();
    LoadOneCTAP();
    std::strcpy(g_PeriodData.client_text_300, c.work_text);
    std::strcpy(g_PeriodData.field_10, c.period_prefix);
    access_.CT600Read_CompanyInformation(6, true);
    EXPECT_STREQ(Block().tax_office_prefix, c.prefix);
    EXPECT_STREQ(Block().tax_district, c.district);
    EXPECT_STREQ(Block().tax_reference, c.reference);
}

// A slash or a hyphen ends the prefix, which is padded with zeros to three digits. Without a
// separator the prefix stays empty unless the period supplies one. A blank between the digits does
// not count towards the ten.
INSTANTIATE_TEST_SUITE_P(
    WorkTexts, TaxReferenceTest,
    ::testing::Values(TaxReferenceCase{"1/1234567890", "", "001", "12345", "67890"},     // one-digit district padded
                      TaxReferenceCase{"1/1234567890", "456", "456", "12345", "67890"},  // the period's prefix wins
                      TaxReferenceCase{"1234567890 123", "", "", "12345", "67890"},      // short district
                      TaxReferenceCase{"12345 67890", "", "", "12345", "67890"},
                      TaxReferenceCase{"  12-1234567890", "", "012", "12345", "67890"},  // leading blanks, two digits
                      TaxReferenceCase{"123/1234567890", "", "123", "12345", "67890"},
                      TaxReferenceCase{"12345678901", "", "", "12345", "67890"},         // 11: first ten, no prefix
                      TaxReferenceCase{"123456789012", "", "", "12345", "67890"},
                      TaxReferenceCase{"1234567", "", "", "12345", "67"},                // short text, short parts
                      TaxReferenceCase{"", "", "", "", ""},
                      TaxReferenceCase{"", "789", "789", "", ""}));

// The answer is true for a text that starts with the ten digits and false for one that starts with
// a prefix. The call also leaves the normalised text in the shared work text, which each later
// call overwrites.
TEST_F(CompanyInformationTest, TheShortDistrictTestNormalisesWithinFortyCharacters) {
    EXPECT_TRUE(access_.ValidateShortTaxDistTest("1234567890 123"));
    EXPECT_FALSE(access_.ValidateShortTaxDistTest("1/1234567890"));
    EXPECT_STREQ(GetTaxReferenceWorkText(), "001/1234567890");
    // A padded text that would pass 40 characters is cut, never overrun.
    const std::string long_text = "1/" + std::string(38, '9');
    // The input is exactly 40 characters; padding "1/" to "001/" makes 42, so the last two nines
    // are dropped.
    access_.ValidateShortTaxDistTest(long_text);
    EXPECT_EQ(std::strlen(GetTaxReferenceWorkText()), 40u);
    EXPECT_EQ(std::string(GetTaxReferenceWorkText()).substr(0, 4), "001/");
}

// The read has a second output besides the block: the same three parts go into the CTAP's result
// record.
TEST_F(CompanyInformationTest, TheCT200ReferenceReachesTheResultRecord) {
    LoadOneCTAP();
    std::strcpy(g_PeriodData.client_text_300, "1/1234567890");
    access_.CT600Read_CompanyInformation(6, true);
    const ctap_datastruct* r = GetCTAPDataForCTAP(6);
    EXPECT_STREQ(r->field_10, "001");
    EXPECT_STREQ(r->field_11, "12345");
    EXPECT_STREQ(r->field_12, "67890");
}

// SplitClientTaxReference works from the client's current text and answers through its three
// arguments. It must leave the page's shared state alone, so each case checks the work text and
// the block as well as the parts.
TEST_F(CompanyInformationTest, TheClientsReferenceIsSplitWithoutTouchingThePage) {
    LoadOneCTAP();
    std::strcpy(g_PeriodData.client_text_300, "1/1234567890");
    // Sets the work text to "001/1234567890" and fills the block; every case below compares
    // against these values.
    access_.CT600Read_CompanyInformation(6, true);
    // The stored reference changes behind the page: the split follows it, the page's work text stays.
    const struct {
        const char* stored;
        const char* periodPrefix;
        const char* prefix;
        const char* district;
        const char* reference;
    } cases[] = {
        {"120/2345678901", "", "120", "23456", "78901"},
        {"2345678901", "", "", "23456", "78901"},
        {"2345678901", "456", "456", "23456", "78901"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        std::strcpy(g_PeriodData.client_text_300, c.stored);
        std::strcpy(g_PeriodData.field_10, c.periodPrefix);
        // Starting from "x" shows that an empty part is really written, not just left as it was.
        std::string prefix = "x", district = "x", reference = "x";
        // A new object is not enough to keep the page apart, since the work text and the block
        // live outside it.
        CompanyInformationDataAccess().SplitClientTaxReference(&prefix, &district, &reference);
        EXPECT_EQ(prefix, c.prefix) << c.stored;
        EXPECT_EQ(district, c.district) << c.stored;
        EXPECT_EQ(reference, c.reference) << c.stored;
        EXPECT_STREQ(GetTaxReferenceWorkText(), "001/1234567890") << c.stored;
        EXPECT_STREQ(Block().tax_office_prefix, "001") << c.stored;
        EXPECT_STREQ(Block().tax_district, "12345") << c.stored;
    }
}

// ---- Reading, caches and storing ----

TEST_F(CompanyInformationTest, ACTAPWithoutARecordReadsTheDefaultChoicesAndDatesOnce) {
    // Uses the second CTAP, so the dates checked are those of code 7 and not of the first CTAP.
    LoadTwoCTAPs();
    EXPECT_FALSE(RecordExists(kCompanyInformationRecordType, 7));
    EXPECT_EQ(access_.CT600Read_CompanyInformation(7, false), 1);
    EXPECT_EQ(Block(7).name_choice, kNameChoiceCompanyName);
    EXPECT_EQ(Block(7).address_choice, kAddressNotOnReturn);
    EXPECT_EQ(Block(7).loaded, 1);
    EXPECT_TRUE(IsCompanyInformationLoaded());
    EXPECT_EQ(Block(7).ctap_start.GetDay(), Day(2022, 1, 1));
    EXPECT_EQ(Block(7).ctap_end.GetDay(), Day(2022, 6, 30));
    EXPECT_FALSE(RecordExists(kCompanyInformationRecordType, 7)) << "a read creates nothing";

    // A record appears behind the page's back: an unforced read keeps to the CTAP's cache, a forced one reads it.
    std::uint16_t choice = kNameChoiceTradingName;
    // Only the name choice is planted, and it differs from the default, so the two reads that
    // follow can be told apart.
    const FAC_ROW rows[] = {{200, 2, kFacNumber, &choice}, {}};
    PutRecord(kCompanyInformationRecordType, 7, rows);
    access_.CT600Read_CompanyInformation(7, false);
    EXPECT_EQ(Block(7).name_choice, kNameChoiceCompanyName);
    access_.CT600Read_CompanyInformation(7, true);
    EXPECT_EQ(Block(7).name_choice, kNameChoiceTradingName);
}

// The choices are cached apart from the block, and an unforced read copies them over it. An edit
// that has not been saved is therefore lost at the next read, so code that changes the block must
// save first.
TEST_F(CompanyInformationTest, AnUnforcedReadRestoresTheStoredChoicesNotTheEditedBlock) {
    LoadOneCTAP();
    access_.CT600Read_CompanyInformation(6, false);
    Block().address_choice = kAddressOnReturn;  // edited, not saved
    access_.CT600Read_CompanyInformation(6, false);
    EXPECT_EQ(Block().address_choice, kAddressNotOnReturn);
}

// CT600Check_CompanyType derives the company type from the type code in the block and stores the
// page in the same call; no separate save is needed.
TEST_F(CompanyInformationTest, TypeCodeTwoGivesCompanyType17AndRewritesTheRecord) {
    LoadOneCTAP();
    access_.CT600Read_CompanyInformation(6, false);
    Block().company_kind = 2;
    access_.CT600Check_CompanyType(6);
    EXPECT_EQ(Block().company_type, kCompanyTypeCloseInvestmentHolding);
    EXPECT_EQ(Block().loaded, 0) << "a store sends the next read back to the record";
    EXPECT_FALSE(IsCompanyInformationLoaded());
    Stored s;
    ASSERT_TRUE(ReadStored(6, &s));
    EXPECT_EQ(s.company_type, 17);
    EXPECT_EQ(s.type_code, 2);
    EXPECT_EQ(s.name_choice, kNameChoiceCompanyName);

    // The block is used as it stands although the store has cleared its loaded flag, so the new
    // code is not read over. Code 3 takes the company type from 17 back to 0.
    Block().company_kind = 3;
    access_.CT600Check_CompanyType(6);
    ASSERT_TRUE(ReadStored(6, &s));
    EXPECT_EQ(s.company_type, 0);
    EXPECT_EQ(s.type_code, 3);
}

// A save has three outcomes here: it writes a page with something in it, deletes the record of an
// empty one, and does nothing for an empty page without a record. All three answer true.
TEST_F(CompanyInformationTest, APageWhoseFieldsAreAllEmptyIsDeletedAndNeverCreated) {
    LoadOneCTAP();
    access_.CT600Read_CompanyInformation(6, false);
    // The default choices alone are enough for a record to be made.
    EXPECT_TRUE(access_.CT600Save_CompanyInformation(6));
    ASSERT_TRUE(RecordExists(kCompanyInformationRecordType, 6));

    // This read must come before the fields are emptied, because it brings the stored choices back
    // into the block.
    access_.CT600Read_CompanyInformation(6, false);
    CT600CompanyInformation& b = Block();
    b.name_choice = 0;
    b.address_choice = 0;
    std::memset(b.tax_office_prefix, 0, sizeof b.tax_office_prefix);
    std::strcpy(b.company_name, "Not stored");  // a field rebuilt at read does not keep the record
    EXPECT_TRUE(access_.CT600Save_CompanyInformation(6));
    EXPECT_FALSE(RecordExists(kCompanyInformationRecordType, 6));
    EXPECT_EQ(b.loaded, 0);

    // The delete left the flag at 0; setting it to 1 makes visible whether the next save touches
    // it.
    b.loaded = 1;
    EXPECT_TRUE(access_.CT600Save_CompanyInformation(6));
    EXPECT_FALSE(RecordExists(kCompanyInformationRecordType, 6));
    EXPECT_EQ(b.loaded, 1) << "nothing stored: the loaded flag is left alone";
}

// The set-up works through both CTAPs without the screen, so each ends with a record holding the
// default choices.
TEST_F(CompanyInformationTest, TheClientSetUpReadsChecksAndStoresEveryCTAP) {
    LoadTwoCTAPs();
    ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).SetUpCT600Structure(false));
    for (std::int32_t code : {6, 7}) {
        Stored s;
        ASSERT_TRUE(ReadStored(code, &s)) << code;
        EXPECT_EQ(s.name_choice, kNameChoiceCompanyName);
        EXPECT_EQ(s.address_choice, kAddressNotOnReturn);
    }
}

// Reading and saving an unknown code still answer success, so a caller cannot tell from the result
// that nothing was done.
TEST_F(CompanyInformationTest, ACodeOfNoCTAPHasNoBlockAndNoCache) {
    LoadOneCTAP();
    EXPECT_EQ(access_.CT600Read_CompanyInformation(9, true), 1);
    EXPECT_TRUE(access_.CT600Save_CompanyInformation(9));
    EXPECT_FALSE(RecordExists(kCompanyInformationRecordType, 9));
}

// ---- Names, number and address ----

struct NameCase {
    // Choice 27 takes the business name, 28 the trading name and 29 the registered name.
    std::uint16_t choice;
    const char* registered;
    const char* expected;
};

class BusinessNameTest : public CompanyInformationTest, public ::testing::WithParamInterface<NameCase> {};

// The business, trading and registered names come from separate places and differ, so the name in
// the block shows which source was used. The choice is planted in the record, since the read takes
// it from there.
TEST_P(BusinessNameTest, TheNameChoiceTakesItsName) {
    const NameCase& c = GetParam();
    LoadOneCTAP();
    ASSERT_EQ(taxdata::bo::CreateStore(false), kBsOk);
    ASSERT_TRUE(taxdata::bo::SetBusinessName(g_CTaxCurrency.client_ref, "Acme"));
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(g_CTaxCurrency.client_ref, c.registered, "Acme Trading", "01234567"));
    std::uint16_t choice = c.choice;
    const FAC_ROW rows[] = {{200, 2, kFacNumber, &choice}, {}};
    PutRecord(kCompanyInformationRecordType, 6, rows);
    access_.CT600Read_CompanyInformation(6, true);
    EXPECT_STREQ(Block().company_name, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, BusinessNameTest,
                         ::testing::Values(NameCase{29, "Acme Limited", "Acme Limited"},
                                           NameCase{29, "", "Acme"},  // the business name when none is registered
                                           NameCase{27, "Acme Limited", "Acme"},
                                           NameCase{28, "Acme Limited", "Acme Trading"},
                                           NameCase{5, "Acme Limited", "Acme Limited"}));  // other values: 29

// The first pound sign would take bytes 122 and 123. It does not fit whole, so it is left out
// entirely and the name ends after 121 bytes, not in half a character.
TEST_F(CompanyInformationTest, ANameIsCutAtACharacterBoundary) {
    LoadOneCTAP();
    const std::string name = std::string(121, 'A') + "\u00a3\u00a3";  // 121 bytes and two two-byte pounds
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(g_CTaxCurrency.client_ref, name.c_str(), "", ""));
    access_.CT600Read_CompanyInformation(6, true);
    EXPECT_EQ(std::string(Block().company_name), std::string(121, 'A'));
}

// The registration number and the address are looked up only while the practice setting is on, so
// the same forced read is made before and after it is switched on.
TEST_F(CompanyInformationTest, NumberAndAddressComeThroughThePracticeManagerLink) {
    LoadOneCTAP();
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(g_CTaxCurrency.client_ref, "Acme Limited", "", "SC123456"));
    // Zero filling leaves the lines that are not set below empty.
    unsigned char address[kAddressRecordSize] = {};
    // Lines 4 and 5 fill their whole fields (26 and 21 bytes, no terminator); the postcode follows at once.
    std::memcpy(address + 0, "1 High Street", 13);
    std::memset(address + 123, 'D', 26);
    std::memset(address + 149, 'E', 21);
    std::memcpy(address + 170, "AB1 2CD", 7);
    std::memcpy(address + 179, "\x10\x00Contact", 9);
    // The file is created first so that the entry has somewhere to go.
    ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "DVAR1008.KQL", owner, false), kBsOk);
    ASSERT_EQ(WriteAddressBookEntry(kClient, 16, 0, address), 0);

    access_.CT600Read_CompanyInformation(6, true);
    EXPECT_STREQ(Block().registration_number, "") << "without the link nothing is looked up";
    EXPECT_STREQ(Block().address[0], "");

    ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", "1"));
    access_.CT600Read_CompanyInformation(6, true);
    EXPECT_STREQ(Block().registration_number, "SC123456");
    EXPECT_STREQ(Block().address[0], "1 High Street");
    EXPECT_EQ(std::string(Block().address[3]), std::string(26, 'D'));
    EXPECT_EQ(std::string(Block().address[4]), std::string(21, 'E'));
    EXPECT_STREQ(Block().address[5], "AB1 2CD");
    // The read also copies the address to the current client's data, not just to the block.
    EXPECT_STREQ(g_CTaxCurrency.address[4], std::string(21, 'E').c_str());
}

// Two identical calls give different results because the first one sets the loaded flag. The
// second set is taken only when the block is already loaded and its address is still empty.
TEST_F(CompanyInformationTest, ALoadedPageWithoutAnAddressTakesTheSecondSet) {
    LoadOneCTAP();
    ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", "1"));
    // Index 6 is the first line of the second set.
    std::strcpy(g_CTaxCurrency.address[6], "Second line 1");
    access_.CT600Read_CompanyInformation(6, false);  // not loaded: the default address (none kept here)
    EXPECT_STREQ(Block().address[0], "");
    access_.CT600Read_CompanyInformation(6, false);  // loaded: the client's second set
    EXPECT_STREQ(Block().address[0], "Second line 1");
}

// ---- The screen ----

class CompanyInformationScreenTest : public CompanyInformationTest {
protected:
    // Plays the script against the screen of CTAP number 1, which is code 6 in the store. Answers
    // true after OK and false after a cancel or a refused entry. The agent is a member so that its
    // transcript can still be read when the run is over.
    bool Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "company.key");
        ua::ScopedAgent scoped(agent_);
        return ShowCompanyInformation(1, nullptr, nullptr);
    }
    ua::ScriptAgent agent_;
};

// Follows the choices from the keys to the record and back to a second run of the screen. Type
// code 2 is keyed, and company type 17 is derived from it on the way to the store.
TEST_F(CompanyInformationScreenTest, OKStoresTheChoicesAndTheCompanyType) {
    LoadOneCTAP();
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(g_CTaxCurrency.client_ref, "Acme Limited", "Acme Trading", ""));
    access_.CT600Read_CompanyInformation(6, false);
    EXPECT_TRUE(Run("expect form Company Information\n"
                    "expect field Trading name = Acme Trading\n"
                    "set Company type code = 2\n"
                    "choose Name on return = Trading name\n"
                    "tick Show the address on the return\n"
                    "ok\n"));
    Stored s;
    ASSERT_TRUE(ReadStored(6, &s));
    EXPECT_EQ(s.company_type, 17);
    EXPECT_EQ(s.type_code, 2);
    EXPECT_EQ(s.name_choice, kNameChoiceTradingName);
    EXPECT_EQ(s.address_choice, kAddressOnReturn);
    EXPECT_STREQ(Block().company_name, "Acme Trading") << "every CTAP is read again afterwards";
    // A bare save leaves this flag at 0; the 1 comes from the read that follows it.
    EXPECT_EQ(Block().loaded, 1);

    // A second run shows what was stored; cancelling changes nothing.
    EXPECT_FALSE(Run("expect field Company type code = 2\n"
                     "expect field Name on return = Trading name\n"
                     "set Company type code = 4\n"
                     "cancel\n"));
    ASSERT_TRUE(ReadStored(6, &s));
    EXPECT_EQ(s.type_code, 2);
}

// 11 is the first value past the upper limit. The read beforehand creates no record, so a record
// found at the end could only come from the refused OK.
TEST_F(CompanyInformationScreenTest, ATypeCodeAboveTenIsRefusedAndNothingIsStored) {
    LoadOneCTAP();
    access_.CT600Read_CompanyInformation(6, false);
    EXPECT_FALSE(Run("set Company type code = 11\n"
                     "ok\n"));
    EXPECT_TRUE(agent_.transcript().Contains("The company type code must be from 0 to 10")) << agent_.transcript().Text();
    EXPECT_FALSE(RecordExists(kCompanyInformationRecordType, 6));
}

// Only one CTAP is loaded, so number 2 has no return. The screen answers false before a form
// opens. The agent is set up by hand because Run is tied to CTAP number 1.
TEST_F(CompanyInformationScreenTest, ACTAPWithoutAReturnRecordOpensNothing) {
    LoadOneCTAP();
    agent_ = ua::ScriptAgent::FromText("ok\n", "company.key");
    ua::ScopedAgent scoped(agent_);
    EXPECT_FALSE(ShowCompanyInformation(2, nullptr, nullptr));
    EXPECT_FALSE(agent_.transcript().Contains("Company Information"));
}

}  // namespace
