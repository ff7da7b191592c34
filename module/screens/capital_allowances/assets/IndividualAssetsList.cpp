/*
 * Lists the loaded period's individually treated assets with their allowance figures and opens the
 * chosen one for changing. The menu's fill callback walks the asset period table in key order,
 * matches each record with its period and asset objects and formats a tabbed line. A menu row
 * carries only an index into the rows last built, and that index gives back the group and number
 * to open. Before the edit screen starts, the asset, its period and its first CTAP's result are
 * copied into the process-wide records it works on. Client, chart and period come from
 * `g_CTaxCurrency`, which must be loaded first.
 */
#include "computation/capital_allowances/assets/IndividualAssetsList.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "busobjects/MultipleTrade.h"
#include "bustax/assetfiles.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "screens/capital_allowances/assets/AssetPeriodUI.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "helpers/kqhelpers.h"
#include "menus/listmenu.h"
#include "recordstore/btrieve.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "IndividualAssetsList";

// Bounded by the field's size, so a chart code that fills it without an ending zero is still read
// correctly.
std::string Chart() {
    const G_CURRENCY& c = g_CTaxCurrency;
    return std::string(c.chart_code, strnlen(c.chart_code, sizeof c.chart_code));
}

// The number of characters (not bytes) of UTF-8 text.
std::size_t Characters(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes of a
    // pound sign count as one character.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A zero character becomes a space, which keeps the column one character wide and puts no zero
// inside the row's text.
std::string Flag(char c) { return std::string(1, c == '\0' ? ' ' : c); }

double SumAdditions(const CAssetPeriod& p) {
    return p.GetAdd_ctap1() + p.GetAdd_ctap2() + p.GetAdd_ctap3() + p.GetAdd_ctap4();
}

// Falls back to 1 when no period or CTAP collection is loaded, which makes the row formatting take
// the single-CTAP AIA.
int CTAPsOfPeriod() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr || period->GetCTAPCollection() == nullptr) return 1;
    return period->GetCTAPCollection()->GetNumberOfCTAPs();
}

}  // namespace

// Cuts and pads by characters rather than bytes, so that columns holding a pound sign still line
// up. The lead byte tells how many bytes to copy, and a character is never split in well-formed
// text. With width 8 and right alignment, "£12.5" (5 characters, 6 bytes) gets 3 spaces in front.
std::string AssetListCell(const std::string& text, std::size_t width, bool leftAligned) {
    std::string cut;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (n == width) break;
        cut.append(text, i, len);
        ++n;
        i += len;
    }
    const std::string pad(width - Characters(cut), ' ');
    return leftAligned ? cut + pad : pad + cut;
}

// Empty when the client has no trade with this id; the row then shows a blank trade column.
std::string AssetTradeName(std::uint32_t tradeId) {
    Orba::Tax::DAL::Wrappers::CMultipleTrade trade;
    return Orba::Tax::DAL::Wrappers::CMultipleTrade::FindTrade(g_CTaxCurrency.client_ref, static_cast<long>(tradeId),
                                                               &trade)
               ? trade.GetName()
               : std::string();
}

std::string AssetListHeading(bool multipleTrades) {
    return multipleTrades ? "\tTrade Name\tCat/Desc.\tWDV\tAdd?\tDisp.Val\tAIA\tWDA/FYA\tBal.C/A\tWDV c/f\tSpecial?\tPool?"
                          : "\tCat/Desc.\tWDV\tAdd?\tDisp.Val\tAIA\tWDA/FYA\tBal.C/A\tWDV c/f\tSpecial?\tPool?";
}

// Matches the number of tab stops that `MaintainIndividualAssets` sets, which is one more than the
// headings. A column added to the list must be added to the heading, the row, the tab stops and
// this count.
int AssetListColumnCount(bool multipleTrades) { return multipleTrades ? 12 : 11; }

// Ten significant digits with no fixed decimals: 1250.50 shows as £1250.5 and 1000 as £1000. The
// escaped bytes are the pound sign in UTF-8.
std::string AssetListMoney(double amount) {
    std::ostringstream out;
    out.precision(10);
    out << amount;
    return "\xC2\xA3" + out.str();
}

// "A" is an asset bought in the period, "S" a supplementary addition to one already held, "A/S"
// both. For a purchase, the CTAP additions are compared with the purchase value: 5000 against 5000
// gives "A", while 5000 + 1200 against 5000 gives "A/S".
std::string AssetListAdditionCode(const CAssetPeriod& p) {
    if (p.GetAdd_flag() != 'Y') {
        const bool addition = p.GetAdd_ctap1() > 0 || p.GetAdd_ctap2() > 0 || p.GetAdd_ctap3() > 0 ||
                              p.GetAdd_ctap4() > 0;
        return addition ? "S" : "";
    }
    return kqdoubcmp(SumAdditions(p), p.GetAdd_value()) > 0 ? "A/S" : "A";
}

