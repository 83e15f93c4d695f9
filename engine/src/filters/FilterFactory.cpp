/*
 * Maps type codes to makers of filter objects. A constant table lists the built-in classes, and on
 * first use its non-empty rows are copied into a mutex-guarded registry, which answers lookups and
 * takes run-time changes. Creation copies the maker out under the lock and calls it after the lock
 * is released, so a maker may itself use the factory. Only isListedType asks the table instead of
 * the registry.
 */
#include "filters/FilterFactory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "ai/face/FaceMeshFilter.h"
#include "ai/segment/SegmentFilter.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/base_beauty/BeautyFaceFilterWithBilateralBlur.h"
#include "filters/base_beauty/ColorCollectSkinDetectFilter.h"
#include "filters/base_beauty/GuidedFilter.h"
#include "filters/base_beauty/SkinDetectFilter.h"
#include "filters/chroma_key/ChromaKeyFilter.h"
#include "filters/cocos/CocosFilter.h"
#include "filters/convert/TextureConvertFilter.h"
#include "filters/convert/TextureFlipFilter.h"
#include "filters/convert/TextureTransformFilter.h"
#include "filters/debug/LandmarkFilter.h"
#include "filters/eye/BrightEyeFilter.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "filters/face_film/UVFaceFilmFilter.h"
#include "filters/face_segment/FaceSegmentFilter.h"
#include "filters/facial/FaceLiftingFilter_Line.h"
#include "filters/facial/FaceLiftingFilter_VSH.h"
#include "filters/facial/FacialMicroAdjustFilter.h"
#include "filters/facial/FacialMicroAdjustFilterWrap.h"
#include "filters/light/MogicLightFilter.h"
#include "filters/lookup/ColourFilter.h"
#include "filters/lookup/FaceWhiteningFilter.h"
#include "filters/lookup/LookupFilter.h"
#include "filters/lookup/RosyFilter.h"
#include "filters/makeup/BeautifulMakeupFilter.h"
#include "filters/segment_filter/BackgroundBlurFilter.h"
#include "filters/segment_filter/BackgroundFilter.h"
#include "filters/segment_filter/BackgroundMosaicFilter.h"
#include "filters/segment_filter/ForegroundFilter.h"
#include "filters/segment_filter/SegmentCompositeFilter.h"
#include "filters/sharpen/SharpenFilter.h"
#include "filters/teeth/TeethWhiteningFilter.h"

