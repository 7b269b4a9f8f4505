#pragma once

#include <QLabel>
#include <QStringList>

namespace vantora {

// A label that wraps at word boundaries and shows at most a number of lines
// (and no more than its height holds): text beyond them is cut short with an
// ellipsis at the end of the last line shown. Screen readers still get the
// whole text.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(int maxLines, QWidget* parent = nullptr);

    int maxLines() const { return lineLimit; }
    // The lines as they are drawn at the label's size.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineLimit;
};

}  // namespace vantora
