#include "pendant/PendantController.h"

#include <algorithm>
#include <iterator>

#include "core/FilterManager.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/FilterFactory.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_segment/FaceSegmentResult.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "filters/lookup/LookupFilter.h"
#include "pendant/CocosInitData.h"
#include "pendant/ColourInitData.h"
#include "pendant/FaceFilmImpl.h"
#include "pendant/StickerPath.h"
#include "sticker_host/LumoEngineHolderImpl.h"
#include "util/JsonUtil.h"
#include "util/StringUtil.h"
#include "util/TimeUtil.h"

namespace lumo {

// One filter entry of the merged configuration.
struct PendantController::Entry {
    const rapidjson::Value* value;  // an element of the common or the sticker document
    std::string directory;          // the directory of the configuration that lists it
    FilterType type;
};

// What one setPendant read: both documents, which hold the entries' values, and the entries.
struct PendantController::Configuration {
    std::string pendantPath;
    std::string commonPath;
    rapidjson::Document common;
    rapidjson::Document pendant;
    std::vector<Entry> entries;

    // Where the entries' files may lie.
    std::vector<std::string> roots() const { return {pendantPath, commonPath}; }
};

namespace {

using Entry = PendantController::Entry;

// A listed type without its class is one this build lacks; unknown types go to the manager, which
// reports them.
bool isAvailable(FilterType type) { return !FilterFactory::isListedType(type) || FilterFactory::isKnownType(type); }

// Entries that read the common directory: the game engine runs from it, and the face film and the
// makeup lay their images on its neutral face.
bool needsCommonDirectory(FilterType type) {
    return type == FilterType_Cocos || type == FilterType_FaceFilm || type == FilterType_BeautifulMakeup;
}

// The face-shape warp's parts and the keys that set their intensities, in the order they apply.
const struct {
    const char* key;
    FacialIndex part;
} kFacialParts[] = {{"face_lifting_intensity", FacialIndex_FaceLifting},
                    {"mouth_intensity", FacialIndex_Mouth},
                    {"chin_intensity", FacialIndex_Chin},
                    {"big_eye_intensity", FacialIndex_BigEye},
                    {"nose_intensity", FacialIndex_Nose}};

enum class Json { Bool, Int, String };

bool hasKind(const rapidjson::Value& value, Json kind) {
    switch (kind) {
        case Json::Bool: return value.IsBool();
        case Json::Int: return value.IsInt();
        case Json::String: return value.IsString();
    }
    return false;
}

// The member `key` of an entry when present with the JSON type the configuration gives it. A
// member of another type has no meaning: it is logged and treated as absent.
const rapidjson::Value* memberOf(const rapidjson::Value& entry, FilterType type, const char* key, Json kind) {
    auto member = entry.FindMember(key);
    if (member == entry.MemberEnd()) return nullptr;
    if (hasKind(member->value, kind)) return &member->value;
    LUMO_LOGW(LogTag_Pendant, "PendantController filter type:%d, \"%s\" has the wrong JSON type, ignored", type, key);
    return nullptr;
}

std::string stringOf(const rapidjson::Value& value) { return std::string(value.GetString(), value.GetStringLength()); }

// The whole file through the engine's file reader; null when it cannot be read.
std::unique_ptr<char[]> readWholeFile(IFileIO* reader, const std::string& path, unsigned* length) {
    char* buffer = nullptr;
    *length = 0;
    if (reader) reader->readFile(path.c_str(), &buffer, length);
    return std::unique_ptr<char[]>(buffer);
}

// The table a "lut" value names, relative to the directory of its entry's configuration. A table
// directory (a path that does not end in ".png") names its image in its own "config.json", which
// its filter opens: that image must stay inside the roots as well.
bool resolveLookupTable(IFileIO* reader, const Entry& entry, const std::string& value,
                        const std::vector<std::string>& roots, std::string* resolved, std::string* why) {
    if (!resolveInside(entry.directory, value, roots, resolved, why)) return false;
    if (resolved->empty() || endsWith(*resolved, ".png")) return true;
    const std::string config = *resolved + "/config.json";
    if (!reader || !reader->isFileExist(config.c_str())) return true;
    unsigned length = 0;
    std::unique_ptr<char[]> text = readWholeFile(reader, config, &length);
    rapidjson::Document document;
    // A configuration the filter cannot use is its own error to report.
    if (!text || !parseJson(text.get(), length, &document) || !document.IsObject()) return true;
    auto image = document.FindMember("lut");
    if (image == document.MemberEnd() || !image->value.IsString()) return true;
    std::string imagePath;
    if (resolveInside(*resolved, stringOf(image->value), roots, &imagePath, why)) return true;
    *why = "the image its config.json names: " + *why;
    return false;
}

// Reads directory + "/filter.config" into `document` and merges its entries into `entries`.
void loadFilterConfig(IFileIO* reader, const std::string& directory, rapidjson::Document& document,
                      std::vector<Entry>& entries) {
    const std::string path = directory + "/filter.config";
    LUMO_LOGI(LogTag_Pendant, "CocosLuaFilter loadFilterConfig _pendantPath:%s ", path.c_str());
    if (!reader || !reader->isFileExist(path.c_str())) {
        LUMO_LOGI(LogTag_Pendant, "PendantController file:%s not exist", path.c_str());
        return;
    }
    unsigned length = 0;
    std::unique_ptr<char[]> text = readWholeFile(reader, path, &length);
    if (!text || length == 0) return;
    if (!parseJson(text.get(), length, &document) || !document.IsObject()) {
        LUMO_LOGE(LogTag_Pendant, "CocosLuaFilter parse filter config error:%d", static_cast<int>(document.GetParseError()));
        return;
    }
    auto filters = document.FindMember("filters");
    if (filters == document.MemberEnd()) return;
    if (!filters->value.IsArray()) {
        LUMO_LOGE(LogTag_Pendant, "PendantController file:%s, \"filters\" is not an array, ignored", path.c_str());
        return;
    }
    int index = -1;
    for (const rapidjson::Value& element : filters->value.GetArray()) {
        ++index;
        auto type = element.IsObject() ? element.FindMember("type") : element.MemberEnd();
        if (!element.IsObject() || type == element.MemberEnd() || !type->value.IsInt()) {
            LUMO_LOGE(LogTag_Pendant, "PendantController file:%s, filters[%d] is not an object with an integer type, skipped",
                      path.c_str(), index);
            continue;
        }
        Entry entry{&element, directory, type->value.GetInt()};
        const rapidjson::Value* unique = memberOf(element, entry.type, "unique", Json::Bool);
        if (unique && unique->GetBool()) {
            auto earlier = std::find_if(entries.begin(), entries.end(),
                                        [&](const Entry& other) { return other.type == entry.type; });
            if (earlier != entries.end()) {
                *earlier = entry;
                continue;
            }
        }
        entries.push_back(entry);
    }
}

}  // namespace

PendantController::PendantController(const std::shared_ptr<LumoContext>& context, int width, int height)
    : mContext(context), mWidth(width), mHeight(height) {}

void PendantController::setPendant(const char* pendantPath) {
    const std::string path = pendantPath ? pendantPath : "";
    bool hadFilters = false;
    mContext->runOnThread([&] { hadFilters = !mFilters.empty(); });
    if (hadFilters) {
        LUMO_LOGE(LogTag_Pendant, "pendant filter size not empty! remove pendant");
        removePendant();
    }
    const double start = currentTimeMs();
    auto configuration = std::make_shared<Configuration>();
    configuration->pendantPath = path;
    std::shared_ptr<const LumoServiceSettings> settings = mContext->getServiceSettings();
    const char* common = settings ? settings->getCommonPath().c_str() : nullptr;
    configuration->commonPath = common ? common : "";
    IFileIO* reader = mContext->getFileIO();
    if (!configuration->commonPath.empty()) {
        loadFilterConfig(reader, configuration->commonPath, configuration->common, configuration->entries);
    }
    if (!path.empty()) {
        loadFilterConfig(reader, path, configuration->pendant, configuration->entries);
    } else {
        LUMO_LOGE(LogTag_Pendant, "loadFilterConfig error , cannot find pendant path");
    }
    // Without common resources most stickers work; only say so when this one needs them.
    if (configuration->commonPath.empty()) {
        auto needing = std::find_if(configuration->entries.begin(), configuration->entries.end(),
                                    [](const Entry& entry) { return needsCommonDirectory(entry.type); });
        if (needing != configuration->entries.end()) {
            LUMO_LOGE(LogTag_Pendant, "loadFilterConfig error , cannot find common path");
            LUMO_LOGI(LogTag_Pendant, "PendantController filter type:%d needs the common resources, none were set",
                      needing->type);
        }
    }
    mContext->runOnThread([&] {
        // A sticker set from another thread meanwhile gives way to this one.
        removeCreatedFilters();
        mHolder = std::make_shared<LumoEngineHolderImpl>(mWidth, mHeight, configuration->pendantPath,
                                                         configuration->commonPath);
        mHasFaceMesh = mHasSegment = false;
        for (const Entry& entry : configuration->entries) createFilter(entry, *configuration);
    });
    LUMO_LOGI(LogTag_Pendant, "PendantController LumoEngine::setPendant, pendantPath:%s, time cost:%4.2f", path.c_str(),
              currentTimeMs() - start);
}

void PendantController::removePendant() {
    LUMO_LOGI(LogTag_Pendant, "PendantController::removePendant");
    mContext->runOnThread([this] { removeCreatedFilters(); });
}

void PendantController::removeCreatedFilters() {
    std::shared_ptr<FilterManager> manager = mContext->getFilterManager();
    for (const auto& filter : mFilters) {
        if (manager) manager->removeFilter(filter->getId());
    }
    mFilters.clear();
}

void PendantController::createFilter(const Entry& entry, const Configuration& configuration) {
    const FilterType type = entry.type;
    // Only entries met so far count: a game-engine entry listed before these gets false.
    if (type == FilterType_Segment) mHasSegment = true;
    if (type == FilterType_FaceMesh) mHasFaceMesh = true;
    if (!isAvailable(type)) {
        LUMO_LOGW(LogTag_Pendant, "PendantController createFilter type:%d is not available in this build, skipped", type);
        return;
    }
    std::shared_ptr<FilterManager> manager = mContext->getFilterManager();
    if (!manager) return;
    const double start = currentTimeMs();
    std::unique_ptr<ColourInitData> colour;
    if (type == FilterType_Colour) {
        if (const rapidjson::Value* table = memberOf(*entry.value, type, "tablePath", Json::String)) {
            std::string resolved, why;
            if (resolveInside(configuration.pendantPath + "/res", stringOf(*table), configuration.roots(), &resolved,
                              &why)) {
                colour = std::make_unique<ColourInitData>(resolved);
            } else {
                // Made as without a table: it passes frames through unchanged.
                LUMO_LOGE(LogTag_Pendant, "PendantController tablePath:%s refused, %s", table->GetString(), why.c_str());
            }
        }
    }
    std::unique_ptr<CocosInitData> cocos;
    if (type == FilterType_Cocos) {
        cocos = std::make_unique<CocosInitData>(configuration.commonPath, configuration.pendantPath, mHasFaceMesh,
                                                mHasSegment, mHolder);
    }
    FilterInitData* initData = colour ? static_cast<FilterInitData*>(colour.get()) : cocos.get();
    IFilterRef* ref = nullptr;
    int id = manager->createFilter(mContext, type, &ref, initData);
    std::unique_ptr<IFilterRef> handle(ref);
    std::shared_ptr<filter::Filter> filter = id < 0 ? nullptr : manager->findById(id);
    if (filter && handle) applyFilterParams(entry, *handle, configuration);
    if (filter) handToHolder(entry, *filter, configuration);
    LUMO_LOGI(LogTag_Pendant, "PendantController createFilter type:%d, time cost:%4.2f", type, currentTimeMs() - start);
    if (filter) mFilters.push_back(filter);
}

void PendantController::applyFilterParams(const Entry& entry, IFilterRef& handle,
                                          const Configuration& configuration) {
    const rapidjson::Value& value = *entry.value;
    if (const rapidjson::Value* enable = memberOf(value, entry.type, "enable", Json::Bool))
        handle.setEnable(enable->GetBool());
    if (const rapidjson::Value* intensity = memberOf(value, entry.type, "intensity", Json::Int))
        handle.setIntensity(intensity->GetInt());
    auto* lookup = dynamic_cast<ILookupFilterRef*>(&handle);
    const rapidjson::Value* lut = lookup ? memberOf(value, entry.type, "lut", Json::String) : nullptr;
    if (lut) {
        std::string table, why;
        if (resolveLookupTable(mContext->getFileIO(), entry, stringOf(*lut), configuration.roots(), &table, &why)) {
            lookup->setLookupTable(table.c_str());
        } else {
            LUMO_LOGE(LogTag_Pendant, "PendantController lut:%s refused, %s", lut->GetString(), why.c_str());
            // What a missing table reports.
            mContext->reportError(EngineError_LookupPathInvalid, FilterType_Lookup);
        }
    }
    auto* warp = dynamic_cast<IFacialMicroAdjustFilterRef*>(&handle);
    if (entry.type == FilterType_FacialMicroAdjust && warp) {
        for (const auto& part : kFacialParts) {
            if (const rapidjson::Value* strength = memberOf(value, entry.type, part.key, Json::Int))
                warp->setEffectIntensity(part.part, strength->GetInt());
        }
    }
}

void PendantController::handToHolder(const Entry& entry, filter::Filter& filter, const Configuration& configuration) {
    if (entry.type == FilterType_UVFaceFilm || entry.type == FilterType_FaceFilm) {
        auto* film = dynamic_cast<filter::FaceFilmFilter*>(&filter);
        const rapidjson::Value* id = memberOf(*entry.value, entry.type, "id", Json::Int);
        if (film && id) film->setFilmId(id->GetInt());
        // One handle per type serves every film of it, found by film id; a later entry's replaces it.
        auto handle = std::make_shared<FaceFilmImpl>(mContext, configuration.pendantPath, entry.type);
        if (entry.type == FilterType_UVFaceFilm) {
            mHolder->setUVFaceFilm(handle);
        } else {
            mHolder->setFaceFilm(handle);
        }
        return;
    }
    if (entry.type != FilterType_FaceSegment) return;
    auto faces = std::dynamic_pointer_cast<FaceSegmentResult>(mContext->getOutputData(OutputDataKey_FaceSegment));
    if (!faces) return;
    LuaTextureParam param;
    param.isArray = true;
    param.count = FaceSegmentResult::kTextureCount;
    for (int i = 0; i < FaceSegmentResult::kTextureCount; ++i) {
        const FaceSegmentTexture& face = faces->textures[i];
        param.textures[i] = {face.texID, face.width, face.height, face.available};
    }
    mHolder->setParam("faceSegment", param);
}

}  // namespace lumo
