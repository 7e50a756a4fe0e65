#pragma once

#include <optional>
#include <string>

namespace zembu {

// The raw values are the plug-in's result codes.
enum class IpaynowPayResult { Success = 0, Fail = 1, Cancel = 2, Unknown = 3 };

// Learns how an Ipaynow payment ended, on the main thread (`ipaynowPluginResult:errorCode:errorInfo:`).
class IpaynowPluginDelegate {
public:
    virtual ~IpaynowPluginDelegate() = default;
    // `errorCode` and `errorInfo` are absent on success.
    virtual void ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult result,
                                                         const std::optional<std::string>& errorCode,
                                                         const std::optional<std::string>& errorInfo) = 0;
};

} // namespace zembu
