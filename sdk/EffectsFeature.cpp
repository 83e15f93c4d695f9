/*
 * Moves a controller between idle, pending and created, and passes filter creation and deletion on
 * while the engine exists. Each return to idle raises the environment number, so a creation
 * claimed under 1 no longer matches once it is 2.
 */
#include "EffectsFeature.h"

#include "core/ILumoEngine.h"
#include "filters/FilterRef.h"

std::shared_ptr<lumo::IFilterRef> EffectsFeature::createFilter(lumo::FilterType type, int* result) const {
    if (result) *result = -1;
    auto target = engine();
    if (!target) return nullptr;
    lumo::IFilterRef* ref = nullptr;
    int answer = target->createFilter(type, &ref, nullptr);
    if (result) *result = answer;
    return std::shared_ptr<lumo::IFilterRef>(ref);
}

void EffectsFeature::deleteFilter(const std::shared_ptr<lumo::IFilterRef>& handle) const {
    if (!handle) return;
    if (auto target = engine()) target->deleteFilter(handle.get());
}

void EffectsFeature::setState(int state) {
    mState = state;
    mPublishedState.store(state);
}

bool EffectsFeature::beginEnvironment() {
    if (mState != State_Idle) return false;
    setState(State_Pending);
    return true;
}

void EffectsFeature::endEnvironment() {
    setState(State_Idle);
    ++mEnvironment;
}

// Of several threads only the first finds the state pending; 0 can mean refusal because
// environments count from 1.
uint64_t EffectsFeature::claimCreation() {
    if (mState != State_Pending) return 0;
    setState(State_Created);
    return mEnvironment;
}
