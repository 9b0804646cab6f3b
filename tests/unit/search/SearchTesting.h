#pragma once

#include "MergeTesting.h"

#include "discovery/DeviceDescription.h"
#include "search/ParvexState.h"
#include "support/TestDevices.h"
#include "testkit/RecordingWindow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The computer's addresses as a test wants them, and how often the search asked for them.
class CHostList
{
public:
    explicit CHostList(std::vector<std::uint32_t> addresses = {})
        : m_Addresses(std::move(addresses))
    {
    }

    void Set(std::vector<std::uint32_t> addresses)
    {
        std::lock_guard lock(m_Lock);
        m_Addresses = std::move(addresses);
    }
    int Calls() const { return m_nCalls; }

    // The next read runs out of memory as it copies the addresses, on the reader's thread.
    void FailNextRead() { m_bFailNextRead = true; }

    CSubnetRotation::HostAddressSource Source()
    {
        return [this]
        {
            ++m_nCalls;
            std::lock_guard lock(m_Lock);
            if (m_bFailNextRead.exchange(false))
                FailAllocation(1);
            return m_Addresses;
        };
    }

private:
    std::mutex m_Lock;
    std::vector<std::uint32_t> m_Addresses;
    std::atomic<int> m_nCalls{0};
    std::atomic<bool> m_bFailNextRead{false};
};
