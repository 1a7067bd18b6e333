#include "core/SuiteText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

// The pockets' text is what "%.2lld" prints: at least two digits, the sign
// before the zeros.
TEST(SuiteText, TwoDigitsPrintsAsAtLeastTwoDigitsWithTheSignFirst) {
    struct Case {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "00"},
        {5, "05"},
        {22, "22"},
        {123, "123"},
        {-1, "-01"},
        {-42, "-42"},
        {-100, "-100"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suitetext::twoDigits(c.value), c.text) << c.value;
    }
}
