#include "cocos/3d/BillBoard.h"

#include <cmath>

namespace cocos2d {

namespace {

template <typename Init>
BillBoard* makeBillBoard(BillBoard::Mode mode, Init init) {
    BillBoard* billboard = new BillBoard();
    if (!init(billboard)) {
        billboard->release();
        return nullptr;
    }
    billboard->setMode(mode);
    billboard->autorelease();
    return billboard;
}

}  // namespace

BillBoard* BillBoard::create(Mode mode) {
    return makeBillBoard(mode, [](BillBoard* b) { return b->init(); });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
    return makeBillBoard(mode, [&](BillBoard* b) { return b->initWithFile(filename); });
}

BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
    return makeBillBoard(mode, [&](BillBoard* b) { return b->initWithTexture(texture); });
}

void BillBoard::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Placed where the parent's transform puts its position and sized by the parent's scale, but
    // without the parent's rotation: upright x own node-to-parent transform comes to
    // T(placed position) x S(parent scale) x own rotation, scale and anchor.
    const float* m = parentTransform.m;
    const Vec3 placed = parentTransform.transformPoint(Vec3(_position.x, _position.y, 0));
    const Mat4 upright = Mat4::createTranslation(placed.x, placed.y, placed.z) *
                         Mat4::createScale(std::hypot(m[0], m[1]), std::hypot(m[4], m[5]), 1.0f) *
                         Mat4::createTranslation(-_position.x, -_position.y, 0);
    Node::visit(renderer, upright, parentFlags);
}

}  // namespace cocos2d
