#include <gtest/gtest.h>

#include <vector>

#include "ai/face/model/FaceAnchors.h"
#include "ai/face/model/FaceDetectDecoder.h"

namespace {

using lumo::FaceAnchor;
using lumo::kFaceDetectAnchorCount;
using lumo::kFaceDetectAnchors;

// The procedure of make_face_anchors.py, to check the committed table against.
std::vector<FaceAnchor> regenerate() {
    const int grids[2][3] = {{12, 20, 2}, {6, 10, 6}};  // columns, rows, anchors per cell
    std::vector<FaceAnchor> out;
    for (const auto& grid : grids) {
        for (int r = 0; r < grid[1]; ++r) {
            for (int c = 0; c < grid[0]; ++c) {
                for (int k = 0; k < grid[2]; ++k) {
                    out.push_back({float((c + 0.5) / grid[0]), float((r + 0.5) / grid[1])});
                }
            }
        }
    }
    return out;
}

TEST(FaceAnchors, TableIsTheTwoGridsInOrder) {
    const std::vector<FaceAnchor> expected = regenerate();
    ASSERT_EQ(expected.size(), size_t(kFaceDetectAnchorCount));
    for (int i = 0; i < kFaceDetectAnchorCount; ++i) {
        EXPECT_EQ(kFaceDetectAnchors[i].x, expected[i].x) << "anchor " << i;
        EXPECT_EQ(kFaceDetectAnchors[i].y, expected[i].y) << "anchor " << i;
    }
}

TEST(FaceAnchors, CountsAndLandmarkEntries) {
    struct Case {
        int index;
        float x, y;
    };
    const Case cases[] = {
        {0, 1.0f / 24, 1.0f / 40},       // first cell of the stride-8 grid, first repeat
        {1, 1.0f / 24, 1.0f / 40},       // ... and its second repeat
        {2, 3.0f / 24, 1.0f / 40},       // next column
        {24, 1.0f / 24, 3.0f / 40},      // next row after 12 cells x 2
        {479, 23.0f / 24, 39.0f / 40},   // last stride-8 anchor
        {480, 1.0f / 12, 1.0f / 20},     // first stride-16 anchor
        {485, 1.0f / 12, 1.0f / 20},     // sixth repeat of the same cell
        {486, 3.0f / 12, 1.0f / 20},
        {839, 11.0f / 12, 19.0f / 20},   // last anchor
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(kFaceDetectAnchors[c.index].x, c.x) << "anchor " << c.index;
        EXPECT_FLOAT_EQ(kFaceDetectAnchors[c.index].y, c.y) << "anchor " << c.index;
    }

    std::vector<FaceAnchor> anchors = {{9.0f, 9.0f}};
    EXPECT_EQ(lumo::face::createBlazeFaceAnchors(&anchors), 840);
    ASSERT_EQ(anchors.size(), 840u);
    EXPECT_EQ(anchors.front().x, kFaceDetectAnchors[0].x);
    EXPECT_EQ(anchors.back().y, kFaceDetectAnchors[839].y);
}

}  // namespace
