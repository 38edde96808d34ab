#pragma once

#include "liveseries.h"

#include <functional>

class TChart;
class TProcessImage;

// The two live logs in the window: the series, sample times and sampling of
// TLiveSeries, drawn in the temperature chart (temperature, feed,
// integrator, photo-cell intensity) and the sequence chart (thermostat,
// screw, photo cell, rotor, damper, fan, one band each).
class TLiveLogs : public TLiveSeries {
public:
    // `fotoProcent` gives the photo-cell percentage the link keeps.
    TLiveLogs(TChart& Chart1, TChart& Chart2, const TProcessImage& image,
              std::function<int()> fotoProcent);

    // Clears every series of a log and their times, and drops the user's zoom.
    void EraseTemperature();
    void EraseSequence();

    TChart& Chart1;
    TChart& Chart2;

private:
    void SetUpTemperatureChart();
    void SetUpSequenceChart();
};
