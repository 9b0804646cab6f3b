#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QSize>

// The program's icon (resource 128): one 32 x 32 image, used as the window's large and
// small icon and as the About box's picture.
QPixmap ParvexIconPixmap();
QIcon ParvexIcon();

// Where a minimised window draws its icon in a client area of `client`: centred, with the
// remainder halved toward zero, so an icon wider than the area starts at 0 or just left of it.
QPoint MinimisedIconPosition(QSize client, QSize icon);
