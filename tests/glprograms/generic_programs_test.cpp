// The generic drawing programs on real GL, drawn into a frame buffer and read back exactly.
#include <gtest/gtest.h>

#include "ai/face/FaceMeshTopology.h"
#include "gl/GLUtils.h"
#include "glprograms/base/FullDrawProgram.h"
#include "glprograms/base/LineProgram.h"
#include "glprograms/base/ShapeProgram.h"
#include "glprograms/base/TextureMeshProgram.h"
#include "support/GLTestSupport.h"

using lumotest::Image;
using lumotest::Rgba;

namespace {

// Red identifies the column and green the row, so a shifted, swapped or mirrored copy cannot pass
// as the original. The bytes stay below 256 up to 11 columns and 8 rows; beyond that red or green
// would wrap.
Image distinctPixels(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, Rgba{static_cast<uint8_t>(25 * x + 3), static_cast<uint8_t>(35 * y + 4),
                                 static_cast<uint8_t>(7 * x + 11 * y), 255});
    return image;
}

Image solid(int width, int height, Rgba color) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, color);
    return image;
}

// Rows of `result` against `source`, in place or reversed.
void expectRows(const Image& result, const Image& source, bool reversed, const char* what) {
    // An ASSERT leaves this function alone, not the calling test, so later checks still run. Width
    // is compared first because the loops below use the source's size to index the result.
    ASSERT_EQ(result.width, source.width);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            ASSERT_EQ(result.at(x, y), source.at(x, reversed ? source.height - 1 - y : y))
                << what << " at " << x << "," << y;
}

class GenericProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.ok());
        // Created after the context check, since a frame buffer name can be generated only with a
        // current context.
        fbo = static_cast<GLuint>(genFramebuffer());
    }
    // Runs before the members are destroyed, so the context in `host` is still there when the GL
    // objects are deleted.
    void TearDown() override {
        int name = static_cast<int>(fbo);
        deleteFramebuffer(&name);
        for (GLuint texture : textures) lumotest::deleteTexture(texture);
    }
    // A target texture holding `initial`, bound as the frame buffer's colour attachment.
    GLuint bindTarget(const Image& initial) {
        GLuint target = keep(lumotest::uploadTexture(initial));
        bind_fbo(target, fbo);
        return target;
    }
    // Records the texture for deletion in TearDown() and hands the name back, so an upload can be
    // wrapped in it within an expression.
    GLuint keep(GLuint texture) {
        textures.push_back(texture);
        return texture;
    }

    lumotest::HostContext host;
    GLuint fbo = 0;
    std::vector<GLuint> textures;
};

TEST_F(GenericProgramsTest, FullDrawCopiesRowsInPlaceOrReversed) {
    auto program = makeProgram<FullDrawProgram>();
    const Image source = distinctPixels(8, 6);
    lumo::LumoTexture input(static_cast<int>(keep(lumotest::uploadTexture(source))), 8, 6, 0);
    // For this program flipY = true means that the rows come out in the source's order and false
    // that they come out reversed, hence the !flipY below.
    for (bool flipY : {true, false}) {
        GLuint target = bindTarget(solid(8, 6, {0, 0, 0, 0}));
        FullDrawProgram::drawTexture(program.get(), &input, flipY);
        expectRows(lumotest::readTexture(target, 8, 6), source, !flipY, flipY ? "drawTexture flipY" : "drawTexture");

        // A second blank target, so that pixels from the first draw cannot make this check pass.
        target = bindTarget(solid(8, 6, {0, 0, 0, 0}));
        FullDrawProgram::drawTextureId(program.get(), input.id, 8, 6, flipY);
        expectRows(lumotest::readTexture(target, 8, 6), source, !flipY, "drawTextureId");
    }
    GLuint target = bindTarget(solid(8, 6, {0, 0, 0, 0}));
    // There is no flip argument here; the identity matrix gives the same reversed rows as flipY =
    // false.
    FullDrawProgram::drawTextureWithMatrix(program.get(), input.id, 8, 6, kIdentityMatrix);
    expectRows(lumotest::readTexture(target, 8, 6), source, true, "drawTextureWithMatrix");
}

