#include "window/RootView.h"

#include <QEvent>

namespace vantora {

RootView::RootView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

bool RootView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            if (onLayout) onLayout();
            break;
        default:
            break;
    }
    return handled;
}

}  // namespace vantora