std::string FormatAssetListRow(const CAssetPeriod& p, const CAsset& asset, bool multipleTrades,
                               const std::string& tradeName, int numberOfCTAPs) {
    const bool disposed = p.GetDisp_flag() == 'Y';
    // A purchase of the period shows its purchase value here. The carried-forward figure below
    // still starts from the brought-forward value and takes purchases from the CTAP additions.
    const double wdv = p.GetAdd_flag() == 'Y' ? p.GetAdd_value() : p.GetWdv_bf();
    const double disposal = disposed ? p.GetDisp() : 0.0;
    const double totalAIA = p.GetAia_ctap1() + p.GetAia_ctap2() + p.GetAia_ctap3() + p.GetAia_ctap4();
    // With several CTAPs the AIA is the sum of the four per-CTAP amounts; with one it is the
    // record's single AIA field.
    const double aia = numberOfCTAPs > 1 ? totalAIA : p.GetAia();
    // Disposal and balancing figures count only when the disposal flag is set, so amounts left in
    // the record of an undisposed asset do not reach the row.
    const double balancing = disposed ? CalculateBalancingCharge(p) : 0.0;
    const double carried = CalculateWDVCarriedForward(p.GetWdv_bf(), SumAdditions(p), disposal, balancing,
                                                      p.GetWda(), aia);
    char group[16];
    // At least three digits with leading zeros: group 7 shows as "007".
    std::snprintf(group, sizeof group, "%3.3ld", static_cast<long>(asset.GetGroup()));
    std::string row;
    if (multipleTrades) row += "\t" + AssetListCell(tradeName, 20, true);
    row += "\t" + std::string(group) + "/" + AssetListCell(asset.GetDesc1(), multipleTrades ? 30 : 50, true);
    row += "\t" + AssetListCell(AssetListMoney(wdv), 8, false);
    row += "\t" + AssetListCell(AssetListAdditionCode(p), 3, false);
    for (const double amount : {disposal, aia, p.GetWda(), balancing, carried})
        row += "\t" + AssetListCell(AssetListMoney(amount), 8, false);
    row += "\t" + Flag(p.GetAppliesAtTenPercent());
    row += "\t" + Flag(p.GetTrans_to_pool());
    return row;
}

// The table walk sets the order and the collections supply the objects. A record is passed over
// when either object is missing, or when the asset is excluded from capital allowances or pooled.
// The result is empty when the table is not open.
std::vector<AssetListRow> BuildAssetListRows() {
    std::vector<AssetListRow> rows;
    const G_CURRENCY& client = g_CTaxCurrency;
    if (g_Dvar3101FCB == nullptr) return rows;
    const std::string chart = Chart();
    const bool multiple = MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref);
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client.client_ref, chart.c_str(), client.period_id);
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        client.client_ref, chart.c_str(), client.period_start.GetDay(), client.period_end.GetDay(), false);
    // The table's records of the chart and period, in key order.
    SetAssetPeriodKey(chart.c_str(), client.period_id, 0, 0);
    // Copied before the reads, so the prefix compared in the loop stays fixed whatever they do to
    // the handle's own key.
    char key[kAssetPeriodTableKeyLength];
    std::memcpy(key, g_Dvar3101FCB->key, sizeof key);
    // Group 0 and number 0 start the search at the first record of this chart and period. The
    // first 9 bytes are that shared prefix, so the walk ends at the first record beyond it or at
    // any status but success. Get-next continues from the handle's current position, so the loop
    // body must not move it.
    for (int status = _bt(kBtGetGreaterEqual, g_Dvar3101FCB, 0, kSource, __LINE__, 0);
         status == kBsOk && std::memcmp(g_Dvar3101FCB->rec, key, 9) == 0;
         status = _bt(kBtGetNext, g_Dvar3101FCB, 0, kSource, __LINE__, 0)) {
        char found[kAssetPeriodTableKeyLength];
        std::memcpy(found, g_Dvar3101FCB->rec, sizeof found);
        std::uint32_t group = 0, number = 0;
        // Group and number follow the 9-byte prefix, four bytes each. They are copied out because
        // those offsets need not be aligned for an integer.
        std::memcpy(&group, found + 9, 4);
        std::memcpy(&number, found + 13, 4);
        const counted_ptr<CAssetPeriod> period = periods ? periods->GetAssetPeriod(group, number)
                                                         : counted_ptr<CAssetPeriod>();
        if (!period) continue;
        const counted_ptr<CAsset> asset = assets ? assets->GetAsset(group, number) : counted_ptr<CAsset>();
        if (!asset || asset->GetCAexclude_flag() == 'Y' || asset->GetPooled_flag() == 'Y') continue;
        rows.push_back({group, number,
                        FormatAssetListRow(*period, *asset, multiple, AssetTradeName(asset->GetMultipleTradeID()),
                                           CTAPsOfPeriod())});
    }
    return rows;
}

