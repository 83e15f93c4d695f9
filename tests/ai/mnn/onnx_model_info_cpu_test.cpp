// The ONNX declaration reader, and the small test models of tests/data/models (written by
// tools/models/make_test_models.py, whose header gives each model's formula): declared tensors,
// a load and run in OpenCV DNN from memory, and the known outputs for synthetic inputs.
#include <gtest/gtest.h>

#include <opencv2/dnn.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ai/mnn/OnnxModelInfo.h"

namespace {

using lumo::OnnxModelInfo;
using lumo::OnnxTensorDecl;
using lumo::readOnnxModelInfo;

std::vector<uint8_t> readBytes(const std::string& path) {
    // A missing file and an empty one both give an empty vector, so callers check empty() to
    // notice either. A read error ends the loop like the end of the file does, and the bytes read
    // so far are returned.
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

std::string fixturePath(const std::string& name) { return std::string(LUMO_TEST_DATA_DIR) + "/models/" + name; }

float sigmoid(float t) { return 1.0f / (1.0f + std::exp(-t)); }

// The expected form of a declaration. It has no flag for a missing shape, because expectDecls
// requires every tensor in these tables to have one.
struct Decl {
    std::string name;
    std::vector<int64_t> dims;
    int elemType;
};

struct ModelCase {
    std::string file;
    std::vector<Decl> inputs;
    std::vector<Decl> outputs;
};

constexpr int F = lumo::OnnxElemType_Float;

void expectDecls(const std::vector<OnnxTensorDecl>& actual, const std::vector<Decl>& expected) {
    // Must come first, since the loop indexes `actual` by the size of `expected`. ASSERT leaves
    // only this helper: the calling test goes on after a mismatch.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].elemType, expected[i].elemType) << expected[i].name;
        EXPECT_TRUE(actual[i].hasShape) << expected[i].name;
        EXPECT_EQ(actual[i].dims, expected[i].dims) << expected[i].name;
    }
}

std::vector<int> shapeOf(const cv::Mat& m) { return std::vector<int>(m.size.p, m.size.p + m.dims); }

// OpenCV takes sizes as int while ONNX declares them as 64-bit. The conversion does not check the
// range, which is enough for the small fixed shapes in these tables.
std::vector<int> intDims(const std::vector<int64_t>& dims) { return std::vector<int>(dims.begin(), dims.end()); }

cv::dnn::Net loadNet(const std::vector<uint8_t>& bytes) {
    return cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Runs `net` with the given inputs and returns the named outputs.
std::vector<cv::Mat> run(cv::dnn::Net& net, const std::vector<std::pair<std::string, cv::Mat>>& inputs,
                         const std::vector<std::string>& outputs) {
    // Inputs are bound by name, so their order does not matter. The results come back in the order
    // of `outputs`, and callers index them that way.
    for (const auto& input : inputs) net.setInput(input.second, input.first);
    std::vector<cv::Mat> result;
    net.forward(result, outputs);
    return result;
}

// Loads each model from memory and checks declarations against the table, then one run with
// zero inputs gives outputs of exactly the declared shapes.
void checkModel(const std::string& path, const ModelCase& model) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_FALSE(bytes.empty());
    OnnxModelInfo info;
    std::string error;
    ASSERT_TRUE(readOnnxModelInfo(bytes.data(), bytes.size(), &info, &error)) << error;
    // dataInputs() is used instead of `inputs`, because a model may also list its weights as
    // inputs. Those have an initializer and need no data from the caller, so the tables leave them
    // out.
    expectDecls(info.dataInputs(), model.inputs);
    expectDecls(info.outputs, model.outputs);
    for (const OnnxTensorDecl& init : info.initializers) EXPECT_FALSE(init.name.empty());

    cv::dnn::Net net = loadNet(bytes);
    ASSERT_FALSE(net.empty());
    std::vector<std::pair<std::string, cv::Mat>> inputs;
    for (const Decl& input : model.inputs) {
        std::vector<int> dims = intDims(input.dims);
        // Blobs are CV_32F whatever type is declared, so element_types.onnx gets floats here too.
        // Its real uint8 and int32 inputs are covered by a separate test. The Mat allocates its
        // own data and keeps its own sizes, so `dims` may go out of scope.
        inputs.push_back({input.name, cv::Mat(static_cast<int>(dims.size()), dims.data(), CV_32F, cv::Scalar(0))});
    }
    std::vector<std::string> names;
    for (const Decl& output : model.outputs) names.push_back(output.name);
    std::vector<cv::Mat> outs = run(net, inputs, names);
    ASSERT_EQ(outs.size(), model.outputs.size());
    for (size_t i = 0; i < outs.size(); ++i) {
        // The rank counts as well as the sizes: an output of [1, 840] would not match a declared
        // [1, 840, 1].
        EXPECT_EQ(shapeOf(outs[i]), intDims(model.outputs[i].dims)) << names[i];
        EXPECT_EQ(outs[i].type(), CV_32F) << names[i];
    }
}

// The table is built on first use and shared by reference afterwards. face_landmark468.onnx is the
// one row with its channels in second place, [1, 3, 192, 192]; the other image inputs have them
// last.
const std::vector<ModelCase>& fixtureModels() {
    static const std::vector<ModelCase> models = {
        {"face_detection.onnx",
         {{"input_1", {1, 160, 96, 3}, F}},
         {{"Identity", {1, 840, 1}, F}, {"Identity_1", {1, 840, 14}, F}}},
        {"face_landmark468.onnx",
         {{"input_1", {1, 3, 192, 192}, F}},
         {{"conv2d_21", {1, 1, 1, 1404}, F}, {"conv2d_31", {1, 1, 1, 1}, F}}},
        {"face_landmark10.onnx", {{"input_image", {1, 64, 64, 3}, F}}, {{"Identity", {1, 20}, F}}},
        {"segmentation_256x256.onnx",
         {{"input_1:0", {1, 256, 256, 3}, F}},
         {{"activation_10", {1, 256, 256, 1}, F}}},
        {"segmentation_256x144.onnx", {{"input_1:0", {1, 144, 256, 3}, F}}, {{"mask", {1, 144, 256, 2}, F}}},
        {"element_types.onnx",
         {{"pixels", {1, 2, 2, 3}, lumo::OnnxElemType_Uint8}, {"counts", {1, 4}, lumo::OnnxElemType_Int32}},
         {{"pixels_f", {1, 2, 2, 3}, F}, {"counts_f", {1, 4}, F}}},
    };
    return models;
}

TEST(OnnxTestModels, DeclarationsMatchAndOutputsHaveDeclaredShapes) {
    for (const ModelCase& model : fixtureModels()) checkModel(fixturePath(model.file), model);
}

// --- known outputs -------------------------------------------------------------------------

cv::Mat blob(std::vector<int> dims, float fill) {
    // The single-channel scalar sets every element to `fill`. The fresh Mat is one continuous
    // block, which the pointer arithmetic in the painting code depends on.
    return cv::Mat(static_cast<int>(dims.size()), dims.data(), CV_32F, cv::Scalar(fill));
}

// NHWC float blob [1, h, w, c]: sets the pixels of rows [r0, r1) x columns [c0, c1).
void paintNhwc(cv::Mat& m, int r0, int r1, int c0, int c1, std::vector<float> value) {
    // Width and channels come from the blob itself, so it must have four dimensions with the
    // channels last. In the [1, 160, 96, 3] detector input, row 40, column 24 starts at (40 * 96 +
    // 24) * 3 = 11592. Neither the rectangle nor the length of `value` is checked.
    const int w = m.size[2], c = m.size[3];
    float* data = m.ptr<float>();
    for (int r = r0; r < r1; ++r)
        for (int col = c0; col < c1; ++col)
            for (int k = 0; k < c; ++k) data[(r * w + col) * c + k] = value[k];
}

cv::dnn::Net loadFixture(const std::string& name) {
    std::vector<uint8_t> bytes = readBytes(fixturePath(name));
    // An unreadable fixture gives an empty net instead of passing zero bytes to the ONNX parser.
    // Each test then stops at its own check of net.empty().
    return bytes.empty() ? cv::dnn::Net() : loadNet(bytes);
}

// Anchor a: its cell size and centre, normalised to the 96 x 160 input.
struct Anchor {
    float cw, ch, cx, cy;
};
Anchor anchorOf(int a) {
    // The 840 anchors are two grids in a row: 20 x 12 cells with 2 anchors each make the first
    // 480, and 10 x 6 cells with 6 each make the other 360. The anchors of a cell share one
    // centre. Anchor 127 is in cell 127 / 2 = 63, which is row 5, column 3, with its centre at
    // 3.5/12 and 5.5/20, or pixel (28, 44).
    const bool fine = a < 480;
    const int cols = fine ? 12 : 6, rows = fine ? 20 : 10;
    // Integer division drops the anchor's number within its cell. Coarse anchors must lose the 480
    // offset first: 761 gives (761 - 480) / 6 = 46, which is row 7, column 4.
    const int cell = fine ? a / 2 : (a - 480) / 6;
    const int r = cell / cols, c = cell % cols;
    return {1.0f / cols, 1.0f / rows, (c + 0.5f) / cols, (r + 0.5f) / rows};
}

TEST(OnnxTestModels, FaceDetectionLightsTheAnchorsOfBrightCells) {
    cv::dnn::Net net = loadFixture("face_detection.onnx");
    ASSERT_FALSE(net.empty());
    cv::Mat input = blob({1, 160, 96, 3}, -1.0f);                     // black
    paintNhwc(input, 40, 48, 24, 32, {1.0f, -1.0f, -1.0f});           // red 8x8 cell: column 3, row 5
    paintNhwc(input, 112, 128, 64, 80, {1.0f, 1.0f, 1.0f});           // white 16x16 cell: column 4, row 7
    paintNhwc(input, 0, 8, 88, 92, {1.0f, -1.0f, -1.0f});             // red half of cell column 11, row 0
    std::vector<cv::Mat> outs = run(net, {{"input_1", input}}, {"Identity", "Identity_1"});
    ASSERT_EQ(outs.size(), 2u);
    const float* scores = outs[0].ptr<float>();
    const float* boxes = outs[1].ptr<float>();

    // Cells are numbered row by row in their own grid, giving 63, 46 and 11. The red cell then
    // owns anchors 126 and 127, and the white one owns 756 to 761.
    const int redCell = 5 * 12 + 3, whiteCell = 7 * 6 + 4, halfCell = 11;
    // The set also says what must stay dark. The white square covers four whole 8x8 cells of the
    // fine grid, yet none of their anchors is expected. The red square fills a quarter of a coarse
    // cell, which must not light either.
    std::set<int> expectedLit = {2 * redCell, 2 * redCell + 1};
    for (int k = 0; k < 6; ++k) expectedLit.insert(480 + 6 * whiteCell + k);
    std::set<int> lit;
    for (int a = 0; a < 840; ++a) {
        // The limit lies between the two higher levels the model can give here: 0.5 for the
        // half-covered cell and sigmoid(5), about 0.993, for a full one. Other anchors must stay
        // near sigmoid(-5), about 0.007.
        if (scores[a] > 0.75f) {
            lit.insert(a);
            EXPECT_NEAR(scores[a], sigmoid(5.0f), 1e-5f) << a;
        } else if (a / 2 == halfCell) {
            EXPECT_NEAR(scores[a], 0.5f, 1e-5f) << a;  // half the cell at full red: logit 0
        } else {
            EXPECT_LE(scores[a], sigmoid(-5.0f) + 1e-5f) << a;
        }
    }
    EXPECT_EQ(lit, expectedLit);

    // Regressions do not depend on the input: the cell as the box, key points fixed in it.
    for (int a = 0; a < 840; ++a) {
        const Anchor an = anchorOf(a);
        // The 14 values are the centre offset (0, 0), the box size (one cell), and then five key
        // points as x, y pairs relative to the anchor's centre. For a fine cell 8 pixels wide, cw
        // / 4 is 1/48 of the input width, or 2 pixels.
        const float expected[14] = {0, 0, an.cw, an.ch, -an.cw / 4, -an.ch / 4, an.cw / 4, -an.ch / 4,
                                    0, 0, 0, an.ch / 4, -an.cw / 2, 0};
        for (int k = 0; k < 14; ++k) ASSERT_NEAR(boxes[a * 14 + k], expected[k], 1e-6f) << a << "," << k;
    }
    // Decoded the way the detector does, a lit anchor's box is its bright cell, in input pixels.
    auto boxPixels = [&](int a) {
        const Anchor an = anchorOf(a);
        const float* r = boxes + a * 14;
        // The first two regression values shift the anchor's centre and the next two are the full
        // width and height. For the red cell the centre is (28, 44) and the size 8 x 8, which
        // gives left 24, top 40, right 32, bottom 48. Only the last step leaves normalised units,
        // with x scaled by 96 and y by 160.
        const float cx = an.cx + r[0], cy = an.cy + r[1];
        return std::vector<float>{(cx - r[2] / 2) * 96, (cy - r[3] / 2) * 160, (cx + r[2] / 2) * 96,
                                  (cy + r[3] / 2) * 160};
    };
    // Takes the last anchor of each cell, 127 and 761, so a mistake in counting the anchors per
    // cell would show as a box in the neighbouring cell.
    const std::vector<float> redBox = boxPixels(2 * redCell + 1), whiteBox = boxPixels(480 + 6 * whiteCell + 5);
    const std::vector<float> redRect = {24, 40, 32, 48}, whiteRect = {64, 112, 80, 128};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(redBox[k], redRect[k], 1e-4f);
        EXPECT_NEAR(whiteBox[k], whiteRect[k], 1e-4f);
    }
}

