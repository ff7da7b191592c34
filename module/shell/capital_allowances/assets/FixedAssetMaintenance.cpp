/*
 * Runs a list screen on which a client's fixed assets are added, changed and deleted. The list is
 * filled by reading asset records one at a time into the shared ass_rec and formatting them as
 * tab-separated rows; a chosen row is mapped back to its key and passed to the insert, change or
 * delete function. Insert and change move data from the form to ass_rec, save it, then bring the
 * asset forward into the loaded period. Those steps depend on that order, because ass_rec holds
 * one asset at a time. Leaving the screen raises a business-object event for the client and
 * period.
 */
#include "computation/capital_allowances/assets/FixedAssetMaintenance.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "btba/btba010.h"
#include "bustax/assetfiles.h"
#include "bustax/writeaccess.h"
#include "computation/capital_allowances/assets/AssetsBringForward.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "computation/capital_allowances/assets/IndividualAssetsList.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/format.h"
#include "menus/listmenu.h"
#include "sharedstrings/StringTableDEvu.h"
#include "shell/OldFormHelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

// An insert or delete request can come back from the menu under any of three codes: command, list
// or button. The switch in RunFixedAssetMaintenance groups them, so a new code needs its own case
// there.
constexpr int kInsertCommand = 1100;
constexpr int kDeleteCommand = 1101;
constexpr int kListInsert = 312;
constexpr int kListDelete = 313;
constexpr int kButtonInsert = 0x8044C;
constexpr int kButtonDelete = 0x8044D;

// The length is bounded by the array size because the code may fill the whole field and leave no
// terminating null; the same applies to Text.
std::string Chart() {
    const G_CURRENCY& c = g_CTaxCurrency;
    return std::string(c.chart_code, strnlen(c.chart_code, sizeof c.chart_code));
}

std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The list's cells are wide enough for what they hold: an amount to the penny up to £99,999,999.99 and a date with
// its four-digit year are never cut.
constexpr std::size_t kMoneyCellWidth = 14;
constexpr std::size_t kDateCellWidth = 10;
constexpr std::size_t kFlagCellWidth = 8;

// The tab comes before the text, so an empty value still takes up its column and later cells stay
// under their headings.
std::string Cell(const std::string& text, std::size_t width) { return "\t" + AssetListCell(text, width, false); }
std::string MoneyCell(double amount) { return Cell(fp::FormatMoney(amount, 2, true), kMoneyCellWidth); }
std::string DateCell(long day) { return Cell(fp::FormatDate(day), kDateCellWidth); }

// A true result puts "Y" in the BA? column and also bars the asset from being changed or deleted
// here.
bool HasBuildingsAllowanceData(const FixedAssetKey& key) {
    return btba010_has_ba_data(key.client, key.group, key.asset) != 0;
}

void ShowBuildingsAllowanceMessage() {
    wp_messagebox(CStringTableDEvu::GetString(410).c_str(), CStringTableDEvu::GetString(409).c_str());
}

int PageRows() {
    const G_CURRENCY& c = g_CTaxCurrency;
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        c.client_ref, Chart().c_str(), c.period_start.GetDay(), c.period_end.GetDay(), false);
    // Leaves ten spare rows for additions, up to a ceiling of 40: 12 assets give 22 rows, 30 or
    // more give 40, and a null collection gives 10.
    const int rows = (assets ? assets->GetNumberOfAssets() : 0) + 10;
    return rows > 40 ? 40 : rows;
}

}  // namespace

// The columns must match FormatFixedAssetRow in number and order, including the leading trade
// column, which both add under the same flag.
std::string FixedAssetListHeading(bool multipleTrades) {
    return std::string(multipleTrades ? "\tTrade Name" : "") +
           "\tCat/No.\tDescription.\tExclude?\tBA?\tPur.Price\tInit.WDV\tPur.Date\tWDA Start\tDsp.Proc\tDsp.Date"
           "\tPooled?";
}

