/*
 * Turns the command line into an Options, driven by a single table of flags that groups() builds
 * on first use. parseOptions looks up an argument with findFlag, takes the next argument when the
 * flag wants a value, and passes it to the flag's setter, which stores it or prints a refusal and
 * returns false. The first refusal ends parsing; once the arguments are through, consistent checks
 * the combinations. printUsage walks the same table, so a new row is parsed and documented at
 * once. The intensity effects have their own public table, whose row numbers also index
 * Options::intensities.
 */
#include "SampleOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Gives setters with different parameter structs one signature, so that their addresses fit
// IntensityEffect::set. The setter is a template argument, which makes each instantiation a plain
// function with nothing to capture. The intensity initialises the struct's first member.
template <typename Param, void (*Set)(quon_effects_handle, const Param*)>
void setIntensity(quon_effects_handle handle, int intensity) {
    Param param{intensity};
    Set(handle, &param);
}

}  // namespace

// A row's position is its identity: the value of row i is stored in Options::intensities[i], and
// the usage text lists the rows in this order. Code that reads the intensities has to use the same
// index.
const IntensityEffect kIntensityEffects[] = {
    {"--smooth",
     "skin smoothing at N, 0-100, on the skin the face models find around the "
     "face (with \"performance=true;\" a cheaper smoothing without a skin mask)",
     setIntensity<quon_effects_smooth_param, quon_effects_set_smooth_param>, quon_effects_enable_smooth},
    {"--whiten", "whitening at N, 0-100, through the resources' whitening table",
     setIntensity<quon_effects_whiten_param, quon_effects_set_whiten_param>, quon_effects_enable_whiten},
    {"--rosy", "rosy tint at N, 0-100, through the resources' rosy table",
     setIntensity<quon_effects_rosy_param, quon_effects_set_rosy_param>, quon_effects_enable_rosy},
    {"--sharpen", "sharpening at N, 0-100", setIntensity<quon_effects_sharpen_param, quon_effects_set_sharpen_param>,
     quon_effects_enable_sharpen},
    {"--eyes", "eye brightening at N, 0-100 (needs the face models)",
     setIntensity<quon_effects_eyes_brightening_param, quon_effects_set_eyes_brightening_param>,
     quon_effects_enable_eyes_brightening},
    {"--teeth",
     "teeth whitening at N, 0-100, through the resources' teeth table while "
     "the mouth is open (needs the face models)",
     setIntensity<quon_effects_teeth_whitening_param, quon_effects_set_teeth_whitening_param>,
     quon_effects_enable_teeth_whitening},
    {"--face-lift",
     "face lift at N, 0-100 (needs the face models; the five face-shape "
     "flags are drawn in one pass)",
     setIntensity<quon_effects_face_lifting_param, quon_effects_set_face_lifting_param>,
     quon_effects_enable_face_lifting},
    {"--big-eyes", "big eyes at N, 0-100 (needs the face models)",
     setIntensity<quon_effects_big_eyes_param, quon_effects_set_big_eyes_param>, quon_effects_enable_big_eyes},
    {"--small-mouth", "small mouth at N, 0-100 (needs the face models)",
     setIntensity<quon_effects_small_mouth_param, quon_effects_set_small_mouth_param>,
     quon_effects_enable_small_mouth},
    {"--long-chin", "long chin at N, 0-100 (needs the face models)",
     setIntensity<quon_effects_long_chin_param, quon_effects_set_long_chin_param>, quon_effects_enable_long_chin},
    {"--narrow-nose", "narrow nose at N, 0-100 (needs the face models)",
     setIntensity<quon_effects_nose_narrowing_param, quon_effects_set_nose_narrowing_param>,
     quon_effects_enable_nose_narrowing},
};
// Follows the table by itself when a row is added. It is a compile-time constant, so it already
// has its value when an Options is constructed, which sizes the intensities vector from it.
const int kIntensityEffectCount = sizeof(kIntensityEffects) / sizeof(kIntensityEffects[0]);

