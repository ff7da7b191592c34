// How a test checks an electronic return as the tax authority would, apart from the product: the text of its
// elements, its IRmark worked out again from the file, the return and envelope schemas (xmllint) and the business
// rules (xsltproc).
#pragma once

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace ctaxtest {

inline fs::path HmrcData() { return fs::path(CTAX_SOURCE_DIR) / "data" / "hmrc"; }

// The text of the first element of the local name, "(none)" when there is none.
inline std::string ElementText(const std::string& xml, const std::string& element) {
    const std::string open = "<" + element;
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after >= xml.size() || (xml[after] != '>' && xml[after] != ' ')) continue;  // a longer name
        const std::size_t from = xml.find('>', after);
        const std::size_t to = xml.find("</" + element + ">", from);
        if (from == std::string::npos || to == std::string::npos) break;
        return xml.substr(from + 1, to - from - 1);
    }
    return "(none)";
}

// The IRmark of a GovTalk message worked out here, apart from the product: the Body with its IRmark left out, in
// inclusive canonical form (libxml2), its SHA-1 in base64.
inline std::string IRmarkOf(const std::string& message) {
    xmlDoc* doc = xmlReadMemory(message.data(), static_cast<int>(message.size()), "m.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) return "(unreadable)";
    xmlXPathContext* ctx = xmlXPathNewContext(doc);
    xmlXPathObject* mark = xmlXPathEvalExpression(
        reinterpret_cast<const xmlChar*>("//*[local-name()='Body']//*[local-name()='IRmark']"), ctx);
    if (mark != nullptr && mark->nodesetval != nullptr)
        for (int i = 0; i < mark->nodesetval->nodeNr; ++i) {
            xmlNode* n = mark->nodesetval->nodeTab[i];
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
    xmlXPathFreeObject(mark);
    xmlXPathObject* body = xmlXPathEvalExpression(
        reinterpret_cast<const xmlChar*>("(//. | //@* | //namespace::*)[ancestor-or-self::*[local-name()='Body']]"),
        ctx);
    xmlChar* canonical = nullptr;
    const int size = body != nullptr ? xmlC14NDocDumpMemory(doc, body->nodesetval, XML_C14N_1_0, nullptr, 0, &canonical)
                                     : -1;
    std::string result = "(no canonical form)";
    if (size > 0) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(canonical, static_cast<std::size_t>(size), digest, &length, EVP_sha1(), nullptr);
        unsigned char text[64] = {};
        EVP_EncodeBlock(text, digest, static_cast<int>(length));
        result = reinterpret_cast<const char*>(text);
    }
    xmlFree(canonical);
    xmlXPathFreeObject(body);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return result;
}

// The error numbers of the tax authority's business rules the message breaks; `out` receives xsltproc's output.
inline std::multiset<std::string> BusinessRuleErrors(const fs::path& message, const fs::path& out, int* code) {
    *code = std::system(("xsltproc --nonet " + Q(HmrcData() / "rules" / "CT-2014-v1-993.xslt") + " " + Q(message) +
                         " >" + Q(out) + " 2>&1")
                            .c_str());
    std::multiset<std::string> numbers;
    const std::string text = Slurp(out);
    const std::string open = "<err:Number>";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t to = text.find('<', at + open.size());
        numbers.insert(text.substr(at + open.size(), to - at - open.size()));
    }
    return numbers;
}

// xmllint's verdict on the message: its IRenvelope against the return schema, then the message against the
// envelope schema. Empty when both pass; otherwise what xmllint said. `work` is a prefix for the files made.
inline std::string SchemaErrors(const fs::path& message, const std::string& work) {
    const std::string xml = Slurp(message);
    const std::size_t from = xml.find("<IRenvelope");
    const std::size_t to = xml.find("</IRenvelope>");
    if (from == std::string::npos || to == std::string::npos) return "no IRenvelope in the message";
    const fs::path body = work + "_body.xml";
    const fs::path log = work + "_lint.txt";
    const fs::path catalog = work + "_catalog.xml";
    std::ofstream(body) << "<?xml version=\"1.0\"?>\n" + xml.substr(from, to + 13 - from) + "\n";
    if (std::system(("xmllint --nonet --noout --schema " + Q(HmrcData() / "CT-2014-v1-993.xsd") + " " + Q(body) + " >" +
                     Q(log) + " 2>&1")
                        .c_str()) != 0)
        return Slurp(log);
    std::ofstream(catalog) << "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                              "<system systemId=\"http://www.w3.org/TR/2001/PR-xmldsig-core-20010820/"
                              "xmldsig-core-schema.xsd\" uri=\"file://" +
                                  (HmrcData() / "xmldsig-core-schema.xsd").string() + "\"/></catalog>\n";
    if (std::system(("XML_CATALOG_FILES=" + Q(catalog) + " xmllint --nonet --noout --schema " +
                     Q(HmrcData() / "envelope-v2-0-HMRC.xsd") + " " + Q(message) + " >" + Q(log) + " 2>&1")
                        .c_str()) != 0)
        return Slurp(log);
    return "";
}

