// Textures made from image files, one per full path, held by the cache until removed.
#pragma once

#include <map>
#include <string>

#include "cocos/base/Ref.h"

namespace cocos2d {

class Texture2D;

class TextureCache : public Ref {
public:
    ~TextureCache() override;

    // The texture of the file found for `filepath` through FileUtils, made on first use. Null
    // when no file is found or it does not decode. The cache keeps the reference.
    Texture2D* addImage(const std::string& filepath);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeAllTextures();

private:
    std::map<std::string, Texture2D*> _textures;
};

// Re-creates textures after their GL context is lost. Textures of the sticker renderer live in
// the effects engine's share group, which outlives every renderer context, so a renderer that
// is re-created finds all of them intact and there is nothing to reload.
class VolatileTextureMgr {
public:
    static void reloadAllTextures() {}
};

}  // namespace cocos2d
