#pragma once

class QWidget;

// Gives every edit box and lamp of a window the caption beside it as its
// accessible name, so that a screen reader reads "Max antal startförsök, 3"
// instead of the name of the group around it. The caption is the label in
// the same row of the layout: left of an edit box, right of a lamp (the
// window's arrangement), else the nearest label on the other side, else the
// label above it in the same column (boxes in columns). Labels
// of units ("ggr", "°C") are never captions. A control that already has an
// accessible name keeps it.
class TAccessibleCaptions {
public:
    // Names the edit boxes and lamps inside `window`; returns how many got a name.
    static int Apply(QWidget& window);
};
