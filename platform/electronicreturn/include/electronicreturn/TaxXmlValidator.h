// The check of a generated return's XML against the published schemas: the GovTalk envelope, and for a CT-2014
// return the IRenvelope in its Body against the CT600 schema. Nothing is fetched: the envelope's import of the XML
// signature schema is resolved through an XML catalog to the local copy, and every other network address, DTD and
// external entity is refused.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ReturnValidationMessage {
    std::string text;
    int line = 0;
};

class TaxXmlValidator {
public:
    using ReportCallback = std::function<void(const std::vector<ReturnValidationMessage>&)>;
    // `schemaFolder` holds envelope-v2-0-HMRC.xsd, CT-2014-v1-993.xsd (or CT600.xsd) and xmldsig-core-schema.xsd.
    TaxXmlValidator(int returnType, ReportCallback report, std::string schemaFolder);
    // True when the XML validates. When it does not, the report callback is given the messages and
    // `reportShown` is set.
    [[nodiscard]] bool ValidateXML(const std::string& xml, bool* reportShown);
    // Whether the last check validated the CT-2014 body too (false for an earlier return, envelope alone).
    bool CheckedReturnBody() const { return checked_body_; }

    // Test switch: the schemas are treated as missing, as when the validator's library is not installed.
    static void SimulateMissingLibrary(bool missing);

private:
    int return_type_;
    ReportCallback report_;
    std::string folder_;
    bool checked_body_ = false;
};
