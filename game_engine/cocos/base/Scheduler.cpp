/*
 * Steps two lists, engine timers and script entries, from update. Removal only marks an entry;
 * sweep erases marked ones, at once when idle or at the end of the running step, so indexes stay
 * valid while callbacks run. Script entries also carry the generation of the engine they were made
 * under, which keeps an old handler id away from a newer engine.
 */
#include "cocos/base/Scheduler.h"

#include <algorithm>

#include "cocos/base/ScriptSupport.h"

namespace cocos2d {

Scheduler::~Scheduler() { unscheduleAll(); }

// The pointer is good only until _timers grows or is swept. Removed timers are skipped, so
// rescheduling a key just unscheduled within a step appends a fresh timer.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) {
    for (Timer& timer : _timers)
        if (!timer.removed && timer.target == target && timer.key == key) return &timer;
    return nullptr;
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    if (!callback || !target) return;
    // An existing timer keeps its elapsed time: with 0.3 s collected, a new interval of 0.5 fires
    // after another 0.2 s.
    if (Timer* timer = findTimer(key, target)) {
        timer->callback = callback;
        timer->interval = interval;
    } else {
        _timers.push_back(Timer{target, key, callback, interval, 0.0f, false});
    }
    // Pausing covers the whole target, not just this key, and passing false does not resume a
    // target paused earlier.
    if (paused) pauseTarget(target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(key, target)) timer->removed = true;
    if (!_updating) sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer& timer : _timers)
        if (timer.target == target) timer.removed = true;
    // The pause is forgotten too, so later timers on the same address do not start out paused.
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    if (!_updating) sweep();
}

void Scheduler::pauseTarget(void* target) {
    if (!isTargetPaused(target)) _pausedTargets.push_back(target);
}

void Scheduler::resumeTarget(void* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
}

bool Scheduler::isTargetPaused(void* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    const unsigned int id = _nextScriptEntryId++;
    // Skips 0 when the counter wraps, as 0 is never a valid entry id.
    if (_nextScriptEntryId == 0) _nextScriptEntryId = 1;
    _scriptEntries.push_back(
        ScriptEntry{id, handler, ScriptEngineManager::getEngineGeneration(), interval, 0.0f, paused, false});
    return id;
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
    for (ScriptEntry& entry : _scriptEntries) {
        if (entry.id != scheduleScriptEntryID || entry.removed) continue;
        // Marked before the handler is given back, so a nested call cannot give it back twice.
        entry.removed = true;
        releaseScriptHandler(entry);
    }
    if (!_updating) sweep();
}

void Scheduler::releaseScriptHandler(const ScriptEntry& entry) {
    // A handler of an engine that has been replaced or destroyed means nothing to the current one.
    if (entry.engineGeneration != ScriptEngineManager::getEngineGeneration()) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->removeScriptHandler(static_cast<int>(entry.handler));
}

void Scheduler::unscheduleAll() {
    for (Timer& timer : _timers) timer.removed = true;
    for (ScriptEntry& entry : _scriptEntries) {
        if (entry.removed) continue;
        entry.removed = true;
        releaseScriptHandler(entry);
    }
    _pausedTargets.clear();
    if (!_updating) sweep();
}

void Scheduler::sweep() {
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
                  _timers.end());
    _scriptEntries.erase(std::remove_if(_scriptEntries.begin(), _scriptEntries.end(),
                                        [](const ScriptEntry& e) { return e.removed; }),
                         _scriptEntries.end());
}

// Each timer fires at most once per step and the excess is not carried over: with interval 0.5 and
// steps of 0.2, it fires on the third step with about 0.6 and starts again from 0.
void Scheduler::update(float dt) {
    if (_updating) return;  // a callback that steps the scheduler again
    _updating = true;
    // Index loops: callbacks may append to the lists; what they append runs from the next step.
    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        // Checked at each turn, so a timer removed or paused by an earlier callback in this step
        // no longer fires.
        if (_timers[i].removed || isTargetPaused(_timers[i].target)) continue;
        _timers[i].elapsed += dt;
        if (_timers[i].elapsed < _timers[i].interval) continue;
        const float elapsed = _timers[i].elapsed;
        // Reset before the call, and accessed by index, because the callback may append timers and
        // move the vector's storage.
        _timers[i].elapsed = 0.0f;
        Callback callback = _timers[i].callback;  // the timer may be replaced during the call
        callback(elapsed);
    }
    const size_t entryCount = _scriptEntries.size();
    for (size_t i = 0; i < entryCount; ++i) {
        ScriptEntry& entry = _scriptEntries[i];
        if (entry.removed || entry.paused) continue;
        if (entry.engineGeneration != ScriptEngineManager::getEngineGeneration()) {
            // Dropped without releasing the handler, since the engine that issued it is no longer
            // installed.
            entry.removed = true;
            continue;
        }
        entry.elapsed += dt;
        if (entry.elapsed < entry.interval) continue;
        const float elapsed = entry.elapsed;
        entry.elapsed = 0.0f;
        // Copied out because the script may schedule more entries and leave the reference
        // dangling; entry is not used after the call.
        const unsigned int handler = entry.handler;
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->executeSchedule(static_cast<int>(handler), elapsed);
    }
    _updating = false;
    sweep();
}

}  // namespace cocos2d
