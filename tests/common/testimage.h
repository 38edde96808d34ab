#pragma once

#include "tprocessimage.h"

#include <QObject>
#include <QStringList>

// A whole process image without edit boxes or lamps; records the title of
// each point whose change event is raised.
struct TestImage {
    TestImage() : image(&owner, [this](TZuIO* point) { changed.append(point->Title()); }) {}

    TZuIO& Point(const char* title) const { return *image.Point(QString::fromUtf8(title)); }

    QObject owner;
    QStringList changed;
    TProcessImage image;
};
