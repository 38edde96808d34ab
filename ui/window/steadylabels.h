#pragma once

#include <QByteArray>

class QLabel;

// Gives the labels whose text changes while polling a fixed size, the width
// of their longest text, so that nothing beside them moves and no change of
// text lays the window out again: the frame label (every frame to the given
// codes), the reply rate and the photo-cell percentage.
void KeepStatusLabelsSteady(QLabel& frame, QLabel& rate, QLabel& photoCell,
                            const QByteArray& codes);
