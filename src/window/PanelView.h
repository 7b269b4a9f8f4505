#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace vantora {

// A painted band: a fill, an optional border and an optional 2-pixel line
// along its bottom edge.
class PanelView : public QWidget {
public:
    explicit PanelView(QWidget* parent = nullptr);

    void setFill(const QColor& colour);
    void setBorder(std::optional<QColor> colour, double width = 1);
    void setBottomLine(std::optional<QColor> colour);

    const QColor& fill() const { return fillColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fillColour = Qt::black;
    std::optional<QColor> border;
    double borderWidth = 1;
    std::optional<QColor> bottomLine;
};

}  // namespace vantora
