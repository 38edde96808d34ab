/*
 * Declares a QObject class whose private slots Qt Test runs as test functions, each _data slot
 * feeding rows to the test of the same name.
 */
#pragma once

#include <QObject>

class TestUpdate : public QObject {
    Q_OBJECT

private slots:
    /* Qt Test calls init before and cleanup after each test function, once per data row. */
    void init();
    void cleanup();
    void splitsLines_data();
    void splitsLines();
    void recordFilter_data();
    void recordFilter();
    void loadShowsNameAndCount();
    void unreadableFileRaises();
    void sendLine_data();
    void sendLine();
    void lineEndAfterStatusFailsNextLine();
    void percentagesOf412Lines();
    void skippedLinesAreNotSent();
    void damagedFileIsNotSent_data();
    void damagedFileIsNotSent();
    void avbryt_data();
    void avbryt();
    void portThatCannotOpenBreaksTheRunOff_data();
    void portThatCannotOpenBreaksTheRunOff();
    void finalMessages_data();
    void finalMessages();
    void dialogKeepsItsSize_data();
    void dialogKeepsItsSize();
    void textIsShownPlain();
    void dialogStartState();
    void closedDialogFreesItself();
};
