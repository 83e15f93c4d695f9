/*
 * Keeps one list of listeners for all event names, owning one reference to each, and filters it by
 * name at dispatch. Dispatch works on a retained copy, so callbacks can change the list freely.
 */
#include "cocos/base/EventDispatcher.h"

#include <algorithm>

namespace cocos2d {

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    auto* listener = new EventListenerCustom(eventName, std::move(callback));
    _listeners.push_back(listener);
    return listener;
}

// The pointer is only compared until it is found, so null or an already removed listener is
// ignored.
void EventDispatcher::removeEventListener(EventListenerCustom* listener) {
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found == _listeners.end()) return;
    _listeners.erase(found);
    listener->release();
}

void EventDispatcher::removeAllEventListeners() {
    // The list is emptied before anything is released, so code run by a listener's destruction
    // sees no half-removed entries.
    std::vector<EventListenerCustom*> removed;
    removed.swap(_listeners);
    for (EventListenerCustom* listener : removed) listener->release();
}

void EventDispatcher::dispatchEvent(EventCustom* event) {
    // A snapshot, each kept alive for its call; a listener removed meanwhile is skipped.
    std::vector<EventListenerCustom*> snapshot;
    // Listeners added by a callback are not in the snapshot and first hear the next event.
    for (EventListenerCustom* listener : _listeners) {
        if (listener->getEventName() != event->getEventName()) continue;
        listener->retain();
        snapshot.push_back(listener);
    }
    for (EventListenerCustom* listener : snapshot) {
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end()) listener->onEvent(event);
        listener->release();
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // The event lives on the stack, so callbacks must not keep its pointer or release it.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

}  // namespace cocos2d
