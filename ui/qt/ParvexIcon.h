#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon (resource 128): one 32 x 32 image, used as the window's large and
// small icon and as the About box's picture.
QPixmap ParvexIconPixmap();
QIcon ParvexIcon();
