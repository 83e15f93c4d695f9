// Timers stepped once per frame by the director's main loop: callbacks of engine objects, keyed
// by (target, key), and script functions by entry id. A callback may schedule or unschedule
// anything, itself included; changes take effect from the next step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos/base/Ref.h"

namespace cocos2d {

class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;

    ~Scheduler() override;

    // Calls `callback` every `interval` seconds (every frame for 0) with the time since its last
    // call. Scheduling an existing (target, key) again replaces its callback and interval.
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // A script function, by the handler id of the script engine installed now. Returns the
    // entry id (never 0).
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Drops every timer and script entry.
    void unscheduleAll();

    void update(float dt);

private:
    struct Timer {
        void* target;
        std::string key;
        Callback callback;
        float interval;
        float elapsed;
        bool removed;
    };
    struct ScriptEntry {
        unsigned int id;
        unsigned int handler;
        unsigned int engineGeneration;
        float interval;
        float elapsed;
        bool paused;
        bool removed;
    };

    Timer* findTimer(const std::string& key, void* target);
    void releaseScriptHandler(const ScriptEntry& entry);
    void sweep();

    std::vector<Timer> _timers;
    std::vector<ScriptEntry> _scriptEntries;
    std::vector<void*> _pausedTargets;
    unsigned int _nextScriptEntryId = 1;
    bool _updating = false;
};

}  // namespace cocos2d
