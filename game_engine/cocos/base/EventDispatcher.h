// Custom events by name: listeners registered for a name are called, in the order they were
// added, when an event of that name is dispatched. Listeners may be added or removed while an
// event is being dispatched; a removed listener is not called again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos/base/Ref.h"

namespace cocos2d {

class Event : public Ref {
public:
    explicit Event(const std::string& eventName) : _eventName(eventName) {}
    const std::string& getEventName() const { return _eventName; }

private:
    std::string _eventName;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(eventName) {}
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    void* _userData = nullptr;
};

class EventListenerCustom : public Ref {
public:
    EventListenerCustom(const std::string& eventName, std::function<void(EventCustom*)> callback)
        : _eventName(eventName), _callback(std::move(callback)) {}
    const std::string& getEventName() const { return _eventName; }
    void onEvent(EventCustom* event) {
        if (_callback) _callback(event);
    }

private:
    std::string _eventName;
    std::function<void(EventCustom*)> _callback;
};

class EventDispatcher : public Ref {
public:
    ~EventDispatcher() override;

    // The dispatcher keeps the listener until it is removed; the returned pointer stays valid
    // until then.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListenerCustom* listener);
    void removeAllEventListeners();

    void dispatchEvent(EventCustom* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

private:
    std::vector<EventListenerCustom*> _listeners;
};

}  // namespace cocos2d