std::string FormatFixedAssetRow(const ASSET_MAIN_DATA& a, bool multipleTrades, const std::string& tradeName,
                                bool hasBuildingsAllowanceData) {
    // Anything but 'N' counts as excluded, including a blank or null flag. An excluded asset keeps
    // its price, purchase and disposal cells, but its written-down value and WDA start are
    // blanked.
    const bool excluded = a.CAexclude_flag != 'N';
    char number[32];
    // Pads both parts to three digits, so group 2, asset 15 shows as 002/015; a longer number is
    // widened, not cut.
    std::snprintf(number, sizeof number, "%3.3ld/%3.3ld", static_cast<long>(a.group), static_cast<long>(a.asset_no));
    std::string row;
    if (multipleTrades) row += "\t" + AssetListCell(tradeName, 23, true);
    row += "\t" + std::string(number);
    // The description gives up 11 characters, 45 down to 34, to help make room for the trade name.
    row += "\t" + AssetListCell(Text(a.desc1, sizeof a.desc1), multipleTrades ? 34 : 45, true);
    row += std::string("\t") + (excluded ? "Y" : " ");
    row += std::string("\t") + (hasBuildingsAllowanceData ? "Y" : " ");
    row += MoneyCell(a.price);
    row += excluded ? Cell("", kMoneyCellWidth) : MoneyCell(a.initial_wdv);
    row += DateCell(a.purchase_date);
    row += excluded ? Cell("", kDateCellWidth) : DateCell(a.wda_sdate);
    row += MoneyCell(a.disposal_value);
    row += DateCell(a.disposal_date);
    // The pool type is shown only when the asset is flagged as pooled and a type is set; otherwise
    // the cell is blank.
    row += Cell(a.pooled_flag == 'Y' && a.pool_type != '\0' ? std::string(1, a.pool_type) : "", kFlagCellWidth);
    return row;
}

// Returns true once the record is saved, even if bringing it forward fails. *key is written only
// on success, so after a cancelled form or failed save the caller's value is untouched.
bool InsertFixedAsset(FixedAssetKey* key, long defaultCategory) {
    if (!OpenFixedAssetFormForInsert(defaultCategory)) return false;
    bool inserted = false;
    if (ProcessOldForm(&g_FixedAssetFormTable, 2, 0) != 0) {
        StoreFormInAsset();
        FixedAssetKey added;
        if (InsertFixedAssetRecord(g_CTaxCurrency.client_no, &added)) {
            inserted = true;
            // The saved asset is brought into the loaded period (reported there when it cannot be).
            (void)BringForwardAssets(added.group, added.asset, ass_rec.multiple_trade_id);
            *key = added;
        }
    }
    CloseFixedAssetForm();
    return inserted;
}

// The record is read first so that ass_rec holds this asset before the form opens. From then on
// the refusals, a cancelled form and a failed save all fall through to the single close at the
// end.
bool ChangeFixedAsset(FixedAssetKey* key) {
    if (!ReadFixedAsset(*key)) return false;
    if (!OpenFixedAssetFormForChange()) return false;
    bool changed = false;
    if (HasBuildingsAllowanceData(*key)) {
        ShowBuildingsAllowanceMessage();
    } else if (!write_access()) {
        wp_display("You do not have write access: the asset cannot be changed.");
    } else if (ProcessOldForm(&g_FixedAssetFormTable, 2, 1) != 0) {
        StoreFormInAsset();
        const G_CURRENCY& c = g_CTaxCurrency;
        // The key goes in by pointer and is used again for the bring-forward, so that step follows
        // whatever key the rewrite leaves.
        if (RewriteFixedAssetRecord(key, Chart().c_str(), c.period_id)) {
            changed = true;
            (void)BringForwardAssets(key->group, key->asset, ass_rec.multiple_trade_id);
        }
    }
    CloseFixedAssetForm();
    return changed;
}

// Write access is not tested here; the menu loop does that before calling. Any answer but yes
// leaves the records alone.
bool DeleteFixedAsset(const FixedAssetKey& key) {
    if (!ReadFixedAsset(key)) return false;
    if (HasBuildingsAllowanceData(key)) {
        ShowBuildingsAllowanceMessage();
        return false;
    }
    if (wp_promptbox(CStringTableDEvu::GetString(411).c_str(), CStringTableDEvu::GetString(412).c_str(), WP_YESNO, 0,
                     0) != WP_YESKEY)
        return false;
    AssetDataAccess access;
    return access.PurgeAssetRecords(&g_CTaxCurrency, key.group, key.asset);
}

