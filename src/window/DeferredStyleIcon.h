#pragma once

#include <QIconEngine>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <optional>

namespace vantora {

// A style's standard icon that is asked of the style only when it is first
// drawn or measured. Making some of them reads image files, and Qt then loads
// every image-format plugin; an icon that is seldom seen, like the menu bar's
// overflow button, should not cost that before the program has spoken.
class DeferredStyleIcon final : public QIconEngine {
public:
    DeferredStyleIcon(const QStyle& style, QStyle::StandardPixmap which, const QWidget* widget);

    // An icon that draws what style.standardIcon(which, nullptr, widget)
    // would have drawn.
    static QIcon of(const QStyle& style, QStyle::StandardPixmap which, const QWidget* widget);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& icon();

    QPointer<const QStyle> style;
    QStyle::StandardPixmap which;
    QPointer<const QWidget> widget;
    std::optional<QIcon> made;
};

}  // namespace vantora
