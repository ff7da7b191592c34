/*
 * Keeps a CTAP's property losses in step between the stored record, a per-CTAP cache and the
 * section of its CT600 structure, and checks surrenders typed into a form. A read fills the one
 * shared working image from the record or the cache, then links and recomputes a copy of it, and
 * only that copy reaches the section. A write goes the other way, through the same image, so the
 * image must be filled for the right CTAP just before each store. A later CTAP takes its opening
 * figures from the previous CTAP's section, so the earlier one has to be up to date first.
 */
#include "records/pages/losses/ScheduleALosses.h"

#include <cstdio>
#include <cstring>

#include "busobjects/GroupReliefValues.h"
#include "busobjects/LossesCalculation.h"
#include "bustax/ctaxlog.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ExcessChargesDataAccess.h"
#include "records/pages/losses/LossesLegislation.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "winctl/boxes.h"
#include "windows/windows.h"

CT600ScheduleALossesRecord g_ScheduleALossesImage{};

namespace {

constexpr const char* kSource = "ScheduleALossesDDataAccess";
constexpr std::uint16_t kRecordType = 96;

PerCTAPCache<CT600ScheduleALossesRecord> g_caches;

CT600ScheduleALossesRecord& W() { return g_ScheduleALossesImage; }

// The rows hold addresses inside the single working image, so a read through this table replaces
// whatever CTAP's figures the image held before.
const FAC_ROW g_table[] = {
    {4300, 8, kFacNumber, &W().brought_forward},
    {4306, 8, kFacNumber, &W().bf_pre},
    {4307, 8, kFacNumber, &W().bf_post},
    {4301, 8, kFacNumber, &W().further},
    {4304, 1, kFacNumber, &W().utilisation_kept},
    {4305, 8, kFacNumber, &W().unavailable},
    {4308, 1, kFacNumber, &W().cf_split_kept},
    {4303, 8, kFacNumber, &W().carried_forward},
    {4309, 8, kFacNumber, &W().cf_pre},
    {4310, 8, kFacNumber, &W().cf_post},
    {4302, 8, kFacNumber, &W().surrendered},
    {4311, 8, kFacNumber, &W().bf_surrendered},
    {},
};

double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) > 0 ? v : 0.0; }

// The CTAP's own property loss as the computation last worked it out (positive), 0 for a profit.
double PropertyLossOfCTAP(const ctap_datastruct& result) {
    // A net result of -1,200 gives a loss of 1,200; a result of 500 gives 0.
    return kqdoubcmp(result.sch_a_net, 0.0) < 0 ? -result.sch_a_net : 0.0;
}

// A read status that means no record is stored (no record, no table): the figures are zeros.
bool NothingStored(int status) {
    return status == kBsKeyNotFound || status == kBsFileNotOpen || status == kBsFileNotFound;
}

// Stores the working image as the CTAP's record 96: merged into a stored record, which is removed when the image
// holds no figure; a new record only when it holds one. The record store's status.
int StoreImage(std::int32_t code) {
    PageFile file(kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return kBsFileNotOpen;
    // The same key is built twice: here in the file's key buffer, and in the lambda for the record
    // buffer that the store hands back.
    BuildPageKey(fcb->key, kRecordType, code, 0);
    return recordstore::StoreFieldsOrDelete(
        fcb, g_table, kPageKeyLength, false, [&](char* record) { BuildPageKey(record, kRecordType, code, 0); },
        kSource, __LINE__);
}

}  // namespace

const FAC_ROW* ScheduleALossesFieldTable() { return g_table; }

bool SplitPropertyLossesBroughtForward(std::int32_t code, CT600ScheduleALossesRecord* record) {
    // Under type 0 the parts are forced to follow the total on every call, and the group-relief
    // values are left alone.
    if (GetLossesLegislationTypeForCTAP(code) == 0) {
        record->bf_pre = record->brought_forward;
        record->bf_post = 0.0;
        return true;
    }
    // Parts that already add up are kept, so 400 and 600 stand against a total of 1,000. Parts
    // that do not are replaced outright, not scaled: 0 and 0 against 1,000 become 0 and 1,000 when
    // the previous CTAP is of type 2, otherwise 1,000 and 0.
    if (kqdoubcmp(record->bf_pre + record->bf_post, record->brought_forward) == 0) return true;
    const bool previousReformed = GetLossesLegislationTypeForPreviousCTAP(code) == 2;
    record->bf_pre = previousReformed ? 0.0 : record->brought_forward;
    record->bf_post = previousReformed ? record->brought_forward : 0.0;
    return StoreBroughtForwardSurrenderable(code, record->bf_post,
                                            &CGroupReliefValues::GetBroughtForwardPropertyLossSurrenderable,
                                            &CGroupReliefValues::SetBroughtForwardPropertyLossSurrenderable);
}

