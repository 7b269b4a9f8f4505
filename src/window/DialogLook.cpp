#include "window/DialogLook.h"

#include "window/FocusRingView.h"
#include "window/Theme.h"
#include "window/WindowStyle.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace vantora {
namespace {

constexpr auto ringName = "dialogFocusRing";

// Keeps the ring around the dialog's focused control: when the focus moves,
// and when the dialog is shown or laid out anew. It lives and dies with the
// ring.
class RingFollower : public QObject {
public:
    RingFollower(QDialog& dialog, FocusRingView& ring) : QObject(&ring), dialog(dialog), ring(ring) {
        dialog.installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] { place(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog) {
            const QEvent::Type type = event->type();
            if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::LayoutRequest) place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget* focused = dialog.focusWidget();
        if (!focused || !focused->isVisibleTo(&dialog)) {
            ring.hide();
            return;
        }
        const int outside = static_cast<int>(FocusRingView::width);
        const QRect box(focused->mapTo(&dialog, QPoint(0, 0)), focused->size());
        ring.setGeometry(box.adjusted(-outside, -outside, outside, outside));
        ring.raise();
        ring.show();
    }

    QDialog& dialog;
    FocusRingView& ring;
};

}  // namespace

void dressDialog(QDialog& dialog, const Theme& theme) {
    WindowStyle::useForApplication();
    dialog.setPalette(qtPalette(theme.palette));
    dialog.setAutoFillBackground(true);
    dialog.setFont(theme.body());
    FocusRingView* ring = dialogFocusRing(dialog);
    if (!ring) {
        ring = new FocusRingView(&dialog);
        ring->setObjectName(ringName);
        ring->hide();
        new RingFollower(dialog, *ring);
    }
    ring->setColour(theme.palette.accent);
}

FocusRingView* dialogFocusRing(const QDialog& dialog) {
    return dialog.findChild<FocusRingView*>(ringName, Qt::FindDirectChildrenOnly);
}

}  // namespace vantora
