// A textured quad: a rectangle of its texture (in texels, origin at the image's top left) drawn
// at the rectangle's size, optionally flipped, tinted by its colour and opacity, with its blend
// function. Textures with premultiplied alpha get the premultiplied blend function and their
// opacity applied to the colour as well. A sprite without a texture draws nothing.
//
// The blend program (BlendShaderSources.h) draws every mode; where another program gives the same
// colours, the sprite's draw takes it instead, since the blend program reads the background at
// every fragment and, for a non-zero mode, the renderer copies the framebuffer behind the sprite
// first: mode 0 draws with the plain sprite program, and mode 6 (screen) with a program whose
// colour GL's blending screens over what is drawn, no copy made, when the sprite's blend function
// leaves a fragment of alpha 1 as it is (source factor one or source alpha, destination factor
// zero or one minus source alpha, added).
#pragma once

#include <string>

#include "cocos/2d/Node.h"
#include "cocos/renderer/TrianglesCommand.h"

namespace cocos2d {

class Texture2D;
namespace backend {
class ProgramState;
enum class ProgramType;
}

class Sprite : public Node {
public:
    // Each returns an autoreleased sprite, or null when the file gives no texture.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    Sprite();
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithFile(const std::string& filename);

    // Keeps the texture rectangle when one was set; otherwise it becomes the whole texture.
    virtual void setTexture(Texture2D* texture);
    // Null (and the texture unchanged) when the file gives none.
    bool setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }

    // Sets the content size to the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }

    void setFlippedX(bool flippedX);
    void setFlippedY(bool flippedY);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Blend mode against what is already drawn behind the sprite: 0 none, 1..16 the modes of the
    // blend library (QuonBlendLibrary.h); any other value draws the sprite red.
    virtual void setQuonBlendMode(int mode) { _quonBlendMode = mode; }
    int getQuonBlendMode() const { return _quonBlendMode; }

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool modify);

    // The blend program's state, which carries the mode; null until the sprite is first drawn.
    backend::ProgramState* getProgramState() const { return _blendDraw.state; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateQuadVertices();
    void updateTextureCoords();
    void updateColor();
    void updateBlendFunc();

    // A program state with the locations a draw sets.
    struct DrawState {
        backend::ProgramState* state = nullptr;
        int mvpMatrixLocation = -1;
        int textureLocation = -1;
        int effectTypeLocation = -1;
    };
    // `draw`, made for the built-in program of `type` when it is not yet; false when that program
    // does not build.
    static bool setupDrawState(DrawState* draw, backend::ProgramType type);

    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rectSet = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _opacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int _quonBlendMode = 0;
    V3F_C4B_T2F_Quad _quad;
    unsigned short _indices[6] = {0, 1, 2, 2, 1, 3};
    TrianglesCommand _trianglesCommand;
    DrawState _blendDraw;
    DrawState _plainDraw;
    DrawState _screenDraw;
};

}  // namespace cocos2d
