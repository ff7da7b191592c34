// The directors' remuneration memorandum of the printed computation.
#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/FunctionalCurrency.h"
#include "records/client/ReadAccountTotals.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "reportwriter/rp.h"
#include "records/schedules/directors/Directors.h"

namespace {

constexpr const char* kPound = "\u00a3";
constexpr const char* kUnspecifiedFormat = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl";
constexpr const char* kTotalsFormat = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk";
// The order here is also the order of the headings, of figures[] and of totals[]: voted, brought
// forward, now paid, unpaid, carried forward. A change to one of them has to be made in all of
// them.
constexpr int kMoneyColumns[5] = {1002, 1003, 1004, 1005, 1006};

// Only the id, the width and the code differ between columns: text columns take code 1 and the
// five money columns code 2. The rest of the row is the same for the whole memorandum.
RP_COLUMN_ROW Column(std::uint16_t id, std::uint16_t width, std::uint8_t code) {
    return RP_COLUMN_ROW{id, width, 1, 10, 10, code, 4, 0};
}

// Handles of the three column sets, owned by PrintDirectorsRemuneration, which destroys them at
// its end. A handle of 0 means there is no set to destroy.
struct Sets {
    std::uint16_t table = 0;
    std::uint16_t banner = 0;
    std::uint16_t plain = 0;
};

// None of the calls is given the number of columns, so every array closes with a zeroed row; plain
// consists of that row alone. The ids 1000 and 1001 occur in both table and banner with different
// widths, so the right set has to be selected before anything is printed to them.
Sets DefineSets() {
    const RP_COLUMN_ROW table[] = {Column(1000, 34, 1), Column(1001, 1, 1),  Column(1002, 16, 2), Column(1003, 16, 2),
                                   Column(1004, 16, 2), Column(1005, 16, 2), Column(1006, 16, 2), RP_COLUMN_ROW{}};
    const RP_COLUMN_ROW banner[] = {Column(1000, 30, 1), Column(1001, 76, 1), RP_COLUMN_ROW{}};
    const RP_COLUMN_ROW plain[] = {RP_COLUMN_ROW{}};
    Sets s;
    s.table = rp_columnset(0, table, 0, 0, 2);
    s.banner = rp_columnset(0, banner, 0, 0, 2);
    s.plain = rp_columnset(0, plain, 0, 0, 2);
    return s;
}

// Works through the sets in turn: the title and the period note in plain, the spanning line in
// banner, the column headings in table. It leaves table selected.
void PrintHeading(const Sets& sets) {
    rp_selectset(sets.plain);
    rp_print("\n%aDIRECTORS' REMUNERATION%a\n\n", 21, 0);
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    // With several CTAPs a reader could take the section for one CTAP's figures, so the note gives
    // the dates of the entire company period. With a single CTAP, or no period loaded, nothing is
    // said.
    if (period != nullptr && period->GetCTAPCollection() != nullptr &&
        period->GetCTAPCollection()->GetNumberOfCTAPs() > 1) {
        int d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
        int_to_date(g_CTaxCurrency.period_start.GetDay(), &d1, &m1, &y1);
        int_to_date(g_CTaxCurrency.period_end.GetDay(), &d2, &m2, &y2);
        char text[96];
        std::snprintf(text, sizeof text, "      entire company period from %d/%d/%d to %d/%d/%d", d1, m1, y1, d2, m2,
                      y2);
        rp_print("\n      The remuneration section of this report relates to the\n%a", 0);
        rp_print("%a%s%a\n\n", 2, text, 0);
    }
    rp_selectset(sets.banner);
    rp_print("@         Remuneration voted<-------------------------------- Remuneration not paid by statutory "
             "period -------------------------------->\n",
             1001);
    rp_selectset(sets.table);
    rp_columnheadingon();
    rp_print("@this year@B/fwd@Now paid@Unpaid this year@C/fwd\n", 1002, 1003, 1004, 1005, 1006);
    // The last money column is printed apart from the loop because its text also ends the line and
    // adds the blank one below.
    for (int c = 1002; c <= 1005; ++c) rp_print("@%s", c, kPound);
    rp_print("@%s \n\n", 1006, kPound);
    rp_columnheadingoff();
}

// Draws one rule under each money column and then ends the line. The caller uses style 1 above the
// totals and style 2 as the closing rule.
void Rules(int style) {
    for (int c : kMoneyColumns) {
        rp_gotocolumn(c);
        rp_printIBM(style, -1, 1);
    }
    rp_print("\n");
}

// Reads the slot's posting for the memorandum: a failure other than "not found" is reported and counts as none.
DirectorPosting ReadSlotPosting(int slot) {
    DirectorPosting p;
    const int status = ReadDirectorPosting(slot, &p);
    if (status != kBsOk && status != kBsKeyNotFound)
        _exbt_error(615, btpost_fcb, 0, "DirectorsRemunerationCalculation", __LINE__);
    return p;
}

}  // namespace

