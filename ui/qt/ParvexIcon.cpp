#include "ui/qt/ParvexIcon.h"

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

QPixmap ParvexIconPixmap(qreal devicePixelRatio)
{
    return ParvexIcon().pixmap(QSize(32, 32), devicePixelRatio);
}

QIcon ParvexIcon()
{
    LoadIconResource();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/parvex/icons/parvex-%1.png").arg(size), QSize(size, size));
    return icon;
}
