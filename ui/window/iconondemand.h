#pragma once

#include <QIcon>

#include <functional>

// An icon that is made only when it is first drawn or measured. Painting the
// program icon at eight sizes, or reading the style's help icon from its
// image files, costs about a millisecond each at start; an icon that no
// screen asks for (a window icon on a platform without one, an action in a
// menu not yet opened) then costs nothing. It counts as not empty from the
// start, so `make` must give an icon.
QIcon IconOnDemand(std::function<QIcon()> make);
