#include "iconondemand.h"

#include <QIconEngine>
#include <QPixmap>

#include <memory>

namespace {

// Hands every request to the icon it makes at the first one. Copies share
// the maker and, once made, the icon.
class TIconOnDemandEngine : public QIconEngine {
public:
    explicit TIconOnDemandEngine(std::shared_ptr<std::function<QIcon()>> make,
                                 std::shared_ptr<QIcon> made = std::make_shared<QIcon>())
        : FMake(std::move(make)), FMade(std::move(made)) {}

    // Qt hands an engine sizes in device pixels: the made icon is asked at
    // a device pixel ratio of 1, so that it does not scale them again.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap = Icon().pixmap(size, 1.0, mode, state);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    // Answered without making it: Qt asks when the icon is set, long
    // before anything is drawn. Hence a maker must give an icon.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TIconOnDemandEngine"); }
    QIconEngine* clone() const override { return new TIconOnDemandEngine(FMake, FMade); }

private:
    const QIcon& Icon() {
        if (FMade->isNull() && *FMake) {
            *FMade = (*FMake)();
            *FMake = nullptr; // made once, for every copy
        }
        return *FMade;
    }

    std::shared_ptr<std::function<QIcon()>> FMake;
    std::shared_ptr<QIcon> FMade;
};

} // namespace

QIcon IconOnDemand(std::function<QIcon()> make) {
    return QIcon(
        new TIconOnDemandEngine(std::make_shared<std::function<QIcon()>>(std::move(make))));
}
