// The program base on real GL: the fixed draw sequence, the standard quad with and without the
// mirror matrix, and the messages of failed builds and GL errors.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gl/GLProgram.h"
#include "gl/GLUtils.h"
#include "support/GLTestSupport.h"
#include "support/LogCapture.h"
#include "texture/LumoTexture.h"

using lumotest::Image;
using lumotest::Rgba;

namespace {

// A copy over the standard quad with the default vertex shader; the matrix comes from the draw.
class QuadCopyProgram : public GLProgram {
public:
    // Keeps the pointer without copying the text, so the source must outlive the program; string
    // literals do.
    explicit QuadCopyProgram(const char* fragment) : mFragment(fragment) {}
    void init() override { programHandle = createProgram(mFragment); }
    int onDraw(DrawParams* params) override {
        ++drawCount;
        bindCoordinate("aPosition", 2, 4, kStandardQuadPositions);
        bindCoordinate("aTexCoordinate", 2, 4, kStandardQuadTexCoords);
        // A draw without a matrix falls back to the mirror matrix, which is the default case of
        // the copy test.
        setUniformMatrix4fv("uPMVMatrix", params->matrix ? params->matrix : kMirrorMatrix);
        bindTexture2D("uTexture", static_cast<GLuint>(params->textures[0].id), 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // An arbitrary value that the tests expect back from draw(), showing that it passes on the
        // result of onDraw.
        return 7;
    }
    // Makes the base's vertex array name visible for the test that releases a program under
    // another context.
    GLuint vertexArrayName() const { return vertexArray; }
    int drawCount = 0;

private:
    const char* mFragment;
};

const char* const kCopyFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 vTexCoord;\n"
    "uniform sampler2D uTexture;\n"
    "void main() { gl_FragColor = texture2D(uTexture, vTexCoord); }\n";

// Every pixel differs from every other, so any row or column out of place shows.
Image distinctPixels(int width, int height) {
    // Pixel (2, 3) gets red 45, green 97 and blue 6. At 8 x 6 red reaches 145 and green 157, so
    // neither wraps around; sizes beyond 13 x 9 would overflow a byte.
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, Rgba{static_cast<uint8_t>(20 * x + 5), static_cast<uint8_t>(30 * y + 7),
                                 static_cast<uint8_t>(x * y), 255});
    return image;
}

class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()); }

    // Draws `source` with `matrix` into a fresh texture of its size and reads it back.
    Image drawThrough(GLProgram& program, const Image& source, const float* matrix) {
        GLuint input = lumotest::uploadTexture(source);
        // Storage without contents, as the draw covers every pixel of it.
        GLuint target = create2DTexture(nullptr, source.width, source.height, GL_RGBA);
        GLuint fbo = static_cast<GLuint>(genFramebuffer());
        bind_fbo(target, fbo);
        lumo::LumoTexture texture(static_cast<int>(input), source.width, source.height, 0);
        DrawParams params;
        params.textures = &texture;
        // The viewport matches the texture's size, so one source texel lands on one target pixel
        // and the results can be compared exactly.
        params.viewport = lumo::LumoRectangle(0, 0, source.width, source.height);
        params.matrix = matrix;
        EXPECT_EQ(program.draw(&params), 7);
        Image result = lumotest::readTexture(target, source.width, source.height);
        // deleteFramebuffer takes a pointer to an int, hence the copy of the name.
        int name = static_cast<int>(fbo);
        deleteFramebuffer(&name);
        ::deleteTexture(static_cast<int>(target));
        ::deleteTexture(static_cast<int>(input));
        return result;
    }

    lumotest::HostContext host;
};

