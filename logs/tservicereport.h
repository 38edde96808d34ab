#pragma once

#include "eventhistory.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TChart;

// What a service report holds: when and of what, the parameters as first
// read in the run and as now, the events, the burner's figures, and each
// log's chart with its free text.
struct TServiceReportContent {
    QDateTime Made;
    QString Version; // the controller's program, "okänd" if never read
    QString Port;
    struct TParameter {
        QString Name;
        QString First; // as first read in the run, "–" if never
        QString Now;
    };
    QList<TParameter> Parameters;
    QList<TEvent> Events;        // oldest first
    qsizetype EventsLeftOut = 0; // older events not in the report
    QStringList FigureColumns;
    QList<QStringList> Figures;
    struct TLogPart {
        QString Name; // the page's name
        TChart* Chart;
        QString FreeText;
    };
    QList<TLogPart> Logs;
};

// The report as a PDF on A4, in Swedish: a title and the facts of the visit,
// the parameters with the changed rows highlighted, the events, the
// figures, then each chart on a page of its own as vector graphics at a
// readable size, with its free text under it.
QByteArray ServiceReportPdf(const TServiceReportContent& content);

// The name a report is offered under: "Servicerapport 2026-12-13.pdf".
QString ServiceReportFileName(const QDate& date);
