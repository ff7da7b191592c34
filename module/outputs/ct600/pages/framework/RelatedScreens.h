#pragma once
// How a page opens the screens its buttons lead to (the losses module, the group relief options, the capital
// allowance claims...): by the launcher's name and arguments, through the opener the module's shell registers.
// Without one (a page run on its own, as in tests) nothing opens and 0 is answered.

#include <functional>
#include <string>
#include <vector>

using RelatedScreenOpener = std::function<long(const std::string& launcher, const std::vector<long>& args)>;

// Registers the opener; answers the one registered before.
RelatedScreenOpener SetRelatedScreenOpener(RelatedScreenOpener opener);
// Opens the screen; its launcher's answer, 0 when nothing is registered.
long OpenRelatedScreen(const std::string& launcher, const std::vector<long>& args);
