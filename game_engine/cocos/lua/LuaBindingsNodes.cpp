// cc.Node, cc.Scene and cc.Sprite.
#include <GLES3/gl3.h>

#include <typeinfo>

#include "cocos/2d/Scene.h"
#include "cocos/2d/Sprite.h"
#include "cocos/lua/LuaBindingTemplates.h"
#include "cocos/lua/LuaBindings.h"
#include "cocos/renderer/Texture2D.h"
#include "game_engine_changes/LuaBindingsTextureID.h"

using namespace cocos2d;
using namespace cocos2d::lua;

namespace {

// setPosition(x, y) or setPosition({x = , y = }), and the same shapes for the anchor point and
// (width, height) for the content size. Raises the argument-count error itself.
bool vec2Argument(lua_State* L, Vec2* out) {
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) return luaval_to_float(L, 2, &out->x) && luaval_to_float(L, 3, &out->y);
    if (argc != 1) wrongArgumentCount(L, argc, 2);
    return luaval_to_vec2(L, 2, out);
}

bool sizeArgument(lua_State* L, Size* out) {
    const int argc = lua_gettop(L) - 1;
    if (argc == 2) return luaval_to_float(L, 2, &out->width) && luaval_to_float(L, 3, &out->height);
    if (argc != 1) wrongArgumentCount(L, argc, 2);
    return luaval_to_size(L, 2, out);
}

int Node_create(lua_State* L) {
    const int argc = lua_gettop(L) - staticArgumentBase(L) + 1;
    if (argc != 0) return wrongArgumentCount(L, argc, 0);
    object_to_luaval(L, "cc.Node", Node::create());
    return 1;
}

int Node_setPosition(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    Vec2 position;
    if (!vec2Argument(L, &position)) return invalidArguments(L);
    self->setPosition(position);
    return returnSelf(L);
}

int Node_getPosition(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    if (lua_gettop(L) != 1) return wrongArgumentCount(L, lua_gettop(L) - 1, 0);
    lua_pushnumber(L, self->getPositionX());
    lua_pushnumber(L, self->getPositionY());
    return 2;
}

int Node_setScale(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    const int argc = lua_gettop(L) - 1;
    float scale[2];
    if (argc == 1 && luaval_to_float(L, 2, &scale[0])) {
        self->setScale(scale[0]);
    } else if (argc == 2) {
        if (!luaval_to_float(L, 2, &scale[0]) || !luaval_to_float(L, 3, &scale[1])) return invalidArguments(L);
        self->setScale(scale[0], scale[1]);
    } else {
        return argc == 1 ? invalidArguments(L) : wrongArgumentCount(L, argc, 1);
    }
    return returnSelf(L);
}

int Node_setAnchorPoint(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    Vec2 anchor;
    if (!vec2Argument(L, &anchor)) return invalidArguments(L);
    self->setAnchorPoint(anchor);
    return returnSelf(L);
}

int Node_setContentSize(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    Size size;
    if (!sizeArgument(L, &size)) return invalidArguments(L);
    self->setContentSize(size);
    return returnSelf(L);
}

// addChild(child[, localZOrder[, tag]]): false when the engine refuses the child.
int Node_addChild(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 3) return wrongArgumentCount(L, argc, 1);
    Node* child = toObject<Node>(L, 2);
    int zOrder = child ? child->getLocalZOrder() : 0;
    int tag = child ? child->getTag() : Node::INVALID_TAG;
    if (!child || (argc >= 2 && !luaval_to_int32(L, 3, &zOrder)) || (argc == 3 && !luaval_to_int32(L, 4, &tag)))
        return invalidArguments(L);
    lua_pushboolean(L, self->addChild(child, zOrder, tag));
    return 1;
}

int Node_removeFromParent(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    const int argc = lua_gettop(L) - 1;
    bool cleanup = true;
    if (argc > 1) return wrongArgumentCount(L, argc, 0);
    if (argc == 1 && !luaval_to_boolean(L, 2, &cleanup)) return invalidArguments(L);
    self->removeFromParentAndCleanup(cleanup);
    return returnSelf(L);
}

int Node_removeChild(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc < 1 || argc > 2) return wrongArgumentCount(L, argc, 1);
    Node* child = toObject<Node>(L, 2);
    bool cleanup = true;
    if (!child || (argc == 2 && !luaval_to_boolean(L, 3, &cleanup))) return invalidArguments(L);
    self->removeChild(child, cleanup);
    return returnSelf(L);
}

int Node_removeAllChildren(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    if (lua_gettop(L) != 1) return wrongArgumentCount(L, lua_gettop(L) - 1, 0);
    self->removeAllChildren();
    return returnSelf(L);
}

int Node_getParent(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    if (lua_gettop(L) != 1) return wrongArgumentCount(L, lua_gettop(L) - 1, 0);
    object_to_luaval(L, "cc.Node", self->getParent());
    return 1;
}

