/*
 * Gathers points into a normalised bounding box and turns it into whole-texel rectangles that a
 * scissor can use. The factories start from an empty region and widen it point by point, or set
 * its sides from a texel box; regions can then be united or mirrored before texels() rounds them
 * to a given texture size. Null arrays and unusable sizes give an empty region, which the other
 * methods test for as x1 < x0.
 */
#include "glprograms/mask/MaskRegion.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

MaskRegion MaskRegion::aroundClipPoints(const float* xy, int count) {
    MaskRegion region;
    // Clip space maps to texture space as -1 to 0, 0 to 0.5 and 1 to 1.
    for (int i = 0; xy && i < count; ++i) region.include((xy[2 * i] + 1.0f) * 0.5f, (xy[2 * i + 1] + 1.0f) * 0.5f);
    return region;
}

MaskRegion MaskRegion::aroundClipPoints(const float* xy, const uint32_t* indices, int indexCount) {
    MaskRegion region;
    for (int i = 0; xy && indices && i < indexCount; ++i) {
        // Indices count points, not floats: index 3 reads xy[6] and xy[7].
        const float* p = xy + 2 * indices[i];
        region.include((p[0] + 1.0f) * 0.5f, (p[1] + 1.0f) * 0.5f);
    }
    return region;
}

MaskRegion MaskRegion::aroundTexCoords(const float* uv, int count) {
    MaskRegion region;
    for (int i = 0; uv && i < count; ++i) region.include(uv[2 * i], uv[2 * i + 1]);
    return region;
}

MaskRegion MaskRegion::ofTexels(const lumo::LumoRectangle& box, int width, int height) {
    MaskRegion region;
    if (width <= 0 || height <= 0 || box.width <= 0 || box.height <= 0) return region;
    region.x0 = static_cast<float>(box.x) / width;
    region.y0 = static_cast<float>(box.y) / height;
    region.x1 = static_cast<float>(box.x + box.width) / width;
    region.y1 = static_cast<float>(box.y + box.height) / height;
    return region;
}

void MaskRegion::include(float x, float y) {
    // A point off in infinity or NaN would make the box everything or nothing: leave it out.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The first point replaces the empty state's corners instead of being merged with them: a
    // first x of 1.4 would otherwise leave x0 at 1.
    if (x1 < x0) {
        x0 = x1 = x;
        y0 = y1 = y;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

MaskRegion MaskRegion::unitedWith(const MaskRegion& other) const {
    // An empty side must be skipped, since its default corners (1, 1) and (0, 0) would stretch the
    // result over the whole texture.
    if (other.x1 < other.x0) return *this;
    if (x1 < x0) return other;
    MaskRegion region = *this;
    region.include(other.x0, other.y0);
    region.include(other.x1, other.y1);
    return region;
}

MaskRegion MaskRegion::mirroredY() const {
    MaskRegion region = *this;
    if (x1 < x0) return region;
    // The sides swap roles to keep y0 <= y1: 0.2..0.3 becomes 0.7..0.8.
    region.y0 = 1.0f - y1;
    region.y1 = 1.0f - y0;
    return region;
}

lumo::LumoRectangle MaskRegion::texels(int width, int height, float margin) const {
    if (x1 < x0 || width <= 0 || height <= 0) return lumo::LumoRectangle(0, 0, 0, 0);
    // Clamped before the conversion to int: a face far outside the frame stays representable.
    auto clampTo = [](double v, int size) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size))); };
    // Rounds outwards so that partly covered texels count: 0.25..0.5 of width 10 with margin 1
    // gives left 1 and right 6. A box wholly off one side clamps both ends to the same edge,
    // giving size 0.
    const int left = clampTo(std::floor(static_cast<double>(x0) * width - margin), width);
    const int right = clampTo(std::ceil(static_cast<double>(x1) * width + margin), width);
    const int bottom = clampTo(std::floor(static_cast<double>(y0) * height - margin), height);
    const int top = clampTo(std::ceil(static_cast<double>(y1) * height + margin), height);
    return lumo::LumoRectangle(left, bottom, right - left, top - bottom);
}

lumo::LumoRectangle grownBox(const lumo::LumoRectangle& box, float margin, int width, int height) {
    // A fractional margin rounds up, 1.2 to 2, and a negative one counts as 0.
    const int m = static_cast<int>(std::ceil(std::max(margin, 0.0f)));
    const int left = std::clamp(box.x - m, 0, std::max(width, 0));
    // With left as the lower bound, the width cannot go negative even for a box beyond the
    // texture.
    const int right = std::clamp(box.x + box.width + m, left, std::max(width, 0));
    const int bottom = std::clamp(box.y - m, 0, std::max(height, 0));
    const int top = std::clamp(box.y + box.height + m, bottom, std::max(height, 0));
    return lumo::LumoRectangle(left, bottom, right - left, top - bottom);
}

ScopedScissor::ScopedScissor(const lumo::LumoRectangle* box) : mOn(box != nullptr) {
    if (!box) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(box->x, box->y, box->width, box->height);
}

ScopedScissor::~ScopedScissor() {
    // Switches the test off rather than restoring an earlier box, so after a nested scope ends the
    // outer one no longer limits draws.
    if (mOn) glDisable(GL_SCISSOR_TEST);
}
