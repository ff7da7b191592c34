// A keying script run with `ctax run DIR --client ID --script FILE`, its transcript handed back.
#pragma once

#include <string>

#include "ctax_runner.h"

namespace ctaxtest {

inline Result RunKeyed(const fs::path& dir, const std::string& client, const fs::path& script,
                       std::string* transcript) {
    const fs::path kept = dir / (script.filename().string() + ".transcript");
    const Result r = Ctax("run " + Q(dir) + " --client " + client + " --script " + Q(script) + " --transcript " +
                          Q(kept));
    *transcript = Slurp(kept);
    fs::remove(kept);
    return r;
}

}  // namespace ctaxtest
