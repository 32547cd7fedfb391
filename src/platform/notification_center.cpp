/*
 * Delivers each posted notification to the active handlers whose name and sender filter match. The
 * centre and the observer's token share one registration: resetting the token marks it inactive
 * without touching the centre's list, and the next addObserver() sweeps such entries out.
 */
#include "platform/notification_center.h"

#include <algorithm>

namespace qm {

struct ObserverToken::Registration {
    std::string name;
    const void* object = nullptr;
    NotificationCenter::Handler handler;
    bool active = true;
};

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : registration_(std::move(other.registration_)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // Ends the registration held so far, which would otherwise stay active in the centre with
        // no token left to remove it.
        reset();
        registration_ = std::move(other.registration_);
    }
    return *this;
}

void ObserverToken::reset() {
    if (registration_) {
        registration_->active = false;
        // Frees what the handler captured now, since the entry itself may stay listed until the
        // next sweep.
        registration_->handler = nullptr;
        registration_.reset();
    }
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, const void* object,
                                              Handler handler) {
    std::erase_if(registrations_, [](const auto& r) { return !r->active; });
    auto registration = std::make_shared<ObserverToken::Registration>();
    registration->name = name;
    registration->object = object;
    registration->handler = std::move(handler);
    registrations_.push_back(registration);
    return ObserverToken(std::move(registration));
}

void NotificationCenter::post(const std::string& name, const void* object,
                              std::map<std::string, std::any> userInfo) {
    const Notification notification{name, object, std::move(userInfo)};
    // A handler may add observers, which changes registrations_; the copy keeps this loop valid
    // and leaves newcomers for the next post.
    const auto snapshot = registrations_;
    for (const auto& r : snapshot) {
        if (r->active && r->name == name && (r->object == nullptr || r->object == object)) {
            // A copy, so that an observer may remove itself while it runs.
            const Handler handler = r->handler;
            handler(notification);
        }
    }
}

}  // namespace qm