double CalculatePropertyLossesCarriedForward(std::int32_t code, double broughtForward, double surrendered,
                                             double unavailable, double broughtForwardSurrendered) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const double loss = result != nullptr ? PropertyLossOfCTAP(*result) : 0.0;
    // The relief used comes from the deductions already held in the structure, so a change there
    // alters the result only when this is called again. With a loss of 5,000, surrenders of 1,000
    // and 500, 2,000 brought forward, 1,500 used and nothing unavailable, 4,000 goes on.
    const double utilised = r != nullptr ? r->deductions_and_reliefs.ScheduleALosses : 0.0;
    return NotBelowZero(loss - surrendered - broughtForwardSurrendered + broughtForward - utilised - unavailable);
}

// Needs carried_forward to be set already, because the later part is whatever the earlier part
// leaves of it. On an early return both parts stay as they were.
void CalculatePropertyLossesCarriedForwardPre2017(std::int32_t code, CT600ScheduleALossesRecord* section) {
    if (section->cf_split_kept != 0 || GetLossesLegislationTypeForCTAP(code) == 0) return;
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return;
    // The loss is rebuilt from its components instead of taken from sch_a_net. Rents of 10,000,
    // expenses of 14,000, allowances of 1,000 and charges of 200 give -4,000 - 800, a loss of
    // 4,800.
    const double loss = NotBelowZero(-((result->rents - result->property_expenses) -
                                       (result->property_allowances - result->property_charges)));
    const CCorpLossesCalculation losses(static_cast<std::int32_t>(GetCTAPStartDate(code)),
                                        static_cast<std::int32_t>(GetCTAPEndDate(code)));
    const double pre = losses.CalcPropertyLossesCFwdPre(section->bf_pre, loss, result->sch_a_losses_entered,
                                                        section->surrendered, section->unavailable);
    // The earlier part is never more than the whole, so the later part is never negative.
    const double whole = section->carried_forward;
    // With 2,500 carried forward, a computed earlier part of 3,000 is cut to 2,500 and leaves 0;
    // one of 1,000 leaves 1,500.
    const double earlier = kqdoubcmp(pre, whole) > 0 ? whole : pre;
    section->cf_pre = earlier;
    section->cf_post = whole - earlier;
}

int ReadScheduleALosses(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600ScheduleALosses& section = r->schedule_a_losses;
    CT600ScheduleALossesRecord* cache = g_caches.For(code);
    bool readable = true;
    if (section.loaded != 1) {
        std::memset(static_cast<void*>(&section), 0, sizeof section);
        const int status = ReadPageImage(kRecordType, code, g_table, &W(), kSource);
        if (status == kBsOk) {
            // The split is made in the image before it is cached, so later reads from the cache
            // start with parts that agree with the total.
            if (!SplitPropertyLossesBroughtForward(code, &W()))
                CTaxLog::Write("ReadScheduleALosses: the surrenderable property losses could not be stored\n");
        } else if (!NothingStored(status)) {
            // A record that cannot be read shows as zeros but is not taken as read: the section stays unloaded, so
            // the next read tries again and nothing stores the zeros over the record.
            CTaxLog::Write("ReadScheduleALosses: the property losses of CTAP %d could not be read (%d)\n", code,
                           status);
            readable = false;
        }
        if (cache != nullptr && readable) *cache = W();
    } else if (cache != nullptr) {
        // Another CTAP may have used the image since, so it is refilled from this CTAP's cache.
        // Changes made only in the section since it was loaded are replaced at the end of this
        // read.
        W() = *cache;
    }
    section.loaded = readable ? 1 : 0;
    // Working on a copy keeps the linked and recomputed figures out of the cache, which goes on
    // holding the record's own values.
    CT600ScheduleALossesRecord s = W();
    // A later CTAP brings forward what the CTAP before it carries forward.
    if (const CT600Struct* previous = GetCT600StructForCTAP(PreviousCTAPCode(code)); previous != nullptr) {
        s.brought_forward = previous->schedule_a_losses.record.carried_forward;
        s.bf_pre = previous->schedule_a_losses.record.cf_pre;
        s.bf_post = previous->schedule_a_losses.record.cf_post;
    }
    // The order matters: the total depends on the brought-forward figure just linked, and the
    // split below depends on the total.
    s.carried_forward =
        CalculatePropertyLossesCarriedForward(code, s.brought_forward, s.surrendered, s.unavailable, s.bf_surrendered);
    CalculatePropertyLossesCarriedForwardPre2017(code, &s);
    section.record = s;
    return 1;
}

