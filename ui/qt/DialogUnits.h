#pragma once

#include <QFont>
#include <QRect>

// Dialog units of a font: a horizontal unit is a quarter of the font's average character
// width, a vertical one an eighth of its height, so a template keeps its proportions whatever
// font the platform gives us.
class CDialogUnits
{
public:
    CDialogUnits(int baseX, int baseY) : m_nBaseX(baseX), m_nBaseY(baseY) {}

    // The average character width is measured over the 52 Latin letters, halved with rounding,
    // the way dialog base units have always been derived; the height is the font's line height.
    static CDialogUnits FromFont(const QFont& font);

    // The font of every dialog of the program: the platform's sans-serif face at 8 points.
    static QFont DialogFont();

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

    // Each edge is converted on its own (rounded to the nearest pixel), so neighbouring
    // controls that touch in dialog units still touch in pixels.
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int left, int top, int width, int height) const;

private:
    int m_nBaseX;
    int m_nBaseY;
};
