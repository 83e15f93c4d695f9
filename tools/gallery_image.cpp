// The picture work of scripts/gallery.py: shrinks a sample-host output to the gallery's size, and
// compares a committed gallery picture with a fresh one.
//
//     gallery_image shrink IN.png OUT.png SIZE [X,Y,W,H]
//         OUT is IN, or the rectangle of it at X, Y (pixels from the top left) W x H, scaled down
//         (never up) so that its longer side is SIZE pixels.
//     gallery_image compare EXPECTED.png ACTUAL.png CHANNEL FRACTION
//         A pixel differs when one of its channels (alpha included) is more than CHANNEL levels
//         off; exit 0 while at most FRACTION of the pixels differ, 1 otherwise (or when the sizes
//         differ), 2 when a picture cannot be read. Prints what it found either way.
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, stbi_image_free};
};

bool load(const char* path, Picture* picture) {
    int channels = 0;
    picture->rgba.reset(stbi_load(path, &picture->width, &picture->height, &channels, 4));
    if (picture->rgba) return true;
    std::fprintf(stderr, "gallery_image: cannot read '%s': %s\n", path, stbi_failure_reason());
    return false;
}

// As RGB where every pixel is opaque, to keep the committed pictures small.
bool write(const char* path, int width, int height, unsigned char* rgba) {
    const size_t pixels = static_cast<size_t>(width) * height;
    bool opaque = true;
    for (size_t i = 0; i < pixels && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
    if (!opaque) return stbi_write_png(path, width, height, 4, rgba, width * 4);
    for (size_t i = 0; i < pixels; ++i) std::memmove(rgba + i * 3, rgba + i * 4, 3);
    return stbi_write_png(path, width, height, 3, rgba, width * 3);
}

struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
};

int shrink(const char* in, const char* out, int size, Rectangle crop) {
    Picture picture;
    if (!load(in, &picture)) return 2;
    if (crop.width == 0) crop = Rectangle{0, 0, picture.width, picture.height};
    if (crop.x < 0 || crop.y < 0 || crop.width <= 0 || crop.height <= 0 || crop.x + crop.width > picture.width ||
        crop.y + crop.height > picture.height) {
        std::fprintf(stderr, "gallery_image: the rectangle lies outside the %d x %d picture\n", picture.width,
                     picture.height);
        return 2;
    }
    const double scale = std::min(1.0, static_cast<double>(size) / std::max(crop.width, crop.height));
    const int width = std::max(1, static_cast<int>(crop.width * scale + 0.5));
    const int height = std::max(1, static_cast<int>(crop.height * scale + 0.5));
    std::unique_ptr<unsigned char[]> small(new unsigned char[static_cast<size_t>(width) * height * 4]);
    const unsigned char* first = picture.rgba.get() + (static_cast<size_t>(crop.y) * picture.width + crop.x) * 4;
    // Alpha-weighted, so the colour of transparent pixels does not bleed into their neighbours.
    if (!stbir_resize_uint8_generic(first, crop.width, crop.height, picture.width * 4, small.get(), width, height, 0,
                                    4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR,
                                    nullptr) ||
        !write(out, width, height, small.get())) {
        std::fprintf(stderr, "gallery_image: cannot write '%s'\n", out);
        return 2;
    }
    return 0;
}

int compare(const char* expectedPath, const char* actualPath, int channel, double fraction) {
    Picture expected, actual;
    if (!load(expectedPath, &expected) || !load(actualPath, &actual)) return 2;
    if (expected.width != actual.width || expected.height != actual.height) {
        std::printf("%d x %d, expected %d x %d\n", actual.width, actual.height, expected.width, expected.height);
        return 1;
    }
    const size_t pixels = static_cast<size_t>(expected.width) * expected.height;
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* e = expected.rgba.get() + i * 4;
        const unsigned char* a = actual.rgba.get() + i * 4;
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(e[c] - a[c]));
        largest = std::max(largest, worst);
        if (worst > channel) ++differing;
    }
    const double share = static_cast<double>(differing) / pixels;
    std::printf("%.2f %% of the pixels differ by more than %d levels (at most %.2f %% may), the largest difference "
                "%d\n",
                100.0 * share, channel, 100.0 * fraction, largest);
    return share <= fraction ? 0 : 1;
}

void usage() {
    std::fprintf(stderr,
                 "usage: gallery_image shrink IN.png OUT.png SIZE [X,Y,W,H]\n"
                 "       gallery_image compare EXPECTED.png ACTUAL.png CHANNEL FRACTION\n");
}

}  // namespace

int main(int argc, char** argv) {
    stbi_write_png_compression_level = 9;
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "shrink") == 0) {
        const int size = std::atoi(argv[4]);
        Rectangle crop;
        if (argc == 6 && std::sscanf(argv[5], "%d,%d,%d,%d", &crop.x, &crop.y, &crop.width, &crop.height) != 4) {
            crop.width = -1;
        }
        if (size > 0 && crop.width >= 0) return shrink(argv[2], argv[3], size, crop);
    } else if (argc == 6 && std::strcmp(argv[1], "compare") == 0) {
        return compare(argv[2], argv[3], std::atoi(argv[4]), std::atof(argv[5]));
    }
    usage();
    return 2;
}
