/*
 * Keeps a four-vertex quad up to date as the sprite changes and submits it to the renderer. The
 * setters recompute just the part they affect (corners, texture coordinates or colour), so draw
 * has no geometry to work out. Setting a texture also picks the blend function and whether opacity
 * is multiplied into the colour. On each draw the blend mode and blend function decide which of
 * three program states is used; each state is made when first needed and kept until the sprite is
 * destroyed.
 */
#include "cocos/2d/Sprite.h"

#include <GLES3/gl3.h>

#include <utility>

#include "cocos/base/Director.h"
#include "cocos/renderer/Renderer.h"
#include "cocos/renderer/Texture2D.h"
#include "cocos/renderer/TextureCache.h"
#include "cocos/renderer/backend/ProgramCache.h"
#include "cocos/renderer/backend/ProgramGL.h"
#include "cocos/renderer/backend/ProgramState.h"

namespace cocos2d {

namespace {

// The quad is handed to the renderer as an array of four vertices.
static_assert(sizeof(V3F_C4B_T2F_Quad) == 4 * sizeof(V3F_C4B_T2F), "a quad is four packed vertices");

constexpr int kScreenMode = 6;
// Source plus destination times one minus source: with the screen program's colour (rgb times
// alpha, alpha 1) that is the screen of the blend library, alpha 1 included.
const BlendFunc kScreenBlend = {GL_ONE, GL_ONE_MINUS_SRC_COLOR};

// The blend program's colour for mode 6 has alpha 1: a blend function that keeps such a colour as
// it is lets GL's blending do the screen instead.
bool keepsOpaqueColour(const BlendFunc& blend) {
    // At alpha 1 a source factor of GL_SRC_ALPHA equals one and a destination factor of
    // GL_ONE_MINUS_SRC_ALPHA equals zero, so the accepted pairs all give source x 1 + destination
    // x 0.
    return blend.operation == GL_FUNC_ADD && (blend.src == GL_ONE || blend.src == GL_SRC_ALPHA) &&
           (blend.dst == GL_ZERO || blend.dst == GL_ONE_MINUS_SRC_ALPHA);
}

template <typename Init>
Sprite* makeSprite(Init init) {
    Sprite* sprite = new Sprite();
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite::Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
    updateColor();
}

Sprite::~Sprite() {
    setRetained(_texture, static_cast<Texture2D*>(nullptr));
    for (DrawState* draw : {&_blendDraw, &_plainDraw, &_screenDraw})
        setRetained(draw->state, static_cast<backend::ProgramState*>(nullptr));
}

// The two-argument form accepts a null texture, which the one-argument form refuses. The zero
// rectangle leaves _rectSet false, so a texture set later supplies its full size.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    // Reset before setTextureRect below, which works out the texture coordinates from these flags.
    _flippedX = _flippedY = false;
    setRetained(_texture, texture);
    updateBlendFunc();
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    return texture && initWithTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    setRetained(_texture, texture);
    updateBlendFunc();
    // Taking the whole texture also marks the rectangle as set, so later textures keep it: a
    // sprite made from a 64 x 64 image and given a 128 x 128 one shows that image's top left
    // quarter at the old size.
    if (!_rectSet && texture)
        setTextureRect(Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
    else
        updateTextureCoords();
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    _rectSet = rect.size.width > 0 && rect.size.height > 0;
    setContentSize(rect.size);
    updateQuadVertices();
    updateTextureCoords();
}

void Sprite::setFlippedX(bool flippedX) {
    _flippedX = flippedX;
    updateTextureCoords();
}

void Sprite::setFlippedY(bool flippedY) {
    _flippedY = flippedY;
    updateTextureCoords();
}

void Sprite::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    updateColor();
}

void Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    updateColor();
}

