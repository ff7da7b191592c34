/*
 * Reads two settings from KQ.INI and returns either a checked ten-digit replacement or an empty
 * string, which tells the caller to keep its own tax reference.
 */
#include "outputs/tagged/dimensional/GatewayTestReference.h"

#include <cctype>

#include "bustax/ctaxlog.h"
#include "recordstore/kqini.h"

std::string GatewayTestTaxReference() {
    char path[261] = {};
    if (kqcomini_path(path, static_cast<int>(sizeof path)) != 0) return {};
    KQ_INI* ini = kq_iniopen(path);
    if (ini == nullptr) return {};
    char gateway[3] = {};
    kq_iniread(ini, "CTAX", "GATEWAYTEST", "0", gateway, static_cast<int>(sizeof gateway));
    std::string reference;
    if (gateway[0] == '1') {
        char utr[12] = {};
        kq_iniread(ini, "CTAX", "XML_UTR", nullptr, utr, static_cast<int>(sizeof utr));
        // Twelve bytes hold eleven characters, one more than a valid reference, so an overlong
        // value fails the length test instead of being cut to ten digits that pass.
        utr[sizeof utr - 1] = '\0';
        reference = utr;
    }
    kq_iniclose(ini);
    if (reference.empty()) return {};
    bool tenDigits = reference.size() == 10;
    // The cast matters because isdigit is undefined for a negative char.
    for (char c : reference) tenDigits = tenDigits && std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!tenDigits) {
        CTaxLog::Write("GATEWAYTEST: XML_UTR \"%s\" is not a ten-digit tax reference and is ignored\n", reference.c_str());
        return {};
    }
    CTaxLog::Write("GATEWAYTEST: the tax reference is replaced by XML_UTR %s\n", reference.c_str());
    return reference;
}
