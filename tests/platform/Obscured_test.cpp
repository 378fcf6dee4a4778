// The scrambled number: it reads back what was written, at the ends of its range and through
// copies, and its memory does not hold the plain value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/Obscured.h"

using platform::Obscured;

TEST(Obscured, ReadsBackWhatWasWrittenButDoesNotHoldItPlain) {
    for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{6}, INT64_MAX, INT64_MIN}) {
        Obscured<int64_t> n = v;
        EXPECT_EQ(static_cast<int64_t>(n), v);
        Obscured<int64_t> copy = n;
        EXPECT_EQ(static_cast<int64_t>(copy), v);
        copy = Obscured<int64_t>(v + 0);
        EXPECT_EQ(copy.Get(), v);
    }
    // Two numbers holding the same value look different in memory, and neither shows it.
    Obscured<int64_t> a = 123456789, b = 123456789;
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    const int64_t plain = 123456789;
    for (const Obscured<int64_t>* n : {&a, &b}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(n);
        bool found = false;
        for (size_t at = 0; at + sizeof plain <= sizeof *n; ++at)
            found = found || std::memcmp(bytes + at, &plain, sizeof plain) == 0;
        EXPECT_FALSE(found);
    }
}