namespace {

// One flag: its name, the form of its value in the usage text (null for a switch), its help and
// what it does with its value; false when it refuses the value, after saying why.
struct Flag {
    std::string name;
    const char* value;
    std::string help;
    // Gets the flag's name as well as its value, so that one setter can serve several flags and a
    // refusal can say which flag it is about.
    std::function<bool(const std::string& name, const char* value, Options*)> set;
};

// A headed section of the usage text. Grouping has no effect on parsing, since findFlag searches
// through the groups in turn.
struct Group {
    const char* title;
    std::vector<Flag> flags;
};

// Returns false in every case, so a setter can report and fail in one statement: return
// refuse(...).
bool refuse(const std::string& name, const char* wants, const char* value) {
    std::fprintf(stderr, "quon_sample: %s wants %s, got '%s'\n", name.c_str(), wants, value);
    return false;
}

// Comma-separated whole numbers, each 0..maximum.
bool parseNumbers(const std::string& text, long maximum, std::vector<int>* out) {
    // Numbers are appended as they are read, so "5,x" leaves 5 in *out although the result is
    // false. Callers pass a fresh vector and use it only on success.
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const long n = std::strtol(part.c_str(), &end, 10);
        // The test for an empty part is needed because strtol reads "" as 0 with *end at the
        // terminator; it refuses "", "1,,2" and "1,2,". A number too large for long comes back as
        // LONG_MAX or LONG_MIN and fails the range test.
        if (part.empty() || *end != '\0' || n < 0 || n > maximum) return false;
        out->push_back(static_cast<int>(n));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The value parsers of the table.
auto text(std::string Options::*field) {
    // The lambda keeps the pointer to member, not an Options, so the table can be built before any
    // Options exists. A repeated flag overwrites the earlier value.
    return [field](const std::string&, const char* value, Options* options) {
        options->*field = value;
        return true;
    };
}

// For repeatable flags: values add up in command-line order instead of replacing one another.
auto append(std::vector<std::string> Options::*field) {
    return [field](const std::string&, const char* value, Options* options) {
        (options->*field).push_back(value);
        return true;
    };
}

// For switches: the value is ignored, as parseOptions passes an empty string for a flag that takes
// none.
auto on(bool Options::*field) {
    return [field](const std::string&, const char*, Options* options) {
        options->*field = true;
        return true;
    };
}

// A whole number minimum..maximum.
bool wholeNumber(const std::string& name, const char* value, long minimum, long maximum, int* out) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // end == value catches text without digits, including an empty value, and *end catches a tail
    // as in "3x". On refusal *out keeps what it had.
    if (end == value || *end != '\0' || n < minimum || n > maximum) {
        const std::string wants = "a number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
        return refuse(name, wants.c_str(), value);
    }
    *out = static_cast<int>(n);
    return true;
}

auto whole(int Options::*field, long minimum, long maximum) {
    // Captures by copy, because the lambda lives on in the table long after field, minimum and
    // maximum have gone out of scope.
    return [=](const std::string& name, const char* value, Options* options) {
        return wholeNumber(name, value, minimum, maximum, &(options->*field));
    };
}

// Zero is a valid intensity, so the fields it fills use -1 for "not given".
auto intensity(int Options::*field) { return whole(field, 0, 100); }

// Starts at 1, so the 0 that means "only the last frame" in outputEvery can come only from the
// default.
auto count(int Options::*field) { return whole(field, 1, 100000); }

// --mosaic TYPE,N: the SDK's mosaic types (1 triangles, 2 hexagons, 0 squares) by name.
bool setMosaic(const std::string& name, const char* value, Options* options) {
    const std::string text = value;
    const size_t comma = text.find(',');
    const struct {
        const char* name;
        int type;
    } types[] = {{"triangle", 1}, {"square", 0}, {"hexagon", 2}};
    std::vector<int> n;
    for (const auto& type : types) {
        // Without a comma no type matches, and the loop runs out into the refusal below.
        if (comma == std::string::npos || text.substr(0, comma) != type.name) continue;
        // The type name matched but the number is bad, so no other type can fit: "square,101" and
        // "square,5,6" both leave the loop for the refusal. "hexagon,50" passes and stores type 2
        // and intensity 50.
        if (!parseNumbers(text.substr(comma + 1), 100, &n) || n.size() != 1) break;
        options->mosaicType = type.type;
        options->mosaic = n[0];
        return true;
    }
    return refuse(name, "TYPE,N (TYPE triangle, square or hexagon, N 0-100)", value);
}

bool setChromaKey(const std::string& name, const char* value, Options* options) {
    std::vector<int> rgb;
    if (!parseNumbers(value, 255, &rgb) || rgb.size() != 3) return refuse(name, "R,G,B, each 0-255", value);
    // Red goes into the lowest byte: 0,255,0 gives 0x00FF00 and 255,0,0 gives 0x0000FF. The
    // largest value is 0xFFFFFF, so a real colour is never negative and cannot be mistaken for the
    // -1 that means no key.
    options->chromaKey = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
    return true;
}

bool setForegroundRect(const std::string& name, const char* value, Options* options) {
    std::vector<int> rect;
    // The size is tested before rect[2] and rect[3] are read. X and Y may be 0, but an empty
    // rectangle is refused; an empty vector already stands for "no rectangle given".
    if (!parseNumbers(value, 100000, &rect) || rect.size() != 4 || rect[2] == 0 || rect[3] == 0) {
        return refuse(name, "X,Y,W,H, whole numbers with W and H above 0", value);
    }
    options->foregroundRect = rect;
    return true;
}

bool setClip(const std::string& name, const char* value, Options* options) {
    const std::string clip = value;
    // Compares whole strings, so "", "01" and "12" are refused and the first character is known to
    // be the digit.
    if (clip != "0" && clip != "1" && clip != "2") return refuse(name, "0, 1 or 2", value);
    options->clip = clip[0] - '0';
    return true;
}

bool setBuffer(const std::string& name, const char* value, Options* options) {
    options->buffer = value;
    // The chain stops at the first match; refuse runs, and supplies the false, only when neither
    // name fits. The text has been stored by then, but parseOptions stops at the refusal.
    return options->buffer == "rgba" || options->buffer == "i420" || refuse(name, "rgba or i420", value);
}

// --canvas WxH.
bool setCanvas(const std::string& name, const char* value, Options* options) {
    const std::string text = value;
    const size_t x = text.find('x');
    std::vector<int> width, height;
    // Splits at the first 'x': "1280x720" gives "1280" and "720". parseNumbers accepts 0 and
    // lists, so the sizes of the vectors and the lower bound of 1 are checked here, sizes first
    // because width[0] and height[0] need an element.
    if (x == std::string::npos || !parseNumbers(text.substr(0, x), 4096, &width) || width.size() != 1 ||
        !parseNumbers(text.substr(x + 1), 4096, &height) || height.size() != 1 || width[0] < 1 || height[0] < 1) {
        return refuse(name, "WxH, each 1-4096, e.g. 1280x720", value);
    }
    options->canvasWidth = width[0];
    options->canvasHeight = height[0];
    return true;
}

// --motion N: N frames of the moving picture.
bool setMotion(const std::string& name, const char* value, Options* options) {
    // Writes the same field as --frames, so if both are given the later one sets the number of
    // frames, while the motion stays on either way.
    if (!wholeNumber(name, value, 1, 100000, &options->frames)) return false;
    options->motion = true;
    return true;
}

bool setFixedClock(const std::string& name, const char* value, Options* options) {
    char* end = nullptr;
    const double ms = std::strtod(value, &end);
    // The range test is written as a negated "inside" because strtod also reads "nan", for which
    // every comparison is false; testing for "outside" would let it through. Fractions and
    // exponents such as 1e12 are accepted.
    if (end == value || *end != '\0' || !(ms >= 0 && ms <= 1e13)) {
        return refuse(name, "milliseconds since 1970, from 0 to 10000000000000", value);
    }
    options->fixedClockMs = ms;
    return true;
}

// --face-film and --uv-face-film: the film's kind by the flag, its frames from the value.
bool setFilm(const std::string& name, const char* value, Options* options) {
    options->filmType = name == "--face-film" ? lumo::FilterType_FaceFilm : lumo::FilterType_UVFaceFilm;
    // The two film flags share these fields, so a later film replaces an earlier one, kind and
    // frames together.
    options->filmFrames.clear();
    const std::string frames = value;
    for (size_t start = 0, end; start <= frames.size(); start = end + 1) {
        // find returns npos after the last comma, and min turns that into the end of the text;
        // start then becomes size + 1 and the loop ends. Empty pieces are dropped: "a.png,,b.png"
        // gives pieces at 0-5, 6-6 and 7-12, and the middle one is skipped.
        end = std::min(frames.find(',', start), frames.size());
        if (end > start) options->filmFrames.push_back(frames.substr(start, end - start));
    }
    return true;
}

// Returns bool only to fit Flag::set, since it ends the process. It runs as soon as its flag is
// reached, so a bad flag before it is still refused and later ones are never looked at.
bool printHelp(const std::string&, const char*, Options*) {
    printUsage(stdout);
    std::exit(0);
}

bool printVersion(const std::string&, const char*, Options*) {
    std::printf("quon_effects %s\n", quon_effects_get_version());
    std::exit(0);
}

const std::vector<Group>& groups() {
    // Built once, on the first call, and not changed afterwards, which keeps the pointers handed
    // out by findFlag valid for the rest of the run.
    static const std::vector<Group> table = [] {
        // The intensity effects and the colour filter.
        std::vector<Flag> effects = {
            {"--face-detection", nullptr, "face detection: prints the faces of every frame",
             on(&Options::faceDetection)},
        };
        // Makes a flag from each row of kIntensityEffects. The lambda captures i by value, as the
        // loop variable is gone when the flag is parsed; it is the index that ties the flag to its
        // slot in intensities.
        for (int i = 0; i < kIntensityEffectCount; ++i) {
            effects.push_back({kIntensityEffects[i].flag, "N", kIntensityEffects[i].help,
                               [i](const std::string& name, const char* value, Options* options) {
                                   return wholeNumber(name, value, 0, 100, &options->intensities[i]);
                               }});
        }
        effects.push_back({"--filter", "PATH",
                           "a colour filter: a lookup-table image (8 x 8 squares of 64 x 64) or a directory "
                           "whose config.json names one (e.g. examples/data/filters/warm)",
                           text(&Options::filter)});
        effects.push_back({"--filter-intensity", "N", "the colour filter's intensity (default: the filter's)",
                           intensity(&Options::filterIntensity)});
        // effects must be complete here, because its group below takes a copy. In a row, a null
        // second field makes the flag a switch; any other text there makes parseOptions consume
        // the next argument as the value.
        return std::vector<Group>{
            {"Frames",
             {
                 {"--input", "PATH", "PNG or JPEG to process (default: the bundled sample portrait)",
                  text(&Options::input)},
                 {"--output", "PATH", "PNG to write the last frame's result to (default: out.png)",
                  text(&Options::output)},
                 {"--frames", "N", "frames to run, 1-100000 (default: 3), each from a fresh copy of the picture",
                  count(&Options::frames)},
                 {"--output-every", "K",
                  "also write every K-th frame (1-100000) beside the output, with its number: "
                  "out_0003.png for frame 3, to look at an animation",
                  count(&Options::outputEvery)},
                 {"--canvas", "WxH",
                  "put the picture in the middle of a W x H mid-grey frame (each 1-4096), e.g. 1280x720 for "
                  "a webcam's frame; the environment takes the frame's size",
                  setCanvas},
                 {"--motion", "N",
                  "run N frames (1-100000, in place of --frames) of the picture moving 2 pixels a frame to the "
                  "right and back (100 either way), bobbing 40 pixels up and down over 150 frames and rolling "
                  "up to 10 degrees either way, on mid grey; with --fixed-clock the clock moves on 33 ms a frame",
                  setMotion},
                 {"--buffer", "rgba|i420",
                  "hand each frame over in memory, as RGBA or as I420, instead of as a GL texture",
                  setBuffer},
                 {"--plain-egl", nullptr,
                  "make the host's GL context with plain EGL calls instead of the library's context layer",
                  on(&Options::plainEgl)},
                 {"--fixed-clock", "MS",
                  "hold the library's clock at MS milliseconds since 1970 (0-10000000000000): the "
                  "clock-driven effects (light streaks, face films, sticker scripts) look the same in "
                  "every run",
                  setFixedClock},
             }},
            {"Set-up (before the instance is made)",
             {
                 {"--models", "DIR",
                  "a model directory (repeatable): ../shared/models/FaceDetection for the face "
                  "effects, ../shared/models/Segmentation or SegmentationLandscape for the background",
                  append(&Options::models)},
                 {"--resources", "DIR",
                  "a resource directory: a whitening, rosy or teeth table, or the common sticker "
                  "resources (repeatable; default: the directories in examples/data/resources)",
                  append(&Options::resources)},
                 {"--common", "DIR",
                  "the common sticker directory, read after the other resources (default: the "
                  "bundled examples/data/resources/common)",
                  text(&Options::common)},
                 {"--advanced-config", "TEXT",
                  "the advanced configuration, \"key=value;\" pairs: \"performance=true;\" (the cheaper "
                  "smoothing), \"resolution=720p;\"",
                  text(&Options::advancedConfig)},
             }},
            {"Effects of the C functions", effects},
            {"Background (portrait segmentation or, with --chroma-key, the chroma key)",
             {
                 {"--segmentation", nullptr,
                  "portrait segmentation: without a background flag the person mask goes into the "
                  "output's alpha (needs a segmentation model)",
                  on(&Options::segmentation)},
                 {"--background", "PATH", "an image (PNG or JPEG) behind the person", text(&Options::background)},
                 {"--background-texture", "PATH",
                  "the same, the image handed over as a GL texture of the sample host's",
                  text(&Options::backgroundTexture)},
                 {"--clip", "0|1|2",
                  "how the background image is fitted, the mode of quon_effects_set_*_background_path: "
                  "0 inside the frame, centred, with black bars, 1 filling it, cropped centrally "
                  "(default), 2 stretched over it",
                  setClip},
                 {"--background-blur", "N", "the background blurred at intensity N, 0-100, the person sharp",
                  intensity(&Options::backgroundBlur)},
                 {"--mosaic", "TYPE,N",
                  "the background as a mosaic of TYPE (triangle, square or hexagon) cells at "
                  "intensity N, 0-100 (10 to 100 pixels), e.g. --mosaic hexagon,50",
                  setMosaic},
                 {"--chroma-key", "R,G,B",
                  "the person is what is not this colour (0-255 each; a green screen: 0,255,0)",
                  setChromaKey},
                 {"--chroma-similarity", "N",
                  "with --chroma-key: how far from the key colour a pixel is still keyed out, 0-100 "
                  "(default 67)",
                  intensity(&Options::chromaSimilarity)},
                 {"--chroma-smoothness", "N",
                  "with --chroma-key: how wide the band beyond that over which the person fades in, "
                  "0-100 (default 80)",
                  intensity(&Options::chromaSmoothness)},
                 {"--foreground-rect", "X,Y,W,H",
                  "draw the person into this rectangle of the frame, in pixels from the top left "
                  "(with --background or --background-texture)",
                  setForegroundRect},
             }},
            {"Stickers",
             {
                 {"--pendant", "DIR",
                  "the sticker in directory DIR, e.g. examples/data/stickers/soft_warm, or the scripted "
                  "examples/data/stickers/party",
                  text(&Options::pendant)},
             }},
            {"Made through the handle's engine (no C function makes them)",
             {
                 {"--debug-landmarks", nullptr,
                  "draw the face landmarks and the face box over the frame (needs the face models)",
                  on(&Options::debugLandmarks)},
                 {"--light", nullptr, "light streaks over the face (needs the face models)", on(&Options::light)},
                 {"--foreground", nullptr, "tint the segmented person red (needs a segmentation model)",
                  on(&Options::foreground)},
                 {"--face-film", "PNG[,PNG...]",
                  "a face film played on the face, its frames drawn over the common resources' "
                  "res/normal_face.png (needs the face models)",
                  setFilm},
                 {"--uv-face-film", "PNG[,PNG...]",
                  "a face film drawn in the face mesh's texture layout, e.g. "
                  "examples/data/films/paint/frame_0.png (needs the face models)",
                  setFilm},
                 {"--film-blend", "N",
                  "the film's blend mode, 0-16 (default: 16, the frame over the face by its alpha)",
                  whole(&Options::filmBlend, 0, 16)},
                 {"--face-cutout", "PNG",
                  "write the first face of the last frame, cut out upright in a square on a "
                  "transparent background, to this PNG (needs the face models)",
                  text(&Options::faceCutout)},
                 {"--makeup", "DIR",
                  "the makeup package in DIR, e.g. examples/data/makeup/rose, on the first face "
                  "(needs the face models)",
                  text(&Options::makeup)},
                 {"--makeup-intensity", "N", "the makeup's strength, 0-100, of the whole and of every part",
                  intensity(&Options::makeupIntensity)},
             }},
            {"Other",
             {
                 {"--help", nullptr, "this text (also -h)", printHelp},
                 {"--version", nullptr, "the library's version", printVersion},
             }},
        };
    }();
    return table;
}

// Matches the full name only, so "--frames=5" and abbreviations are unknown. Returns null when
// nothing matches; otherwise the pointer refers into the static table and is not the caller's to
// free.
const Flag* findFlag(const std::string& name) {
    for (const Group& group : groups())
        for (const Flag& flag : group.flags)
            if (flag.name == name) return &flag;
    return nullptr;
}

// Flags that only make sense together.
bool consistent(const Options& options) {
    // Each test counts as 0 or 1. Blur and mosaic are compared with 0 because intensity 0 still
    // counts as given: "--background a.png --mosaic square,0" makes 2 and is refused.
    const int backgrounds = !options.background.empty() + !options.backgroundTexture.empty() +
                            (options.backgroundBlur >= 0) + (options.mosaic >= 0);
    const bool image = !options.background.empty() || !options.backgroundTexture.empty();
    // Only the first conflict found is reported. The check needs the finished options, since flags
    // may come in any order and --clip may precede its --background.
    const char* fault = nullptr;
    if (backgrounds > 1) {
        fault = "--background, --background-texture, --background-blur and --mosaic exclude one another";
    } else if (options.clip >= 0 && !image) {
        fault = "--clip needs --background or --background-texture";
    } else if (!options.foregroundRect.empty() && !image) {
        fault = "--foreground-rect needs --background or --background-texture";
    } else if ((options.chromaSimilarity >= 0 || options.chromaSmoothness >= 0) && options.chromaKey < 0) {
        fault = "--chroma-similarity and --chroma-smoothness need --chroma-key";
    }
    if (fault) std::fprintf(stderr, "quon_sample: %s\n", fault);
    return !fault;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        // The short form is rewritten before the lookup, so the table needs no second row for it
        // and messages show the long name.
        const std::string arg = std::strcmp(argv[i], "-h") == 0 ? "--help" : argv[i];
        const Flag* flag = findFlag(arg);
        if (!flag) {
            std::fprintf(stderr, "quon_sample: unknown option '%s'\n", arg.c_str());
            return false;
        }
        const char* value = "";
        if (flag->value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quon_sample: %s needs a value\n", arg.c_str());
                return false;
            }
            // Takes the next argument whatever it looks like and steps past it, so in "--input
            // --output" the text "--output" becomes the input path.
            value = argv[++i];
        }
        // The setter has already printed its reason. Options set by earlier flags stay changed, so
        // the caller should not use the struct after a false.
        if (!flag->set(arg, value, options)) return false;
    }
    return consistent(*options);
}

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: quon_sample [FLAG]...\n"
                 "Hands a picture to the library for a number of frames and writes the last frame's\n"
                 "result. Flags taking N want a whole number.\n");
    // Help beside the flags from column 30, wrapped at 100.
    constexpr size_t kColumn = 30, kWidth = 100;
    for (const Group& group : groups()) {
        std::fprintf(out, "\n%s:\n", group.title);
        for (const Flag& flag : group.flags) {
            std::string line = "  " + flag.name + (flag.value ? std::string(" ") + flag.value : "");
            size_t start = 0;
            while (start < flag.help.size()) {
                // Flushes a line that has no room for a space before the help column. It serves
                // both a flag of 30 or more characters, which gets a line of its own, and each
                // full help line on the next pass. "  --uv-face-film PNG[,PNG...]" has 29
                // characters and still shares its line.
                if (line.size() + 1 > kColumn) {
                    std::fprintf(out, "%s\n", line.c_str());
                    line.clear();
                }
                // Pads the flag to the help column or, after a flush, makes the whole indent from
                // an empty line.
                line.resize(kColumn, ' ');
                size_t end = std::min(flag.help.size(), start + (kWidth - kColumn));
                const size_t space = flag.help.rfind(' ', end);
                // Moves the cut back to the last space within the 70 characters, unless the rest
                // fits. The search includes position end itself, so a word that exactly fills the
                // line stays whole. A word longer than the line has no space after start and is
                // cut in the middle, which keeps the loop advancing.
                if (end < flag.help.size() && space != std::string::npos && space > start) end = space;
                line += flag.help.substr(start, end - start);
                // Skips the space at the cut so the next line starts with a word. At the end of
                // the help this gives npos, which is larger than any size and ends the loop.
                start = flag.help.find_first_not_of(' ', end);
            }
            // Prints the last help line, which the loop leaves pending, or the bare flag if its
            // help is empty.
            std::fprintf(out, "%s\n", line.c_str());
        }
    }
}
