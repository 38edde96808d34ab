#pragma once

#include <QObject>

// A point's value as it is stored, shown, scaled and typed, and its bits,
// through a plain box and plain lamps: the conversions and the rules, not
// the window's controls.
class TestPointValues : public QObject {
    Q_OBJECT

private slots:
    void setValue_data();
    void setValue();
    void updateWithNoEventRaisesNothing();
    void scaleValue_data();
    void scaleValue();
    void typedValues_data();
    void typedValues();
    void shownScaledValuesReadBackUnchanged_data();
    void shownScaledValuesReadBackUnchanged();
    void textAndBitPointsIgnoreTheBox();
    void lampClicks_data();
    void lampClicks();
    void bitsFollowByteValue();
    void bitsOfOtherTypesAreNotDriven();
    void addBitOnceAndBindsReadOnlyLamps();
};
