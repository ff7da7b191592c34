/*
 * Sets the posting currency code and works out the average exchange rate that the two conversion
 * notes print. The notes calculate nothing: they read g_AverageExchangeRate and g_PostingCurrency
 * as last set, so SetupPostingCurrency and GetAverageExchangeRate have to run for the loaded
 * client before either note is built. Until an average has been found, the rate prints as 1.0000.
 */
#include "records/client/FunctionalCurrency.h"

#include <cstdio>

#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"

double g_AverageExchangeRate = 1.0;

namespace {
std::string Fixed4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}
}  // namespace

void SetupPostingCurrency(std::int32_t postingEntry) {
    // Room for three letters and the terminator; entry 0 makes no lookup, so the code stays GBP.
    char code[4] = "GBP";
    if (postingEntry != 0) {
        int index = 0;
        CAccountTotalDataAccess::GetPostingAccountCurrencyIndex(static_cast<std::uint32_t>(postingEntry), &index, code,
                                                                sizeof code);
    }
    g_PostingCurrency = code;
}

std::string GetPostingCurrencyCode() { return g_PostingCurrency; }

double GetAverageExchangeRate() {
    double sum = 0.0;
    int count = 0;
    if (CAccountTotalHelper::GetPostingCurrency() != 0 && g_CTaxCurrency.account_period != nullptr) {
        const int n = g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs();
        for (int ctap = 1; ctap <= n; ++ctap) {
            const double rate = CTaxBusinessObjectBroker::GetExchangeRate(g_CTaxCurrency.client_ref,
                                                                          g_CTaxCurrency.period_id,
                                                                          static_cast<std::uint32_t>(ctap))
                                    .GetExchangeRate();
            // A rate of zero or less enters neither the sum nor the count, so a CTAP without a
            // rate does not pull the average down: 1.2, 0 and 1.4 give 2.6 / 2 = 1.3.
            if (kqdoubcmp(rate, 0.0) > 0) {
                sum += rate;
                ++count;
            }
        }
    }
    double average = count > 0 ? sum / count : 0.0;
    if (kqdoubcmp(average, 0.0) == 0) average = 1.0;
    // Stored on every call, the 1.0 fallback included, so the notes do not go on printing the rate
    // of a client loaded earlier.
    g_AverageExchangeRate = average;
    return average;
}

std::string GetScreenCurrencyConversionNote() {
    return "NOTE: Figures within this screen have been converted using the value of 1.0000 GBP = " +
           Fixed4(g_AverageExchangeRate) + " " + GetPostingCurrencyCode() + ".";
}

std::string GetReportCurrencyConversionNote(const std::string& subject) {
    return "Note: " + subject +
           " within this report have been converted using an Average Exchange Rate of all the Corporation Tax "
           "Accounting Period at the rate of 1.0000 GBP = " +
           Fixed4(g_AverageExchangeRate) + " " + GetPostingCurrencyCode() + ".";
}