int Node_getChildByTag(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    if (lua_gettop(L) != 2) return wrongArgumentCount(L, lua_gettop(L) - 1, 1);
    int tag;
    if (!luaval_to_int32(L, 2, &tag)) return invalidArguments(L);
    object_to_luaval(L, "cc.Node", self->getChildByTag(tag));
    return 1;
}

int Ref_getReferenceCount(lua_State* L) {
    Ref* self = checkSelfRef(L);
    lua_pushnumber(L, self->getReferenceCount());
    return 1;
}

int Scene_create(lua_State* L) {
    const int argc = lua_gettop(L) - staticArgumentBase(L) + 1;
    if (argc != 0) return wrongArgumentCount(L, argc, 0);
    object_to_luaval(L, "cc.Scene", Scene::create());
    return 1;
}

// The script-given file names a sprite loads from (see isScriptFilePathAllowed).
bool scriptFileName(lua_State* L, int lo, std::string* name) {
    return luaval_to_std_string(L, lo, name) && isScriptFilePathAllowed(*name);
}

// create() or create(filename): nil when the file gives no texture (or is refused).
int Sprite_create(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    if (argc == 0) {
        object_to_luaval(L, "cc.Sprite", Sprite::create());
        return 1;
    }
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    std::string filename;
    if (!luaval_to_std_string(L, base, &filename)) return invalidArguments(L);
    object_to_luaval(L, "cc.Sprite", isScriptFilePathAllowed(filename) ? Sprite::create(filename) : nullptr);
    return 1;
}

// createWithTexture(texture[, rect]).
int Sprite_createWithTexture(lua_State* L) {
    const int base = staticArgumentBase(L);
    const int argc = lua_gettop(L) - base + 1;
    if (argc < 1 || argc > 2) return wrongArgumentCount(L, argc, 1);
    Texture2D* texture = toObject<Texture2D>(L, base);
    Rect rect;
    if (!texture || (argc == 2 && !luaval_to_rect(L, base + 1, &rect))) return invalidArguments(L);
    object_to_luaval(L, "cc.Sprite",
                     argc == 2 ? Sprite::createWithTexture(texture, rect) : Sprite::createWithTexture(texture));
    return 1;
}

// setTexture(texture) or setTexture(filename).
int Sprite_setTexture(lua_State* L) {
    Sprite* self = checkSelf<Sprite>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    if (Texture2D* texture = toObject<Texture2D>(L, 2)) {
        self->setTexture(texture);
    } else {
        std::string filename;
        if (!scriptFileName(L, 2, &filename)) return invalidArguments(L);
        self->setTexture(filename);
    }
    return returnSelf(L);
}

int Sprite_getTexture(lua_State* L) {
    Sprite* self = checkSelf<Sprite>(L);
    if (lua_gettop(L) != 1) return wrongArgumentCount(L, lua_gettop(L) - 1, 0);
    object_to_luaval(L, "cc.Texture2D", self->getTexture());
    return 1;
}

// setTextureRect(rect) or setTextureRect(x, y, width, height).
int Sprite_setTextureRect(lua_State* L) {
    Sprite* self = checkSelf<Sprite>(L);
    const int argc = lua_gettop(L) - 1;
    Rect rect;
    if (argc == 4) {
        float v[4];
        for (int i = 0; i < 4; ++i)
            if (!luaval_to_float(L, 2 + i, &v[i])) return invalidArguments(L);
        rect = Rect(v[0], v[1], v[2], v[3]);
    } else if (argc == 1) {
        if (!luaval_to_rect(L, 2, &rect)) return invalidArguments(L);
    } else {
        return wrongArgumentCount(L, argc, 1);
    }
    self->setTextureRect(rect);
    return returnSelf(L);
}

// setBlendFunc({src = , dst = , ...}) or setBlendFunc(src, dst); factors are GL's.
int Sprite_setBlendFunc(lua_State* L) {
    Sprite* self = checkSelf<Sprite>(L);
    const int argc = lua_gettop(L) - 1;
    BlendFunc blend = self->getBlendFunc();
    if (argc == 2) {
        if (!luaval_to_int32(L, 2, &blend.src) || !luaval_to_int32(L, 3, &blend.dst)) return invalidArguments(L);
    } else if (argc == 1) {
        if (!luaval_to_blendfunc(L, 2, &blend)) return invalidArguments(L);
    } else {
        return wrongArgumentCount(L, argc, 1);
    }
    // Anything else would only raise a GL error at draw time.
    if (!isBlendFactor(blend.src) || !isBlendFactor(blend.dst) || !isBlendOperation(blend.operation))
        return invalidArguments(L);
    self->setBlendFunc(blend);
    return returnSelf(L);
}

