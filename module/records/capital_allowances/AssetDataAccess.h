#pragma once
// The two record files of the fixed asset register as the capital-allowance options use them: the client asset
// file of the client's chart (dvcf<chart>.kql, the standing record of each asset, read and written through the
// shared record `ass_rec` and its field list `ftabdvcf`) and the individual-assets table dvar3101.kql (the figures of
// each asset and accounting period, through `g_AssetPeriodRecord` and AssetPeriodRecordFields). bustax/assetfiles.h
// gives both layouts. The files stay open until their caller closes them.

#include <cstdint>

#include "recordstore/fac.h"
#include "sharedtypes/client.h"

// Control blocks of the open files; null while closed.
extern KQ_FCB* g_ClientAssetFCB;
extern KQ_FCB* g_Dvar3101FCB;

class AssetDataAccess {
public:
    // Opens the client asset file of the chart and makes it the file behind `ass_rec`'s field access; a file that
    // does not exist yet is created (empty) first. Only a chart code of 1 to 4 letters or digits names a file:
    // anything else is refused (reported), and nothing is opened or created. A file already open is closed first.
    // False when the file is not open afterwards.
    [[nodiscard]] bool OpenClientAssetFile(const char* chartCode);
    // Opens dvar3101.kql (created when missing) behind `g_AssetPeriodRecord`'s field access. False when not open.
    [[nodiscard]] bool OpenDvar3101();
    static void CloseClientAssetFile();
    static void CloseDvar3101();

    // Removes the asset {group, asset} of the client from dvar3101.kql in every accounting period of the client's
    // period index, and every record of that client, group and asset from the client asset file; then tells the
    // business objects (event 6). Both files must be open (false, removing nothing, otherwise). False when a deletion
    // from either file failed (the walks go on); true otherwise, also when there was nothing to remove.
    [[nodiscard]] bool PurgeAssetRecords(const G_CURRENCY* client, std::uint32_t group, std::uint32_t asset);
};

// Transfer control blocks over the open files with their descriptors (fcb null while a file is closed).
KQ_TCB ClientAssetHandle();
KQ_TCB Dvar3101Handle();

// The dvar3101.kql field list bound to `g_AssetPeriodRecord`.
const FAC_ROW* AssetPeriodRecordFields();

// Whether the measure of a dvar3101.kql record (the used length a write answers) is that of a record holding no
// more than its key and its flags: a record cut back so holds no figure of the asset and can go.
bool IsCutBackAssetPeriodRecord(int measure);
