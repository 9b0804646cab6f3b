#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon (resource 128): a 32 x 32 image, used as the window's large and small
// icon and as the About box's picture.
QPixmap ParvexIconPixmap();
// The same picture drawn for a screen's scaling: at 150 % a 48-pixel image, not the 32-pixel
// one enlarged. Shown at 32 x 32 device-independent pixels.
QPixmap ParvexIconPixmap(qreal devicePixelRatio);
// Every size the picture is drawn in (16 to 256 pixels), so that the desktop picks a sharp
// one for the title bar, the task bar and the window switcher at any scaling.
QIcon ParvexIcon();
