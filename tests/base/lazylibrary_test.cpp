// Libraries loaded on their first call: found once, and a missing library or call answered with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/lazylibrary.h"

namespace {

struct MathCalls {
    double (*cos)(double) = nullptr;
    double (*missing)(double) = nullptr;
};

TEST(LazyLibraryTest, ALibraryIsLoadedOnceAndItsCallsFound) {
    std::string why;
    void* library = kq::LoadLibraryOnce("libm.so.6", &why);
    ASSERT_NE(library, nullptr) << why;
    EXPECT_EQ(kq::LoadLibraryOnce("libm.so.6", nullptr), library);
    kq::LoadedCalls<MathCalls> loaded;
    loaded.calls.cos = reinterpret_cast<double (*)(double)>(kq::LibrarySymbol(library, "cos", &loaded.why));
    const MathCalls* calls = loaded.Get(&why);
    ASSERT_NE(calls, nullptr);
    EXPECT_DOUBLE_EQ(calls->cos(0.0), 1.0);
}

TEST(LazyLibraryTest, AMissingLibraryOrCallIsAnsweredWithItsReason) {
    std::string why;
    EXPECT_EQ(kq::LoadLibraryOnce("libctax-no-such-library.so.1", &why), nullptr);
    EXPECT_NE(why.find("libctax-no-such-library.so.1"), std::string::npos) << why;
    // Asked again: the same answer, remembered.
    std::string again;
    EXPECT_EQ(kq::LoadLibraryOnce("libctax-no-such-library.so.1", &again), nullptr);
    EXPECT_EQ(again, why);

    kq::LoadedCalls<MathCalls> loaded;
    void* library = kq::LoadLibraryOnce("libm.so.6", nullptr);
    loaded.calls.missing =
        reinterpret_cast<double (*)(double)>(kq::LibrarySymbol(library, "ctax_no_such_call", &loaded.why));
    EXPECT_EQ(loaded.calls.missing, nullptr);
    std::string reason;
    EXPECT_EQ(loaded.Get(&reason), nullptr);
    EXPECT_NE(reason.find("ctax_no_such_call"), std::string::npos) << reason;
    EXPECT_EQ(loaded.Get(nullptr), nullptr);
}

}  // namespace