// setQuonBlendMode(mode): exactly one argument; nothing when it is not an int.
int Sprite_setQuonBlendMode(lua_State* L) {
    Sprite* self = checkSelf<Sprite>(L);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongArgumentCount(L, argc, 1);
    int mode;
    if (!luaval_to_int32(L, 2, &mode, "cc.Sprite:setQuonBlendMode")) return 0;
    self->setQuonBlendMode(mode);
    return returnSelf(L);
}

}  // namespace

int lua_register_cocos2dx_Node(lua_State* L) {
    static const luaL_Reg ref[] = {{"getReferenceCount", Ref_getReferenceCount}, {nullptr, nullptr}};
    registerClass(L, "cc.Ref", nullptr, ref);
    static const luaL_Reg functions[] = {
        {"create", Node_create},
        {"addChild", Node_addChild},
        {"removeFromParent", Node_removeFromParent},
        {"removeChild", Node_removeChild},
        {"removeAllChildren", Node_removeAllChildren},
        {"getParent", Node_getParent},
        {"getChildByTag", Node_getChildByTag},
        {"getChildrenCount", getter<Node, size_t, &Node::getChildrenCount>},
        {"setPosition", Node_setPosition},
        {"getPosition", Node_getPosition},
        {"setPositionX", setter<Node, float, &Node::setPositionX>},
        {"setPositionY", setter<Node, float, &Node::setPositionY>},
        {"getPositionX", getter<Node, float, &Node::getPositionX>},
        {"getPositionY", getter<Node, float, &Node::getPositionY>},
        {"setScale", Node_setScale},
        {"setScaleX", setter<Node, float, &Node::setScaleX>},
        {"setScaleY", setter<Node, float, &Node::setScaleY>},
        {"getScale", getter<Node, float, &Node::getScale>},
        {"getScaleX", getter<Node, float, &Node::getScaleX>},
        {"getScaleY", getter<Node, float, &Node::getScaleY>},
        {"setRotation", setter<Node, float, &Node::setRotation>},
        {"getRotation", getter<Node, float, &Node::getRotation>},
        {"setAnchorPoint", Node_setAnchorPoint},
        {"getAnchorPoint", getter<Node, const Vec2&, &Node::getAnchorPoint>},
        {"setContentSize", Node_setContentSize},
        {"getContentSize", getter<Node, const Size&, &Node::getContentSize>},
        {"setOpacity", setter<Node, uint8_t, &Node::setOpacity>},
        {"getOpacity", getter<Node, uint8_t, &Node::getOpacity>},
        {"setColor", setter<Node, const Color3B&, &Node::setColor>},
        {"getColor", getter<Node, const Color3B&, &Node::getColor>},
        {"setVisible", setter<Node, bool, &Node::setVisible>},
        {"isVisible", getter<Node, bool, &Node::isVisible>},
        {"setLocalZOrder", setter<Node, int, &Node::setLocalZOrder>},
        {"getLocalZOrder", getter<Node, int, &Node::getLocalZOrder>},
        {"setTag", setter<Node, int, &Node::setTag>},
        {"getTag", getter<Node, int, &Node::getTag>},
        {"isRunning", getter<Node, bool, &Node::isRunning>},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.Node", "cc.Ref", functions);
    registerTypeName(typeid(Node).name(), "cc.Node");
    return 0;
}

int lua_register_cocos2dx_Scene(lua_State* L) {
    static const luaL_Reg functions[] = {{"create", Scene_create}, {nullptr, nullptr}};
    registerClass(L, "cc.Scene", "cc.Node", functions);
    registerTypeName(typeid(Scene).name(), "cc.Scene");
    return 0;
}

int lua_register_cocos2dx_Sprite(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"create", Sprite_create},
        {"createWithTexture", Sprite_createWithTexture},
        {"createWithTextureID", lua_cocos2dx_Sprite_createWithTextureID},
        {"setTexture", Sprite_setTexture},
        {"getTexture", Sprite_getTexture},
        {"setTextureRect", Sprite_setTextureRect},
        {"getTextureRect", getter<Sprite, const Rect&, &Sprite::getTextureRect>},
        {"setFlippedX", setter<Sprite, bool, &Sprite::setFlippedX>},
        {"setFlippedY", setter<Sprite, bool, &Sprite::setFlippedY>},
        {"isFlippedX", getter<Sprite, bool, &Sprite::isFlippedX>},
        {"isFlippedY", getter<Sprite, bool, &Sprite::isFlippedY>},
        {"setBlendFunc", Sprite_setBlendFunc},
        {"getBlendFunc", getter<Sprite, const BlendFunc&, &Sprite::getBlendFunc>},
        {"setQuonBlendMode", Sprite_setQuonBlendMode},
        {nullptr, nullptr},
    };
    registerClass(L, "cc.Sprite", "cc.Node", functions);
    registerTypeName(typeid(Sprite).name(), "cc.Sprite");
    return 0;
}
