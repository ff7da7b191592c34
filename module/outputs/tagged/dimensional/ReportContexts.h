#pragma once
// Names and members of the contexts of the dimensional tagged computation.

#include <cstdint>
#include <string>

#include "outputs/tagged/dimensional/ContextSet.h"

// The member, dimension and entity-name suffix of a qualifier code.
struct QualifierMember {
    ContextQualifier code;
    const char* member;
    const char* dimension;
    const char* suffix;
};
// Null for a code without a member (0).
const QualifierMember* FindQualifierMember(ContextQualifier code);

// The name followed by the entity-name suffix of each code of the list, in order.
std::string AppendQualifierSuffixes(const std::string& name, const QualifierList& qualifiers);

// The asset-type member of a chargeable gain's asset type; "OtherAssetTypeDefault" for a code without one.
std::string GetAssetTypeMember(std::int32_t assetType);

// A keyed text made fit for a context name: letters, digits, "-" and "." stay; every other byte, "_" among them,
// becomes "_" and its two hex digits, so that two different texts never give one name.
std::string AsContextNamePart(const std::string& text);
