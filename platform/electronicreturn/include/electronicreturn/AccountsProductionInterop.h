// The accounts-production interop library: the accounts production keeps its iXBRL files in a stored form that
// only it can read; Decrypt turns such a file into plain iXBRL in place so that it can be read or copied, and
// Encrypt puts a file it decrypted back into its stored form. A file that is not in the stored form (an external
// file, a copy) is left as it is by both. Every call is noted in a journal that tests read.
#pragma once

#include <string>
#include <vector>

// True when the file is plain afterwards (it was plain, or it was decrypted); false when it cannot be read or
// written.
bool Decrypt(const char* file);
// True when the file is in the state it had before Decrypt (stored again, or never stored).
bool Encrypt(const char* file);

// ---- For the accounts production's own use and for tests ----
// Writes the file's plain content back in the stored form (as the accounts production keeps its copies).
bool StoreAsAccountsProductionFile(const std::string& file);
// Whether the file is in the stored form.
bool IsAccountsProductionStoredFile(const std::string& file);
// The calls made so far: "Decrypt <file>" and "Encrypt <file>", in order.
std::vector<std::string> AccountsProductionCalls();
void ClearAccountsProductionCalls();