// Uses one program for all three matrices. The identity run shows what the mirror matrix is for:
// without it the rows come out upside down.
TEST_F(GLProgramTest, MirrorMatrixCopiesRowsInPlaceIdentityReversesThem) {
    QuadCopyProgram program(kCopyFragment);
    program.init();
    ASSERT_GT(program.getProgramHandle(), 0);
    const Image source = distinctPixels(8, 6);

    struct Case {
        const char* name;
        const float* matrix;
        bool rowsReversed;
    } cases[] = {{"default (mirror)", nullptr, false}, {"mirror", kMirrorMatrix, false}, {"identity", kIdentityMatrix, true}};
    for (const Case& c : cases) {
        Image result = drawThrough(program, source, c.matrix);
        for (int y = 0; y < source.height; ++y) {
            // With 6 rows reversed, result row 0 must equal source row 5 and row 5 source row 0.
            int sourceRow = c.rowsReversed ? source.height - 1 - y : y;
            for (int x = 0; x < source.width; ++x) {
                ASSERT_EQ(result.at(x, y), source.at(x, sourceRow)) << c.name << " at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fragment shader uses the undeclared name nope, so compiling fails, then linking, and each
// step logs its own message. A failed program is not a reason to skip a draw: onDraw still runs
// and its result comes back.
TEST_F(GLProgramTest, FailedBuildLogsEachStepAndDrawStillRuns) {
    lumotest::LogCapture log;
    QuadCopyProgram program("#version 100\nprecision mediump float;\nvoid main() { gl_FragColor = nope; }\n");
    program.init();
    // The value for a failed build; a usable handle is greater than 0.
    EXPECT_EQ(program.getProgramHandle(), -1);
    auto records = log.records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_NE(records[0].message.find("Error: problem compiling shader. shape type:frag error:"), std::string::npos);
    EXPECT_NE(records[0].message.find("gl_FragColor = nope"), std::string::npos) << "the whole source is logged";
    EXPECT_EQ(records[1].message, "[lumo::filter] Error: problem linking shader.\n");
    EXPECT_EQ(records[2].message, "[lumo::filter] -----------------------------------\n");
    EXPECT_EQ(records[4].message, "[lumo::filter] -----------------------------------\n");
    EXPECT_EQ(records[5].message, "[lumo::filter] createProgram, createProgram: Failed to link shaders.\n");

    // Drops the build messages, so the checks below see only what the draw logs.
    log.clear();
    lumo::LumoTexture texture(0, 4, 4, 0);
    DrawParams params;
    params.textures = &texture;
    params.viewport = lumo::LumoRectangle(0, 0, 4, 4);
    EXPECT_EQ(program.draw(&params), 7);
    EXPECT_EQ(program.drawCount, 1);
    EXPECT_TRUE(log.contains("not init, handler=-1 "));
    EXPECT_TRUE(log.contains("code=1281,msg=GL_INVALID_VALUE")) << "glUseProgram(-1) is reported by the next check";
    // The viewport is applied even though the program is unusable.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 4);
    // Empties the error queue that the draw with the invalid program has filled.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The macro reads and thereby clears the pending error, so the second check finds nothing and a
// single record remains.
TEST_F(GLProgramTest, GLErrorLogsTheLabelTheCodeAndItsName) {
    lumotest::LogCapture log;
    // Not a capability GL knows, which raises GL_INVALID_ENUM.
    glEnable(0x1234);
    LUMO_GL_CHECK("probe");
    LUMO_GL_CHECK("nothing pending");
    auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, lumo::LogLevel_Error);
    EXPECT_EQ(records[0].message, "[lumo::engine] [GLError]:probe code=1280,msg=GL_INVALID_ENUM\n");
    // gtest puts the test's code in a method called TestBody, so the record names the function
    // that contains the check.
    EXPECT_EQ(records[0].function, "TestBody");
}

TEST_F(GLProgramTest, MissingUniformsAndAttributesAreSkippedSilently) {
    QuadCopyProgram program(kCopyFragment);
    program.init();
    // Starts after init, so the empty log at the end covers only the calls with absent names.
    lumotest::LogCapture log;
    program.setUniform1f("uAbsent", 1.0f);
    program.setUniform4f("uAbsent", 1, 2, 3, 4);
    program.bindCoordinate4("aAbsent", 2, kStandardQuadPositions);
    program.unbindCoordinate("aAbsent");
    program.bindTexture2D("uAbsent", 0, 3);
    EXPECT_EQ(program.getLocation("uAbsent", 1), -1);
    EXPECT_EQ(program.getLocation("uTexture", 2), -1) << "kinds other than attribute and uniform";
    // 0 is a valid location; only -1 means that the name was not found.
    EXPECT_GE(program.getLocation("uTexture", 1), 0);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Vertex arrays belong to one context. A program let go of on another thread must not delete
// the names it holds there: they are that thread's own objects.
TEST_F(GLProgramTest, ProgramReleasedUnderAnotherContextLeavesThatContextsObjects) {
    // Held by pointer so that the other thread can destroy it at a chosen moment.
    auto program = std::make_unique<QuadCopyProgram>(kCopyFragment);
    program->init();
    const GLuint name = program->vertexArrayName();
    bool survived = false;
    lumotest::LogCapture log;
    std::thread other([&] {
        // Makes a second context for this thread, with vertex array names counted on its own.
        lumotest::HostContext own;
        ASSERT_TRUE(own.ok());
        std::vector<GLuint> arrays;
        GLuint last = 0;
        // Generates names until one has the same number as the program's, because only then would
        // a wrong delete hit something. The limit of 1000 ends the loop if the number is never
        // met.
        while (last < name && arrays.size() < 1000) {
            glGenVertexArrays(1, &last);
            // A generated name becomes a vertex array object only when first bound; without this
            // glIsVertexArray would return false in any case.
            glBindVertexArray(last);
            arrays.push_back(last);
        }
        // A failed assertion only leaves the lambda; survived then stays false and the test fails
        // below as well.
        ASSERT_EQ(last, name);
        glBindVertexArray(0);
        // Destroys the program while this thread's context is current and not the one it was built
        // in.
        program.reset();
        survived = glIsVertexArray(name) == GL_TRUE;
        glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    });
    // Must come before survived is read, since the other thread writes it.
    other.join();
    EXPECT_TRUE(survived);
    EXPECT_TRUE(log.contains("GLProgram::release off its GL context"));
}

}  // namespace
