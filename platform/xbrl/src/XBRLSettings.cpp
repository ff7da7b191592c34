// The current user's header and fly-sheet settings, kept in KQ.INI.
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "recordstore/kqini.h"
#include "xbrl/XBRL.h"

namespace {

// "[<name> <user>]" over the user id's letters and digits; "[<name>]" without a user.
std::string SectionOf(const char* name, const std::string& user) {
    std::string id;
    for (unsigned char c : user)
        if (std::isalnum(c) != 0) id += static_cast<char>(std::toupper(c));
    return id.empty() ? std::string(name) : std::string(name) + " " + id;
}

// A kept number; 0 when missing or not a whole number.
long ReadNumber(const std::string& section, const char* key) {
    const std::string text = kq::IniGetString(section, key, "0");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && end != text.c_str() && *end == '\0' ? value : 0;
}

std::int16_t ReadShort(const std::string& section, const char* key) {
    // The settings are 16-bit: a kept number outside the range keeps its low 16 bits, as the settings file does.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadNumber(section, key) & 0xFFFF));
}

}  // namespace

CHeaderSettings CHeaderSettings::Instance() {
    const std::string section = SectionOf("HEADER", GetUserID());
    CHeaderSettings s;
    s.no_underline_ = static_cast<std::int32_t>(ReadNumber(section, "NOUNDERLINE"));
    s.no_bold_ = static_cast<std::int32_t>(ReadNumber(section, "NOBOLD"));
    return s;
}

bool CHeaderSettings::Save() const {
    const std::string section = SectionOf("HEADER", GetUserID());
    const bool a = kq::IniSetString(section, "NOUNDERLINE", std::to_string(no_underline_));
    const bool b = kq::IniSetString(section, "NOBOLD", std::to_string(no_bold_));
    return a && b;
}

CFlySheetSettings CFlySheetSettings::Instance() {
    const std::string section = SectionOf("FLYSHEET", GetUserID());
    CFlySheetSettings s;
    s.offset_ = ReadShort(section, "OFFSET");
    s.width_ = ReadShort(section, "WIDTH");
    s.drop_ = ReadShort(section, "DROP");
    s.reg_no_text_type_ = ReadShort(section, "REGNOTEXTTYPE");
    s.main_text_type_ = ReadShort(section, "MAINTEXTTYPE");
    s.agent_text_type_ = ReadShort(section, "AGENTTEXTTYPE");
    return s;
}

bool CFlySheetSettings::Save() const {
    const std::string section = SectionOf("FLYSHEET", GetUserID());
    bool ok = true;
    const std::pair<const char*, std::int16_t> values[] = {
        {"OFFSET", offset_},
        {"WIDTH", width_},
        {"DROP", drop_},
        {"REGNOTEXTTYPE", reg_no_text_type_},
        {"MAINTEXTTYPE", main_text_type_},
        {"AGENTTEXTTYPE", agent_text_type_},
    };
    for (const auto& [key, value] : values) ok = kq::IniSetString(section, key, std::to_string(value)) && ok;
    return ok;
}
