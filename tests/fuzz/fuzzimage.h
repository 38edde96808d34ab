#pragma once

#include "tprocessimage.h"

#include <QList>

// The controller's whole process image without a window, recording every
// change event it raises.
struct FuzzImage {
    FuzzImage() : image(&owner, [this](TZuIO* point) { changed << point; }) {}
    QObject owner;
    QList<TZuIO*> changed;
    TProcessImage image;
};
