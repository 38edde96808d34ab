#pragma once

#include <QLabel>
#include <QString>

// A one-line label whose size does not follow its text: text wider than the
// label is shown shortened with "…" (at the end unless set otherwise), line
// breaks and other control characters as spaces. The text is plain,
// never read as markup, and text() keeps it whole. Its size hint is one
// line of the font, a few characters wide; the layout gives it its width.
class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    void SetElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode ElideMode() const { return FElideMode; }

    // The text as painted at the label's present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;

    Qt::TextElideMode FElideMode = Qt::ElideRight;
};