namespace lumo {

namespace {

// Gives every class the same plain function signature, so that its instantiations fit Creator. F
// must derive from filter::Filter and be constructible from a context and a type.
template <typename F>
std::shared_ptr<filter::Filter> make(const std::shared_ptr<LumoContext>& context, FilterType type) {
    return std::make_shared<F>(context, type);
}

struct Row {
    FilterType type;
    FilterFactory::Creator creator;
};

// Every filter type with its class. A class that has not joined the build yet has an empty maker,
// with its name beside it: its type is refused until the maker is filled in here. Built on first
// use, so a filter made during another file's static initialisation still finds it.
const std::vector<Row>& table() {
    // Constant once built, so it is read without a lock. The BeautyFace row is the one that picks
    // its class when called, between GuidedFilter and the cheaper
    // BeautyFaceFilterWithBilateralBlur.
    static const std::vector<Row> rows = {
        {FilterType_TextureConvert, make<filter::TextureConvertFilter>},
        {FilterType_TextureTransform, make<filter::TextureTransformFilter>},
        {FilterType_TextureFlip, make<filter::TextureFlipFilter>},
        {FilterType_Segment, make<filter::SegmentFilter>},
        {FilterType_FaceMesh, make<filter::FaceMeshFilter>},
        {FilterType_FaceLifting, make<filter::FaceLiftingFilter>},
        {FilterType_FaceWhitening, make<filter::FaceWhiteningFilter>},
        {FilterType_BeautyFace,
         FilterFactory::createByPerformance<filter::GuidedFilter, filter::BeautyFaceFilterWithBilateralBlur>},
        {FilterType_BigEye, make<filter::BigEyeFilter>},
        {FilterType_Sharpen, make<filter::SharpenFilter>},
        {FilterType_Rosy, make<filter::RosyFilter>},
        {FilterType_SkinDetect, make<filter::SkinDetectFilter>},
        {FilterType_FaceLiftingVSH, make<filter::FaceLiftingFilter_VSH>},
        {FilterType_FaceLiftingLine, make<filter::FaceLiftingFilter_Line>},
        {FilterType_ColorCollectSkinDetect, make<filter::ColorCollectSkinDetectFilter>},
        {FilterType_TeethWhitening, make<filter::TeethWhiteningFilter>},
        {FilterType_BrightEye, make<filter::BrightEyeFilter>},
        {FilterType_FacialMicroAdjust, make<filter::FacialMicroAdjustFilter>},
        {FilterType_SmallMouth, make<filter::SmallMouthFilter>},
        {FilterType_LongChin, make<filter::LongChinFilter>},
        {FilterType_ThinNose, make<filter::ThinNoseFilter>},
        {FilterType_BeautifulMakeup, make<filter::BeautifulMakeupFilter>},
        {FilterType_SegmentComposite, make<filter::SegmentCompositeFilter>},
        {FilterType_ChromaKey, make<filter::ChromaKeyFilter>},
        {FilterType_Background, make<filter::BackgroundFilter>},
        {FilterType_BackgroundMosaic, make<filter::BackgroundMosaicFilter>},
        {FilterType_BackgroundBlur, make<filter::BackgroundBlurFilter>},
        {FilterType_Lookup, make<filter::LookupFilter>},
        {FilterType_Landmark, make<filter::LandmarkFilter>},
        {FilterType_Cocos, make<CocosFilter>},
        {FilterType_MogicLight, make<filter::MogicLightFilter>},
        {FilterType_UVFaceFilm, make<filter::UVFaceFilmFilter>},
        {FilterType_FaceFilm, make<filter::FaceFilmFilter>},
        {FilterType_Foreground, make<filter::ForegroundFilter>},
        {FilterType_Colour, make<ColourFilter>},
        {FilterType_FaceSegment, make<FaceSegmentFilter>},
    };
    return rows;
}

// The makers in force now: they start as the table's and then follow registerCreator. Once
// constructed, hold mutex for any access to creators.
struct Registry {
    Registry() {
        for (const Row& row : table()) {
            // Empty makers are left out, so that a key in the map means the type can be made;
            // isKnownType relies on this. If two rows had the same type, the later one would win.
            if (row.creator) creators[row.type] = row.creator;
        }
    }
    std::mutex mutex;
    std::map<FilterType, FilterFactory::Creator> creators;
};

// Built on the first call, thread-safely. Its constructor finishes table() first, so the rows are
// also destroyed after it.
Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

// Returns a copy of the maker, which stays callable even if another thread replaces or removes the
// type right afterwards.
FilterFactory::Creator FilterFactory::creatorFor(FilterType type) {
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto it = registry().creators.find(type);
        if (it != registry().creators.end()) return it->second;
    }
    // Reached after the inner block has released the lock, so logging does not hold up other
    // lookups.
    LUMO_LOGW(LogTag_Engine, "unknow filter type: %d", type);
    return nullptr;
}

// An unknown type gives null after creatorFor's warning; a null returned by the maker itself is
// passed on as it is.
std::shared_ptr<filter::Filter> FilterFactory::create(const std::shared_ptr<LumoContext>& context, FilterType type) {
    Creator creator = creatorFor(type);
    return creator ? creator(context, type) : nullptr;
}

// The answer may be outdated as soon as the lock is released. To act on it, take the maker from
// creatorFor and test that instead.
bool FilterFactory::isKnownType(FilterType type) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().creators.count(type) > 0;
}

// Not affected by run-time changes: after unregisterCreator(FilterType_Lookup) this still answers
// true while isKnownType answers false, and a type added only through registerCreator gives the
// reverse.
bool FilterFactory::isListedType(FilterType type) {
    const std::vector<Row>& rows = table();
    return std::any_of(rows.begin(), rows.end(), [type](const Row& row) { return row.type == type; });
}

// Removal and insertion happen under one lock, so no other thread finds the type missing in
// between. To undo a replacement, pass the returned maker back in; an empty one restores the state
// of having no maker.
FilterFactory::Creator FilterFactory::registerCreator(FilterType type, Creator creator) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    Creator previous;
    auto it = registry().creators.find(type);
    if (it != registry().creators.end()) {
        previous = std::move(it->second);
        // The moved-from entry must go: with an empty creator nothing overwrites it, and
        // isKnownType would still count its key.
        registry().creators.erase(it);
    }
    if (creator) registry().creators[type] = std::move(creator);
    return previous;
}

void FilterFactory::unregisterCreator(FilterType type) { registerCreator(type, nullptr); }

// A missing context or missing settings count as no wish for performance, so the standard class is
// chosen. The shared pointer keeps the settings alive while the flag is read.
bool FilterFactory::isHighPerformance(const std::shared_ptr<LumoContext>& context) {
    std::shared_ptr<const LumoServiceSettings> settings = context ? context->getServiceSettings() : nullptr;
    if (!settings || !settings->getPerformance()) return false;
    LUMO_LOGI(LogTag_Engine, "enable high performance Beauty_Face");
    return true;
}

}  // namespace lumo
