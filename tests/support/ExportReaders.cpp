/*
 * Converts text between Latin-1 and UTF-8, checks UTF-8 and parses CSV strictly. The functions
 * share no state and work on whole strings in memory, byte by byte. The two converters undo each
 * other for code points up to U+00FF. The CSV reader collects fields into a record and records
 * into a table, and gives up at the first breach of the format.
 */
#include "support/ExportReaders.h"

#include <cstdint>
#include <utility>

// Expects well-formed UTF-8 with no code point above U+00FF, since a non-ASCII character is taken
// as exactly two bytes. C3 A9 gives (0x03 << 6) | 0x29 = E9.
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

std::string Utf8FromLatin1(const std::string& latin1)
{
    std::string out;
    for (const unsigned char c : latin1)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80)
            length = 1, point = lead;
        else if (lead >= 0xC2 && lead < 0xE0)
            length = 2, point = lead & 0x1F;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3, point = lead & 0x0F;
        else if (lead >= 0xF0 && lead < 0xF5)
            length = 4, point = lead & 0x07;
        else
            return false;
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text is refused.
        if (i + static_cast<std::size_t>(length) > text.size())
            return false;
        for (int k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Leads C0 and C1 are already refused, so overlong forms remain possible only in three and
        // four bytes: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to D800, a surrogate.
        if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point < 0xE000))) ||
            (length == 4 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// Empty text is well formed and also gives an empty table, so only `problem`, cleared on success,
// tells it from malformed text.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, std::string* problem)
{
    const auto malformed = [&](const std::string& why, std::size_t at)
    {
        if (problem)
            *problem = why + " at byte " + std::to_string(at);
        return std::vector<std::vector<std::string>>{};
    };
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::size_t i = 0;
    while (i < text.size())
    {
        std::string field;
        if (text[i] == '"')
        {
            for (++i;; ++i)
            {
                if (i >= text.size())
                    return malformed("quoted field not closed", i);
                if (text[i] == '"')
                {
                    // A doubled quote stands for one and the field goes on; a single one closes
                    // it.
                    if (i + 1 < text.size() && text[i + 1] == '"')
                    {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
        }
        else
        {
            for (; i < text.size() && text[i] != ',' && text[i] != '\r'; ++i)
            {
                if (text[i] == '"')
                    return malformed("quote inside an unquoted field", i);
                if (text[i] == '\n')
                    return malformed("line feed outside quotes without its carriage return", i);
                field += text[i];
            }
        }
        record.push_back(std::move(field));
        // The last record may end without CRLF.
        if (i == text.size())
            break;
        if (text[i] == ',')
        {
            ++i;
            if (i == text.size())
                record.emplace_back(); // a last, empty field
            continue;
        }
        // Catches text after a closing quote, such as "a"b, and a carriage return without its line
        // feed.
        if (text.compare(i, 2, "\r\n") != 0)
            return malformed("a field must end with a comma or CRLF", i);
        i += 2;
        records.push_back(std::exchange(record, {}));
    }
    // A final CRLF has already emptied `record`, so it adds no blank record here.
    if (!record.empty())
        records.push_back(std::move(record));
    for (std::size_t r = 1; r < records.size(); ++r)
        if (records[r].size() != records[0].size())
            return malformed("record " + std::to_string(r) + " has " +
                                 std::to_string(records[r].size()) + " fields, not " +
                                 std::to_string(records[0].size()),
                             0);
    if (problem)
        problem->clear();
    return records;
}
