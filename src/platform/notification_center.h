// Named notifications with a sender and a user-info dictionary, delivered synchronously to the
// observers on the posting thread (the main thread).
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {

struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter;

// Keeps an observer registered; destroying it (with its owner) removes the observer.
class ObserverToken {
  public:
    ObserverToken() = default;
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset();

  private:
    friend class NotificationCenter;
    struct Registration;
    explicit ObserverToken(std::shared_ptr<Registration> registration)
        : registration_(std::move(registration)) {}
    std::shared_ptr<Registration> registration_;
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // `object` null observes every sender; otherwise only notifications posted by that sender.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, const void* object,
                                            Handler handler);

    // Calls every observer registered for the name when posting starts and still registered when
    // its turn comes.
    void post(const std::string& name, const void* object,
              std::map<std::string, std::any> userInfo = {});

  private:
    std::vector<std::shared_ptr<ObserverToken::Registration>> registrations_;
};

}  // namespace qm
