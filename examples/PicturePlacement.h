// A picture placed in a frame by a transform, on the CPU: how the sample host moves its input
// from frame to frame, and how the tests make frames whose content is known to the pixel.
#pragma once

#include <cstdint>

// Where a picture lies in a frame: its point (pivotX, pivotRow) (picture pixels, rows down) is
// put at (atX, atRow) (frame pixels, rows down), the picture turned by `degrees`
// (counter-clockwise as seen) and scaled by `scale` about it.
struct PicturePlacement {
    double pivotX = 0, pivotRow = 0;
    double atX = 0, atRow = 0;
    double degrees = 0;
    double scale = 1;
};

// Draws the RGBA `picture` (rows down, tightly packed) placed by `placement` over the RGBA
// `frame`, bilinear; the frame keeps its pixels where the picture does not reach.
void placePicture(const uint8_t* picture, int pictureWidth, int pictureHeight, const PicturePlacement& placement,
                  uint8_t* frame, int frameWidth, int frameHeight);

// Where the picture's point (x, row) lands in the frame, and back.
void placePoint(const PicturePlacement& placement, double x, double row, double* frameX, double* frameRow);
void unplacePoint(const PicturePlacement& placement, double x, double row, double* pictureX, double* pictureRow);
