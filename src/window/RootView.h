#pragma once

#include <QWidget>

#include <functional>

namespace vantora {

// The window's content view: paints the page and tells its owner after every
// resize and layout request.
class RootView : public QWidget {
public:
    explicit RootView(QWidget* parent = nullptr);

    std::function<void()> onLayout;

protected:
    bool event(QEvent* event) override;
};

}  // namespace vantora