void Sprite::setOpacityModifyRGB(bool modify) {
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateQuadVertices() {
    const float w = _rect.size.width, h = _rect.size.height;
    _quad.bl.vertices = Vec3(0, 0, 0);
    _quad.br.vertices = Vec3(w, 0, 0);
    _quad.tl.vertices = Vec3(0, h, 0);
    _quad.tr.vertices = Vec3(w, h, 0);
}

void Sprite::updateTextureCoords() {
    // Avoids dividing by zero and leaves the former coordinates in place; setting another texture
    // works them out again.
    if (!_texture || _texture->getPixelsWide() <= 0 || _texture->getPixelsHigh() <= 0) return;
    const float atlasWidth = static_cast<float>(_texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(_texture->getPixelsHigh());
    // For a 256 x 128 texture and a rectangle at (64, 32) of size 64 x 32, left is 0.25, right
    // 0.5, top 0.25 and bottom 0.5. A horizontal flip swaps the first two, leaving the corners
    // where they are.
    float left = _rect.origin.x / atlasWidth;
    float right = (_rect.origin.x + _rect.size.width) / atlasWidth;
    // Texture rows are stored top first, so the rectangle's top edge has the smaller t.
    float top = _rect.origin.y / atlasHeight;
    float bottom = (_rect.origin.y + _rect.size.height) / atlasHeight;
    if (_flippedX) std::swap(left, right);
    if (_flippedY) std::swap(top, bottom);
    _quad.bl.u = left;
    _quad.bl.v = bottom;
    _quad.br.u = right;
    _quad.br.v = bottom;
    _quad.tl.u = left;
    _quad.tl.v = top;
    _quad.tr.u = right;
    _quad.tr.v = top;
}

void Sprite::updateColor() {
    // Starts from the stored colour on each call, so repeated changes of opacity do not darken it
    // step by step.
    Color4B color(_color.r, _color.g, _color.b, _opacity);
    if (_opacityModifyRGB) {
        // Adding 127 rounds to the nearest value: 200 at opacity 128 gives (25600 + 127) / 255 =
        // 100, and opacity 255 leaves 200 unchanged.
        color.r = static_cast<uint8_t>((color.r * _opacity + 127) / 255);
        color.g = static_cast<uint8_t>((color.g * _opacity + 127) / 255);
        color.b = static_cast<uint8_t>((color.b * _opacity + 127) / 255);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
}

void Sprite::updateBlendFunc() {
    const bool premultiplied = _texture && _texture->hasPremultipliedAlpha();
    // Overwrites a function given to setBlendFunc, so a custom one has to be set after the
    // texture.
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(premultiplied);
}

bool Sprite::setupDrawState(DrawState* draw, backend::ProgramType type) {
    // The state is made once per sprite and program. After a failure it stays null, and the next
    // draw that needs it tries again.
    if (draw->state) return true;
    backend::ProgramGL* program =
        backend::ProgramCache::getInstance()->getBuiltinProgram(type);
    if (!program) return false;
    draw->state = new backend::ProgramState(program);
    draw->mvpMatrixLocation = program->getBuiltinUniformLocation(backend::MVP_MATRIX);
    draw->textureLocation = program->getBuiltinUniformLocation(backend::TEXTURE);
    draw->effectTypeLocation = program->getBuiltinUniformLocation(backend::EFFECT_TYPE);
    return true;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The blend state is needed even when another program draws, because it carries the mode; if
    // its program does not build, the sprite is not drawn in any mode.
    if (!_texture || _rect.size.width <= 0 || _rect.size.height <= 0 ||
        !setupDrawState(&_blendDraw, backend::ProgramType::POSITION_TEXTURE_COLOR))
        return;
    // The renderer copies the background and sets the mode's uniform only for a non-zero mode;
    // a sprite set back to 0 must not keep drawing with its last mode.
    _blendDraw.state->setBlendMode(_quonBlendMode);
    DrawState* draw = &_blendDraw;
    BlendFunc blend = _blendFunc;
    // The blend program stays the choice when a cheaper program does not apply or does not build,
    // so the sprite is still drawn.
    if (_quonBlendMode == 0 && setupDrawState(&_plainDraw, backend::ProgramType::PLAIN_SPRITE)) {
        draw = &_plainDraw;
    } else if (_quonBlendMode == kScreenMode && keepsOpaqueColour(_blendFunc) &&
               setupDrawState(&_screenDraw, backend::ProgramType::SCREEN_SPRITE)) {
        draw = &_screenDraw;
        // Replaces the sprite's own function for this draw. Source 0.5 over destination 0.4 gives
        // 0.5 + 0.4 x (1 - 0.5) = 0.7, the same as 1 - 0.5 x 0.6.
        blend = kScreenBlend;
    } else if (_quonBlendMode == 0) {
        const int none = 0;
        // Reached when the plain program did not build: the blend program draws mode 0 itself, so
        // its effect is set to 0 here.
        _blendDraw.state->setUniform(_blendDraw.effectTypeLocation, &none, sizeof(none));
    }
    const Mat4& projection = Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // Only the projection goes into this uniform; the node's transform travels with the command
    // below.
    draw->state->setUniform(draw->mvpMatrixLocation, projection.m, sizeof(projection.m));
    draw->state->setTexture(draw->textureLocation, 0, _texture->getBackendTexture());
    TrianglesCommand::Triangles triangles;
    // Vertices, indices and the command are members, so the pointers handed over outlast this
    // call, though not the sprite. The cast relies on the size check at the top.
    triangles.verts = reinterpret_cast<const V3F_C4B_T2F*>(&_quad);
    triangles.indices = _indices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
    _trianglesCommand.init(0, _texture, draw->state, blend, triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

}  // namespace cocos2d