int WriteScheduleALosses(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    W() = r->schedule_a_losses.record;
    if (StoreImage(code) != kBsOk) return 0;
    // The cache is not updated here; clearing the flag makes the next read go to the record and
    // refill it.
    r->schedule_a_losses.loaded = 0;
    return 1;
}

int SaveScheduleALossesResults(int code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // The stored record keeps its other figures: one that cannot be read is not written over.
    const int status = ReadPageImage(kRecordType, code, g_table, &W(), kSource);
    // Stricter than the read: a table that is missing or not open counts as a failure here, and
    // only an absent record lets the save go on.
    if (status != kBsOk && status != kBsKeyNotFound) return 0;
    const CT600ScheduleALossesRecord& s = r->schedule_a_losses.record;
    // Only these five figures are replaced, so the brought-forward amounts linked from the
    // previous CTAP are not written by this route.
    W().surrendered = s.surrendered;
    W().bf_surrendered = s.bf_surrendered;
    W().carried_forward = s.carried_forward;
    W().cf_pre = s.cf_pre;
    W().cf_post = s.cf_post;
    if (StoreImage(code) != kBsOk) return 0;
    // The CTAP's copy of its record follows the figures now stored.
    if (CT600ScheduleALossesRecord* cache = g_caches.For(code)) {
        // The section stays loaded, so its next read starts from this cache; without the update
        // the old surrenders would come back.
        cache->surrendered = s.surrendered;
        cache->bf_surrendered = s.bf_surrendered;
        cache->carried_forward = s.carried_forward;
        cache->cf_pre = s.cf_pre;
        cache->cf_post = s.cf_post;
    }
    return 1;
}

int RecalculateScheduleALosses(std::int32_t ctapNo) {
    // The argument is an enumeration value, while the structures, cache and record key all go by
    // the converted code.
    const auto code = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // A section never read holds no figures of the record: it is read first, so the store cannot wipe them; one
    // whose record cannot be read is not stored.
    if (r->schedule_a_losses.loaded != 1) (void)ReadScheduleALosses(code);  // always 1
    if (r->schedule_a_losses.loaded != 1) return 0;
    CT600ScheduleALossesRecord& s = r->schedule_a_losses.record;
    // For a section that was already loaded, the brought-forward figure is used as it stands and
    // is not linked to the previous CTAP again.
    s.carried_forward =
        CalculatePropertyLossesCarriedForward(code, s.brought_forward, s.surrendered, s.unavailable, s.bf_surrendered);
    CalculatePropertyLossesCarriedForwardPre2017(code, &s);
    return WriteScheduleALosses(code);
}

bool CheckGroupReliefSurrender(double amount, double surrenderLimit, double available, const char* noneCaption,
                               FP_FORMHANDLE form, long field) {
    // Zero and negative amounts stand without a message, even when nothing can be surrendered.
    if (kqdoubcmp(amount, 0.0) <= 0) return true;
    if (kqdoubcmp(surrenderLimit, 0.0) == 0 || kqdoubcmp(available, 0.0) == 0) {
        (void)MessageBoxA(nullptr, "No group relief can be surrendered", noneCaption, MB_OK | MB_ICONWARNING);
        fp_pokemoney(form, field, 0.0);
        return false;
    }
    // With a limit of 5,000 and 3,000 available the cap is 3,000: an entry of 3,000 stands, and
    // one of 4,000 is refused and set to 0.
    const double cap = kqdoubcmp(surrenderLimit, available) < 0 ? surrenderLimit : available;
    if (kqdoubcmp(amount, cap) <= 0) return true;
    char text[96];
    std::snprintf(text, sizeof text, "Group relief cannot exceed \u00a3%.2f", cap);
    (void)MessageBoxA(nullptr, text, "Warning", MB_OK | MB_ICONWARNING);
    fp_pokemoney(form, field, 0.0);
    return false;
}

bool CheckPropertyLossSurrender(double amount, double surrenderLimit, double available, FP_FORMHANDLE form,
                                long field) {
    return CheckGroupReliefSurrender(amount, surrenderLimit, available, "Note:", form, field);
}

bool CheckPropertyLossSurrenderForCTAP(std::int32_t code, double amount, FP_FORMHANDLE form, long field) {
    // Tested here as well as in the shared check, so that an empty or zero entry does not set off
    // a read of the losses.
    if (kqdoubcmp(amount, 0.0) <= 0) return true;
    const double limit = GetGroupReliefSurrenderLimit(code);
    // Must come before the available figure is taken from the losses section. Without a structure
    // the available figure is 0, and a positive amount is refused.
    static_cast<void>(ReadLosses(code));  // always 1
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const double available = r != nullptr ? r->losses.ScheduleALossesMaxAvail : 0.0;
    return CheckPropertyLossSurrender(amount, limit, available, form, field);
}
