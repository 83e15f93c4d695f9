// Image files (PNG, JPEG and the other formats stb_image reads) decoded to RGBA. Re-entrant: runs
// on whichever thread loads a resource.
#pragma once

#include <cstdint>
#include <string>

namespace lumo {

// Reads `path` through the engine service's file reader and decodes it to RGBA, 4 bytes per
// pixel, rows top first as stored. *channels receives the channel count of the file itself.
// Returns null when the file cannot be read or decoded; the outputs are then left untouched.
// Release the result with freeImage.
uint8_t* loadImage(const std::string& path, int* width, int* height, int* channels);

void freeImage(uint8_t* pixels);

}  // namespace lumo
