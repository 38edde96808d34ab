#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

// Puts text into a label at most once per interval: a text shown when the
// interval has passed since the last goes in at once, a text that comes
// sooner goes in when it has passed, and of texts that come faster only the
// latest. For a label that would otherwise be repainted far more often than
// an eye can follow.
class TPacedLabelText : public QObject {
    Q_OBJECT

public:
    TPacedLabelText(QLabel& label, int intervalMs, QObject* parent = nullptr);

    void Show(const QString& text);

private:
    void Apply();

    QPointer<QLabel> FLabel; // the label may go first
    int FIntervalMs;
    QString FLatest;
    QElapsedTimer FSinceLast; // since the label's text was last set
    QTimer FDue;
};