// Ten spare rows beyond the period's assets, at most 40: 12 assets give 22, and 35 give 40. The
// count includes assets that the list leaves out.
int AssetListPageRows() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client.client_ref, Chart().c_str(), client.period_id);
    const int rows = (periods ? periods->GetNumberOfAssetPeriods() : 0) + 10;
    return rows > 40 ? 40 : rows;
}

// Returns without opening anything when the period, the asset or a usable CTAP result is missing.
// The counted pointers keep the asset alive while the screen runs.
void OpenAssetPeriodScreen(CAccountPeriod* accountPeriod, std::uint32_t group, std::uint32_t number) {
    const G_CURRENCY& client = g_CTaxCurrency;
    const std::string chart = Chart();
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client.client_ref, chart.c_str(), client.period_id);
    const counted_ptr<CAssetPeriod> period = periods ? periods->GetAssetPeriod(group, number)
                                                     : counted_ptr<CAssetPeriod>();
    if (!period || accountPeriod == nullptr) return;
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        client.client_ref, chart.c_str(), client.period_start.GetDay(), client.period_end.GetDay(), false);
    const counted_ptr<CAsset> asset = assets ? assets->GetAsset(group, number) : counted_ptr<CAsset>();
    if (!asset) return;
    // Both records must be filled before `EditAssetPeriod`, which reads its figures from them
    // rather than from the period object.
    CopyAssetToAssetRecord(*asset);
    CopyAssetPeriodToAssetRecord(*period);
    const int first = FirstCTAPOfAsset(*asset, accountPeriod->GetCTAPCollection());
    // An asset with no CTAP of the period ending on or after its purchase has no figures to change here.
    if (first < 1) return;
    const CCTAP* ctap = accountPeriod->GetCTAPCollection()->Get(static_cast<CTAPNo>(first));
    if (ctap == nullptr || ctap->GetCTAXResult() == nullptr) return;
    // The screen starts on the first CTAP the asset exists in, and takes the CTAP to show from
    // this copy.
    g_CurrentCTAPData = *ctap->GetCTAXResult();
    EditAssetPeriod(accountPeriod, *asset);
}

void MaintainIndividualAssets() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const bool multiple = MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref);
    MP_MENU menu;
    menu.title = " Maintain Individual Assets";
    menu.headings = {AssetListHeading(multiple)};
    menu.tab_stops = multiple ? std::vector<int>{2, 23, -60, -70, -80, -90, -100, -110, -120, -133, -140, 145}
                              : std::vector<int>{2, -52, -62, -73, -84, -95, -106, -117, -128, -135, 140};
    menu.width = 145;
    menu.page_rows = AssetListPageRows();
    menu.buttons = {{"&Change", 1}, {"Close", 2}};
    std::vector<AssetListRow> shown;
    // Each fill replaces `shown` and numbers the menu rows by their place in it, so the two stay
    // in step. `shown` is captured by reference and must outlive the open menu.
    menu.fill = [&shown](std::vector<MP_ROW>& rows) {
        shown = BuildAssetListRows();
        for (std::size_t i = 0; i < shown.size(); ++i) rows.push_back({shown[i].text, static_cast<long>(i), {}});
    };
    (void)_open_menu2(&menu);
    for (;;) {
        const int result = _MpProc(&menu, 1);
        if (result == MP_CHOSEN) {
            const MP_ROW* row = _MpSelectedRow(&menu);
            if (row != nullptr && row->data >= 0 && static_cast<std::size_t>(row->data) < shown.size()) {
                // Taken by value, because a refill reassigns `shown` and would invalidate a
                // reference into it.
                const AssetListRow chosen = shown[static_cast<std::size_t>(row->data)];
                OpenAssetPeriodScreen(client.account_period, chosen.group, chosen.asset);
            }
            continue;
        }
        // Results not handled in this loop simply go round again.
        if (result == MP_CLOSED || result == MP_NOTOPEN) break;
        if (result == MP_NOROWS) {
            wp_display("");
            wp_messagebox("Warning", "No Assets Registered");
            break;
        }
    }
    _MpClose(&menu);
    // Sent on every way out of the loop, whether or not an asset was changed.
    CTaxBusinessObjectBroker::Event(6, client.client_ref, Chart().c_str(), client.period_id);
}
