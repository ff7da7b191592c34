#pragma once
// The iXBRL interop library's calls as the electronic filing makes them: each call finds the library and its export
// by name in the linked-library registry and calls it; a library or export that is not there reads as an empty
// text or false, without a message. And the accounts-production bracket: an accounts file is opened (Decrypt)
// while it is read or copied and closed (Encrypt) on every way out, the library released after.

#include <string>

#include "electronicreturn/XbrlDocumentFacts.h"
#include "windows/windows.h"

namespace ixbrl {

bool SanityCheck(const std::string& file, const std::string& pattern, std::string* error);
std::string Taxonomy(const std::string& file);
std::string TagValue(const std::string& file, const std::string& element);
std::string TagValueForInstant(const std::string& file, const std::string& element, long date);
std::string TagValueForPeriod(const std::string& file, const std::string& element, long from, long to);
bool TagPresent(const std::string& file, const std::string& element);
std::string MetaTagContent(const std::string& file, const std::string& name);
bool CompValidation(const std::string& file, XBRL_COMP_VALIDATION_PARAMS* params);

// Decrypt or Encrypt of the accounts-production library on the file, when the handle and the export exist.
void DecryptAccountsFile(HMODULE library, const std::string& file);
void EncryptAccountsFile(HMODULE library, const std::string& file);

// Loads the accounts-production library and decrypts the file; the destructor encrypts it and releases the library,
// whichever way the scope is left.
class AccountsFileBracket {
public:
    explicit AccountsFileBracket(std::string file, const char* library = nullptr);
    ~AccountsFileBracket();
    AccountsFileBracket(const AccountsFileBracket&) = delete;
    AccountsFileBracket& operator=(const AccountsFileBracket&) = delete;

private:
    std::string file_;
    HMODULE library_ = nullptr;
};

}  // namespace ixbrl
