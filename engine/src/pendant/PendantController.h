// Sets and removes the engine's sticker (pendant). A sticker is a directory whose "filter.config"
// lists the filters it brings; the common resource directory (the service settings' common path)
// has one too, read first. The two lists are merged (a "unique" entry replaces the first earlier
// entry of its type in place), one filter is made per entry through the filter manager and tuned
// from the entry through its handle, and removePendant takes every filter made here out of the
// chain again.
//
// "filter.config": {"filters": [{"type": 3004, "intensity": 40}, ...]}, each entry with an
// integer "type" and optionally "unique", "enable" (booleans), "intensity" (integer), "lut"
// (string, the lookup-table filters 4100, 3001, 3005), "tablePath" (string, 10111) and
// "face_lifting_intensity", "mouth_intensity", "chin_intensity", "big_eye_intensity",
// "nose_intensity" (integers, the face-shape warp 3050's parts) and "id" (integer, the film id of
// the face films 10100 and 10101). Entries without an integer "type" are skipped; members of
// another JSON type are ignored; both are logged. Entries of types this build lacks are logged and
// skipped.
//
// Each setPendant makes a new engine holder, through which the sticker's script reaches the
// engine: the face films get one handle per type, the face cut-out (10112) hands over its two
// textures as "faceSegment", and the game-engine filter (10011) is made with the holder and with
// whether the face mesh (2086) and segmentation (2010) were listed before it.
//
// "lut" is relative to the directory of the configuration that lists it, "tablePath" to the
// sticker's "res/"; both must stay inside the sticker or the common directory (so must the image a
// table directory's "config.json" names): anything else is refused with a log line and treated as
// a missing file.
//
// Threads: setPendant and removePendant come from callers' threads (removePendant also from the
// render thread when the engine un-initialises). Files are read on the caller's thread; the list
// of created filters, like every creation, tuning and removal, lives on the render thread, so
// callers on several threads take turns there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filters/FilterType.h"

namespace lumo {

class LumoContext;
class IFilterRef;
class ILumoEngineHolder;
namespace filter {
class Filter;
}

class PendantController {
public:
    // `width` x `height`: the engine's inner size.
    PendantController(const std::shared_ptr<LumoContext>& context, int width, int height);
    PendantController(const PendantController&) = delete;
    PendantController& operator=(const PendantController&) = delete;

    // Replaces the current sticker by the one in `pendantPath` (null counts as "").
    void setPendant(const char* pendantPath);
    // Removes every filter the current sticker made.
    void removePendant();

    struct Entry;
    struct Configuration;

private:
    // On the render thread.
    void removeCreatedFilters();
    void createFilter(const Entry& entry, const Configuration& configuration);
    // Face films get their film id and a handle for the holder; the face cut-out's textures become
    // the holder's "faceSegment".
    void handToHolder(const Entry& entry, filter::Filter& filter, const Configuration& configuration);
    void applyFilterParams(const Entry& entry, IFilterRef& handle, const Configuration& configuration);

    std::shared_ptr<LumoContext> mContext;
    int mWidth;
    int mHeight;
    // Render thread only: the filters of the current sticker, in creation order.
    std::vector<std::shared_ptr<filter::Filter>> mFilters;
    // Render thread only: the current sticker's engine holder (kept until the next sticker) and
    // whether its entries so far listed the face mesh (2086) and segmentation (2010).
    std::shared_ptr<ILumoEngineHolder> mHolder;
    bool mHasFaceMesh = false;
    bool mHasSegment = false;
};

}  // namespace lumo
