/*
 * Keeps one manager per process and asks the platform for the identifier on every call.
 */
#include "Utils/DeviceManager.h"

#include "platform/adsupport/ASIdentifierManager.h"

namespace zembu {

DeviceManager& DeviceManager::sharedManager() {
    static DeviceManager manager;
    return manager;
}

std::string DeviceManager::deviceId() const {
    return ASIdentifierManager::sharedManager().advertisingIdentifier();
}

} // namespace zembu
