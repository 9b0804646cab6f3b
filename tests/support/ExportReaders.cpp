#include "support/ExportReaders.h"

#include <utility>

std::string Latin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += static_cast<char>(((c & 0x03) << 6) |
                                     (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
    return out;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            records.back().push_back(std::exchange(field, {}));
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        {
            records.back().push_back(std::exchange(field, {}));
            records.emplace_back();
            ++i;
        }
        else
            field += c;
    }
    if (records.back().empty())
        records.pop_back();
    return records;
}
