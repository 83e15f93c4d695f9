// Data items and their clones, written to run under AddressSanitizer: owned buffers are deep
// copies, borrowed ones are never freed, and a YUV frame is refused rather than copied from null.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ImageBuffer.h"
#include "core/LumoDataItem.h"
#include "texture/LumoTexture.h"

namespace {

using Item = std::unique_ptr<lumo::LumoDataItem>;

// Every kind clones into its own class, with seq -1 whatever the original carried.
TEST(ValueTypes, CloneOfEveryKind) {
    // Both buffer cases use these 8 bytes, a 2 x 1 picture at 4 bytes a pixel. Their lambdas
    // capture the vector by reference, so it must outlive the loop.
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const char* text = "xy";
    // The original is made by a function, not stored in the table, so the loop owns it and can
    // destroy it before its clone.
    struct Case {
        const char* name;
        std::function<Item()> make;
        int kind;
        std::function<void(const lumo::LumoDataItem& original, const lumo::LumoDataItem& clone)> check;
    };
    const Case cases[] = {
        {"base item", [] { return Item(new lumo::LumoDataItem(7)); }, 7,
         [](const lumo::LumoDataItem&, const lumo::LumoDataItem&) {}},
        {"texture", [] { return Item(new lumo::LumoTexture(12, 720, 1280, 1)); }, 0,
         [](const lumo::LumoDataItem&, const lumo::LumoDataItem& c) {
             // The kind is only a public number; the cast proves the clone's real class. A failed
             // ASSERT leaves just this lambda, not the test.
             auto* t = dynamic_cast<const lumo::LumoTexture*>(&c);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->id, 12);
             EXPECT_EQ(t->width, 720);
             EXPECT_EQ(t->height, 1280);
             EXPECT_EQ(t->colorFormat, 1);
             EXPECT_EQ(t->timestamp, 0);
         }},
        {"owned buffer", [&] { return Item(new lumo::ImageBuffer(2, 1, pixels.data(), 8, 1)); }, 1,
         [&](const lumo::LumoDataItem& o, const lumo::LumoDataItem& c) {
             auto* b = dynamic_cast<const lumo::ImageBuffer*>(&c);
             ASSERT_TRUE(b);
             // The clone's bytes must be a third block, neither the original's copy nor the
             // caller's vector. Sharing the original's block would free it twice.
             EXPECT_NE(b->data, static_cast<const lumo::ImageBuffer&>(o).data);
             EXPECT_NE(b->data, pixels.data());
             EXPECT_EQ(std::memcmp(b->data, pixels.data(), 8), 0);
             EXPECT_EQ(b->width, 2);
             EXPECT_EQ(b->height, 1);
             EXPECT_EQ(b->size, 8u);
             EXPECT_EQ(b->format, 1);
         }},
        {"rectangle", [] { return Item(new lumo::LumoRectangle(1, 2, 3, 4)); }, 2,
         [](const lumo::LumoDataItem&, const lumo::LumoDataItem& c) {
             auto* r = dynamic_cast<const lumo::LumoRectangle*>(&c);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->x, 1);
             EXPECT_EQ(r->y, 2);
             EXPECT_EQ(r->width, 3);
             EXPECT_EQ(r->height, 4);
         }},
        {"filter init data", [&] { return Item(new lumo::FilterInitData(text)); }, 3,
         [&](const lumo::LumoDataItem&, const lumo::LumoDataItem& c) {
             auto* d = dynamic_cast<const lumo::FilterInitData*>(&c);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->text, text);
         }},
        {"size", [] { return Item(new lumo::LumoSize(640, 480)); }, 4,
         [](const lumo::LumoDataItem&, const lumo::LumoDataItem& c) {
             auto* s = dynamic_cast<const lumo::LumoSize*>(&c);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->width, 640);
             EXPECT_EQ(s->height, 480);
         }},
        {"borrowed buffer", [&] { return Item(new lumo::DirectImageBuffer(2, 1, pixels.data(), 8, 0)); }, 5,
         [&](const lumo::LumoDataItem&, const lumo::LumoDataItem& c) {
             auto* b = dynamic_cast<const lumo::DirectImageBuffer*>(&c);
             ASSERT_TRUE(b);
             // Cloning a borrowed buffer copies the pointer, not the bytes, so the caller's memory
             // has to outlive the clone as well as the original.
             EXPECT_EQ(b->data, pixels.data());
             EXPECT_EQ(b->size, 8u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item original = c.make();
        // A value other than -1 is needed here, or a clone that wrongly carried seq over could not
        // be told apart.
        original->seq = 42;
        // clone() returns a raw pointer that the caller must delete, so it goes straight into a
        // unique_ptr.
        Item clone(original->clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->kind, c.kind);
        EXPECT_EQ(clone->seq, -1);
        c.check(*original, *clone);
        original.reset();  // the clone stands on its own (ASan flags any use of the original's memory)
        clone.reset();
    }
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "borrowed memory untouched";
}

TEST(ValueTypes, YuvCloneIsRefused) {
    // A 4 x 4 frame has 16 luma bytes and, at half size each way, 2 x 2 = 4 bytes in each chroma
    // plane.
    std::vector<uint8_t> y(16), u(4), v(4);
    uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    int planeSizes[3] = {0, 0, 0};
    lumo::YUVImageBuffer buffer(4, 4, planes, planeSizes, 2);
    EXPECT_EQ(buffer.kind, 6);
    EXPECT_EQ(buffer.data, nullptr);
    // With null data and this size, an ordinary buffer copy would try to read 4294967295 bytes
    // from null. That is why clone() returns null instead, and why its callers must check for it.
    EXPECT_EQ(buffer.size, 0xFFFFFFFFu);
    EXPECT_EQ(buffer.clone(), nullptr);
    const lumo::ImageBuffer& asBuffer = buffer;  // refused through the base as well
    EXPECT_EQ(asBuffer.clone(), nullptr);
}

TEST(ValueTypes, OwnedBufferCopiesAndBorrowedBufferNeverFrees) {
    std::vector<uint8_t> source = {9, 8, 7, 6};
    auto owned = std::make_unique<lumo::ImageBuffer>(1, 1, source.data(), 4, 0);
    // Changing the caller's byte after construction separates a copy from a shared pointer: a
    // shared one would now read 0.
    source[0] = 0;
    EXPECT_EQ(owned->data[0], 9) << "the owned buffer holds its own copy";

    // Memory the buffer must not free: a vector's storage (ASan reports a bad free at once).
    std::vector<uint8_t> callers(4, 5);
    auto borrowed = std::make_unique<lumo::DirectImageBuffer>(1, 1, callers.data(), 4, 0);
    // If the destructor went by this field, it would now treat the vector's storage as its own and
    // free it. Ownership has to follow the class.
    borrowed->kind = lumo::DataItemKind_ImageBuffer;  // the public kind does not decide ownership
    borrowed.reset();
    EXPECT_EQ(callers, std::vector<uint8_t>(4, 5));

    // An empty buffer keeps null data, and so does its clone; neither makes an allocation look
    // like a picture.
    lumo::ImageBuffer empty(0, 0, nullptr, 0, 0);
    EXPECT_EQ(empty.data, nullptr);
    std::unique_ptr<lumo::LumoDataItem> emptyClone(empty.clone());
    EXPECT_EQ(static_cast<lumo::ImageBuffer*>(emptyClone.get())->data, nullptr);
}

TEST(ValueTypes, RectangleFromTextureAndTextureInfoCopy) {
    lumo::LumoTexture texture(3, 720, 1280, 0);
    lumo::LumoRectangle viewport(5, 6, 7, 8);
    viewport.seq = 9;
    // The rectangle is set to cover the whole texture: origin 0, 0 and the texture's size in place
    // of 5, 6, 7, 8. Its seq of 9 is left alone.
    viewport.setFromTexture(texture);
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, 720);
    EXPECT_EQ(viewport.height, 1280);
    EXPECT_EQ(viewport.seq, 9);
    // The copy constructor follows the same rule as clone(): the geometry is copied and seq starts
    // again at -1.
    lumo::LumoRectangle copy(viewport);
    EXPECT_EQ(copy.seq, -1);
    EXPECT_EQ(copy.width, 720);

    lumo::LumoTexture target(1, 2, 3, 0);
    target.seq = 11;
    target.timestamp = 12.5;
    // Only the id, size and colour format are taken over. The target keeps its own seq of 11 and
    // timestamp of 12.5, which a plain assignment could overwrite.
    target.copyTextureInfo(lumo::LumoTexture(4, 5, 6, 1));
    EXPECT_EQ(target.id, 4);
    EXPECT_EQ(target.width, 5);
    EXPECT_EQ(target.height, 6);
    EXPECT_EQ(target.colorFormat, 1);
    EXPECT_EQ(target.kind, 0);
    EXPECT_EQ(target.seq, 11);
    EXPECT_EQ(target.timestamp, 12.5);

    // A default texture has -1 for its id and both sides, so it cannot be mistaken for a real
    // texture or an empty picture of size 0.
    lumo::LumoTexture none;
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.width, -1);
    EXPECT_EQ(none.height, -1);
}

}  // namespace