// Keeps the agent's gateway credentials for the data folder `dir` in the configuration folder `config` (the
// configuration folder is pointed there for that one command, then set back as it was) and sends the folder's returns
// to the gateway's test service (GATEWAYTEST=1 in its KQ.INI), never a live filing. Empty when done, else why not.
inline std::string UseTestGateway(const fs::path& dir, const fs::path& config, const std::string& agent,
                                  const fs::path& password) {
    const char* was = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> before = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const Result set = Ctax("credentials set " + Q(dir) + " --agent " + agent + " --user DEMOAGENT <" + Q(password));
    if (before) ::setenv("XDG_CONFIG_HOME", before->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    if (set.code != 0) return "credentials set: " + set.err;
    std::string ini = Slurp(dir / "KQ.INI");
    const std::size_t section = ini.find("[CTAX]\n");
    if (section == std::string::npos) return "no [CTAX] section in KQ.INI:\n" + ini;
    if (ini.find("GATEWAYTEST=1\n") == std::string::npos) ini.insert(section + 7, "GATEWAYTEST=1\n");
    std::ofstream(dir / "KQ.INI", std::ios::trunc) << ini;
    return "";
}

// Points the configuration folder at one of the test's own beside `dir` and keeps the agent's gateway credentials
// there (`password` the text of the password file), once for the test (`kept`): the unattended returns made after it
// go to the gateway's test service. Its files are added to `written` for the test to remove.
inline void KeepTestGatewayCredentials(const fs::path& dir, std::vector<fs::path>& written, bool& kept,
                                       const std::string& agent, const std::string& password) {
    if (kept) return;
    const std::string config = dir.string() + "_config";
    written.push_back(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const fs::path file = dir.string() + "_password.txt";
    std::ofstream(file) << password;
    written.push_back(file);
    EXPECT_EQ(UseTestGateway(dir, config, agent, file), "");
    kept = true;
}

// Fails the test where the return schema or the envelope schema refuses the message, or where the business rules it
// breaks are other than `broken` (none unless given). The checks' files are named from `work` and added to `written`
// for the test to remove.
inline void ExpectFileable(const fs::path& message, const std::string& work, std::vector<fs::path>& written,
                           const std::multiset<std::string>& broken = {}) {
    for (const char* made : {"_body.xml", "_lint.txt", "_catalog.xml", "_rules.xml"}) written.push_back(work + made);
    EXPECT_EQ(SchemaErrors(message, work), "") << message;
    int code = 0;
    EXPECT_EQ(BusinessRuleErrors(message, work + "_rules.xml", &code), broken) << Slurp(work + "_rules.xml");
    EXPECT_EQ(code, 0) << Slurp(work + "_rules.xml");
}

// The return an unattended run (`ctax run ... --event 1005`) made, as the run `r` names it on its first line, checked
// as ExpectFileable checks it; "" (a failure said) when the run failed or named no file.
inline std::string FileableTestReturn(const Result& r, const std::string& work, std::vector<fs::path>& written) {
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    const fs::path message = r.out.substr(0, r.out.find('\n'));
    if (r.code != 0 || !fs::is_regular_file(message)) return "";
    ExpectFileable(message, work, written);
    return Slurp(message);
}

// A test on the imported demo practice whose returns go to the gateway's test service, with the demo agent's
// credentials kept in a configuration folder of the test's own (`config_`: the commands that file are given it).
class TestGatewayDemoTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ASSERT_EQ(UseTestGateway(dir_, config_, "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3",
                                 Write("password.txt", "Test-Gateway-4410\n")),
                  "");
    }
    fs::path config_;
};

}  // namespace ctaxtest
