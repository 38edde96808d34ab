#pragma once

#include <QObject>

// The review dialog of a parameter file: its answers, its tick boxes and
// Escape, and what is written after each.
class TestParameterReview : public QObject {
    Q_OBJECT

private slots:
    void reviewedLoad_data();
    void reviewedLoad();
    void reviewTicks();
    void escapeChangesNothing();
};
