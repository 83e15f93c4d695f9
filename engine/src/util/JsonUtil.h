// JSON of configuration files, which come from outside (model and resource directories, model
// bundles, stickers): parsed without recursion and refused beyond a fixed nesting depth, so a
// hostile file can exhaust the stack neither in the parser nor when the document is freed.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>

namespace lumo {

// Deeper than any configuration of this system nests.
constexpr int kMaxJsonDepth = 64;

// Fills `document` from `length` bytes of `text`. False, with the document null, for text that
// is not JSON or nests arrays and objects deeper than kMaxJsonDepth.
bool parseJson(const char* text, size_t length, rapidjson::Document* document);

}  // namespace lumo
