// Configuration JSON from outside: nesting up to the limit is read, deeper nesting and text that
// is not JSON are refused, and a file of millions of nested arrays is refused without exhausting
// the stack.
#include <gtest/gtest.h>

#include <string>

#include "util/JsonUtil.h"

namespace {

// An object whose member "x" holds `arrays` nested arrays (`arrays` + 1 levels in all).
std::string nestedArrays(int arrays) {
    return R"({"x":)" + std::string(static_cast<size_t>(arrays), '[') + std::string(static_cast<size_t>(arrays), ']') +
           "}";
}

std::string nestedObjects(int objects) {
    std::string text;
    for (int i = 0; i < objects; ++i) text += R"({"o":)";
    text += "1";
    return text + std::string(static_cast<size_t>(objects), '}');
}

TEST(JsonUtil, NestingUpToTheLimitIsReadDeeperIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
    };
    const Case cases[] = {
        {"arrays at the limit", nestedArrays(lumo::kMaxJsonDepth - 1), true},
        {"arrays one deeper", nestedArrays(lumo::kMaxJsonDepth), false},
        {"objects at the limit", nestedObjects(lumo::kMaxJsonDepth), true},
        {"objects one deeper", nestedObjects(lumo::kMaxJsonDepth + 1), false},
        {"deep nesting in a later member", R"({"a":1,"b":)" + nestedArrays(200) + "}", false},
        {"ten million brackets", std::string(5000000, '[') + std::string(5000000, ']'), false},
        {"unclosed brackets", std::string(5000000, '['), false},
        {"a plain value", "42", true},
        {"not JSON", R"({"a":)", false},
        {"empty text", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document document;
        document.SetObject();
        EXPECT_EQ(lumo::parseJson(c.text.data(), c.text.size(), &document), c.parsed);
        if (!c.parsed) {
            EXPECT_TRUE(document.IsNull());
        }
    }
}

TEST(JsonUtil, ReadsOnlyTheGivenLength) {
    const char text[] = R"({"a":1}garbage)";
    rapidjson::Document document;
    ASSERT_TRUE(lumo::parseJson(text, 7, &document));
    EXPECT_EQ(document["a"].GetInt(), 1);
    EXPECT_FALSE(lumo::parseJson(nullptr, 0, &document));
}

}  // namespace
