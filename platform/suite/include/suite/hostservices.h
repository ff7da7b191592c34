// Services of the suite around the module: the practice
// manager's module registration, the session's staff identity, the non-corporate-distributions module link, the
// host's main menu, and the liability answer of SA700 clients.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sharedtypes/recordkeys.h"
#include "sharedtypes/toolbar.h"
#include "windows/windows.h"

// The report writer's box-printing hook and quit flag live with the report writer.
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"

// Practice manager: registers a module's file with its build date. 0.
int pmco041_register_vers(const char* fileName, const char* buildDate, void*, void*, void*);
// The modules registered so far: {file name, build date}.
const std::vector<std::pair<std::string, std::string>>& RegisteredModules();

// The session a report runs for: the staff member signed on and the KQ.INI section of their report-writer settings.
void GetSessionData(RP_SESSIONDATA* session);

// The staff member signed on for the session ("" when nobody is).
std::string GetStaffIdent();
void SetStaffIdent(const std::string& staff);

// The non-corporate-distributions module's link; counted.
void NCDConnect();
void NCDDisconnect();
bool NCDIsConnected();

// The host's main menu: runs one of the host's own commands for the toolbar's client. The host program installs
// what a command does; every invocation is noted.
class CMainMenu {
public:
    using Handler = void (*)(HWND parent, int command);
    static void Invoke(HWND parent, int command, const kqdllctl* context);
    static void SetHandler(Handler handler);
    static const std::vector<int>& Invoked();
    static void Reset();
};

// Whether an SA700 client (business type 8004) is liable for corporation tax. Kept in the settings file under
// "Software\Kestrel Quorum\Vazivudi Rur\Clients\<client number>", DWORD "LiableForCorporationTax"; a client with
// no answer stored is not liable.
class LiableForCorporationTax {
public:
    static bool GetLiableForCorporationTax(const PMCO_INT_REF& client);
    static bool SetLiableForCorporationTax(const PMCO_INT_REF& client, bool liable);
};
