#pragma once

#include "logsampler.h"
#include "logseries.h"
#include "sampletimes.h"
#include "tcolor.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QCPAxis;
class TChart;
class TProcessImage;
class TZuBit;
class TZuIO;

// The two live logs: the temperature chart (temperature, feed, integrator,
// photo-cell intensity) and the sequence chart (thermostat, screw, photo
// cell, rotor, damper, fan, one band each). Sampling copies the current local
// values of the points; it never talks to the controller.
class TLiveLogs {
public:
    // `fotoProcent` gives the photo-cell percentage the link keeps.
    TLiveLogs(TChart& Chart1, TChart& Chart2, const TProcessImage& image,
              std::function<int()> fotoProcent);

    // In file column order: "Temp", "Matning", "Integrator", "FotoCell.Intens".
    const QList<TLogSeries*>& TemperatureSeries() const { return FTemperature; }
    // "Termostat", "Skruv", "FotoCell", "Rotor", "Spjäll", "Fläkt".
    const QList<TLogSeries*>& SequenceSeries() const { return FSequence; }

    // When each live sample of a log was taken.
    const TSampleTimes& TemperatureTimes() const { return FTemperatureTimes; }
    const TSampleTimes& SequenceTimes() const { return FSequenceTimes; }
    TSampleTimes& TemperatureTimes() { return FTemperatureTimes; }
    TSampleTimes& SequenceTimes() { return FSequenceTimes; }
    // The clock that times the samples.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // One sample of every series of a log, in series order, and its time.
    void SampleTemperature();
    void SampleSequence();

    // Clears every series of a log and their times, and drops the user's zoom.
    void EraseTemperature();
    void EraseSequence();

    TChart& Chart1;
    TChart& Chart2;

private:
    void SetUpTemperatureChart();
    void SetUpSequenceChart();
    // A log's series, kept here, drawn on `chart`.
    TLogSeries& Series(TChart& chart, const QString& title, QCPAxis* axis, TColor colour,
                       bool stairs = false);

    TLogSampler FSampler;
    std::function<int()> FFotoProcent;
    // The series outlive the charts' views of them.
    TLogSeriesList FSeries;
    QList<TLogSeries*> FTemperature;
    QList<TLogSeries*> FSequence;
    TSampleTimes FTemperatureTimes;
    TSampleTimes FSequenceTimes;
};