// Mesh model input (NCHW [1,3,192,192]) filled with `fill` and a dot of rows [r0, r1) x
// columns [c0, c1) in the given colour.
struct MeshCase {
    const char* what;
    float fill;
    int r0, r1, c0, c1;
    float rgb[3];
    float cx, cy, score;
};

TEST(OnnxTestModels, FaceMeshPointsFollowTheRedDot) {
    cv::dnn::Net net = loadFixture("face_landmark468.onnx");
    ASSERT_FALSE(net.empty());
    // The centre is weighted by red above -1, so a white dot counts like a red one: columns 188 to
    // 192 and rows 0 to 4 give (190, 2). With no weight at all the centre must be (0, 0) and not
    // the NaN of a division by zero. The expected scores fit 1 + 2 * the brightest red: 3 for red
    // 1, 1 for red 0 and -1 for red -1.
    const MeshCase cases[] = {
        {"red dot", -1.0f, 100, 110, 50, 60, {1.0f, -1.0f, -1.0f}, 55.0f, 105.0f, 3.0f},
        {"white dot in the corner", -1.0f, 0, 4, 188, 192, {1.0f, 1.0f, 1.0f}, 190.0f, 2.0f, 3.0f},
        {"green dot weighs nothing", -1.0f, 20, 30, 20, 30, {-1.0f, 1.0f, -1.0f}, 0.0f, 0.0f, -1.0f},
        {"mid grey scores exactly 1", 0.0f, 0, 0, 0, 0, {0, 0, 0}, 0.0f, 0.0f, 1.0f},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat input = blob({1, 3, 192, 192}, c.fill);
        // This input holds one whole plane per colour, so the channel is the slowest index, unlike
        // in paintNhwc. Green at row 20, column 20 is at (1 * 192 + 20) * 192 + 20 = 40724.
        float* data = input.ptr<float>();
        for (int ch = 0; ch < 3; ++ch)
            for (int r = c.r0; r < c.r1; ++r)
                for (int col = c.c0; col < c.c1; ++col) data[(ch * 192 + r) * 192 + col] = c.rgb[ch];
        std::vector<cv::Mat> outs = run(net, {{"input_1", input}}, {"conv2d_21", "conv2d_31"});
        ASSERT_EQ(outs.size(), 2u);
        const float* points = outs[0].ptr<float>();
        EXPECT_EQ(outs[1].ptr<float>()[0], c.score);
        // Point k sits 64 pixels above, below, left or right of the centre for k % 4 = 0, 1, 2, 3.
        // For the red dot, point 2 must be at (55 - 64, 105) = (-9, 105), so coordinates outside
        // the image are valid and not clamped.
        const float ox[4] = {0, 0, -64, 64}, oy[4] = {-64, 64, 0, 0};
        for (int k = 0; k < 468; ++k) {
            ASSERT_NEAR(points[3 * k], c.cx + ox[k % 4], 1e-3f) << k;
            ASSERT_NEAR(points[3 * k + 1], c.cy + oy[k % 4], 1e-3f) << k;
            // The third coordinate depends on the point's number alone, not on the dot: point 359
            // has 3.59 in every case.
            ASSERT_NEAR(points[3 * k + 2], k / 100.0f, 1e-5f) << k;
        }
    }
    // The points the tracking and pose read: eye corners level, 359 to the right of 130.
    cv::Mat input = blob({1, 3, 192, 192}, -1.0f);
    // The first plane is red, so this index has no channel term. A pixel's centre lies half a
    // pixel past its index, the same rule as the middle of the range 96 to 97.
    input.ptr<float>()[96 * 192 + 96] = 1.0f;  // one red pixel: centre (96.5, 96.5)
    const std::vector<cv::Mat> single = run(net, {{"input_1", input}}, {"conv2d_21"});
    const float* p = single[0].ptr<float>();
    // 130 % 4 is 2 and 359 % 4 is 3, so they are the left and right points at the same height, 64
    // + 64 = 128 pixels apart. Point 10 is also a left one, at x = 96.5 - 64 = 32.5, and point 152
    // is an upper one, at y = 32.5.
    EXPECT_NEAR(p[3 * 130 + 1], p[3 * 359 + 1], 1e-4f);
    EXPECT_NEAR(p[3 * 359] - p[3 * 130], 128.0f, 1e-3f);
    EXPECT_NEAR(p[3 * 10], 32.5f, 1e-3f);
    EXPECT_NEAR(p[3 * 152 + 1], 32.5f, 1e-3f);
}

