// The report files a test of the host looks for, as `ctax` names them.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace ctaxtest {

// The report file `stem` + `extension` in the folder, as a client of several accounting periods names it: with the
// period's end after the stem ("SMALL04-BringForward-2022-12-31.txt"). With no such file, the file of the plain
// name (which may not exist either); a test of one period's report gives the period's end itself.
inline std::filesystem::path ReportFile(const std::filesystem::path& folder, const std::string& stem,
                                        const std::string& extension) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == stem.size() + 11 + extension.size() && name.rfind(stem + "-", 0) == 0 &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
            name[stem.size() + 5] == '-' && name[stem.size() + 8] == '-')
            return entry.path();
    }
    return folder / (stem + extension);
}

}  // namespace ctaxtest
