#include "electronicreturn/AccountsProductionInterop.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

#include "base/folderaccess.h"

namespace {

namespace fs = std::filesystem;

// The stored form: this line, then every byte of the plain file masked.
constexpr const char* kStoredMarker = "ORBA-AP-STORED 1\n";
constexpr unsigned char kMask = 0x5A;

std::mutex g_lock;
std::vector<std::string> g_calls;
std::set<std::string> g_decrypted;  // files Decrypt made plain, to be stored again by Encrypt

bool ReadAll(const std::string& file, std::string* bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes beside the file and renames over it: the file is whole before or after, never half written, and never
// written through a link planted in the data folder.
bool WriteAll(const std::string& file, const std::string& bytes) {
    return kq::WriteFileWhole(file, bytes, false, false);
}

std::string Masked(const std::string& bytes) {
    std::string out = bytes;
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ kMask);
    return out;
}

bool Stored(const std::string& bytes) { return bytes.rfind(kStoredMarker, 0) == 0; }

std::string Key(const std::string& file) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(file, ec);
    return ec ? file : canonical.string();
}

}  // namespace

bool Decrypt(const char* file) {
    if (file == nullptr) return false;
    const std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(std::string("Decrypt ") + file);
    std::string bytes;
    if (!fs::is_regular_file(file) || !ReadAll(file, &bytes)) return false;
    if (!Stored(bytes)) return true;
    if (!WriteAll(file, Masked(bytes.substr(std::char_traits<char>::length(kStoredMarker))))) return false;
    g_decrypted.insert(Key(file));
    return true;
}

bool Encrypt(const char* file) {
    if (file == nullptr) return false;
    const std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(std::string("Encrypt ") + file);
    const auto made = g_decrypted.find(Key(file));
    if (made == g_decrypted.end()) return true;
    std::string bytes;
    if (!ReadAll(file, &bytes) || !WriteAll(file, kStoredMarker + Masked(bytes))) return false;
    g_decrypted.erase(made);
    return true;
}

bool StoreAsAccountsProductionFile(const std::string& file) {
    std::string bytes;
    if (!ReadAll(file, &bytes)) return false;
    return Stored(bytes) || WriteAll(file, kStoredMarker + Masked(bytes));
}

bool IsAccountsProductionStoredFile(const std::string& file) {
    std::string bytes;
    return ReadAll(file, &bytes) && Stored(bytes);
}

std::vector<std::string> AccountsProductionCalls() {
    const std::lock_guard<std::mutex> hold(g_lock);
    return g_calls;
}

void ClearAccountsProductionCalls() {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}
