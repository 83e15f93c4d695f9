#include "util/JsonUtil.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace lumo {

namespace {

// Refuses, as the parse goes, the first array or object that opens deeper than the limit.
struct DepthCheck : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthCheck> {
    int depth = 0;
    bool StartObject() { return ++depth <= kMaxJsonDepth; }
    bool EndObject(rapidjson::SizeType) { return --depth >= 0; }
    bool StartArray() { return ++depth <= kMaxJsonDepth; }
    bool EndArray(rapidjson::SizeType) { return --depth >= 0; }
};

}  // namespace

bool parseJson(const char* text, size_t length, rapidjson::Document* document) {
    document->SetNull();
    if (!text) return false;
    // The depth is checked on a pass of its own, so no deep document is ever built: freeing one
    // recurses as deep as it nests.
    rapidjson::MemoryStream bytes(text, length);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    DepthCheck check;
    rapidjson::Reader reader;
    if (reader.Parse<rapidjson::kParseIterativeFlag>(stream, check).IsError()) return false;
    document->Parse<rapidjson::kParseIterativeFlag>(text, length);
    if (!document->HasParseError()) return true;
    document->SetNull();
    return false;
}

}  // namespace lumo
