#pragma once

#include <string>

namespace zembu {

// The device identity the app server tells one phone's orders from another's by.
class DeviceManager {
public:
    static DeviceManager& sharedManager();

    // The advertising identifier's UUID text (upper case), read from the platform on every call.
    std::string deviceId() const;

private:
    DeviceManager() = default;
};

} // namespace zembu
