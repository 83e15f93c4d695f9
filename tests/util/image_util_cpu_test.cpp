/*
 * Checks lumo::loadImage against PNG and JPEG files that are encoded in memory. The fixture swaps
 * the service's file reader for a MemoryFileIO before each test and puts the previous one back
 * afterwards, so the paths given to loadImage are keys of fileIO.files. One table-driven test
 * compares decoded pixels with expected RGBA rows; the other two cover loads that must return
 * null, because of the file or because no reader is set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/IFileIO.h"
#include "core/LumoService.h"
#include "support/MemoryFileIO.h"
#include "util/ImageUtil.h"

namespace {

using lumotest::encodeJpeg;
using lumotest::encodePng;
using lumotest::MemoryFileIO;

class ImageUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = lumo::getService()->getFileIO();
        lumo::getService()->setFileIO(&fileIO);
    }
    // The service was given the address of a member of this fixture, so the old reader must go
    // back before the fixture is destroyed. This also replaces the null reader that
    // WithoutFileReaderGivesNull sets.
    void TearDown() override { lumo::getService()->setFileIO(previous); }
    MemoryFileIO fileIO;
    lumo::IFileIO* previous = nullptr;
};

struct DecodeCase {
    const char* label;
    std::string file;
    // channels is the count stored in the file, not in the decoded buffer: the grey case expects 1
    // although its pixels come back with 4 bytes each.
    int width, height, channels;
    std::vector<uint8_t> rgba;  // expected, rows top first
    // Largest difference allowed for one byte: 0 for lossless PNG, 3 for JPEG.
    int tolerance;
};

// 3 x 2 RGB: top row red, green, blue; bottom row white, black, grey.
const std::vector<uint8_t> kRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
const std::vector<uint8_t> kRgbAsRgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                         255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};
// The first pixel has alpha 0 but must still come back as 10, 20, 30, so colours may not be
// multiplied by alpha.
const std::vector<uint8_t> kRgba = {10, 20, 30, 0, 40, 50, 60, 64, 70, 80, 90, 128, 100, 110, 120, 255};
const std::vector<uint8_t> kGrey = {0, 85, 170, 255};
const std::vector<uint8_t> kGreyAsRgba = {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255};

// 16 x 8 JPEG of two flat 8 x 8 blocks: flat blocks survive the DCT almost unchanged.
std::vector<uint8_t> twoBlocks(int comp, const uint8_t* left, const uint8_t* right) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; ++y) {
        // With comp 3 the alpha of the four-byte colours is left out, so one pair of constants
        // yields both the JPEG input (16 x 8 x 3 = 384 bytes) and the expected RGBA (512 bytes).
        for (int x = 0; x < 16; ++x) pixels.insert(pixels.end(), x < 8 ? left : right, (x < 8 ? left : right) + comp);
    }
    return pixels;
}
const uint8_t kOrange[] = {230, 120, 30, 255};
const uint8_t kTeal[] = {20, 140, 150, 255};

TEST_F(ImageUtilTest, DecodesToRgba) {
    const DecodeCase cases[] = {
        {"png rgb", encodePng(3, 2, 3, kRgb), 3, 2, 3, kRgbAsRgba, 0},
        {"png rgba", encodePng(2, 2, 4, kRgba), 2, 2, 4, kRgba, 0},
        {"png grey", encodePng(2, 2, 1, kGrey), 2, 2, 1, kGreyAsRgba, 0},
        {"jpeg rgb", encodeJpeg(16, 8, 3, twoBlocks(3, kOrange, kTeal)), 16, 8, 3, twoBlocks(4, kOrange, kTeal), 3},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = std::string("images/") + c.label;
        fileIO.files[path] = c.file;
        int width = 0, height = 0, channels = 0;
        uint8_t* pixels = lumo::loadImage(path, &width, &height, &channels);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(channels, c.channels);
        // Must stop the test on a mismatch, since the loop below indexes pixels by the expected
        // size, 3 x 2 x 4 = 24 bytes for the first case.
        ASSERT_EQ(c.rgba.size(), static_cast<size_t>(width * height * 4));
        int worst = 0;
        for (size_t i = 0; i < c.rgba.size(); ++i) worst = std::max(worst, std::abs(pixels[i] - c.rgba[i]));
        EXPECT_LE(worst, c.tolerance);
        lumo::freeImage(pixels);
    }
}

TEST_F(ImageUtilTest, UnreadableFilesGiveNullAndLeaveSizeUntouched) {
    const std::string png = encodePng(3, 2, 3, kRgb);
    fileIO.files["truncated.png"] = png.substr(0, png.size() / 2);
    fileIO.files["header-only.png"] = png.substr(0, 8);
    fileIO.files["notes.png"] = "this is a text file, not an image";
    fileIO.files["zero.png"] = "";

    for (const char* path : {"truncated.png", "header-only.png", "notes.png", "zero.png", "missing.png"}) {
        SCOPED_TRACE(path);
        // No image has a size of -7, so a load that zeroes its outputs on failure is caught too.
        int width = -7, height = -7, channels = -7;
        EXPECT_EQ(lumo::loadImage(path, &width, &height, &channels), nullptr);
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_EQ(channels, -7);
    }
}

TEST_F(ImageUtilTest, WithoutFileReaderGivesNull) {
    // The entry exists and is valid, so a null result can only come from the absent reader.
    fileIO.files["a.png"] = encodePng(3, 2, 3, kRgb);
    lumo::getService()->setFileIO(nullptr);
    int width = 0, height = 0, channels = 0;
    EXPECT_EQ(lumo::loadImage("a.png", &width, &height, &channels), nullptr);
}

}  // namespace
