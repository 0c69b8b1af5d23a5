#include "platform/text/versions.h"

#include <gtest/gtest.h>

TEST(Versions, CompareNumberByNumber) {
    struct Cas {
        const char *a, *b;
        int attendu;
    };
    const Cas cas[] = {
        {"1.10.0", "1.9.0", 1},           // as text, 1.10.0 would rank below 1.9.0
        {"1.9.0", "1.10.0", -1},
        {"1.2.0", "1.2.0", 0},
        {"1.6", "1.6.0", 0},               // missing parts are 0
        {"1.5", "1.6.0", -1},
        {"10.11.19-MariaDB", "5.7", 1},    // only the leading numbers count
        {"10.11.6-MariaDB", "10.11", 1},
        {"5.0.51a", "5.0", 1},
        {"?.?.?", "0.0.1", -1},            // no version information is below every version
        {" 2.0 ", "2", 0},
    };
    for (const Cas& c : cas) EXPECT_EQ(qor::ComparerVersions(c.a, c.b), c.attendu) << c.a << " " << c.b;
}
