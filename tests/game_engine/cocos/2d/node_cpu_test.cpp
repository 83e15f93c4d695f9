// The scene graph refuses trees it could not walk safely: cycles, second parents and depth past
// the limit, which a script could otherwise build; a refused child is left untouched.
#include <gtest/gtest.h>

#include "cocos/cocos2d.h"

using cocos2d::Node;

namespace {

class NodeTreeTest : public ::testing::Test {
protected:
    void TearDown() override { cocos2d::Director::getInstance()->purgeDirector(); }
};

TEST_F(NodeTreeTest, CyclesAndSecondParentsAreRefused) {
    Node* root = Node::create();
    Node* child = Node::create();
    Node* other = Node::create();
    ASSERT_TRUE(root->addChild(child));
    EXPECT_FALSE(root->addChild(root));
    EXPECT_FALSE(child->addChild(root));   // its own ancestor
    EXPECT_FALSE(other->addChild(child));  // already has a parent
    EXPECT_FALSE(root->addChild(nullptr));
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(NodeTreeTest, TreesStopAtTheDepthLimit) {
    Node* root = Node::create();
    Node* deepest = root;
    for (int depth = 1; depth < Node::kMaxTreeDepth; ++depth) {
        Node* next = Node::create();
        ASSERT_TRUE(deepest->addChild(next)) << "depth " << depth;
        deepest = next;
    }
    EXPECT_FALSE(deepest->addChild(Node::create()));
    // A two-level subtree does not fit one level above the bottom either.
    Node* pair = Node::create();
    pair->addChild(Node::create());
    EXPECT_FALSE(deepest->getParent()->addChild(pair));
    EXPECT_TRUE(deepest->getParent()->getParent()->addChild(pair));
}

TEST_F(NodeTreeTest, RemovingAChildDropsTheParentsReference) {
    Node* root = Node::create();
    Node* child = Node::create();
    child->retain();
    root->addChild(child, 3, 7);
    EXPECT_EQ(root->getChildByTag(7), child);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(child->getReferenceCount(), 3u);  // ours, the pool's, the parent's
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    child->release();
}

}  // namespace
