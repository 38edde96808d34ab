#pragma once

#include "eventhistory.h"

#include <QByteArray>
#include <QList>
#include <QLocale>

// Events as CSV for a spreadsheet, as a log's export writes its rows: UTF-8
// with a byte-order mark, CR LF after every row, ";" between fields where
// the locale's decimals take a comma (else ","), fields quoted where they
// need it. The header row is "Tid", "Typ", "Händelse"; each further row is
// one event, its local time as "yyyy-MM-dd HH:mm:ss", in the order given.
QByteArray EventCsvText(const QList<TEvent>& events, const QLocale& locale);
