// The data folder of the practice: record files, posting files, KQ.INI, the settings file and the logs.
#pragma once

#include <string>

namespace kq {
// Sets the folder every library works in. An empty name means the current folder.
void SetDataFolder(const std::string& folder);
std::string GetDataFolder();
}  // namespace kq
