/*
 * Draws by walking the frame instead of the picture: placePicture asks unplacePoint where each
 * frame pixel came from and blends the four picture pixels around that spot, so a turned or
 * enlarged picture leaves no holes. placePoint is the opposite mapping, and both take their sine
 * and cosine from Turn. A change to one mapping has to be mirrored in the other, or points
 * computed with placePoint no longer match the drawn pixels.
 */
#include "PicturePlacement.h"

#include <cmath>
#include <cstddef>

namespace {

// Rows run down: a turn that looks counter-clockwise is clockwise in (x, row).
struct Turn {
    explicit Turn(double degrees) : c(std::cos(degrees * M_PI / 180.0)), s(std::sin(degrees * M_PI / 180.0)) {}
    double c, s;
};

}  // namespace

void placePicture(const uint8_t* picture, int pictureWidth, int pictureHeight, const PicturePlacement& placement,
                  uint8_t* frame, int frameWidth, int frameHeight) {
    for (int row = 0; row < frameHeight; ++row) {
        for (int x = 0; x < frameWidth; ++x) {
            // The frame pixel's centre back in the picture, between its pixel centres.
            double px, prow;
            unplacePoint(placement, x + 0.5, row + 0.5, &px, &prow);
            const double sx = px - 0.5, sy = prow - 0.5;
            // Blending reads column x0 + 1 and row y0 + 1, so both must exist. In a picture 4
            // wide, sx = 2.5 mixes columns 2 and 3, while sx = 3 would need column 4 and is
            // skipped.
            if (sx < 0 || sy < 0 || sx >= pictureWidth - 1 || sy >= pictureHeight - 1) continue;
            // The casts cut towards zero, which rounds down here because negative values were
            // skipped above.
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const double fx = sx - x0, fy = sy - y0;
            const uint8_t* top = picture + (static_cast<size_t>(y0) * pictureWidth + x0) * 4;
            const uint8_t* bottom = top + static_cast<size_t>(pictureWidth) * 4;
            uint8_t* out = frame + (static_cast<size_t>(row) * frameWidth + x) * 4;
            for (int k = 0; k < 4; ++k) {
                const double upper = top[k] * (1 - fx) + top[4 + k] * fx;
                const double lower = bottom[k] * (1 - fx) + bottom[4 + k] * fx;
                // The weights add up to 1, so the result stays within 0-255. Alpha is blended like
                // the colours and replaces the frame's; nothing is composited.
                out[k] = static_cast<uint8_t>(std::lround(upper * (1 - fy) + lower * fy));
            }
        }
    }
}

void placePoint(const PicturePlacement& placement, double x, double row, double* frameX, double* frameRow) {
    const Turn turn(placement.degrees);
    const double dx = x - placement.pivotX, dy = row - placement.pivotRow;
    *frameX = placement.atX + placement.scale * (turn.c * dx + turn.s * dy);
    *frameRow = placement.atRow + placement.scale * (-turn.s * dx + turn.c * dy);
}

// Undoes placePoint in reverse order: shift, divide by the scale, then turn with the signs of the
// sine swapped. The scale must not be zero.
void unplacePoint(const PicturePlacement& placement, double x, double row, double* pictureX, double* pictureRow) {
    const Turn turn(placement.degrees);
    const double dx = (x - placement.atX) / placement.scale, dy = (row - placement.atRow) / placement.scale;
    *pictureX = placement.pivotX + turn.c * dx - turn.s * dy;
    *pictureRow = placement.pivotRow + turn.s * dx + turn.c * dy;
}
