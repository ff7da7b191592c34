#pragma once
// The user-interface access object through which the computation and the shell show messages; silent while a
// run is unattended. In this build it shows the practice-management task errors only, of which there are none.

namespace Orba::Tax {
class IWrapUIAccess {
public:
    virtual ~IWrapUIAccess() = default;
    // Shows the errors the practice-management tasks left for the client; none are kept in this build.
    virtual void ShowPracticeManagementTaskErrors() = 0;
};
}  // namespace Orba::Tax

// The session's access object (never null).
Orba::Tax::IWrapUIAccess* GetWrapUIAccess();
