// The face-film handle of a sticker: one per face-film filter type (10101 or 10100), serving every
// film filter of that type in the engine's chain by film id. Each call looks its filter up when it
// acts, so a film id no filter carries, or one whose filter has left the chain, is logged and
// does nothing.
//
// Threads: the calls come from the sticker's renderer thread while the engine's render thread
// waits for it. setTargets posts its work to the render thread without waiting (it runs there once
// the current wait ends, in posting order); the other calls act at once on the calling thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filters/FilterType.h"
#include "pendant/FaceFilmFilterRef.h"

namespace lumo {

class LumoContext;
namespace filter {
class FaceFilmFilter;
}

class FaceFilmImpl : public FaceFilmFilterRef {
public:
    // `pendantPath`: the sticker's directory, whose "res/" holds the films' frames.
    FaceFilmImpl(const std::shared_ptr<LumoContext>& context, const std::string& pendantPath, FilterType filterType);
    ~FaceFilmImpl() = default;

    void setTargets(int filmId, const std::vector<std::string>& files, int fps) override;
    void setBlendType(int filmId, int blendType) override;
    void start(int ignored, int filmId, int loop) override;
    void stop(int ignored, int filmId) override;

    // The film filter of the handle's type with that film id, the last in chain order; null when
    // there is none (or the engine is gone).
    std::shared_ptr<filter::FaceFilmFilter> getFaceFilmFilter(int filmId) const;

private:
    std::weak_ptr<LumoContext> mContext;
    std::string mPendantPath;
    FilterType mFilterType;
};

}  // namespace lumo
