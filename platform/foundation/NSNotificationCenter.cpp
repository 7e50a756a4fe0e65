/*
 * Keeps a list of registrations, each holding a weak observer, its selector, a name and an
 * optional weak sender filter. post prunes dead observers, picks the live ones that match and
 * sends each the same notification through performSelector.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

namespace zembu {

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return center;
}

void NSNotificationCenter::addObserver(const Id& observer, std::string selector, std::string name,
                                       const Id& object) {
    // The raw address lets removeObserver match an observer without a shared pointer to it. The
    // flag tells "any sender" apart from a filter whose sender is gone. Nothing is deduplicated,
    // so registering twice delivers twice.
    m_registrations.push_back(
        {observer, observer.get(), std::move(selector), std::move(name), object, object != nullptr});
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
    // Drops every registration of that observer, whatever its name.
    std::erase_if(m_registrations, [&](const Registration& r) { return r.observerAddress == observer; });
}

void NSNotificationCenter::post(const std::string& name, const Id& object, nlohmann::json userInfo) {
    std::erase_if(m_registrations, [](const Registration& r) { return r.observer.expired(); });

    // Collect first: observers may register or remove observers while they run.
    std::vector<std::pair<Id, std::string>> receivers;
    for (const auto& registration : m_registrations) {
        if (registration.name != name)
            continue;
        if (registration.filtersObject && registration.object.lock() != object)
            continue;
        // A strong pointer keeps each receiver alive until its turn comes.
        if (auto observer = registration.observer.lock())
            receivers.emplace_back(std::move(observer), registration.selector);
    }
    // All receivers get this one notification object.
    auto notification = std::make_shared<NSNotification>(name, object, std::move(userInfo));
    for (auto& [observer, selector] : receivers)
        observer->performSelector(selector, notification);
}

std::size_t NSNotificationCenter::observerCount(const std::string& name) const {
    // Counts only live observers; being const, it does not prune the dead ones.
    return std::count_if(m_registrations.begin(), m_registrations.end(), [&](const Registration& r) {
        return r.name == name && !r.observer.expired();
    });
}

} // namespace zembu
