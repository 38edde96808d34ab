#pragma once

#include "seriesdata.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One series of a log: its title and its values, a sample appended at a
// time or taken over whole from a file. Whoever shows the series (a chart)
// hears of every change through Changed.
class TLogSeries {
public:
    explicit TLogSeries(QString title) : FTitle(std::move(title)) {}
    ~TLogSeries() {
        if (Gone)
            Gone();
    }
    TLogSeries(const TLogSeries&) = delete;
    TLogSeries& operator=(const TLogSeries&) = delete;

    const QString& Title() const { return FTitle; }
    int Count() const { return int(FData.Count()); }
    // The value at a 0-based index; std::out_of_range beyond the values.
    double YValue(int index) const;
    const TSeriesData& Data() const { return FData; }

    void AddY(double y);
    // Removes every value; the next AddY gets index 0.
    void Clear();
    // The values become these, taken over as they are (without a copy).
    void TakeValues(TSeriesData&& values);

    std::function<void()> Changed;
    // The series is going: whoever shows it lets go of it.
    std::function<void()> Gone;

private:
    void Notify() const {
        if (Changed)
            Changed();
    }

    QString FTitle;
    TSeriesData FData;
};

// The series of one log kept together, in order, as the file formats take
// them.
class TLogSeriesList {
public:
    TLogSeries& Add(const QString& title) {
        FOwned.push_back(std::make_unique<TLogSeries>(title));
        FSeries.append(FOwned.back().get());
        return *FOwned.back();
    }
    const QList<TLogSeries*>& Series() const { return FSeries; }

private:
    std::vector<std::unique_ptr<TLogSeries>> FOwned;
    QList<TLogSeries*> FSeries;
};
