#pragma once

#include "tools/sim/SimReplies.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

// One JSON object per line for every datagram received, flushed line by line so that a test
// can follow the file while the simulator runs.
class CSimLog
{
public:
    // `path` "-" (or empty) writes to standard output. False, with `error` set, when the file
    // cannot be created.
    bool Open(const std::string& path, std::string& error);

    void LogDatagram(std::uint32_t sourceAddress, std::uint16_t sourcePort,
                     std::uint32_t destinationAddress, std::span<const std::uint8_t> datagram,
                     const SimRequest& request);

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const;
    };

    std::unique_ptr<std::FILE, FileCloser> m_File;
    std::FILE* m_Out = stdout;
};

// Lower-case hex of `bytes` up to their last non-zero byte, so that the zero fill of a request
// does not drown the part that matters.
std::string HexUpToLastNonZero(std::span<const std::uint8_t> bytes);