TEST(OnnxTestModels, TenPointModelMarksTheColouredDots) {
    cv::dnn::Net net = loadFixture("face_landmark10.onnx");
    ASSERT_FALSE(net.empty());
    cv::Mat input = blob({1, 64, 64, 3}, -1.0f);
    paintNhwc(input, 10, 14, 4, 8, {1.0f, -1.0f, -1.0f});     // red: point 0 at (6, 12) px
    // Green and blue are dimmer than full here. Uniform brightness changes a dot's weight but not
    // its centre, so the expected points are the same as for full colours.
    paintNhwc(input, 20, 24, 40, 44, {-1.0f, 0.5f, -1.0f});   // green: point 1 at (42, 22) px
    paintNhwc(input, 40, 42, 30, 34, {-1.0f, -1.0f, 0.25f});  // blue: points 2..9 at (32, 41) px
    std::vector<cv::Mat> outs = run(net, {{"input_image", input}}, {"Identity"});
    ASSERT_EQ(outs.size(), 1u);
    const float* uv = outs[0].ptr<float>();
    const float expected[3][2] = {{6, 12}, {42, 22}, {32, 41}};
    for (int point = 0; point < 10; ++point) {
        const int channel = point < 2 ? point : 2;
        EXPECT_NEAR(uv[2 * point], expected[channel][0] / 64, 1e-5f) << point;
        EXPECT_NEAR(uv[2 * point + 1], expected[channel][1] / 64, 1e-5f) << point;
    }

    cv::Mat white = blob({1, 64, 64, 3}, -1.0f);
    // One square that is bright in every channel draws all ten points to its centre, (17, 33),
    // whichever channel a point follows.
    paintNhwc(white, 32, 34, 16, 18, {1.0f, 1.0f, 1.0f});
    const std::vector<cv::Mat> whiteOuts = run(net, {{"input_image", white}}, {"Identity"});
    const float* all = whiteOuts[0].ptr<float>();
    for (int point = 0; point < 10; ++point) {
        EXPECT_NEAR(all[2 * point], 17.0f / 64, 1e-5f) << point;
        EXPECT_NEAR(all[2 * point + 1], 33.0f / 64, 1e-5f) << point;
    }
}

