// Reading the tax authority's XML schemas: the enumerations a return page offers, in schema order, and the
// installation of the CT600 schema files into the suite's folder.
//
// A schema is parsed once when the object is made (libxml2, no network access, no DTD, no entity expansion); a file
// that is missing, unreadable or not well-formed leaves the object not loaded, and every list it gives is empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The CT600 schema's place under the suite's folder (the configuration record's first text), as the suite names it.
inline constexpr const char* kCT600SchemaRelativePath = "Tax Files\\Return Files\\CT600.xsd";

class XSDSearch {
public:
    // The schema file at `fileName`; a "\" in the name is taken as a folder separator.
    explicit XSDSearch(const std::string& fileName);
    // The schema file at `relativePath` (a "\" read as a folder separator) under `folder`.
    XSDSearch(const std::string& folder, const std::string& relativePath);
    ~XSDSearch();
    XSDSearch(const XSDSearch&) = delete;
    XSDSearch& operator=(const XSDSearch&) = delete;

    // True when the file was read and parsed.
    bool isLoaded() const { return loaded_; }
    const std::string& FileName() const { return file_; }

    // The enumeration of the element or named simple type called `name` (the first such declaration in the
    // schema), in schema order: with `documentation` each item's documentation text (its value when it has none),
    // otherwise each item's value. Empty when the schema is not loaded or names no such enumeration.
    std::vector<std::string> GetXSDEnumerationItemList(const std::string& name, bool documentation) const;

private:
    struct Document;
    std::string file_;
    std::unique_ptr<Document> doc_;
    bool loaded_ = false;
};

// The path of a file under the suite's folder: `relativePath` with "\" taken as a folder separator, joined to
// `folder` (the relative path alone when the folder is empty).
std::string JoinSuitePath(const std::string& folder, const std::string& relativePath);

// Installs the CT600 schema files of `sourceDir` (CT-2014-v1-993.xsd, envelope-v2-0-HMRC.xsd,
// xmldsig-core-schema.xsd) under `suiteFolder`: the return schema as "Tax Files/Return Files/CT600.xsd" and under its
// published name beside it, the other two beside it under their own names. Each file is written whole and then put in place. False with the reason when
// a source file cannot be read or a file cannot be written.
[[nodiscard]] bool InstallCT600Schemas(const std::string& sourceDir, const std::string& suiteFolder,
                                       std::string* error);
