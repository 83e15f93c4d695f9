/*
 * Builds the built-in sprite programs on demand and keeps one of each type. They share one vertex
 * shader and differ in the fragment text picked by type. The cache holds the reference, so a
 * caller that keeps a program must retain it.
 */
#include "cocos/renderer/backend/ProgramCache.h"

#include "cocos/renderer/backend/ProgramGL.h"
#include "cocos/renderer/backend/ShaderSources.h"
#include "game_engine_changes/BlendShaderSources.h"

namespace cocos2d {
namespace backend {

namespace {
ProgramCache* s_programCache = nullptr;
}

ProgramCache* ProgramCache::getInstance() {
    if (!s_programCache) {
        // getBuiltinProgram reads the fragment pointers when it compiles, so the blend versions
        // must be in place before the first program is built.
        buildBlendShaderSources();
        s_programCache = new ProgramCache();
    }
    return s_programCache;
}

void ProgramCache::destroyInstance() {
    ProgramCache* cache = s_programCache;
    s_programCache = nullptr;
    if (cache) cache->release();
}

ProgramCache::~ProgramCache() {
    for (auto& entry : _cachedPrograms)
        if (entry.second) entry.second->release();
}

ProgramGL* ProgramCache::getBuiltinProgram(ProgramType type) {
    auto found = _cachedPrograms.find(type);
    if (found != _cachedPrograms.end()) return found->second;
    const char* fragment = type == ProgramType::ETC1            ? etc1_frag
                           : type == ProgramType::PLAIN_SPRITE  ? kPlainSpriteFragment
                           : type == ProgramType::SCREEN_SPRITE ? kScreenSpriteFragment
                                                                 : positionTextureColor_frag;
    auto* program = new ProgramGL(positionTextureColor_vert, fragment);
    if (!program->isValid()) {
        program->release();
        program = nullptr;
    }
    // A failed build is stored as null, so it is compiled and logged once and later calls return
    // null straight away.
    _cachedPrograms[type] = program;
    return program;
}

}  // namespace backend
}  // namespace cocos2d
