#pragma once

#include <QObject>

// "Fil → Öppna arkiv…": a span of the bridge's day files in both charts, a
// missing day drawn as a gap (looked at on the chart's pixels), the status
// line, and the dialog's refusals.
class TestArchiveCommand : public QObject {
    Q_OBJECT

private slots:
    void aSpanOfDaysFillsBothChartsWithAGap();
    void theDialogRefusesWhatCannotBeRead();
};