// The zero test is made on the value as passed, before it is converted to pounds. "%12s" pads
// short texts but does not cut long ones; only the buffer size limits them.
char* FormatMoneyOrDash(double value, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    if (kqdoubcmp(value, 0.0) != 0) {
        const std::string text = left_align(format_pounds(convert_pounds(value)));
        std::snprintf(buffer, size, "%12s", text.c_str());
    } else {
        std::snprintf(buffer, size, "%s", "          -");
    }
    return buffer;
}

// Goes through the director slots once, joining the remuneration voted with the three figures of
// the slot's posting, and prints a line for each slot that has something to show. The voted figure
// comes from the CTAP's figures lines for a version-2 client and from the slot's ledger account
// otherwise. The totals build up on the way and are printed last.
void PrintDirectorsRemuneration(G_CURRENCY* client) {
    if (client == nullptr) return;
    const int slots = DirectorSlotCount();
    const CT600Struct* first = GetCT600StructForCTAP(6);
    // Without the record there are no lines to walk: the voted figures of a version-2 client then
    // stay 0 and the names come from the directors' table.
    const DirectorFigures* line = first != nullptr ? first->directors_remuneration.directors : nullptr;
    const Sets sets = DefineSets();
    double totals[5] = {};
    int lines = 0;
    bool headed = false;

    // Has to run before the loop, which takes names from g_DirectorsTable for slots that have no
    // line.
    ReadDirectorsSorted();
    const CCorpTaxComputationOptionsModel options(client->client_no, client->period_id, 0);
    const bool suppressed = options.getSuppressDirectorsRemunerationMemo();

    for (int i = 0; i < slots; ++i) {
        double voted = 0;
        std::string name;
        if (client->version2 != 0) {
            if (line != nullptr) {
                // The list is walked in step with the slots, one line per slot. It moves on here,
                // ahead of the skips further down, so that a slot left out of the print still uses
                // up its line.
                voted = line->salary + line->bonus;
                char cut[33];
                // Cuts the name to 32 characters, which fits the 34-wide name column; the 33rd
                // byte holds the terminator.
                std::snprintf(cut, sizeof cut, "%.32s", line->name);
                name = cut;
                line = line->next;
            }
        } else {
            // The account total is turned round in sign before rounding. Slot 0 reads account 335,
            // slot 1 account 341, and slot 11 account 401.
            voted = BTSHFunctions::round(-GetAccountTotalByNumber(DirectorSlotAccount(i)));
        }
        const DirectorPosting p = ReadSlotPosting(i);
        const double broughtForward = BTSHFunctions::round(p.brought_forward);
        const double nowPaid = BTSHFunctions::round(p.now_paid);
        const double unpaid = BTSHFunctions::round(p.unpaid_this_year);
        // The posting has been read by now, so a failed read is reported even when the memorandum
        // is suppressed. No line is counted after this, which also keeps the totals and the
        // currency note from printing.
        if (suppressed) continue;
        // A slot is left out only when all four figures are zero. A director with nothing voted
        // this year but an amount brought forward still gets a line.
        if (kqdoubcmp(voted, 0.0) == 0 && kqdoubcmp(broughtForward, 0.0) == 0 && kqdoubcmp(nowPaid, 0.0) == 0 &&
            kqdoubcmp(unpaid, 0.0) == 0)
            continue;
        // The heading waits for the first director's line, so slots that are all empty do not
        // produce a heading.
        if (!headed) {
            PrintHeading(sets);
            headed = true;
        }
        if (name.empty()) {
            // A slot without a line of its own (or a 12-slot slot) goes under its director's name, never under the
            // line printed before it.
            char own[sizeof g_DirectorsTable[0].name + 1] = {};
            // The buffer is one byte longer than the table's name and starts zeroed, so a name
            // that fills its whole field is still terminated.
            std::memcpy(own, g_DirectorsTable[i].name, sizeof g_DirectorsTable[i].name);
            if (own[0] != '\0') {
                name = own;
            } else {
                char text[32];
                // Slots count from 0 and the printed number from 1: slot 2 without a name prints
                // as "** DIRECTOR 3 **".
                std::snprintf(text, sizeof text, "** DIRECTOR %d **", i + 1);
                name = text;
            }
        }
        // With 1000 brought forward, 400 now paid and 250 unpaid this year, 850 is carried
        // forward. The amount voted plays no part in it.
        const double carried = broughtForward - nowPaid + unpaid;
        const double figures[5] = {voted, broughtForward, nowPaid, unpaid, carried};
        char texts[5][24];
        for (int f = 0; f < 5; ++f) FormatMoneyOrDash(figures[f], texts[f], sizeof texts[f]);
        rp_selectset(sets.table);
        rp_print("@%s", 1000, name.c_str());
        rp_print("@%s@%s@%s@%s@%s\n", 1002, texts[0], 1003, texts[1], 1004, texts[2], 1005, texts[3], 1006, texts[4]);
        ++lines;
        for (int f = 0; f < 5; ++f) totals[f] += figures[f];
    }

    if (client->version2 == 0 && !suppressed) {
        // Slot 12 gives account 335 + 6 * 12 = 407, which lies beyond the 12 slots of the loop.
        // Only an amount above zero is printed, and it adds to the voted total alone.
        const double unspecified = BTSHFunctions::round(-GetAccountTotalByNumber(DirectorSlotAccount(12)));
        if (kqdoubcmp(unspecified, 0.0) > 0) {
            rp_selectset(sets.table);
            rp_print("@Unspecified directors@%ulf\n", 1000, 1002, unspecified, kUnspecifiedFormat);
            ++lines;
            totals[0] += unspecified;
        }
    }

    rp_selectset(sets.table);
    // A total under a single line would only repeat it, so one line gets just the closing rule.
    if (lines > 1) {
        Rules(1);
        rp_print("@%ulf@%ulf@%ulf@%ulf@%ulf\n", 1002, totals[0], kTotalsFormat, 1003, totals[1], kTotalsFormat, 1004,
                 totals[2], kTotalsFormat, 1005, totals[3], kTotalsFormat, 1006, totals[4], kTotalsFormat);
        Rules(2);
    } else if (lines == 1) {
        bool any = false;
        for (double t : totals) any = any || kqdoubcmp(t, 0.0) != 0;
        if (any) Rules(2);
    }
    if (!suppressed && lines > 0 && CAccountTotalHelper::GetPostingCurrency() != 0) {
        rp_selectset(sets.plain);
        rp_print("\n");
        rp_print("%s%a\n", GetReportCurrencyConversionNote("Director's remuneration figures").c_str(), 0);
    }
    // The selection is dropped before the sets are destroyed. The sets are defined even when
    // nothing is printed, so this clean-up must be reached on every path that follows DefineSets.
    rp_selectset(0);
    for (std::uint16_t set : {sets.table, sets.banner, sets.plain})
        if (set != 0) rp_destroyset(set, 0);
}