TEST(OnnxTestModels, SegmentationThresholdsBrightnessInPlace) {
    // The two models differ in height and in output layout. With 2 channels the mask holds
    // background and person, and with 1 only the person, so the person value is the last channel
    // in both.
    struct SegCase {
        const char* file;
        const char* output;
        int height, channels;
    };
    const SegCase cases[] = {{"segmentation_256x256.onnx", "activation_10", 256, 1},
                             {"segmentation_256x144.onnx", "mask", 144, 2}};
    for (const SegCase& c : cases) {
        SCOPED_TRACE(c.file);
        cv::dnn::Net net = loadFixture(c.file);
        ASSERT_FALSE(net.empty());
        cv::Mat input = blob({1, c.height, 256, 3}, 0.0f);
        paintNhwc(input, 10, 30, 200, 240, {1.0f, 1.0f, 1.0f});  // white block
        // A brightness of exactly 0.5 puts the sigmoid's argument at 0, so the result must be 0.5.
        // This pins the threshold itself, which black and white pixels alone would not.
        paintNhwc(input, 100, 101, 0, 256, {0.5f, 0.5f, 0.5f});  // mid-grey row: exactly 0.5
        // Its channels differ, but (1 + 0.5 + 0) / 3 is 0.5 again. A model that looked at one
        // channel, or at the largest, would give another value here.
        paintNhwc(input, 120, 130, 20, 30, {1.0f, 0.5f, 0.0f});  // mean 0.5 as well
        std::vector<cv::Mat> outs = run(net, {{"input_1:0", input}}, {c.output});
        ASSERT_EQ(outs.size(), 1u);
        const float* mask = outs[0].ptr<float>();
        const float* in = input.ptr<float>();
        for (int i = 0; i < c.height * 256; ++i) {
            // The model's formula recomputed from the same input, pixel by pixel, so a mask that
            // is shifted or transposed fails as well. White gives sigmoid(10), about 0.99995, and
            // black gives sigmoid(-10), about 0.000045.
            const float p = sigmoid(20.0f * ((in[3 * i] + in[3 * i + 1] + in[3 * i + 2]) / 3 - 0.5f));
            // Pixel i starts at i * channels, and channels - 1 picks its last value: index i for
            // the one-channel mask and 2 * i + 1 for the two-channel one.
            const float person = mask[i * c.channels + c.channels - 1];
            ASSERT_NEAR(person, p, 1e-5f) << i;
            if (c.channels == 2) {
                ASSERT_NEAR(mask[i * 2], 1.0f - p, 1e-5f) << i;
            }
        }
        // Three spot checks with fixed limits that do not use the formula: inside the white block,
        // below it on black, and on the mid-grey row.
        EXPECT_GT(mask[(20 * 256 + 220) * c.channels + c.channels - 1], 0.9999f);
        EXPECT_LT(mask[(50 * 256 + 220) * c.channels + c.channels - 1], 1e-4f);
        EXPECT_NEAR(mask[(100 * 256 + 7) * c.channels + c.channels - 1], 0.5f, 1e-6f);
    }
}

