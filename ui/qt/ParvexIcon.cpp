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

QPoint MinimisedIconPosition(QSize client, QSize icon)
{
    // C++ division truncates toward zero, as the rule asks: (30 - 32 + 1) / 2 is 0.
    return QPoint((client.width() - icon.width() + 1) / 2,
                  (client.height() - icon.height() + 1) / 2);
}
