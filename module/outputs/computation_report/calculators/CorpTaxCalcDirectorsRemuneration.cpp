/*
 * Builds the directors' remuneration rows and their totals for the loaded client. The voted
 * amounts come from the return record's director lines on a version-2 chart and from ledger
 * account totals otherwise, while the unpaid, brought-forward and paid amounts come from the
 * business tax posting with the same director number. Directors with nothing to show are dropped,
 * and each remaining row is added to the totals before it is stored. HasDirectors looks at the
 * stored rows, so it is meaningful only after Calculate, which appends and must therefore run once
 * per object.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"

#include <cstring>

#include "records/client/ReadAccountTotals.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"
#include "records/client/ClientAddressTables.h"

namespace {

constexpr const char* kSource = "CorpTaxCalcDirectorsRemuneration";
constexpr std::uint16_t kDirectorsPostingType = 11;
constexpr std::uint32_t kFirstDirectorAccount = 335;
constexpr std::uint32_t kUnspecifiedDirectorsAccount = 407;

// The ledger's directors of the loaded client and period, in their sorted order (index i: director i + 1).
std::vector<std::string> LedgerDirectorNames() {
    // The shared table has to be filled before it is copied. Blank entries are kept, because
    // dropping one would shift later names onto the wrong director number. The bounded length
    // copes with a name that fills its field without a terminator.
    ReadDirectorsSorted();
    std::vector<std::string> names;
    names.reserve(kDirectorsTableSize);
    for (const DIR_REC& d : g_DirectorsTable) names.emplace_back(d.name, strnlen(d.name, sizeof d.name));
    return names;
}
// The directors' figures lines of the first CTAP's return record (built once per record): each line's name, its
// salary and its bonus, fee or commission (together the remuneration voted) and the exchange rate the figures were
// converted at, in the list's order.
std::vector<DirectorDetail> ReturnRecordDirectorDetails(const CT600Struct* firstReturn) {
    if (firstReturn == nullptr) return {};
    // The lines are read on first use, and the flag in the record avoids a repeat. The list is
    // walked afterwards, so a read that yields nothing simply gives an empty result.
    if (firstReturn->directors_remuneration.remuneration_read == 0)
        static_cast<void>(ReadDirectorsRemuneration(6));  // fills the loaded client's first return record
    std::vector<DirectorDetail> details;
    for (const DirectorFigures* line = firstReturn->directors_remuneration.directors; line != nullptr;
         line = line->next) {
        DirectorDetail d;
        d.name.assign(line->name, strnlen(line->name, sizeof line->name));
        d.amounts[0] = line->salary;
        d.amounts[1] = line->bonus;
        d.amounts[2] = line->exchangeRate;
        details.push_back(std::move(d));
    }
    return details;
}

// These pointers are shared by the whole process and are not null, since both setters put the
// default back when given null. Calculate can therefore call them without a check.
DirectorNamesReader g_names_reader = &LedgerDirectorNames;
DirectorDetailsReader g_details_reader = &ReturnRecordDirectorDetails;

bool IsZero(double v) { return kqdoubcmp(v, 0.0) == 0; }
double Round(double v) { return BTSHFunctions::round(v); }

// Day and month carry no leading zeros, as in 1/4/2020.
std::string DayMonthYear(std::int32_t day) {
    const civil::CivilDate d = civil::ToCivil(day);
    return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
}

}  // namespace

void SetDirectorNamesReader(DirectorNamesReader reader) { g_names_reader = reader != nullptr ? reader : &LedgerDirectorNames; }
void SetDirectorDetailsReader(DirectorDetailsReader reader) {
    g_details_reader = reader != nullptr ? reader : &ReturnRecordDirectorDetails;
}

bool CorpTaxCalcDirectorsRemuneration::HasDirectors() const {
    // The suppress option is checked before the rows, so a suppressed memorandum reports no
    // directors even when Calculate found some.
    if (client_record == nullptr) return false;
    const CCorpTaxComputationOptionsModel options(client_record->client_no, client_record->period_id, 0);
    if (options.getSuppressDirectorsRemunerationMemo()) return false;
    return !rows.empty();
}

void CorpTaxCalcDirectorsRemuneration::Calculate() {
    if (client_record == nullptr) return;
    const bool version2 = client_record->version2 != 0;
    const int slots = PostingPeriods().GetCount(client_record->version2);
    const std::vector<DirectorDetail> details = version2 ? g_details_reader(GetCT600StructForCTAP(6)) : std::vector<DirectorDetail>{};

    const CAccountPeriod* period = client_record->account_period;
    several_ctaps = period != nullptr && period->GetCTAPCollection()->GetNumberOfCTAPs() > 1 ? 1 : 0;
    if (several_ctaps != 0)
        period_text = DayMonthYear(client_record->period_start.GetDay()) + " to " +
                      DayMonthYear(client_record->period_end.GetDay());

    const std::vector<std::string> names = g_names_reader();
    // The key parts set here stay fixed for the whole loop; only the director number changes from
    // slot to slot.
    BtPostingKey key;
    key.kind = kPostingKindSpecific;
    key.entry = client_record->bt_posting_entry;
    key.posting_type = kDirectorsPostingType;
    key.last = 0;

    std::size_t next_detail = 0;
    bool reportedClosedFile = false;
    for (int i = 0; i < slots; ++i) {
        DirectorRemunerationRow row;
        if (version2) {
            // On a version-2 chart the loop ends at the smaller of the slot count and the number
            // of detail lines. The detail index moves in step with the slot, so the second line
            // goes with posting number 2.
            if (next_detail >= details.size()) break;
            const DirectorDetail& d = details[next_detail++];
            row.name = d.name;
            row.voted = d.amounts[0] + d.amounts[1];
            row.further = d.amounts[2];
        } else {
            // Each director's account lies 6 after the previous one, so slot 2 reads account 347.
            // The sign is turned, and a total of -12000 becomes 12000 voted.
            row.voted = Round(-GetAccountTotalByNumber(kFirstDirectorAccount + 6 * static_cast<std::uint32_t>(i)));
        }
        key.number = static_cast<std::uint32_t>(i + 1);
        POSTING posting{};
        // A posting file that is not open is reported once; its directors go on without postings.
        const int status = btpost_fcb != nullptr ? ReadBusinessTaxPosting(btpost_fcb, key, &posting) : kBsFileNotOpen;
        if (status == kBsOk) {
            row.unpaid_this_year = Round(posting.directors[1]);
            row.brought_forward = Round(posting.directors[3]);
            row.now_paid = Round(posting.directors[4]);
        } else if (status != kBsKeyNotFound && !(status == kBsFileNotOpen && reportedClosedFile)) {
            _exbt_error(615, btpost_fcb, 0, kSource, __LINE__);
            if (status == kBsFileNotOpen) reportedClosedFile = true;
        }
        // The exchange rate in further is not tested, so a version-2 line with only a name and a
        // rate is dropped. Skipping a row does not renumber the directors after it.
        if (IsZero(row.voted) && IsZero(row.unpaid_this_year) && IsZero(row.brought_forward) && IsZero(row.now_paid))
            continue;
        if (!version2) {
            const std::size_t index = static_cast<std::size_t>(i);
            // A director with amounts but no name still gets a row, labelled by number: slot 2
            // becomes "** DIRECTOR 3 **".
            row.name = index < names.size() && !names[index].empty()
                           ? names[index]
                           : "** DIRECTOR " + std::to_string(i + 1) + " **";
        }
        // With 500 brought forward, 300 of it now paid and 200 unpaid this year, 400 is carried
        // forward.
        row.carried_forward = row.brought_forward - row.now_paid + row.unpaid_this_year;
        // The totals are taken before the row is moved into the list. The further figure is a rate
        // and is not summed.
        totals.voted += row.voted;
        totals.unpaid_this_year += row.unpaid_this_year;
        totals.brought_forward += row.brought_forward;
        totals.now_paid += row.now_paid;
        totals.carried_forward += row.carried_forward;
        rows.push_back(std::move(row));
    }
    if (!version2) {
        const double unspecified = Round(-GetAccountTotalByNumber(kUnspecifiedDirectorsAccount));
        // Only a positive amount makes a row. It has no posting behind it, so it adds to the voted
        // total alone.
        if (kqdoubcmp(unspecified, 0.0) > 0) {
            DirectorRemunerationRow row;
            row.name = "Unspecified directors";
            row.voted = unspecified;
            totals.voted += unspecified;
            rows.push_back(std::move(row));
        }
    }
}
