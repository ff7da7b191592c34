#include "computation/UIAccess.h"

namespace {
class WrapUIAccess : public Orba::Tax::IWrapUIAccess {
public:
    void ShowPracticeManagementTaskErrors() override {}
};
}  // namespace

Orba::Tax::IWrapUIAccess* GetWrapUIAccess() {
    static WrapUIAccess access;
    return &access;
}
