// The lookup-table effects. Whitening, rosy and teeth whitening are single-filter effects that also send the table the manager holds for them, read afresh at
// each creation and each enable, so a later quon_effects_set_resources applies from the next
// enable on. The colour filter (4100) is switched by its table path instead of a flag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "EffectsSingleFilter.h"

// A single-filter effect whose filter takes its table from `lookupPath`.
class EffectsLookupSingleFilter : public EffectsSingleFilter {
public:
    using LookupPath = std::string (*)();
    EffectsLookupSingleFilter(std::weak_ptr<lumo::ILumoEngine> engine, Kind kind, LookupPath lookupPath)
        : EffectsSingleFilter(std::move(engine), kind), mLookupPath(lookupPath) {}

protected:
    void onHandle(lumo::IFilterRef& handle) override;

private:
    const LookupPath mLookupPath;
};

// Whitening, type 3001, with the manager's whitening table.
class EffectsWhiten : public EffectsLookupSingleFilter {
public:
    explicit EffectsWhiten(std::weak_ptr<lumo::ILumoEngine> engine);
};

// Rosy, type 3005, with the manager's rosy table.
class EffectsRosy : public EffectsLookupSingleFilter {
public:
    explicit EffectsRosy(std::weak_ptr<lumo::ILumoEngine> engine);
};

// Teeth whitening, type 3030, with the manager's teeth table.
class EffectsTeethWhitening : public EffectsLookupSingleFilter {
public:
    explicit EffectsTeethWhitening(std::weak_ptr<lumo::ILumoEngine> engine);
};

// The colour filter, type 4100: a table path switches it on, then sends it that table; "" or " "
// (or a null path) switches it off, keeping its last table. Path and switch change together, and
// the table is sent again when another host thread changed it meanwhile, so the filter ends with
// the path set last.
class EffectsFilter : public EffectsSingleFilter {
public:
    explicit EffectsFilter(std::weak_ptr<lumo::ILumoEngine> engine)
        : EffectsSingleFilter(std::move(engine), {lumo::FilterType_Lookup, nullptr, nullptr, true}) {}

    void setFilter(const char* path);

protected:
    void onHandle(lumo::IFilterRef& handle) override;

private:
    // Under mMutex.
    std::string mPath;
    uint64_t mPathVersion = 0;
};
