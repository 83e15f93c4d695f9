// One frame through the installed Objective-C library from a GNUstep host: an EAGLContext of its
// own current on the main thread, a 640 x 480 BGRA pixel buffer with a vertical edge, sharpening
// at full intensity through QuonEffects, and the buffer's pixels read back. Exits 0 when the edge
// came back sharpened and the flat parts untouched, 1 otherwise. Run with EGL_PLATFORM=surfaceless.
#import <Foundation/Foundation.h>

#include <QuonEffects.h>
#include <cstdint>
#include <cstdio>

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kDark = 64;
const int kLight = 192;

// Left half dark grey, right half light grey, opaque.
void fillEdge(CVPixelBufferRef buffer) {
    CVPixelBufferLockBaseAddress(buffer, 0);
    auto* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    const size_t stride = CVPixelBufferGetBytesPerRow(buffer);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = base + y * stride + x * 4;
            p[0] = p[1] = p[2] = x < kWidth / 2 ? kDark : kLight;
            p[3] = 255;
        }
    CVPixelBufferUnlockBaseAddress(buffer, 0);
}

// A four-neighbour sharpen pushes the two columns at the edge apart and leaves flat grey as it was.
bool checkFrame(CVPixelBufferRef buffer) {
    CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    auto* row = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(buffer)) +
                (kHeight / 2) * CVPixelBufferGetBytesPerRow(buffer);
    struct Check {
        const char* where;
        int x, lo, hi;
    } checks[] = {
        {"dark side far from the edge", 2, kDark - 2, kDark + 2},
        {"light side far from the edge", kWidth - 3, kLight - 2, kLight + 2},
        {"dark column at the edge", kWidth / 2 - 1, 0, kDark - 40},
        {"light column at the edge", kWidth / 2, kLight + 40, 255},
    };
    bool ok = true;
    for (const Check& c : checks) {
        const int v = row[4 * c.x + 1];
        if (v < c.lo || v > c.hi) {
            std::fprintf(stderr, "quon_linked_host_objc: %s is %d, expected %d..%d\n", c.where, v, c.lo, c.hi);
            ok = false;
        }
    }
    CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
    return ok;
}

}  // namespace

int main() {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    EAGLContext* host = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES3];
    if (!host || ![EAGLContext setCurrentContext:host]) {
        std::fprintf(stderr, "quon_linked_host_objc: no OpenGL ES 3 context\n");
        return 1;
    }
    CVPixelBufferRef buffer = nullptr;
    if (CVPixelBufferCreate(kCFAllocatorDefault, kWidth, kHeight, kCVPixelFormatType_32BGRA, nullptr, &buffer) !=
        kCVReturnSuccess) {
        std::fprintf(stderr, "quon_linked_host_objc: no pixel buffer\n");
        return 1;
    }
    fillEdge(buffer);

    QuonEffects* effects = [QuonEffects create];
    QuonEffectsSharpenParam* sharpen = [[[QuonEffectsSharpenParam alloc] init] autorelease];
    [sharpen setIntensity:100];
    [[effects enableSharpen:YES] setSharpenParam:sharpen];
    [effects initEnv:CGSizeMake(kWidth, kHeight)];
    [effects processImageBuffer:buffer];
    const bool ok = checkFrame(buffer);
    [effects uninitEnv];
    [effects destroy];

    CVPixelBufferRelease(buffer);
    [EAGLContext setCurrentContext:nil];
    [host release];
    if (ok)
        std::printf("quon_linked_host_objc: library %s, one %dx%d pixel buffer sharpened through the installed "
                    "package\n", [[QuonEffects getVersion] UTF8String], kWidth, kHeight);
    [pool drain];
    return ok ? 0 : 1;
}
