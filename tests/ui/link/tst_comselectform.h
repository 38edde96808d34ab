/*
 * Declares the Qt Test slots of one test class; each slot ending in _data supplies the table rows
 * for the slot named without that suffix.
 */
#pragma once

#include <QObject>

class TestComSelectForm : public QObject {
    Q_OBJECT

private slots:
    void layoutAndTexts();
    void listsExistingPortsInOrder();
    void emptyListSelectsNothing();
    void adapterIsChosenBeforehand_data();
    void adapterIsChosenBeforehand();
    void keysChooseAndConfirm();
    void testOpenDecidesWhatIsListed();
    void entryText_data();
    void entryText();
    void networkPortsAddedAndRemoved();
};
