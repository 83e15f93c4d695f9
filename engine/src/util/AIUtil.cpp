#include "util/AIUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "util/JsonUtil.h"
#include "util/StringUtil.h"
#include "util/ZipUtil.h"

#ifndef LUMO_BUNDLE_PASSWORD
#error "LUMO_BUNDLE_PASSWORD is a build setting (engine/CMakeLists.txt)"
#endif

namespace lumo {

void chooseRenderSize(const int candidates[5][2], int level, int width, int height, int* outWidth, int* outHeight) {
    // Out-of-range levels are clamped; a frame without area gets the level's candidate as is.
    level = std::clamp(level, 0, 4);
    if (width <= 0 || height <= 0) {
        *outWidth = candidates[level][0];
        *outHeight = candidates[level][1];
        return;
    }
    int longSide = std::max(width, height);
    int shortSide = std::min(width, height);
    int chosen = level;
    for (int i = 0; i <= level; ++i) {
        if (candidates[i][0] >= longSide && candidates[i][1] >= shortSide) {
            chosen = i;
            break;
        }
    }
    int candidateWidth = candidates[chosen][0];
    int candidateHeight = candidates[chosen][1];
    int w = candidateWidth, h = candidateHeight;
    float aspect = static_cast<float>(shortSide) / static_cast<float>(longSide);
    if (static_cast<float>(candidateHeight) / static_cast<float>(candidateWidth) > aspect) {
        h = static_cast<int>(std::lround(aspect * static_cast<float>(candidateWidth)));
    } else {
        w = static_cast<int>(std::lround(static_cast<float>(candidateHeight) / aspect));
    }
    if (height > width) std::swap(w, h);
    *outWidth = w;
    *outHeight = h;
}

namespace {

// The bundle password never sits whole in the binary: the build setting is cut into nine pieces
// at compile time (seven for the list, two appended after it), each byte masked by its position
// and every third piece held back to front. Only these masked bytes are emitted.
constexpr size_t kPasswordLength = sizeof(LUMO_BUNDLE_PASSWORD) - 1;
constexpr int kListPieces = 7;
constexpr int kPieces = kListPieces + 2;

constexpr size_t pieceStart(int piece) { return kPasswordLength * static_cast<size_t>(piece) / kPieces; }
constexpr bool pieceTurned(int piece) { return piece % 3 == 1; }
constexpr unsigned char maskAt(size_t index) { return static_cast<unsigned char>(0x5Bu + 37u * index); }

struct HeldPassword {
    unsigned char bytes[kPasswordLength + 1];
};

constexpr HeldPassword holdPassword(const char (&text)[kPasswordLength + 1]) {
    HeldPassword held{};
    for (int piece = 0; piece < kPieces; ++piece) {
        const size_t begin = pieceStart(piece), end = pieceStart(piece + 1);
        for (size_t i = begin; i < end; ++i) {
            const size_t from = pieceTurned(piece) ? begin + end - 1 - i : i;
            held.bytes[i] = static_cast<unsigned char>(static_cast<unsigned char>(text[from]) ^ maskAt(i));
        }
    }
    return held;
}

constexpr HeldPassword kHeldPassword = holdPassword(LUMO_BUNDLE_PASSWORD);

std::string passwordPiece(int piece) {
    const size_t begin = pieceStart(piece), end = pieceStart(piece + 1);
    std::string text(end - begin, '\0');
    for (size_t i = begin; i < end; ++i) {
        const size_t to = pieceTurned(piece) ? begin + end - 1 - i : i;
        text[to - begin] = static_cast<char>(kHeldPassword.bytes[i] ^ maskAt(i));
    }
    return text;
}

// Overwrites a secret before its memory is given back (a plain fill may be dropped as a dead store).
void wipe(std::string* text) {
    volatile char* bytes = &(*text)[0];
    for (size_t i = 0; i < text->size(); ++i) bytes[i] = 0;
}

// Refusal code of a "config.json" that is not the bundle format (libzip's codes are positive).
constexpr int kMalformedConfig = -1;

int engineTypeOf(const std::string& engine) { return engine == "mnn" ? AIEngineType_MNN : AIEngineType_Other; }

int backendOf(const std::string& backend) {
    if (backend == "opengl") return AIBackend_OpenGL;
    if (backend == "vulkan") return AIBackend_Vulkan;
    if (backend == "opencl") return AIBackend_OpenCL;
    if (backend == "metal") return AIBackend_Metal;
    return AIBackend_CPU;  // "cpu" and anything unknown
}

// Fills up to `count` settings from the bundle's configuration and returns how many, or
// kMalformedConfig when the text is not an object with string "engine" and "backend" and an
// array of strings "models".
int parseBundleConfig(const char* text, long length, AISetting* settings, int count) {
    rapidjson::Document document;
    if (length < 0 || !parseJson(text, static_cast<size_t>(length), &document) || !document.IsObject())
        return kMalformedConfig;
    auto member = [&](const char* name) -> const rapidjson::Value* {
        auto found = document.FindMember(name);
        return found == document.MemberEnd() ? nullptr : &found->value;
    };
    const rapidjson::Value* engine = member("engine");
    const rapidjson::Value* backend = member("backend");
    const rapidjson::Value* models = member("models");
    if (!engine || !engine->IsString() || !backend || !backend->IsString() || !models || !models->IsArray()) {
        return kMalformedConfig;
    }
    for (const rapidjson::Value& model : models->GetArray()) {
        if (!model.IsString()) return kMalformedConfig;
    }
    const int engineType = engineTypeOf(std::string(engine->GetString(), engine->GetStringLength()));
    const int backendCode = backendOf(std::string(backend->GetString(), backend->GetStringLength()));
    const int used = std::min(count, static_cast<int>(models->Size()));
    for (int i = 0; i < used; ++i) {
        const rapidjson::Value& model = (*models)[static_cast<rapidjson::SizeType>(i)];
        settings[i].setEngineType(engineType);
        settings[i].setBackend(backendCode);
        settings[i].setModelPath(std::string(model.GetString(), model.GetStringLength()).c_str());
    }
    return used;
}

}  // namespace

std::string buildBundlePassword() {
    std::vector<std::string> pieces;
    pieces.reserve(kListPieces);
    for (int piece = 0; piece < kListPieces; ++piece) pieces.push_back(passwordPiece(piece));
    // The build setting carries its own punctuation, so the list is joined without a separator.
    std::string password = joinStrings(pieces, "");
    for (std::string& piece : pieces) wipe(&piece);
    for (int piece = kListPieces; piece < kPieces; ++piece) {
        std::string tail = passwordPiece(piece);
        password += tail;
        wipe(&tail);
    }
    return password;
}

bool loadAISettings(LumoContext* /*context*/, const ModelSetting* settings, int count,
                    const AISettingsCallback& callback) {
    if (!callback) return false;
    if (!settings || count <= 0) return callback(nullptr, 0);

    const char* bundlePath = settings[0].getModelPath();
    if (!bundlePath || !endsWith(bundlePath, ".bundle")) {
        std::vector<AISetting> plain;
        plain.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) plain.emplace_back(settings[i]);
        return callback(plain.data(), count);
    }

