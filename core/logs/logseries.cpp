/*
 * Every change to the values, whether an append, a clear or a replacement, ends in Notify, so
 * whoever listens on Changed hears of it.
 */
#include "logseries.h"

#include <stdexcept>

double TLogSeries::YValue(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("series index out of range");
    return FData.Y(index);
}

void TLogSeries::AddY(double y) {
    FData.Append(y);
    Notify();
}

void TLogSeries::Clear() {
    FData.Clear();
    Notify();
}

void TLogSeries::TakeValues(TSeriesData&& values) {
    FData = std::move(values);
    Notify();
}
