/*
 * Answers the module's calls to its host from state held in process-wide variables: registered
 * modules, the staff ident, the connection flag and the menu handler with its list of commands.
 * The corporation tax flag is the exception: it is written to the settings under a key for each
 * client, so CMainMenu::Reset leaves it alone.
 */
#include "suite/hostservices.h"

#include "base/registry.h"

#include <cstdio>
#include <cstring>

namespace {
std::string g_staff;
bool g_ncd = false;
CMainMenu::Handler g_menu_handler = nullptr;

// Built on the first call, so code that registers a module while other statics are still being
// initialised finds a constructed list.
std::vector<std::pair<std::string, std::string>>& Modules() {
    static std::vector<std::pair<std::string, std::string>> modules;
    return modules;
}
std::vector<int>& MenuInvoked() {
    static std::vector<int> invoked;
    return invoked;
}
// Only the client number goes into the key (42 ends it with "\Clients\42"), so references that
// differ in other fields share one setting.
std::string ClientKey(const PMCO_INT_REF& client) {
    return std::string(kq::registry::kProductRoot) + "\\Clients\\" + std::to_string(client.client_no);
}
}  // namespace


int pmco041_register_vers(const char* fileName, const char* buildDate, void*, void*, void*) {
    Modules().emplace_back(fileName != nullptr ? fileName : "", buildDate != nullptr ? buildDate : "");
    return 0;
}
const std::vector<std::pair<std::string, std::string>>& RegisteredModules() { return Modules(); }

std::string GetStaffIdent() { return g_staff; }
void SetStaffIdent(const std::string& staff) { g_staff = staff; }

void NCDConnect() { g_ncd = true; }
void NCDDisconnect() { g_ncd = false; }
bool NCDIsConnected() { return g_ncd; }

void CMainMenu::Invoke(HWND parent, int command, const kqdllctl*) {
    // Recorded before the handler runs, so a command is listed even when no handler is set.
    MenuInvoked().push_back(command);
    if (g_menu_handler != nullptr) g_menu_handler(parent, command);
}
void CMainMenu::SetHandler(Handler handler) { g_menu_handler = handler; }
const std::vector<int>& CMainMenu::Invoked() { return MenuInvoked(); }
void CMainMenu::Reset() {
    MenuInvoked().clear();
    g_menu_handler = nullptr;
}

bool LiableForCorporationTax::GetLiableForCorporationTax(const PMCO_INT_REF& client) {
    std::uint32_t value = 0;
    // A value that can't be read counts as not liable.
    return kq::registry::GetDword(ClientKey(client), "LiableForCorporationTax", &value) && value != 0;
}

bool LiableForCorporationTax::SetLiableForCorporationTax(const PMCO_INT_REF& client, bool liable) {
    return kq::registry::SetDword(ClientKey(client), "LiableForCorporationTax", liable ? 1u : 0u);
}

void GetSessionData(RP_SESSIONDATA* session) {
    if (session == nullptr) return;
    // Clears the whole record first, so fields not filled below read as zero; snprintf then cuts
    // long texts to fit and terminates them.
    std::memset(session, 0, sizeof *session);
    const std::string staff = GetStaffIdent();
    std::snprintf(session->staff, sizeof session->staff, "%s", staff.c_str());
    std::snprintf(session->user_section, sizeof session->user_section, "%s", rp_getusersection(staff.c_str()).c_str());
}
