// The gateway credentials of a practice's agents, kept encrypted (AES-256-GCM, the agent's GUID authenticated with
// them) in the data folder's "Credentials" folder, one file per agent. The key lives outside the data folder, in
// ctax/credentials.key under $XDG_CONFIG_HOME (default ~/.config), readable by its owner alone; it is made on the
// first store. In a data folder shared with a group the credentials are the group's: every member stores and reads
// them with the group's key, kept beside them (Credentials/credentials.key, the group's alone). A password is never
// written in clear anywhere; nothing of them is written or read through a link planted in the folder.
#pragma once

#include <string>

namespace credentials {

// An agent GUID fit for a file name: 1 to 64 letters, digits, '-' and '_', braces allowed around it.
bool IsValidAgent(const std::string& agent);
// The key file's path.
std::string KeyFilePath();
// Stores the agent's user id and password. False with the reason.
[[nodiscard]] bool Store(const std::string& dataFolder, const std::string& agent, const std::string& userId,
                         const std::string& password, std::string* error);
// Reads them back; false with the reason when none are stored, the key is missing or not owner-only, or the file
// was changed. A process that has read a password in clear dumps no core from then on (nor can another process of
// its user attach to it): a crash or a kill never leaves the password in a core file.
[[nodiscard]] bool Read(const std::string& dataFolder, const std::string& agent, std::string* userId,
                        std::string* password, std::string* error);
// Whether credentials are kept for the agent (whether or not they can be read).
bool Stored(const std::string& dataFolder, const std::string& agent);
// Overwrites a password (or any secret) held in `text` and empties it; the compiler cannot leave the overwrite out.
void Wipe(std::string& text);
// Removes the agent's credentials; false with the reason when there were none or they cannot be removed.
[[nodiscard]] bool Clear(const std::string& dataFolder, const std::string& agent, std::string* error);

}  // namespace credentials
