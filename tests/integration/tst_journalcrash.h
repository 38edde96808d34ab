/*
 * Qt Test class: a killed recorder's journaled logs offered back on restart.
 */
#pragma once

#include <QObject>

class TestJournalCrash : public QObject {
    Q_OBJECT

private slots:
    void killedProgramsLogsComeBack();
};
