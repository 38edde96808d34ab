/*
 * Draws the indicator lamp: a black-outlined figure whose fill colour is resolved against the
 * palette at paint time, faded when dimmed. SetOn stores the state, updates the screen reader's
 * description and then sets the fill colour through LOn or LOff. SetDimmed changes only the look
 * and the description. The size setters keep the widget and its size hint equal. Presses and
 * double clicks of the left, right or middle button reach OnMouseDown with their position and
 * shift state.
 */
#include "tled.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TLed::TLed(QWidget* Owner) : QWidget(Owner) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts at the 10 by 10 default and with the "släckt" description.
    resize(FWidth, FHeight);
    Describe();
}

void TLed::Describe() {
    // A screen reader tells the state after the caption: "Fotocell, tänd".
    const QString state = FOn ? QStringLiteral("tänd") : QStringLiteral("släckt");
    // With a note, the description becomes, for example, "släckt, " followed by that note.
    setAccessibleDescription(FDimmedNote.isEmpty() ? state : state + QStringLiteral(", ") + FDimmedNote);
}

void TLed::SetOn(bool on) {
    FOn = on;
    Describe();
    if (on)
        LOn();
    else
        LOff();
}

void TLed::SetFillColor(TColor color) {
    FFillColor = color;
    update();
}

QColor TLed::PaintedFillColor() const {
    return ColorToQColor(FFillColor, palette());
}

void TLed::SetShape(TShapeType shape) {
    if (shape == FShape)
        return;
    FShape = shape;
    update();
}

void TLed::SetWidth(int width) {
    // A negative width counts as 0. updateGeometry lets the layout take up the new size hint.
    FWidth = std::max(0, width);
    resize(FWidth, FHeight);
    updateGeometry();
}

void TLed::SetHeight(int height) {
    FHeight = std::max(0, height);
    resize(FWidth, FHeight);
    updateGeometry();
}

QRect TLed::ShapeRect(TShapeType shape, QSize size) {
    QRect rect(QPoint(0, 0), size);
    const bool square = shape == TShapeType::stSquare || shape == TShapeType::stRoundSquare ||
                        shape == TShapeType::stCircle;
    if (square) {
        const int side = std::min(size.width(), size.height());
        // Square figures are centred on the shorter side: a 20 by 10 control gives a 10 by 10
        // square at (5, 0).
        rect = QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    }
    return rect;
}

void TLed::SetDimmed(bool dimmed, const QString& note) {
    const QString shownNote = dimmed ? note : QString();
    // The note is kept only while dimmed, so SetDimmed(false, "x") stores an empty note. An
    // unchanged pair neither redescribes nor repaints.
    if (dimmed == FDimmed && shownNote == FDimmedNote)
        return;
    FDimmed = dimmed;
    FDimmedNote = shownNote;
    Describe();
    update();
}

void TLed::paintEvent(QPaintEvent*) {
    const QRect rect = ShapeRect(FShape, size());
    // A control with no width or height paints nothing.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainter painter(this);
    if (FDimmed)
        painter.setOpacity(0.35);
    // A one-pixel pen drawn on pixel centres keeps the outline inside the figure.
    const QRectF outline = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    painter.setBrush(PaintedFillColor());
    switch (FShape) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare:
        painter.drawRect(outline);
        break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
        painter.setRenderHint(QPainter::Antialiasing);
        // The corner radius is an eighth of the shorter side: 16 by 16 gives 2.
        const qreal radius = std::min(rect.width(), rect.height()) / 8.0;
        painter.drawRoundedRect(outline, radius, radius);
        break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(outline);
        break;
    }
}

void TLed::mousePressEvent(QMouseEvent* event) {
    RaiseMouseDown(event);
}

void TLed::mouseDoubleClickEvent(QMouseEvent* event) {
    RaiseMouseDown(event);
}

void TLed::RaiseMouseDown(QMouseEvent* event) {
    TMouseButton button;
    switch (event->button()) {
    case Qt::LeftButton:
        button = TMouseButton::mbLeft;
        break;
    case Qt::RightButton:
        button = TMouseButton::mbRight;
        break;
    case Qt::MiddleButton:
        button = TMouseButton::mbMiddle;
        break;
    default:
        // Other buttons are left unaccepted, so the event goes on to the parent.
        event->ignore();
        return;
    }
    event->accept();
    // A copy, so that a handler which rebinds the event does not destroy the
    // function that is running.
    const TMouseEvent handler = OnMouseDown;
    if (handler) {
        const QPoint pos = event->position().toPoint();
        handler(this, button, ShiftStateOf(*event), pos.x(), pos.y());
    }
}