void RunFixedAssetMaintenance() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const bool multiple = MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref);
    MP_MENU menu;
    menu.title = " Fixed Asset Maintenance";
    menu.headings = {FixedAssetListHeading(multiple)};
    // Each layout has one more stop than it has columns: 13 for 12 with trade names, 12 for 11
    // without. Adding a column means changing both lists, the heading and the row.
    menu.tab_stops = multiple ? std::vector<int>{1, 23, 32, -66, -76, -86, -96, -106, -116, -126, -136, -144, 148}
                              : std::vector<int>{2, 11, -51, -60, -75, -86, -97, -108, -119, -130, -141, 145};
    menu.width = 145;
    menu.flags = 408u | 0x20000000u;
    menu.page_rows = PageRows();
    menu.buttons = {{"&Insert Asset", kInsertCommand}, {"&Delete Asset", kDeleteCommand},
                    {"C&hange Asset", 1}, {"&Close", 2}};
    std::vector<FixedAssetKey> shown;
    // Captures shown by reference, so that vector must outlive the menu's use of this callback.
    menu.fill = [&shown, multiple](std::vector<MP_ROW>& rows) {
        shown = ClientAssetKeys(g_CTaxCurrency.client_no);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (!ReadFixedAsset(shown[i])) continue;
            // The row carries its index in shown, not its screen position, because unreadable
            // assets are skipped. If the second of three keys fails, the two rows carry 0 and 2
            // and still find the right keys.
            rows.push_back({FormatFixedAssetRow(ass_rec, multiple, AssetTradeName(ass_rec.multiple_trade_id),
                                                HasBuildingsAllowanceData(shown[i])),
                            static_cast<long>(i),
                            {}});
        }
    };
    // Returns false and leaves *key alone when no row is selected or its index is outside shown,
    // so callers must test the result before using the key.
    const auto current = [&menu, &shown](FixedAssetKey* key) {
        const MP_ROW* row = _MpSelectedRow(&menu);
        if (row == nullptr || row->data < 0 || static_cast<std::size_t>(row->data) >= shown.size()) return false;
        *key = shown[static_cast<std::size_t>(row->data)];
        return true;
    };
    const auto insert = [&current](void) {
        if (!write_access()) {
            wp_display("You do not have write access: no asset can be added.");
            return false;
        }
        FixedAssetKey key;
        // A new asset starts in the category of the highlighted row, or 0 when there is none, as
        // in an empty list.
        const long category = current(&key) ? static_cast<long>(key.group) : 0;
        if (!InsertFixedAsset(&key, category)) return false;
        wp_display("Asset entry successfully inserted");
        return true;
    };
    (void)_open_menu2(&menu);
    for (bool done = false; !done;) {
        const int result = _MpProc(&menu, 1);
        FixedAssetKey key;
        switch (result) {
            case MP_CHOSEN:
                if (current(&key) && ChangeFixedAsset(&key)) wp_display("Asset details successfully changed");
                break;
            case kInsertCommand:
            case kListInsert:
            case kButtonInsert: (void)insert(); break;
            case kDeleteCommand:
            case kListDelete:
            case kButtonDelete:
                if (!write_access())
                    wp_display("You do not have write access: the asset cannot be deleted.");
                else if (current(&key) && DeleteFixedAsset(key))
                    wp_display("Asset entry successfully deleted");
                break;
            case MP_NOROWS:
                // An empty list offers to add an asset. Refusing ends the screen without calling
                // insert; accepting but then cancelling or failing to save ends it too, so the
                // prompt cannot repeat endlessly. A successful insert keeps the loop going.
                done = wp_promptbox(CStringTableDEvu::GetString(184).c_str(), CStringTableDEvu::GetString(414).c_str(),
                                    WP_YESNO, WP_YESKEY, 0) != WP_YESKEY ||
                       !insert();
                break;
            case MP_CLOSED:
            case MP_NOTOPEN: done = true; break;
            default: break;
        }
    }
    _MpClose(&menu);
    // Sent once on the way out, whether or not anything was changed.
    CTaxBusinessObjectBroker::Event(6, client.client_ref, Chart().c_str(), client.period_id);
}
