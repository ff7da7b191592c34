// The master-user check of chart-level settings, and the description check of old forms.
#include "records/client/MasterUserCheck.h"

#include <cstring>
#include <string>

#include "bustax/paths.h"
#include "records/client/ModuleFiles.h"
#include "forms/oldforms.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/bytes.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "MasterUser";

// The user file: a record per user, keyed by the user number at offset 0, the user's name at offset 4.
constexpr const char* kUserFile = "dvar0000.kql";
constexpr int kUserRecordLength = 195;
constexpr int kUserKeyLength = 9;
constexpr int kUserNameOffset = 4;
constexpr int kUserNameWidth = kUserRecordLength - kUserNameOffset - 1;
constexpr const char* kMasterUserName = "MASTER";

constexpr long kMasterLoginNoteField = 27062;

// The session user's name from the user file; empty when the file or the user's record is missing.
std::string SessionUserName() {
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kUserRecordLength, kUserKeyLength, GetDBPath(), kUserFile, owner, kBtModeReadOnly,
                kSource, __LINE__, 0) != kBsOk)
        return {};
    std::memset(fcb->key, 0, fcb->key_length);
    le::Put<std::uint32_t>(fcb->key, 0, g_SessionUserNumber);
    std::string name;
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) {
        const char* at = fcb->rec + kUserNameOffset;
        name.assign(at, strnlen(at, kUserRecordLength - kUserNameOffset));
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return name;
}

const fp_DIALOG_REGISTRATION kMasterLoginTable{
    {kMasterLoginDialog,
     "Operation needs MASTER login",
     {{kMasterLoginUserField, "You are currently logged in as"},
      {kMasterLoginNoteField, "To change chart-level defaults you must be logged in as MASTER",
       fp_CONTROL_KIND::Static}}}};

fp_FIELDDEF g_MasterLoginRows[] = {
    {FPT_TEXT, nullptr, nullptr, kUserNameWidth, FP_FLAG_PROTECT, kMasterLoginUserField},
};
fp_FORMDEF g_MasterLoginForm{kMasterLoginDialog, g_MasterLoginRows, 1, nullptr, nullptr};

}  // namespace

bool IsMasterUser() { return SessionUserName() == kMasterUserName; }

bool CheckMasterRecord() {
    const std::string name = SessionUserName();
    if (name == kMasterUserName) return true;
    if (fp_openVV(1, 0, &g_MasterLoginForm) != 0) return false;
    fp_pokestring(&g_MasterLoginForm, kMasterLoginUserField, name.c_str());
    fp_proceasy(0, 0);
    fp_close();
    return false;
}

long RequireDescription(long field_id, long /*word*/, int /*event*/) {
    const std::string text = fp_getstring(nullptr, field_id);
    if (text.find_first_not_of(' ') != std::string::npos) return 0;
    const fp_FORM* form = fp_formobject(nullptr);
    wp_messagebox(form != nullptr ? form->title().c_str() : "", "A description is required");
    return 4;
}
