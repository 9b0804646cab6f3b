#include "ui/qt/ParvexIcon.h"

#include <iterator>

// At file scope on purpose: the macro declares its function in the enclosing namespace.
static void LoadIconResource()
{
    // The resource lives in a static library, whose registration the linker may drop.
    Q_INIT_RESOURCE(parvex);
}

QPixmap ParvexIconPixmap()
{
    LoadIconResource();
    return QPixmap(QStringLiteral(":/parvex/parvex.png"));
}

namespace
{
constexpr int DRAWN_SIZES[] = {16, 32, 48, 64, 128, 256};

QString DrawnFile(int size)
{
    // The 32-pixel drawing is the program's icon resource itself.
    if (size == 32)
        return QStringLiteral(":/parvex/parvex.png");
    return QStringLiteral(":/parvex/icons/parvex-%1.png").arg(size);
}
} // namespace

QPixmap ParvexIconPixmap(qreal devicePixelRatio)
{
    LoadIconResource();
    const int wanted = qRound(32 * devicePixelRatio);
    // The smallest drawing that is large enough, made smaller smoothly if it must be.
    int drawn = DRAWN_SIZES[std::size(DRAWN_SIZES) - 1];
    for (const int size : DRAWN_SIZES)
    {
        if (size >= wanted)
        {
            drawn = size;
            break;
        }
    }
    QPixmap pixmap(DrawnFile(drawn));
    if (drawn != wanted)
        pixmap = pixmap.scaled(wanted, wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon ParvexIcon()
{
    LoadIconResource();
    QIcon icon;
    for (const int size : DRAWN_SIZES)
        icon.addFile(DrawnFile(size), QSize(size, size));
    return icon;
}
