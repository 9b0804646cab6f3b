#pragma once

#include <cstdint>

namespace model
{
// The main window's two broadcast settings as the settings dialog sees them. Each value is
// read and written whole; the dialog writes the address before the mode.
class CBroadcastSettings
{
public:
    virtual ~CBroadcastSettings() = default;

    virtual std::uint32_t GetCustomBroadcast() const = 0;
    virtual void SetCustomBroadcast(std::uint32_t address) = 0;
    virtual std::int32_t GetBroadcastMode() const = 0;
    virtual void SetBroadcastMode(std::int32_t mode) = 0;
};
} // namespace model
