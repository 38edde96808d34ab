#pragma once

#include "eventhistory.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TChart;

// What a service report holds: when and of what, for whom and by whom, the
// parameters as first read in the connection and as now, the events, the
// burner's figures, and each log's chart with its free text.
struct TServiceReportContent {
    QDateTime Made;
    QString Version; // the controller's program, "okänd" if never read
    QString Port;
    // The connection the first reads and the figures cover; none if never.
    QDateTime ConnectedSince;
    // Given in the dialog before the report; empty ones are left out.
    QString Customer;
    QString Site;
    QString Technician;
    struct TParameter {
        QString Name;  // the caption beside its box
        QString Unit;  // the unit beside its box, or empty
        QString First; // as first read in the connection, "–" if never
        QString Now;
        // Now was set but the controller has not answered it yet.
        bool Waiting = false;
        // A count the controller keeps running (the operating time): its
        // change is no change of the settings.
        bool Counter = false;
        bool Changed() const { return !Counter && (Waiting || First != Now); }
    };
    QList<TParameter> Parameters;
    QList<TEvent> Events;        // this run's, oldest first
    qsizetype EventsLeftOut = 0; // older events not in the report
    qsizetype FileEvents = 0;    // events read from log files, not in the report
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
// figures, then each chart on a page of its own as vector graphics across
// the page's width, with its free text under it. Every page has a head
// line ("Servicerapport", the customer and the date) and its number
// ("Sida 2 av 5"); a table's header is repeated on each page it runs over.
QByteArray ServiceReportPdf(const TServiceReportContent& content);

// The head line of each of its pages: "Servicerapport – <customer> – <site>
// – <date and time>", leaving out what was not given.
QString ServiceReportHead(const TServiceReportContent& content);

// The name a report is offered under: "Servicerapport 2026-12-13.pdf".
QString ServiceReportFileName(const QDate& date);
