// The column sets, field specs and line helpers shared by the sections of the printed basic computation.

#include "outputs/computation_report/basic/BasicComputation.h"

#include "bustax/btshfunctions.h"
#include "outputs/computation_report/TaxPostings.h"
#include "recordstore/kqhelpers.h"

bool g_LossesSetOffPresent = false;
bool g_ChargesPresent = false;
bool g_DeductionsPresent = false;
bool g_CurrentYearLossesPrinted = false;
bool g_LossesCarriedBackPrinted = false;

namespace basic {

std::uint16_t g_MainSet = 0;
std::uint16_t g_HeadingSet = 0;
std::uint16_t g_FiveColumnSet = 0;
std::uint16_t g_WrappedSet = 0;
std::uint16_t g_SecondMainSet = 0;

namespace {

constexpr std::uint8_t kLeft = 1;
constexpr std::uint8_t kRight = 2;

// Main set: a 40-wide label and three 12-wide amount columns.
constexpr RP_COLUMN_ROW kMainRows[] = {
    {1000, 40, 0, 0, 0, kLeft, 0, 0},
    {1001, 12, 0, 0, 0, kRight, 0, 0},
    {1002, 12, 0, 0, 0, kRight, 0, 0},
    {1003, 12, 0, 0, 0, kRight, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr RP_COLUMN_ROW kHeadingRows[] = {
    {1000, 80, 0, 0, 0, kLeft, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
// Five columns: a label of 8 and a text of 32 in the place of the main set's label; the amount columns stand where
// the main set's 1001 to 1003 stand.
constexpr RP_COLUMN_ROW kFiveColumnRows[] = {
    {1000, 8, 0, 0, 0, kLeft, 0, 0},
    {1001, 32, 0, 0, 0, kLeft, 0, 0},
    {1002, 12, 0, 0, 0, kRight, 0, 0},
    {1003, 12, 0, 0, 0, kRight, 0, 0},
    {1004, 12, 0, 0, 0, kRight, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr RP_COLUMN_ROW kWrappedRows[] = {
    {1000, 40, 0, 0, 0, kLeft, 0, 0x40},
    {1001, 12, 0, 0, 0, kRight, 0, 0},
    {1002, 12, 0, 0, 0, kRight, 0, 0},
    {1003, 12, 0, 0, 0, kRight, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr RP_COLUMN_ROW kChargesRows[] = {
    {1000, 40, 0, 0, 0, kLeft, 0, 0},
    {1001, 12, 0, 0, 0, kRight, 0, 0},
    {1002, 12, 0, 0, 0, kRight, 0, 1},
    {1003, 12, 0, 0, 0, kRight, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

void Remake(std::uint16_t& handle, const RP_COLUMN_ROW* rows) {
    // A handle of 0 means the set was never made. A set that is still selected is deselected
    // before it is destroyed, so that the report writer is not left printing through a set that no
    // longer exists.
    if (handle != 0 && rp_setexists(handle)) {
        if (rp_currentset() == handle) rp_selectset(0);
        rp_destroyset(handle, 0);
    }
    handle = rp_columnset(0, rows, 0, 0, 2);
}

void Drop(std::uint16_t& handle) {
    if (handle != 0 && rp_setexists(handle)) {
        if (rp_currentset() == handle) rp_selectset(0);
        rp_destroyset(handle, 0);
    }
    // Cleared even when the set was already gone, so that a stale handle cannot later match
    // another set.
    handle = 0;
}

}  // namespace

// Gathers words and starts a new line when the next one, with its blank, would pass width - 1.
// With width 10 the room is 9: in "Loss brought forward", 4 + 1 + 7 is 12, so "brought" starts a
// new line, and "forward" another. Runs of blanks shrink to one, and the result has no closing
// line break.
std::string WrapToColumn(const std::string& text, std::size_t width) {
    const std::size_t room = width > 1 ? width - 1 : 1;
    std::string out, line, word;
    const auto flushWord = [&] {
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') flushWord();
        else word += c;
    }
    // The last word has no blank after it to push it out.
    flushWord();
    return out + line;
}

void MakeMainSet() { Remake(g_MainSet, kMainRows); }
void MakeHeadingSet() { Remake(g_HeadingSet, kHeadingRows); }
void MakeFiveColumnSet() { Remake(g_FiveColumnSet, kFiveColumnRows); }
void MakeWrappedSet() { Remake(g_WrappedSet, kWrappedRows); }
void MakeSecondMainSet() { Remake(g_SecondMainSet, kMainRows); }
// Replaces the main set itself, so whatever selects g_MainSet afterwards prints through the
// charges columns until MakeMainSet runs again.
void MakeChargesSet() { Remake(g_MainSet, kChargesRows); }

void DestroySets() {
    Drop(g_MainSet);
    Drop(g_HeadingSet);
    Drop(g_FiveColumnSet);
    Drop(g_WrappedSet);
    Drop(g_SecondMainSet);
}

void SingleRule(int column) {
    rp_gotocolumn(column);
    rp_printIBM(1, -1, 1);
}

void DoubleRule(int column) {
    rp_gotocolumn(column);
    rp_printIBM(2, -1, 1);
}

void NewLine() { rp_print("\n"); }

// In the format each "@" takes a column number from the arguments ahead of the value printed
// there, and the field spec follows the amount; the arguments must keep that order.
void MoneyLine(const char* label, int column, double amount, const char* spec) {
    rp_print("@%s@%ulf\n", 1000, label, column, amount, spec);
}

void TotalLine(int column, double amount, const char* spec) { rp_print("@%ulf\n", column, amount, spec); }

// Both sets must have been made beforehand. The main set stays selected, so callers can print
// their lines straight after.
void Heading(const char* text) {
    rp_selectset(g_HeadingSet);
    rp_print("\n%a%s\n", kHeadingAttribute, text);
    rp_selectset(g_MainSet);
}

double Round(double value) { return BTSHFunctions::round(value); }
bool Above(double value) { return kqdoubcmp(value, 0.0) > 0; }
bool NonZero(double value) { return kqdoubcmp(value, 0.0) != 0; }
bool Below(double value) { return kqdoubcmp(value, 0.0) < 0; }

// Copies the text and replaces up to two conversions: "%d of %i" with 2 and 3 gives "2 of 3". A
// third conversion stays as written, and a null text gives an empty result.
std::string FillIntegerText(const char* text, int first, int second, std::size_t limit) {
    std::string out;
    if (text == nullptr) return out;
    const int values[2] = {first, second};
    int used = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 'i')) {
            if (used < 2) {
                out += std::to_string(values[used++]);
                ++p;
                continue;
            }
        }
        out += *p;
    }
    // Cut at a character boundary: never inside a UTF-8 sequence.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the limit is in
        // characters, not bytes. The cut falls where the next character begins: with limit 1, a
        // two-byte letter followed by "!" is cut at byte 2 and keeps the letter whole.
        if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
        if (chars == limit) {
            out.resize(i);
            break;
        }
        ++chars;
    }
    return out;
}

}  // namespace basic

namespace {

// The client account: the CTAP's rows go to its posting entry. A module that cannot be found has been reported
// by the lookup; there is nothing more to tell the caller.
class ClientAccountTaxPostings final : public TaxPostingsWriter {
public:
    bool WriteCTAP(G_CURRENCY* client, std::int32_t code) override {
        WriteTaxPostingsToClientAccount(client, code);
        return true;
    }
};

ClientAccountTaxPostings g_ClientAccountTaxPostings;
TaxPostingsWriter* g_TaxPostingsWriter = nullptr;

}  // namespace

// Falls back to the client account writer when none is set, so printing without a writer of one's
// own does post to the client account. The writer set is not owned here.
TaxPostingsWriter& GetTaxPostingsWriter() {
    return g_TaxPostingsWriter != nullptr ? *g_TaxPostingsWriter : g_ClientAccountTaxPostings;
}

void SetTaxPostingsWriter(TaxPostingsWriter* writer) { g_TaxPostingsWriter = writer; }
