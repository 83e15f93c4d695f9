// A sprite that always faces the camera. The engine's camera looks straight at the xy plane, so
// facing it means keeping only the billboard's own rotation: the rotations of its ancestors do
// not turn it, while their translation and scale still place and size it. In both modes the
// billboard stays upright on screen.
#pragma once

#include <string>

#include "cocos/2d/Sprite.h"

namespace cocos2d {

class Texture2D;

class BillBoard : public Sprite {
public:
    enum class Mode {
        VIEW_POINT_ORIENTED = 0,  // faces the camera's position
        VIEW_PLANE_ORIENTED = 1,  // faces the camera's view plane
    };

    // Each returns an autoreleased billboard, or null when the file gives no texture.
    static BillBoard* create(Mode mode = Mode::VIEW_POINT_ORIENTED);
    static BillBoard* create(const std::string& filename, Mode mode = Mode::VIEW_POINT_ORIENTED);
    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::VIEW_POINT_ORIENTED);

    void setMode(Mode mode) { _mode = mode; }
    Mode getMode() const { return _mode; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    Mode _mode = Mode::VIEW_POINT_ORIENTED;
};

}  // namespace cocos2d
