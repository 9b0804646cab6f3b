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

QIcon ParvexIcon()
{
    return QIcon(ParvexIconPixmap());
}