TEST(OnnxTestModels, ElementTypesModelTakesUint8AndInt32) {
    cv::dnn::Net net = loadFixture("element_types.onnx");
    ASSERT_FALSE(net.empty());
    const int pixelDims[4] = {1, 2, 2, 3}, countDims[2] = {1, 4};
    cv::Mat pixels(4, pixelDims, CV_8U), counts(2, countDims, CV_32S);
    for (int i = 0; i < 12; ++i) pixels.ptr<uint8_t>()[i] = static_cast<uint8_t>(244 + i);
    // 70000 does not fit in 16 bits, so a narrowed value would show. It is still far below 2^24,
    // up to which a float holds every whole number, so the results can be compared exactly.
    for (int i = 0; i < 4; ++i) counts.ptr<int32_t>()[i] = 70000 + i;
    std::vector<cv::Mat> outs = run(net, {{"pixels", pixels}, {"counts", counts}}, {"pixels_f", "counts_f"});
    ASSERT_EQ(outs.size(), 2u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(outs[0].ptr<float>()[i], 244.0f + i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(outs[1].ptr<float>()[i], 70000.0f + i);
}

// --- the real models -------------------------------------------------------------------------

std::string realModelsDir() {
    // A variable that is set but empty still counts as set: the directory is then an empty string
    // and the default is not used.
    if (const char* env = std::getenv("LUMO_MODELS_DIR")) return env;
    return std::string(LUMO_SOURCE_DIR) + "/../shared/models";
}

TEST(OnnxRealModels, DeclaredShapesAndOneRun) {
    const std::string dir = realModelsDir();
    // Only the detector file decides whether to skip. Once it is found, any other model missing
    // from the table fails in checkModel.
    if (readBytes(dir + "/FaceDetection/det_96x160.onnx").empty())
        GTEST_SKIP() << "real models not found in " << dir << " (set LUMO_MODELS_DIR)";
    const std::vector<ModelCase> models = {
        {"FaceDetection/det_96x160.onnx",
         {{"input_1", {1, 160, 96, 3}, F}},
         {{"Identity", {1, 840, 1}, F}, {"Identity_1", {1, 840, 14}, F}}},
        {"FaceDetection/face_landmark.onnx",
         {{"input_1", {1, 3, 192, 192}, F}},
         {{"conv2d_21", {1, 1, 1, 1404}, F}, {"conv2d_31", {1, 1, 1, 1}, F}}},
        {"FaceDetection/lm10_from_mesh.onnx", {{"input_image", {1, 64, 64, 3}, F}}, {{"Identity", {1, 20}, F}}},
        {"Segmentation/seg_selfie_fixed.onnx",
         {{"input_1:0", {1, 256, 256, 3}, F}},
         {{"activation_10", {1, 256, 256, 1}, F}}},
        {"SegmentationLandscape/seg_landscape_softmax.onnx",
         {{"input_1:0", {1, 144, 256, 3}, F}},
         {{"mask", {1, 144, 256, 2}, F}}},
    };
    for (const ModelCase& model : models) checkModel(dir + "/" + model.file, model);
}

// --- the reader on hand-made and damaged bytes -----------------------------------------------

// Minimal protobuf writer for building model bytes field by field.
struct Pb {
    std::string bytes;
    Pb& raw(uint64_t v) {
        // Base-128 varint: seven bits per byte, lowest group first, with the top bit set while
        // more bytes follow. 300 becomes 0xAC 0x02. The loop tests at its end so that 0 still
        // writes one byte.
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            bytes.push_back(static_cast<char>(v ? b | 0x80 : b));
        } while (v);
        return *this;
    }
    // A field starts with a tag made of its number shifted left by 3 plus the wire type, here 0
    // for a varint. Field 7 gives 7 * 8 = 56.
    Pb& varint(uint32_t field, uint64_t v) { return raw(field << 3 | 0).raw(v); }
    // Wire type 2: tag, length in bytes, then the bytes unchanged. Field 7 gives the tag 58.
    // Strings, nested messages and packed numbers all share this form.
    Pb& str(uint32_t field, const std::string& s) {
        raw(field << 3 | 2).raw(s.size());
        bytes += s;
        return *this;
    }
    // Copies the nested bytes as they are now, because their length has to be written ahead of
    // them. A message must be complete before it is added: later changes to `m` do not reach the
    // parent.
    Pb& msg(uint32_t field, const Pb& m) { return str(field, m.bytes); }
};

Pb dimValue(int64_t v) { return Pb().varint(1, static_cast<uint64_t>(v)); }
Pb dimParam(const std::string& s) { return Pb().str(2, s); }

// Builds the nesting of an ONNX input or output: name in field 1, type in field 2, and inside it a
// tensor type with element type and shape. A shape field is written even when `dims` is empty, so
// an input without a shape has to be built by hand, as handModel does for "unranked".
Pb valueInfo(const std::string& name, int elemType, const std::vector<Pb>& dims) {
    Pb shape;
    for (const Pb& d : dims) shape.msg(1, d);
    return Pb().str(1, name).msg(2, Pb().msg(1, Pb().varint(1, elemType).msg(2, shape)));
}

// ir_version, producer, a graph, an opset import: the layout of an exported model.
struct HandModel {
    Pb graph;
    std::string bytes;
    size_t graphEnd = 0;  // offset just past the graph field
};
HandModel handModel() {
    Pb packedDims;
    // Two varints of one byte each, with no tags between them. The enclosing field is then written
    // with wire type 2, the packed form of repeated numbers.
    packedDims.raw(8).raw(3);  // dims 8, 3 packed
    // The fields are deliberately out of number order, with the dims after the type and the name.
    // Protobuf allows any order, so the reader must not count on one.
    Pb weight = Pb().varint(2, lumo::OnnxElemType_Float).str(8, "weight").str(1, packedDims.bytes).str(9, "\x01\x02");
    Pb bias = Pb().varint(1, 3).varint(2, lumo::OnnxElemType_Float).str(8, "bias");  // dims unpacked
    // A sparse initializer wraps a tensor of its stored values, which has the name and the size 2,
    // and gives the full size 10 in a field of its own. The reader must take the name from inside
    // and the shape from outside.
    Pb sparse = Pb().msg(1, Pb().varint(1, 2).varint(2, lumo::OnnxElemType_Int64).str(8, "table")).varint(3, 10);
    HandModel m;
    // Initializers are written before the inputs, and "weight" appears in both lists. Fields such
    // as the node and the graph's name carry nothing the reader reports, so it has to step over
    // them by their length.
    m.graph.msg(1, Pb().str(1, "node-bytes-skipped"))
        .str(2, "hand")
        .msg(5, weight)
        .msg(5, bias)
        .msg(15, sparse)
        .msg(11, valueInfo("image", lumo::OnnxElemType_Uint8, {dimParam("batch"), dimValue(3), Pb(), dimValue(5)}))
        .msg(11, valueInfo("weight", lumo::OnnxElemType_Float, {dimValue(8), dimValue(3)}))
        .msg(11, Pb().str(1, "untyped"))
        .msg(11, Pb().str(1, "unranked").msg(2, Pb().msg(1, Pb().varint(1, lumo::OnnxElemType_Int32))))
        .msg(12, valueInfo("out", lumo::OnnxElemType_Float, {dimValue(1), dimParam("n")}))
        .msg(13, valueInfo("inner", lumo::OnnxElemType_Float, {dimValue(2)}));
    Pb model = Pb().varint(1, 7).str(2, "hand-writer").msg(7, m.graph);
    // Has to be taken before the next field is added. Every byte before this offset belongs to the
    // model's header or graph, which the cutting test relies on.
    m.graphEnd = model.bytes.size();
    model.msg(8, Pb().str(1, "").varint(2, 11));
    m.bytes = model.bytes;
    return m;
}

TEST(OnnxModelInfoReader, ReadsDeclarationsOfAHandWrittenModel) {
    HandModel hand = handModel();
    OnnxModelInfo info;
    std::string error;
    ASSERT_TRUE(readOnnxModelInfo(reinterpret_cast<const uint8_t*>(hand.bytes.data()), hand.bytes.size(), &info,
                                  &error))
        << error;
    ASSERT_EQ(info.inputs.size(), 4u);
    const int64_t U = lumo::kOnnxUnknownDim;
    EXPECT_EQ(info.inputs[0].name, "image");
    EXPECT_EQ(info.inputs[0].elemType, lumo::OnnxElemType_Uint8);
    EXPECT_TRUE(info.inputs[0].hasShape);
    // Both a named dimension and an empty one become kOnnxUnknownDim and keep their place, so the
    // known sizes 3 and 5 stay at positions 1 and 3.
    EXPECT_EQ(info.inputs[0].dims, (std::vector<int64_t>{U, 3, U, 5}));  // symbolic and absent dims
    EXPECT_EQ(info.inputs[2].name, "untyped");
    EXPECT_EQ(info.inputs[2].elemType, lumo::OnnxElemType_Undefined);
    EXPECT_FALSE(info.inputs[2].hasShape);
    EXPECT_TRUE(info.inputs[2].dims.empty());
    EXPECT_EQ(info.inputs[3].elemType, lumo::OnnxElemType_Int32);
    EXPECT_FALSE(info.inputs[3].hasShape);

    ASSERT_EQ(info.outputs.size(), 1u);  // value_info entries are not outputs
    EXPECT_EQ(info.outputs[0].name, "out");
    EXPECT_EQ(info.outputs[0].dims, (std::vector<int64_t>{1, U}));

    // The two dense initializers come in file order, followed by the sparse one. The packed and
    // unpacked dims must give the same kind of result.
    ASSERT_EQ(info.initializers.size(), 3u);
    EXPECT_EQ(info.initializers[0].name, "weight");
    EXPECT_EQ(info.initializers[0].dims, (std::vector<int64_t>{8, 3}));
    EXPECT_EQ(info.initializers[1].name, "bias");
    EXPECT_EQ(info.initializers[1].dims, (std::vector<int64_t>{3}));
    EXPECT_EQ(info.initializers[2].name, "table");
    EXPECT_EQ(info.initializers[2].elemType, lumo::OnnxElemType_Int64);
    EXPECT_EQ(info.initializers[2].dims, (std::vector<int64_t>{10}));  // the dense shape

    std::vector<OnnxTensorDecl> data = info.dataInputs();  // "weight" is supplied by its initializer
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].name, "image");
    EXPECT_EQ(data[1].name, "untyped");
    EXPECT_EQ(data[2].name, "unranked");
    // The lookup goes through all declared inputs, so it finds "weight" although dataInputs()
    // leaves it out. An input's name must not be found among the outputs.
    ASSERT_NE(info.findInput("weight"), nullptr);
    EXPECT_EQ(info.findOutput("image"), nullptr);
}

