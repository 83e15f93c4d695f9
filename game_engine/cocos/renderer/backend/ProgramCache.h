// The engine's built-in programs, compiled the first time each is asked for (so nothing touches
// GL before the first draw).
#pragma once

#include <map>

#include "cocos/base/Ref.h"

namespace cocos2d {
namespace backend {

class ProgramGL;

enum class ProgramType {
    POSITION_TEXTURE_COLOR,  // sprites
    ETC1,                    // sprites whose alpha comes from a second texture
    PLAIN_SPRITE,            // sprites in blend mode 0 (BlendShaderSources.h)
    SCREEN_SPRITE,           // sprites in blend mode 6 that GL's blending screens (BlendShaderSources.h)
};

class ProgramCache : public Ref {
public:
    static ProgramCache* getInstance();
    // Drops the cache and its references to the programs (states that use one keep it alive).
    static void destroyInstance();

    // Null when the program does not build.
    ProgramGL* getBuiltinProgram(ProgramType type);

private:
    ProgramCache() = default;
    ~ProgramCache() override;
    std::map<ProgramType, ProgramGL*> _cachedPrograms;
};

}  // namespace backend
}  // namespace cocos2d
