/*
 * Shares one texture per real file path and owns a reference to each until it is removed. The
 * pointers handed out are borrowed: a caller that needs a texture beyond its removal must hold its
 * own reference.
 */
#include "cocos/renderer/TextureCache.h"

#include "cocos/platform/FileUtils.h"
#include "cocos/platform/Image.h"
#include "cocos/renderer/Texture2D.h"

namespace cocos2d {

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& filepath) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filepath);
    if (fullPath.empty()) return nullptr;
    // The key is the real path, so different names and links that lead to one file share its
    // texture.
    if (Texture2D* cached = getTextureForKey(fullPath)) return cached;
    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            // The reference from new passes to the cache. Failures are not stored, so the next
            // call tries again.
            _textures[fullPath] = texture;
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = _textures.find(key);
    // A key that is already a stored full path is answered without a file lookup.
    if (found != _textures.end()) return found->second;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
    found = fullPath.empty() ? _textures.end() : _textures.find(fullPath);
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second != texture) continue;
        _textures.erase(it);
        texture->release();
        return;
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> textures;
    // The map is emptied before the releases, so it never holds a pointer already given up.
    textures.swap(_textures);
    for (auto& entry : textures) entry.second->release();
}

}  // namespace cocos2d
