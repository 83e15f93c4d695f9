/*
 * Keeps a tree of reference-counted nodes and walks it to draw, to enter and leave the running
 * scene, and to build transforms. A parent holds a reference to each child and the child a plain
 * pointer back, so adding and removing change list, pointer and count together. Entering and
 * leaving pass down from a running parent and resume or pause scheduled callbacks on the way. A
 * change of z order only marks the parent; the sort waits for its next visit.
 */
#include "cocos/2d/Node.h"

#include <algorithm>
#include <cmath>

#include "cocos/base/Director.h"
#include "cocos/base/Scheduler.h"
#include "game_engine_changes/Log.h"

namespace cocos2d {

namespace {

unsigned int s_globalOrderOfArrival = 0;

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

Node* Node::create() {
    Node* node = new Node();
    node->init();
    node->autorelease();
    return node;
}

Node::Node() : _orderOfArrival(++s_globalOrderOfArrival) {}

Node::~Node() {
    for (Node* child : _children) {
        // A child referenced elsewhere outlives this node, so its pointer back is cleared before
        // the release.
        child->_parent = nullptr;
        child->release();
    }
}

void Node::setPosition(const Vec2& position) { _position = position; }

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

// An equal value returns early and keeps the node's place among its siblings. A real change takes
// a new arrival number: a node moved from 0 to 1 and back is drawn after the siblings that stayed
// at 0.
void Node::setLocalZOrder(int localZOrder) {
    if (localZOrder == _localZOrder) return;
    _localZOrder = localZOrder;
    _orderOfArrival = ++s_globalOrderOfArrival;
    if (_parent) _parent->_reorderChildDirty = true;
}

int Node::getDepth() const {
    int depth = 0;
    for (const Node* node = this; node; node = node->_parent) ++depth;
    return depth;
}

int Node::getSubtreeHeight() const {
    int height = 0;
    for (const Node* child : _children) height = std::max(height, child->getSubtreeHeight());
    return height + 1;
}

bool Node::addChild(Node* child) { return addChild(child, child ? child->_localZOrder : 0, child ? child->_tag : INVALID_TAG); }

bool Node::addChild(Node* child, int localZOrder) { return addChild(child, localZOrder, child ? child->_tag : INVALID_TAG); }

bool Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        log("Node::addChild: the child is null");
        return false;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    for (const Node* node = this; node; node = node->_parent) {
        if (node == child) {
            log("Node::addChild: a node cannot be its own descendant");
            return false;
        }
    }
    // Both counts include their own end: a node at depth 100 takes a child of height 28 (128 in
    // all) and refuses one of height 29.
    if (getDepth() + child->getSubtreeHeight() > kMaxTreeDepth) {
        log("Node::addChild: the tree would be deeper than %d nodes", kMaxTreeDepth);
        return false;
    }
    child->retain();
    _children.push_back(child);
    child->_parent = this;
    child->_tag = tag;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++s_globalOrderOfArrival;
    _reorderChildDirty = true;
    // Comes last, since code reached from onEnter may read the parent, tag and order set above.
    if (_running) child->onEnter();
    return true;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto found = std::find(_children.begin(), _children.end(), child);
    if (found == _children.end()) return;
    // Out of the list before callbacks run, so a nested removal of the same child finds nothing
    // and returns. The list's reference is dropped last, which keeps the child alive through
    // onExit and cleanup.
    _children.erase(found);
    if (_running) child->onExit();
    if (cleanup) child->cleanup();
    child->_parent = nullptr;
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // Empties the member first: a child added by a callback goes into the new list without
    // disturbing this loop.
    children.swap(_children);
    for (Node* child : children) {
        if (_running) child->onExit();
        if (cleanup) child->cleanup();
        child->_parent = nullptr;
        child->release();
    }
}

void Node::onEnter() {
    _running = true;
    resume();
    // A snapshot: a callback reached from here may change the children.
    std::vector<Node*> children = _children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        // An earlier sibling's callback may have removed this child, or entered it already; the
        // reference taken above keeps it valid to check.
        if (child->_parent == this && !child->_running) child->onEnter();
        child->release();
    }
}

void Node::onExit() {
    pause();
    _running = false;
    std::vector<Node*> children = _children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->_parent == this && child->_running) child->onExit();
        child->release();
    }
}

void Node::cleanup() {
    // onExit merely pauses callbacks, while here they are dropped. A child removed without cleanup
    // therefore resumes its own when it next enters.
    getScheduler()->unscheduleAllForTarget(this);
    for (Node* child : _children) child->cleanup();
}

void Node::pause() { getScheduler()->pauseTarget(this); }

void Node::resume() { getScheduler()->resumeTarget(this); }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    // Starts paused on a node that is not running; resume in onEnter sets it going.
    getScheduler()->schedule(callback, this, interval, !_running, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    _reorderChildDirty = false;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const Mat4 transform = parentTransform * getNodeToParentTransform();
    sortAllChildren();
    // One index serves both loops, which relies on the sort above. Z orders -2, -1, 0, 3 draw two
    // children, this node, then the other two.
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(renderer, transform, parentFlags);
    draw(renderer, transform, parentFlags);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, transform, parentFlags);
}

Mat4 Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    Mat4 transform = Mat4::createTranslation(_position.x, _position.y, 0);
    if (_ignoreAnchorPointForPosition) transform = transform * Mat4::createTranslation(anchor.x, anchor.y, 0);
    // Applied right to left. With content 100 x 50, anchor (0.5, 0.5), scale 2, no rotation and
    // position (200, 100), the content's corner goes from (0, 0) to (-50, -25), (-100, -50) and
    // (100, 50). The angle is negated because degrees count clockwise.
    return transform * Mat4::createRotationZ(-_rotation * kPi / 180.0f) * Mat4::createScale(_scaleX, _scaleY, 1.0f) *
           Mat4::createTranslation(-anchor.x, -anchor.y, 0);
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 transform = getNodeToParentTransform();
    for (const Node* node = _parent; node; node = node->_parent) transform = node->getNodeToParentTransform() * transform;
    return transform;
}

}  // namespace cocos2d
