#include "liveseries.h"

#include "logfile.h"

TLiveSeries::TLiveSeries(const TProcessImage& image, std::function<int()> fotoProcent)
    : FSampler(image), FFotoProcent(std::move(fotoProcent)),
      FTemperature(MakeSeries(FSeries, kTempLogLayout)),
      FSequence(MakeSeries(FSeries, kStateLogLayout)) {}

QList<TLogSeries*> TLiveSeries::MakeSeries(TLogSeriesList& list, const LogLayout& layout) {
    QList<TLogSeries*> series;
    for (const QString& title : layout.Titles())
        series << &list.Add(title);
    return series;
}

void TLiveSeries::SampleTemperature() {
    FTemperatureTimes.Set(FTemperature[0]->Count(), Now());
    const auto values = FSampler.Temperature(FFotoProcent ? FFotoProcent() : 0);
    for (qsizetype i = 0; i < FTemperature.size(); ++i)
        FTemperature[i]->AddY(values[size_t(i)]);
}

void TLiveSeries::SampleSequence() {
    FSequenceTimes.Set(FSequence[0]->Count(), Now());
    const auto values = FSampler.Sequence();
    for (qsizetype i = 0; i < FSequence.size(); ++i)
        FSequence[i]->AddY(values[size_t(i)]);
}

void TLiveSeries::ClearTemperature() {
    for (TLogSeries* one : FTemperature)
        one->Clear();
    FTemperatureTimes.Clear();
}

void TLiveSeries::ClearSequence() {
    for (TLogSeries* one : FSequence)
        one->Clear();
    FSequenceTimes.Clear();
}
