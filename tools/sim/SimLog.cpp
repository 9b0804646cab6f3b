#include "tools/sim/SimLog.h"

#include "tools/sim/SimDevice.h"

#include <nlohmann/json.hpp>

#include <chrono>

void CSimLog::FileCloser::operator()(std::FILE* file) const
{
    std::fclose(file);
}

bool CSimLog::Open(const std::string& path, std::string& error)
{
    if (path.empty() || path == "-")
    {
        m_File.reset();
        m_Out = stdout;
        return true;
    }
    m_File.reset(std::fopen(path.c_str(), "w"));
    if (!m_File)
    {
        error = path + ": cannot be created";
        return false;
    }
    m_Out = m_File.get();
    return true;
}

void CSimLog::LogDatagram(std::uint32_t sourceAddress, std::uint16_t sourcePort,
                          std::uint32_t destinationAddress, std::span<const std::uint8_t> datagram,
                          const SimRequest& request)
{
    const std::chrono::duration<double> now = std::chrono::system_clock::now().time_since_epoch();
    // Ordered so that the line reads in the order of the exchange.
    nlohmann::ordered_json line;
    line["time"] = now.count();
    line["source"] = DottedAddress(sourceAddress) + ":" + std::to_string(sourcePort);
    line["destination"] = DottedAddress(destinationAddress);
    line["length"] = datagram.size();
    line["kind"] = RequestKindName(request.kind);
    line["payload"] = request.payload;
    line["hex"] = HexUpToLastNonZero(datagram);
    // A payload is whatever bytes came in; bytes that are not UTF-8 show as U+FFFD here and
    // exactly in "hex".
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(text.c_str(), m_Out);
    std::fputc('\n', m_Out);
    std::fflush(m_Out);
}

std::string HexUpToLastNonZero(std::span<const std::uint8_t> bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    std::string hex;
    hex.reserve(end * 2);
    for (std::size_t index = 0; index < end; ++index)
    {
        hex.push_back(DIGITS[bytes[index] >> 4]);
        hex.push_back(DIGITS[bytes[index] & 0x0F]);
    }
    return hex;
}
