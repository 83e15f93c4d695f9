// The sample host's flags, in one table: each flag with the form of its value, its range and its
// help. The parser and the usage text both read the table.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "filters/FilterType.h"
#include "quon_effects.h"

// Effects switched on with an intensity, 0-100, through their C functions: the parameter is set,
// then the effect enabled.
struct IntensityEffect {
    const char* flag;
    const char* help;
    void (*set)(quon_effects_handle, int);
    void (*enable)(quon_effects_handle, bool);
};
extern const IntensityEffect kIntensityEffects[];
extern const int kIntensityEffectCount;

struct Options {
    std::string input = QUON_SAMPLE_DEFAULT_INPUT;
    std::string output = "out.png";
    int frames = 3;
    int outputEvery = 0;  // 0: only the last frame is written
    int canvasWidth = 0, canvasHeight = 0;  // 0: the frames are the picture's size
    bool motion = false;                    // the picture moves and turns from frame to frame
    std::string buffer;   // empty: texture mode; "rgba" or "i420": an in-memory frame
    bool plainEgl = false;
    double fixedClockMs = -1;  // -1: the wall clock

    std::vector<std::string> models;
    std::vector<std::string> resources;  // empty: the subdirectories of the bundled resources
    std::string common;                  // a common sticker directory, loaded after the other resources
    std::string advancedConfig;

    bool faceDetection = false;
    std::vector<int> intensities = std::vector<int>(kIntensityEffectCount, -1);  // by kIntensityEffects; -1: off
    std::string filter;
    int filterIntensity = -1;

    bool segmentation = false;
    std::string background;         // an image file to put behind the person
    std::string backgroundTexture;  // an image handed over as the host's texture instead
    int clip = -1;                  // the C functions' background mode; -1: 1, filling the frame
    int backgroundBlur = -1;
    int mosaicType = -1;  // the SDK's mosaic type; -1: no mosaic
    int mosaic = -1;
    int chromaKey = -1;  // the key colour, 0xBBGGRR; -1: no chroma key
    int chromaSimilarity = -1;  // -1: the filter's default, 67
    int chromaSmoothness = -1;  // -1: the filter's default, 80
    std::vector<int> foregroundRect;  // x, y, width, height; empty: where she is

    std::string pendant;

    bool debugLandmarks = false;
    bool light = false;
    bool foreground = false;
    std::vector<std::string> filmFrames;  // a face film's frames, in play order
    lumo::FilterType filmType = lumo::FilterType_FaceFilm;
    int filmBlend = 16;
    std::string faceCutout;  // where to write the first face's cut-out
    std::string makeup;      // a makeup package directory
    int makeupIntensity = -1;

    bool anyBackground() const {
        return !background.empty() || !backgroundTexture.empty() || backgroundBlur >= 0 || mosaic >= 0;
    }
};

// Reads the flags into `options`; false, after saying why on standard error, when it refuses
// them. --help and --version print what they ask for and end the process.
bool parseOptions(int argc, char** argv, Options* options);

void printUsage(std::FILE* out);
