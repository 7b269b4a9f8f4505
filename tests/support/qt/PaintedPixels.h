#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace vantora::testing {

// How many pixels of widget, inside the grabbed image of top, are exactly colour.
inline int pixelsOf(const QImage& image, const QWidget& top, const QWidget& widget, const QColor& colour) {
    const double ratio = image.devicePixelRatio();
    const QRect box(widget.mapTo(&top, QPoint(0, 0)) * ratio, widget.size() * ratio);
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// The share of light pixels in the image, from 0 to 1.
inline double lightShare(const QImage& image) {
    long light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) light += image.pixelColor(x, y).lightness() > 160 ? 1 : 0;
    return static_cast<double>(light) / (static_cast<double>(image.width()) * image.height());
}

}  // namespace vantora::testing
