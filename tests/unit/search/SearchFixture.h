#pragma once

#include "FakeDevice.h"
#include "SearchTesting.h"

#include "search/DeviceList.h"
#include "search/ParvexState.h"
#include "support/IsolatedNetworkTest.h"
#include "testkit/RecordingWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A main window's state that searches on a port of the test's own, a watcher that hears every
// broadcast request sent there, and the devices a test plays. Closing ends the worker: each
// device answers once more so that a worker waiting for replies wakes and sees the close.
class CSearchFixture : public IsolatedNetworkTest
{
protected:
    static constexpr std::uint32_t ANY_ADDRESS = 0;

    explicit CSearchFixture(std::size_t maxListedDevices = MAX_LISTED_DEVICES)
        : m_nMaxListedDevices(maxListedDevices)
    {
    }

    void SetUp() override
    {
        IsolatedNetworkTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pWatcher = std::make_unique<CFakeDevice>(ANY_ADDRESS, 0);
        m_nPort = m_pWatcher->Port();
        ASSERT_NE(m_nPort, 0);
        m_pState = CParvexState::Create(m_pWindow, m_Hosts.Source(), m_nPort, m_nMaxListedDevices);
    }

    void TearDown() override
    {
        if (!m_pState)
            return;
        m_pState->Close();
        const std::string poke = MakeReply(0x0A4D00FE, "fe:fe:fe:fe:fe:fe", "Poke");
        m_pWatcher->ReplyToLastRequester(poke);
        for (const auto& device : m_Devices)
            device->ReplyToLastRequester(poke);
        EXPECT_TRUE(m_pState->Workers().WaitForAll(std::chrono::seconds(4)))
            << "the worker did not end after Close";
    }

    // A device at `address` (ANY_ADDRESS: every address) that answers requests to the test's
    // port by its script, each reply `delay` after the request.
    CFakeDevice& Device(std::uint32_t address, CFakeDevice::Script script,
                        std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        m_Devices.push_back(
            std::make_unique<CFakeDevice>(address, m_nPort, std::move(script), delay));
        return *m_Devices.back();
    }

    std::shared_ptr<CRecordingWindow> m_pWindow = std::make_shared<CRecordingWindow>();
    CHostList m_Hosts{{isolated::HOST_ADDRESS}};
    std::shared_ptr<CParvexState> m_pState;
    std::uint16_t m_nPort = 0;
    std::unique_ptr<CFakeDevice> m_pWatcher; // every broadcast request to the test's port
    std::vector<std::unique_ptr<CFakeDevice>> m_Devices;

private:
    std::size_t m_nMaxListedDevices;
};
