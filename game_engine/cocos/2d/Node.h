// A node of the scene graph: a transform (position, anchor point, scale, rotation), colour and
// opacity, visibility, a local z order among its siblings and its children, which it holds a
// reference to. Children with a negative z order are drawn before their parent, the others after,
// each group in z order and then in the order they were added or last re-ordered.
//
// Rotation is in degrees, clockwise. Trees are at most kMaxTreeDepth nodes deep and acyclic:
// addChild refuses (and logs) a child that has a parent, is this node or one of its ancestors,
// or would make the tree deeper, so scripts cannot make the engine recurse without bound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cocos/base/Mat4.h"
#include "cocos/base/Ref.h"
#include "cocos/base/Types.h"

namespace cocos2d {

class Renderer;
class Scheduler;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static constexpr int kMaxTreeDepth = 128;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    virtual void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
    void setScaleY(float scaleY) { setScale(_scaleX, scaleY); }
    // The horizontal scale.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    virtual void setRotation(float degrees) { _rotation = degrees; }
    float getRotation() const { return _rotation; }

    // (0, 0) is the bottom left of the content, (1, 1) the top right.
    virtual void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // The position names the content's bottom left instead of the anchor point (scenes do this).
    void setIgnoreAnchorPointForPosition(bool ignore) { _ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& contentSize) { _contentSize = contentSize; }
    const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    virtual void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    virtual void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }

    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return _localZOrder; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

    // Returns false (and logs why) when the child is refused.
    bool addChild(Node* child);
    bool addChild(Node* child, int localZOrder);
    bool addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }

    // Cleanup stops the child's scheduled callbacks, and those of its subtree.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Entering and leaving the running scene.
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return _running; }
    // Pause and resume this node's scheduled callbacks.
    virtual void pause();
    virtual void resume();

    // Calls `callback` every `interval` seconds while the node is running.
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    Scheduler* getScheduler() const;

    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

    // Content coordinates into the parent's.
    virtual Mat4 getNodeToParentTransform() const;
    Mat4 getNodeToWorldTransform() const;

protected:
    // Number of nodes from the root down to this one, this one included.
    int getDepth() const;
    // Number of levels in this node's subtree, this node included.
    int getSubtreeHeight() const;
    void sortAllChildren();

    Vec2 _position;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotation = 0.0f;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color;
    int _localZOrder = 0;
    unsigned int _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _reorderChildDirty = false;
    bool _running = false;
};

}  // namespace cocos2d
