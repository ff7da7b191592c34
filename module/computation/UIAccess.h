#pragma once
// The user-interface access object through which code that may run for a user or on behalf of another module
// reports completion, warns, or finishes a launched task; its warnings stay silent while a run is unattended.
// Beside it, the fixed warning boxes that several data-entry pages share.

#include <string>

#include "windows/windows.h"

namespace Orba::Tax {

class IWrapUIAccess {
public:
    virtual void StartProgress(const char* text, bool flag) = 0;
    virtual void EndProgress(const char* text, bool flag) = 0;
    virtual void EndLaunchedTask(HWND window, bool close) = 0;
    // "Re-calculation complete": shown in unattended runs too (the unattended agent answers it with its default).
    virtual void ShowPoolsRecalculated() = 0;
    virtual void ShowAssetsRecalculated() = 0;
    // The "Exchange Rate" box when the current CTAP has no exchange rate; nothing in an unattended run.
    virtual void WarnMissingExchangeRates(long period) = 0;
    // The practice-management task errors; nothing in an unattended run.
    virtual void ShowPracticeManagementTaskErrors() = 0;
    virtual ~IWrapUIAccess() = default;
};

// The implementation the module hands out.
class CWrapUIAccessWithDialogs : public IWrapUIAccess {
public:
    void StartProgress(const char* text, bool flag) override;
    void EndProgress(const char* text, bool flag) override;
    void EndLaunchedTask(HWND window, bool close) override;
    void ShowPoolsRecalculated() override;
    void ShowAssetsRecalculated() override;
    void WarnMissingExchangeRates(long period) override;
    void ShowPracticeManagementTaskErrors() override;
    virtual bool HasDialogs() { return true; }
};

// A silent implementation for other code (the module does not create it).
class CWrapUIAccessTestWithoutDialogs : public IWrapUIAccess {
public:
    void StartProgress(const char* text, bool flag) override;
    void EndProgress(const char* text, bool flag) override;
    void EndLaunchedTask(HWND window, bool close) override;
    void ShowPoolsRecalculated() override {}
    void ShowAssetsRecalculated() override {}
    void WarnMissingExchangeRates(long) override {}
    void ShowPracticeManagementTaskErrors() override {}
};

class CWrapUIAccessFactory {
public:
    virtual ~CWrapUIAccessFactory() = default;
};

}  // namespace Orba::Tax

// The session's access object, created on first use (never null).
Orba::Tax::IWrapUIAccess* GetWrapUIAccess();
// Hands out another access object instead (tests); null gives the module's own back. Answers the previous one.
Orba::Tax::IWrapUIAccess* SetWrapUIAccess(Orba::Tax::IWrapUIAccess* access);

// The fixed warning boxes of the data-entry pages.
class CTaxWarningMessages {
public:
    void ShowNITradingActivityRequired();
    void ShowNIProfitsExceedChargeable();
    void ShowRingFenceProfitsExceedChargeable();
    void ShowRingFenceAndNIProfitsExceedChargeable();
    void ShowNIGroupReliefReminder();
    // ask: a Continue/Cancel prompt; true unless the person chose Continue. Without ask a message box; false.
    bool ConfirmNIDataCannotBeFiled(bool ask);
    void ShowMultipleTradeDatesInvalid();
    void ShowFYATaxCreditWarning(double a, double b, double c, double d);
};
