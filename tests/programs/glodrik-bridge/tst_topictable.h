#pragma once

#include <QObject>

// The bridge's topics: their ids, which of them may be written, and the
// table of them in docs/bridge-topics.md, which must name each one as the
// program publishes it.
class TestTopicTable : public QObject {
    Q_OBJECT

private slots:
    void docsListEveryTopic();
    void idsAreUniqueAscii();
    void ownersFiguresAsHomeAssistantTakesThem_data();
    void ownersFiguresAsHomeAssistantTakesThem();
    void slugs_data();
    void slugs();
    void writableOnlyParametersNotCounter();
};
