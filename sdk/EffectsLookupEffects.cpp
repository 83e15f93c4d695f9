/*
 * Supplies lookup filters with their table paths each time the base class hands over a handle.
 * Whitening, rosy and teeth ask the manager at that moment, while the colour filter sends its own
 * stored path.
 */
#include "EffectsLookupEffects.h"

#include "EffectsManager.h"
#include "filters/lookup/LookupFilter.h"

namespace {

void sendTable(lumo::IFilterRef& handle, const std::string& path) {
    // A handle that takes no table is passed over silently.
    if (auto* lookup = dynamic_cast<lumo::ILookupFilterRef*>(&handle)) lookup->setLookupTable(path.c_str());
}

bool isTable(const std::string& path) { return !path.empty() && path != " "; }

}  // namespace

void EffectsLookupSingleFilter::onHandle(lumo::IFilterRef& handle) { sendTable(handle, mLookupPath()); }

EffectsWhiten::EffectsWhiten(std::weak_ptr<lumo::ILumoEngine> engine)
    : EffectsLookupSingleFilter(std::move(engine), {lumo::FilterType_FaceWhitening, nullptr, nullptr},
                                [] { return EffectsManager::getInstance()->getWhiteningLookupPath(); }) {}

EffectsRosy::EffectsRosy(std::weak_ptr<lumo::ILumoEngine> engine)
    : EffectsLookupSingleFilter(std::move(engine), {lumo::FilterType_Rosy, nullptr, nullptr},
                                [] { return EffectsManager::getInstance()->getRosyLookupPath(); }) {}

EffectsTeethWhitening::EffectsTeethWhitening(std::weak_ptr<lumo::ILumoEngine> engine)
    : EffectsLookupSingleFilter(std::move(engine), {lumo::FilterType_TeethWhitening, nullptr, nullptr},
                                [] { return EffectsManager::getInstance()->getTeethLookupPath(); }) {}

void EffectsFilter::setFilter(const char* path) {
    std::string table = path ? path : "";
    // Decided first, because the lambda moves the path out of `table`.
    const bool on = isTable(table);
    enable(on, [&] {
        mPath = std::move(table);
        ++mPathVersion;
    });
}

void EffectsFilter::onHandle(lumo::IFilterRef& handle) {
    std::optional<uint64_t> sent;
    for (;;) {
        std::string path;
        uint64_t version = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            path = mPath;
            version = mPathVersion;
        }
        // The first pass has sent nothing and goes on. If another thread raises the version from 4
        // to 5 during the send, the next pass sends the new path and the one after returns. An off
        // path counts as handled without being sent.
        if (sent == version) return;
        if (isTable(path)) sendTable(handle, path);
        sent = version;
    }
}
