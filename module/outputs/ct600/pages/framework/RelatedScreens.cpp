/*
 * Keeps one process-wide opener in a function-local static, created empty on first use, which
 * registration swaps out and opening calls through.
 */
#include "outputs/ct600/pages/framework/RelatedScreens.h"

#include <utility>

namespace {

RelatedScreenOpener& Opener() {
    static RelatedScreenOpener opener;
    return opener;
}

}  // namespace

RelatedScreenOpener SetRelatedScreenOpener(RelatedScreenOpener opener) {
    return std::exchange(Opener(), std::move(opener));
}

long OpenRelatedScreen(const std::string& launcher, const std::vector<long>& args) {
    return Opener() ? Opener()(launcher, args) : 0;
}
