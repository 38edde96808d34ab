#pragma once

#include "logsampler.h"
#include "logseries.h"
#include "sampletimes.h"

#include <QDateTime>
#include <QList>

#include <functional>

class TProcessImage;
struct LogLayout;

// The two live logs without a window: their series, titled as the log
// files' columns (kTempLogLayout, kStateLogLayout), the time of each sample,
// and a sample taken from the points as they stand. Sampling never talks to
// the controller. The window draws the series in its two charts (TLiveLogs).
class TLiveSeries {
public:
    // `fotoProcent` gives the photo-cell percentage the link keeps.
    TLiveSeries(const TProcessImage& image, std::function<int()> fotoProcent);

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

    // Clears every series of a log and their times.
    void ClearTemperature();
    void ClearSequence();

private:
    static QList<TLogSeries*> MakeSeries(TLogSeriesList& list, const LogLayout& layout);

    TLogSampler FSampler;
    std::function<int()> FFotoProcent;
    // The series outlive the charts' views of them.
    TLogSeriesList FSeries;
    QList<TLogSeries*> FTemperature;
    QList<TLogSeries*> FSequence;
    TSampleTimes FTemperatureTimes;
    TSampleTimes FSequenceTimes;
};