TEST(OnnxModelInfoReader, RefusesEveryCutInsideTheGraph) {
    HandModel hand = handModel();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(hand.bytes.data());
    for (size_t size = 0; size < hand.graphEnd; ++size) {
        OnnxModelInfo info;
        // A marker put in before the call. It must survive each refusal, which means the reader
        // may change the caller's object only once the whole model has been accepted.
        info.outputs.push_back(OnnxTensorDecl{"kept", 1, false, {}});
        std::string error;
        EXPECT_FALSE(readOnnxModelInfo(data, size, &info, &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
        ASSERT_EQ(info.outputs.size(), 1u) << "a refused read leaves the result untouched";
    }
    // Cut after the graph the bytes are still a complete model, just without the opset field.
    OnnxModelInfo info;
    // Called without an error string, which shows that this argument may be left out. All four
    // inputs must be there, since the graph is whole.
    EXPECT_TRUE(readOnnxModelInfo(data, hand.graphEnd, &info));
    EXPECT_EQ(info.inputs.size(), 4u);
    // A cut inside the trailing field is refused again.
    EXPECT_FALSE(readOnnxModelInfo(data, hand.bytes.size() - 1, &info));
}

TEST(OnnxModelInfoReader, RefusesMalformedBytes) {
    Pb graph = Pb().msg(11, valueInfo("x", 1, {dimValue(1)}));
    struct BadCase {
        const char* what;
        std::string bytes;
    };
    // Declares a length far beyond the three bytes that follow. The length must be compared with
    // the bytes left before it is used to move forward.
    const std::string hugeLength = Pb().raw(7 << 3 | 2).raw(0xFFFFFFFFFFFFull).bytes + "abc";
    // Ten bytes that all say "more follows", then an eleventh. A 64-bit value needs at most ten,
    // so the reader must stop there.
    const std::string longVarint = Pb().raw(1 << 3 | 0).bytes + std::string(10, '\xFF') + "\x01";
    // Nine bytes carry 9 * 7 = 63 bits, which leaves one bit for the tenth. That byte may be 0 or
    // 1, and the 2 used here would be a 65th bit.
    const std::string tenthByteTooBig = Pb().raw(1 << 3 | 0).bytes + std::string(9, '\xFF') + "\x02";
    Pb nestedHuge;
    // The value info's own length of 6 is correct: one tag byte plus the five bytes of the varint
    // 0x7FFFFFFF. Only the name inside overruns, so each nested message has to be checked against
    // its own end.
    nestedHuge.raw(11 << 3 | 2).raw(6).raw(1 << 3 | 2).raw(0x7FFFFFFF);  // value info's name claims 2 GB
    // Several rows hold the fault next to valid data. The group row, for example, is followed by a
    // complete graph, and must still be refused as a whole instead of skipping to the part that
    // reads well.
    const BadCase cases[] = {
        {"empty", ""},
        {"no graph", Pb().varint(1, 7).str(2, "producer").bytes},
        {"huge length", hugeLength},
        {"huge nested length", Pb().msg(7, nestedHuge).bytes},
        {"varint longer than ten bytes", longVarint},
        {"tenth varint byte beyond 64 bits", tenthByteTooBig},
        {"group wire type", Pb().raw(7 << 3 | 3).bytes + Pb().msg(7, graph).bytes},
        {"wire type 7", Pb().raw(1 << 3 | 7).bytes},
        {"field number 0", Pb().raw(0 << 3 | 0).raw(1).bytes},
        {"graph as a varint", Pb().varint(7, 1).bytes},
        {"dim value as a string", Pb().msg(7, Pb().msg(11, valueInfo("x", 1, {Pb().str(1, "3")}))).bytes},
        {"truncated fixed64", Pb().raw(3 << 3 | 1).bytes + "1234567"},
        {"truncated packed dims", Pb().msg(7, Pb().msg(5, Pb().raw(1 << 3 | 2).raw(2).raw(0x80).raw(0x80))).bytes},
    };
    for (const BadCase& c : cases) {
        OnnxModelInfo info;
        std::string error;
        EXPECT_FALSE(readOnnxModelInfo(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &info,
                                       &error))
            << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(info.inputs.empty() && info.outputs.empty()) << c.what;
    }
    // Null data is refused even with a size of 10, and the null result and missing error string
    // must not be written to.
    EXPECT_FALSE(readOnnxModelInfo(nullptr, 10, nullptr));
    std::string error;
    // An error text is due even when the caller passes no result object, here because the file
    // does not exist.
    EXPECT_FALSE(lumo::readOnnxModelInfoFile(fixturePath("no_such_model.onnx"), nullptr, &error));
    EXPECT_FALSE(error.empty());
}

// Every prefix and every single-byte change of a real fixture: the reader answers (either way)
// without reading outside the bytes; prefixes that end inside the graph are refused.
TEST(OnnxModelInfoReader, SurvivesCutsAndFlipsOfAFixture) {
    const std::vector<uint8_t> bytes = readBytes(fixturePath("face_landmark10.onnx"));
    ASSERT_FALSE(bytes.empty());
    OnnxModelInfo whole;
    // The undamaged file gives the number of outputs that an accepted cut has to show.
    ASSERT_TRUE(lumo::readOnnxModelInfoFile(fixturePath("face_landmark10.onnx"), &whole));
    size_t accepted = 0;
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);  // exact-size copy: overreads show
        OnnxModelInfo info;
        if (readOnnxModelInfo(cut.data(), cut.size(), &info)) {
            ++accepted;
            EXPECT_EQ(info.outputs.size(), whole.outputs.size()) << size;  // only after the whole graph
        }
    }
    EXPECT_EQ(accepted, 1u);  // only the cut just after the graph (the opset field follows it)
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Three kinds of damage: every bit of the byte, the top bit that continues a varint, and
        // the lowest bit, which in a tag changes the wire type.
        for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x01)}) {
            // A fresh copy each time, so exactly one byte differs from the original and changes do
            // not pile up.
            std::vector<uint8_t> changed = bytes;
            changed[i] ^= flip;
            OnnxModelInfo info;
            // The answer is ignored on purpose. A changed byte inside a name or a weight still
            // leaves a readable model, while one in a tag or length may not, so neither result is
            // wrong. The test asks only that the call returns.
            readOnnxModelInfo(changed.data(), changed.size(), &info);
        }
    }
}

}  // namespace
