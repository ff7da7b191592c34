// Usage events: a line in the module log of the data folder and a list the process keeps, only while tracking is
// on. Nothing is sent anywhere.
#include <cstdio>
#include <ctime>
#include <mutex>

#include "base/datafolder.h"
#include "base/folderaccess.h"
#include "electronicreturn/TaxServices.h"

namespace {

std::mutex g_usageMutex;
std::vector<telemetry::UsageEvent> g_usageEvents;

// A log that cannot be opened is skipped: declaring an event never fails its caller.
void WriteUsageLine(const telemetry::UsageEvent& event) {
    const std::string folder = kq::GetDataFolder();
    if (folder.empty()) return;
    std::FILE* f = kq::OpenLogToAppend(folder + "/ctax.log");
    if (f == nullptr) return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(f, "%s usage event: %s: %s\n", stamp, event.product.c_str(), event.name.c_str());
    std::fclose(f);
}

}  // namespace

void telemetry::DeclareEvent(const std::string& product, const std::string& name) {
    if (!IsEnabled()) return;
    const UsageEvent event{product, name};
    std::lock_guard<std::mutex> lock(g_usageMutex);
    g_usageEvents.push_back(event);
    WriteUsageLine(event);
}

const std::vector<telemetry::UsageEvent>& telemetry::UsageEvents() { return g_usageEvents; }

void telemetry::ClearUsageEvents() {
    std::lock_guard<std::mutex> lock(g_usageMutex);
    g_usageEvents.clear();
}
