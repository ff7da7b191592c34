#pragma once
// The tax reference of test submissions: with [CTAX] GATEWAYTEST=1 in KQ.INI, [CTAX] XML_UTR replaces the filed
// tax reference (the tagged computation's "TaxReference" fact and the electronic return's).

#include <string>

// XML_UTR when GATEWAYTEST is "1" and XML_UTR is ten digits; empty otherwise (KQ.INI missing, the switch off, the
// key empty). Both keys are read into bounded buffers (3 and 12 bytes, terminated). An XML_UTR that is not ten
// digits is ignored and logged; a replacement is logged.
std::string GatewayTestTaxReference();
