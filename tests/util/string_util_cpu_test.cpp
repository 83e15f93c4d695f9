/*
 * Pins down the edge cases of joinStrings, endsWith and startsWith with small literal inputs,
 * mainly empty strings and affixes longer than the text.
 */
#include <gtest/gtest.h>

#include "util/StringUtil.h"

namespace {

TEST(StringUtil, JoinStrings) {
    EXPECT_EQ(lumo::joinStrings({"a", "b", "c"}, "-"), "a-b-c");
    EXPECT_EQ(lumo::joinStrings({"only"}, "-"), "only");
    EXPECT_EQ(lumo::joinStrings({}, "-"), "");
    // Empty items still count: two of them give one separator, while an empty list gives none.
    EXPECT_EQ(lumo::joinStrings({"", ""}, ", "), ", ");
    EXPECT_EQ(lumo::joinStrings({"a", "b"}, ""), "ab");
}

TEST(StringUtil, EndsWithAndStartsWith) {
    struct Case {
        const char* s;
        const char* affix;
        bool ends, starts;
    };
    // An empty affix matches any text, itself included, but a non-empty affix does not match empty
    // text.
    const Case cases[] = {
        {"lut/warm.png", ".png", true, false},
        {"png", ".png", false, false},  // shorter than the suffix
        {"warm.PNG", ".png", false, false},  // case-sensitive
        {".png", ".png", true, true},
        {"", "", true, true},
        {"abc", "", true, true},
        {"", "a", false, false},
        {"FaceDetection.bundle", "Face", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumo::endsWith(c.s, c.affix), c.ends) << c.s << " / " << c.affix;
        EXPECT_EQ(lumo::startsWith(c.s, c.affix), c.starts) << c.s << " / " << c.affix;
    }
}

}  // namespace
