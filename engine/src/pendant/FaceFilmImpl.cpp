/*
 * Turns a sticker script's calls into calls on the film filter that carries the given film id.
 * Nothing is cached: each call searches the filter chain again. Blend type, start and stop reach
 * the filter directly, while new frames are queued, so a start made right after setTargets reaches
 * the film before its new frames do.
 */
#include "pendant/FaceFilmImpl.h"

#include "core/FilterManager.h"
#include "core/Log.h"
#include "core/LumoContext.h"
#include "filters/face_film/FaceFilmFilter.h"
#include "pendant/StickerPath.h"

namespace lumo {

namespace {

// Walks the whole chain without stopping at a match, so with two films of id 3 the later one is
// returned. The type is compared before the cast, which keeps films of the other type out even
// when their ids are equal.
std::shared_ptr<filter::FaceFilmFilter> findFilm(LumoContext& context, FilterType type, int filmId) {
    std::shared_ptr<FilterManager> manager = context.getFilterManager();
    if (!manager) return nullptr;
    std::shared_ptr<filter::FaceFilmFilter> found;
    manager->forEach([&](const std::shared_ptr<filter::Filter>& filter, int, int) {
        if (!filter || filter->getType() != type) return;
        auto film = std::dynamic_pointer_cast<filter::FaceFilmFilter>(filter);
        if (film && film->getFilmId() == filmId) found = film;  // the last one in the chain wins
    });
    return found;
}

void logMissing(const char* call, int filmId, FilterType type) {
    LUMO_LOGW_IN(call, LogTag_Filter, "FaceFilmImpl %s: no face film %d of type %d", call, filmId, type);
}

}  // namespace

FaceFilmImpl::FaceFilmImpl(const std::shared_ptr<LumoContext>& context, const std::string& pendantPath,
                           FilterType filterType)
    : mContext(context), mPendantPath(pendantPath), mFilterType(filterType) {}

// The handle holds the engine weakly and locks it only for the search; the returned pointer then
// keeps the filter alive while the caller uses it.
std::shared_ptr<filter::FaceFilmFilter> FaceFilmImpl::getFaceFilmFilter(int filmId) const {
    std::shared_ptr<LumoContext> context = mContext.lock();
    return context ? findFilm(*context, mFilterType, filmId) : nullptr;
}

void FaceFilmImpl::setTargets(int filmId, const std::vector<std::string>& files, int fps) {
    std::shared_ptr<LumoContext> context = mContext.lock();
    if (!context) return;
    // The task finds its filter when it runs: one removed meanwhile is not touched.
    std::weak_ptr<LumoContext> weakContext = context;
    // The task captures copies instead of this, so it can still run after the handle is gone.
    const std::string pendantPath = mPendantPath;
    const FilterType type = mFilterType;
    context->runOnThreadAsync([weakContext, pendantPath, type, filmId, files, fps] {
        std::shared_ptr<LumoContext> context = weakContext.lock();
        std::shared_ptr<filter::FaceFilmFilter> film = context ? findFilm(*context, type, filmId) : nullptr;
        if (!film) {
            LUMO_LOGE_IN("setTargets", LogTag_Filter, "no FaceReplaceFilter, to replace Face ");
            return;
        }
        // Names come from the sticker's script: each must stay inside the sticker.
        std::vector<std::string> names;
        // Every file yields exactly one name, so positions hold: for a.png, a refused name and
        // c.png, the third stays at index 2.
        for (const std::string& file : files) {
            std::string resolved, why;
            if (resolveInside(pendantPath + "/res", file, {pendantPath}, &resolved, &why)) {
                names.push_back(pendantPath + "/res/" + file);
            } else {
                LUMO_LOGE_IN("setTargets", LogTag_Filter, "FaceFilmImpl setTargets: frame %s refused: %s", file.c_str(),
                             why.c_str());
                names.push_back("");  // its time slot keeps the frame before, as a missing file's does
            }
        }
        film->setTarget(names, fps);
    });
}

void FaceFilmImpl::setBlendType(int filmId, int blendType) {
    if (auto film = getFaceFilmFilter(filmId)) {
        film->setBlendType(blendType);
    } else {
        logMissing("setBlendType", filmId, mFilterType);
    }
}

void FaceFilmImpl::start(int /*ignored*/, int filmId, int loop) {
    if (auto film = getFaceFilmFilter(filmId)) {
        // The film gets 0 as its first argument, whatever the script passed as the ignored one.
        film->start(0, loop);
    } else {
        logMissing("start", filmId, mFilterType);
    }
}

void FaceFilmImpl::stop(int /*ignored*/, int filmId) {
    if (auto film = getFaceFilmFilter(filmId)) {
        film->stop();
    } else {
        logMissing("stop", filmId, mFilterType);
    }
}

}  // namespace lumo
