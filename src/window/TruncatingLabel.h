#pragma once

#include <QLabel>

namespace vantora {

// A one-line label that cuts its text short with an ellipsis at the end when
// it is too narrow; screen readers still get the whole text.
class TruncatingLabel : public QLabel {
public:
    explicit TruncatingLabel(QWidget* parent = nullptr);

    // The width the whole text needs.
    double naturalWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantora
