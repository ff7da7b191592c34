// The IRmark of a GovTalk message: the base64 of the SHA-1 of the message's Body in inclusive canonical form
// (the namespaces in scope of the Body included), with the Body's IRmark element left out.
#pragma once

#include <string>

namespace electronicreturn {

// The IRmark of the message; false (with the reason in `error`) when the message cannot be read or has no Body.
// The message is read without a DTD, external entities or network access.
[[nodiscard]] bool ComputeIRmark(const std::string& message, std::string* irmark, std::string* error);
// The canonical form of the message's Body without its IRmark, as hashed; false as above.
[[nodiscard]] bool CanonicalBody(const std::string& message, std::string* canonical, std::string* error);
// The base64 of the SHA-1 of the bytes.
std::string Sha1Base64(const std::string& bytes);
// The base64 of the bytes (no line breaks).
std::string Base64(const std::string& bytes);

}  // namespace electronicreturn
