#include "model/ControlNames.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace
{
// The closed box of a drop-down list is one line high; the template's height includes the
// opened list, which covers the lines below it only while open.
constexpr int CLOSED_DROP_DOWN_HEIGHT = 14;
// Capitals words of up to this many letters are abbreviations, read letter by letter.
constexpr std::size_t LONGEST_ABBREVIATION = 4;

struct Box
{
    int nLeft;
    int nTop;
    int nRight;
    int nBottom;
};

Box BoxOf(const ControlTemplate& control)
{
    const int height = control.kind == ControlKind::DropDownList
                           ? std::min(control.nHeight, CLOSED_DROP_DOWN_HEIGHT)
                           : control.nHeight;
    return {control.nLeft, control.nTop, control.nLeft + control.nWidth, control.nTop + height};
}

bool OnOneLine(const Box& a, const Box& b)
{
    return a.nTop < b.nBottom && b.nTop < a.nBottom;
}

bool HasOwnText(ControlKind kind)
{
    switch (kind)
    {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::Static:
        return true;
    default:
        return false;
    }
}

bool TakesALabel(ControlKind kind)
{
    switch (kind)
    {
    case ControlKind::ListBox:
    case ControlKind::Edit:
    case ControlKind::DropDownList:
    case ControlKind::IPAddress:
    case ControlKind::GroupBox:
        return true;
    default:
        return false; // an icon is a picture beside the texts, not a control they name
    }
}

bool IsPushButton(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton;
}

std::string WithoutAccessMarks(const char* text)
{
    std::string plain;
    for (const char* c = text; *c; ++c)
    {
        if (*c == '&' && *++c == '\0')
            break;
        plain += *c;
    }
    return plain;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string AsSpokenWords(std::string text)
{
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = start;
        bool capitals = true;
        for (; end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])); ++end)
        {
            if (!std::isupper(static_cast<unsigned char>(text[end])))
                capitals = false;
        }
        if (capitals && end - start > LONGEST_ABBREVIATION)
        {
            for (std::size_t i = start + 1; i < end; ++i)
                text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        }
        start = end + 1;
    }
    return text;
}

ControlName FromLabel(const char* label)
{
    const std::string text = WithoutAccessMarks(label);
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return {AsSpokenWords(Trimmed(text)), {}};
    return {AsSpokenWords(Trimmed(text.substr(0, colon))), Trimmed(text.substr(colon + 1))};
}

// The index of the control that best meets `fits`, nearest first as `distance` measures it.
template <typename Fits, typename Distance>
std::optional<std::size_t> Nearest(const DialogTemplate& dialog, Fits fits, Distance distance)
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < dialog.controls.size(); ++i)
    {
        const ControlTemplate& candidate = dialog.controls[i];
        if (candidate.pszText && *candidate.pszText && fits(candidate, BoxOf(candidate)) &&
            (!best || distance(BoxOf(candidate)) < distance(BoxOf(dialog.controls[*best]))))
            best = i;
    }
    return best;
}
} // namespace

ControlName AccessibleNameOf(const DialogTemplate& dialog, std::size_t index)
{
    if (index >= dialog.controls.size())
        return {};
    const ControlTemplate& control = dialog.controls[index];
    if (HasOwnText(control.kind))
        return {control.pszText ? WithoutAccessMarks(control.pszText) : std::string(), {}};
    if (!TakesALabel(control.kind))
        return {};

    const Box box = BoxOf(control);
    const auto isStatic = [](const ControlTemplate& c) { return c.kind == ControlKind::Static; };
    auto label = Nearest(
        dialog,
        [&](const ControlTemplate& c, const Box& b)
        { return isStatic(c) && OnOneLine(b, box) && b.nRight <= box.nLeft; },
        [&](const Box& b) { return box.nLeft - b.nRight; });
    if (!label)
        label = Nearest(
            dialog,
            [&](const ControlTemplate& c, const Box& b) {
                return isStatic(c) && b.nBottom <= box.nTop && b.nLeft >= box.nLeft &&
                       b.nRight <= box.nRight;
            },
            [&](const Box& b) { return box.nTop - b.nBottom; });
    if (label)
        return FromLabel(dialog.controls[*label].pszText);

    if (control.kind != ControlKind::DropDownList)
        return {};
    const auto button = Nearest(
        dialog,
        [&](const ControlTemplate& c, const Box& b)
        { return IsPushButton(c.kind) && OnOneLine(b, box) && b.nLeft >= box.nRight; },
        [&](const Box& b) { return b.nLeft - box.nRight; });
    if (button)
        return {WithoutAccessMarks(dialog.controls[*button].pszText), {}};
    return {};
}