    ZipUtil bundle;
    std::string password = buildBundlePassword();
    int result = bundle.openArchive(bundlePath, password.c_str());
    wipe(&password);
    if (result != 0 || bundle.getEntryCount() <= 0) {
        LUMO_LOGE(LogTag_AI, "open bundle fail! path=%s, err=%d", bundlePath, result);
        bundle.closeArchive();
        return false;
    }

    char* config = nullptr;
    long length = 0;
    result = bundle.readFile("config.json", &config, &length);
    if (result != 0) {
        LUMO_LOGE(LogTag_AI, "read config from bundle fail! path=%s, err=%d", bundlePath, result);
        bundle.closeArchive();
        return false;
    }
    std::vector<AISetting> inBundle(static_cast<size_t>(count));
    const int used = parseBundleConfig(config, length, inBundle.data(), count);
    delete[] config;
    if (used < 0) {
        LUMO_LOGE(LogTag_AI, "read config from bundle fail! path=%s, err=%d", bundlePath, used);
        bundle.closeArchive();
        return false;
    }
    inBundle.resize(static_cast<size_t>(used));

    // The shader library lies beside the bundle unless the caller named one.
    ModelSetting first(settings[0]);
    const char* metalLibPath = first.getMetalLibPath();
    for (AISetting& setting : inBundle) {
        setting.setMetalLibPath(metalLibPath);
        setting.inBundle = true;
        setting.bundle = &bundle;
    }
    const bool accepted = callback(inBundle.data(), used);
    bundle.closeArchive();
    return accepted;
}

const FilterModelSettings* findFilterSettings(const LumoServiceSettings* settings, FilterType type) {
    if (!settings) return nullptr;
    const FilterModelSettings* list = nullptr;
    int count = 0;
    settings->getFilterModelSettings(&list, &count);
    for (int i = 0; i < count; ++i) {
        if (list[i].getFilterType() == type) return &list[i];
    }
    return nullptr;
}

const EngineSetting* findEngineSetting(const LumoServiceSettings* settings, int engineType) {
    if (!settings) return nullptr;
    const EngineSetting* list = nullptr;
    int count = 0;
    settings->getEngineSettings(&list, &count);
    for (int i = 0; i < count; ++i) {
        if (list[i].getEngineType() == engineType) return &list[i];
    }
    return nullptr;
}

bool containsBackend(const EngineSetting* setting, int backend) {
    if (!setting) return false;
    const int* backends = nullptr;
    int count = 0;
    setting->getBackends(&backends, &count);
    return backends && std::find(backends, backends + count, backend) != backends + count;
}

void makeRectPoints(float* out, float x0, float y0, float x1, float y1) {
    const float xm = (x0 + x1) * 0.5f, ym = (y0 + y1) * 0.5f;
    const float points[16] = {x0, y0, x1, y1, xm, y0, x1, y0, x0, ym, x0, y1, xm, y1, x1, ym};
    std::memcpy(out, points, sizeof(points));
}

}  // namespace lumo
