// A library opened on first use: its functions are found, and what cannot be had is an
// error that names it, not a crash.
#include <gtest/gtest.h>

#include <cmath>

#include "model/lazy_library.h"

TEST(LazyLibrary, FindsFunctionsAndNamesWhatIsMissing) {
    model::LazyLibrary libm("libm.so.6");
    const auto cosine = libm.function<double(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    try {
        libm.symbol("no_such_function_here");
        FAIL() << "a missing function was found";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_function_here"), std::string::npos) << e.what();
    }
    model::LazyLibrary missing("libno-such-library.so.9");
    for (int attempt = 0; attempt < 2; ++attempt) {  // and the next use tries again
        try {
            missing.symbol("f");
            FAIL() << "a missing library was opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("libno-such-library.so.9"), std::string::npos) << e.what();
        }
    }
}