TEST_F(GenericProgramsTest, FullDrawInRectTouchesOnlyTheRect) {
    auto program = makeProgram<FullDrawProgram>();
    const Image source = distinctPixels(8, 6);
    lumo::LumoTexture input(static_cast<int>(keep(lumotest::uploadTexture(source))), 8, 6, 0);
    const Rgba background{9, 9, 9, 9};
    GLuint target = bindTarget(solid(16, 12, background));
    // The rectangle has the size of the source, so each source texel covers exactly one pixel and
    // can be compared without filtering. It spans columns 5 to 12 and rows 3 to 8.
    lumo::LumoRectangle rect(5, 3, 8, 6);
    FullDrawProgram::drawTextureInRect(program.get(), &input, &rect, true);
    Image result = lumotest::readTexture(target, 16, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 5 && x < 13 && y >= 3 && y < 9;
            // The offset takes the rectangle's corner back to source pixel 0, 0. All other pixels
            // must keep the background, alpha included.
            ASSERT_EQ(result.at(x, y), inside ? source.at(x - 5, y - 3) : background) << x << "," << y;
        }
    }
}

TEST_F(GenericProgramsTest, MeshDrawsTheWholeTextureAndLeavesBlendingAsSet) {
    auto program = makeProgram<TextureMeshProgram>();
    const Image source = distinctPixels(8, 6);
    lumo::LumoTexture input(static_cast<int>(keep(lumotest::uploadTexture(source))), 8, 6, 0);
    for (bool flipY : {false, true}) {
        GLuint target = bindTarget(solid(8, 6, {0, 0, 0, 0}));
        program->draw(input, flipY);
        // The flag works the other way round than in the full draw program: false keeps the rows
        // in order and true reverses them.
        expectRows(lumotest::readTexture(target, 8, 6), source, flipY, flipY ? "mesh flipY" : "mesh");
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    program->setBlendEnable(true);
    bindTarget(solid(8, 6, {0, 0, 0, 0}));
    program->draw(input, false);
    // The program turns blending on for its draw and leaves it on, so the test switches it off
    // itself to restore the state.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
}

// Alpha scales only the alpha channel; a draw without per-vertex alphas uses 1.0 even after one
// that had them.
TEST_F(GenericProgramsTest, MeshAlphaIsGlobalTimesPerVertex) {
    auto program = makeProgram<TextureMeshProgram>();
    const Rgba color{200, 100, 50, 255};
    lumo::LumoTexture input(static_cast<int>(keep(lumotest::uploadTexture(solid(4, 4, color)))), 4, 4, 0);
    const float vertices[8] = {-1, -1, -1, 1, 1, -1, 1, 1};
    const float texCoords[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    const float halves[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    struct Case {
        const float* alphas;
        float alpha;
        int expectedAlpha;
    } cases[] = {{halves, 1.0f, 128}, {nullptr, 1.0f, 255}, {halves, 0.5f, 64}, {nullptr, 0.5f, 128}};
    for (const Case& c : cases) {
        GLuint target = bindTarget(solid(4, 4, {0, 0, 0, 0}));
        DrawParams params;
        params.vertexCount = 4;
        params.vertices = vertices;
        params.vertexSize = 2;
        params.texCoords = texCoords;
        params.alphas = c.alphas;
        params.alpha = c.alpha;
        params.textures = &input;
        params.viewport = lumo::LumoRectangle(0, 0, 4, 4);
        program->draw(&params);
        // The texture has one colour and the quad fills the target, so a single pixel speaks for
        // the whole picture.
        Rgba result = lumotest::readTexture(target, 4, 4).at(1, 2);
        EXPECT_EQ(result.r, color.r);
        EXPECT_EQ(result.g, color.g);
        EXPECT_EQ(result.b, color.b);
        EXPECT_NEAR(result.a, c.expectedAlpha, 1) << "alphas " << (c.alphas ? "given" : "none") << ", alpha "
                                                   << c.alpha;
    }
}

TEST(LineProgramIndices, EachTriangleGivesItsThreeEdges) {
    // This test does not use the fixture, so it creates a context of its own before the program
    // object.
    lumotest::HostContext host;
    ASSERT_TRUE(host.ok());
    LineProgram program;
    const int indices[7] = {0, 1, 2, 2, 1, 3, 9};
    // A triangle a, b, c gives the pairs ab, bc and ac. The edge between 1 and 2 belongs to both
    // triangles and appears twice, since shared edges are not merged.
    const std::vector<uint32_t> edges = {0, 1, 1, 2, 0, 2, 2, 1, 1, 3, 2, 3};
    struct Case {
        int count;
        // Incomplete triangles are ignored: the seventh index changes nothing, and two indices
        // give an empty list. That differs from a null pointer or a count of 0, checked below,
        // which keep the previous list.
        std::vector<uint32_t> expected;
    } cases[] = {{6, edges}, {7, edges}, {2, {}}};
    for (const Case& c : cases) {
        program.setTriangleIndices(indices, c.count);
        std::vector<uint32_t> got(program.getLineIndices(), program.getLineIndices() + program.getLineIndexCount());
        EXPECT_EQ(got, c.expected) << "count " << c.count;
    }
    program.setTriangleIndices(indices, 6);
    program.setTriangleIndices(nullptr, 6);
    program.setTriangleIndices(indices, 0);
    EXPECT_EQ(program.getLineIndexCount(), 12) << "nothing to build keeps the list";
}

// Points have y pointing down: a line at point y = -1/16 lands on the row above the middle.
TEST_F(GenericProgramsTest, LinesAreDrawnWithYPointingDown) {
    auto program = makeProgram<LineProgram>();
    GLuint target = bindTarget(solid(16, 16, {0, 0, 0, 0}));
    // The three points lie on one horizontal line, so all three edges fall on the same row. After
    // the flip y is 0.0625, which is 1.0625 / 2 * 16 = 8.5, the centre of row 8. Without the flip
    // it would be 7.5, in row 7.
    const float points[6] = {-1.0f, -0.0625f, 1.0f, -0.0625f, 0.0f, -0.0625f};
    const int triangle[3] = {0, 1, 2};
    program->points = points;
    program->pointCount = 3;
    program->setTriangleIndices(triangle, 3);
    DrawParams params;
    params.viewport = lumo::LumoRectangle(0, 0, 16, 16);
    program->draw(&params);
    Image result = lumotest::readTexture(target, 16, 16);
    EXPECT_EQ(result.at(8, 8), (Rgba{255, 0, 255, 128}));
    // Row 7 is where the line would land if y pointed up, so it has to stay empty.
    EXPECT_EQ(result.at(8, 7), (Rgba{0, 0, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Drawn with (GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA) over an opaque target: the colour lands
// where the shader gives it, and the transparent inside of an outline keeps the target.
TEST_F(GenericProgramsTest, ShapesFillAndOutlineRectangles) {
    auto program = makeProgram<ShapeProgram>();
    const Rgba blue{0, 0, 255, 255};
    const float red[4] = {1, 0, 0, 1};
    GLuint target = bindTarget(solid(20, 20, blue));
    // The rectangle covers pixels 5 to 14 in both directions. Its border of 2 leaves an inner
    // square from 7 to 12 that must still show the target.
    program->drawRect(red, 5, 5, 10, 10, 2);
    program->drawPoint(red, 0, 0, 2, 3);
    Image result = lumotest::readTexture(target, 20, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            bool inRect = x >= 5 && x < 15 && y >= 5 && y < 15;
            bool inInner = x >= 7 && x < 13 && y >= 7 && y < 13;
            bool inPoint = x < 2 && y < 3;
            // Opaque red multiplies the target by 1 - 1 = 0 and replaces it. A source alpha of 0
            // multiplies it by 1, so the blue inside the outline survives.
            Rgba expected = (inRect && !inInner) || inPoint ? Rgba{255, 0, 0, 255} : blue;
            ASSERT_EQ(result.at(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST(TextureMeshProgramTables, ExtendedMeshListIsTheTopologyTable) {
    int count = 0;
    const int* indices = nullptr;
    TextureMeshProgram::getExtendedMeshTriangleList(&count, &indices);
    // 2952 indices make 984 triangles of three.
    EXPECT_EQ(count, 2952);
    // Compares addresses, not contents: the caller gets the shared table itself rather than a
    // copy.
    EXPECT_EQ(indices, lumo::getExtendedMeshTriangles());
}

}  // namespace
