#pragma once

#include "platform/foundation/NSObject.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zembu {

class NSNotification : public NSObject {
public:
    NSNotification(std::string name, Id object, nlohmann::json userInfo)
        : name(std::move(name)), object(std::move(object)), userInfo(std::move(userInfo)) {}
    std::string className() const override { return "NSNotification"; }

    const std::string name;
    const Id object;
    const nlohmann::json userInfo; // null when the poster gave none
};

// Observers are held weakly: a destroyed observer receives nothing and its registration is
// dropped. Posting is synchronous: every matching observer has run when `post` returns, in the
// order of registration.
class NSNotificationCenter {
public:
    static NSNotificationCenter& defaultCenter();

    // `object` filters on the poster's object; null means any sender.
    void addObserver(const Id& observer, std::string selector, std::string name, const Id& object = nullptr);
    void removeObserver(const NSObject* observer);
    void post(const std::string& name, const Id& object = nullptr, nlohmann::json userInfo = nullptr);

    std::size_t observerCount(const std::string& name) const;

private:
    struct Registration {
        std::weak_ptr<NSObject> observer;
        const NSObject* observerAddress;
        std::string selector;
        std::string name;
        std::weak_ptr<NSObject> object;
        bool filtersObject;
    };
    std::vector<Registration> m_registrations;
};

} // namespace zembu
