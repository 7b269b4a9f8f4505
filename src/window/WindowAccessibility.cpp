#include "window/WindowAccessibility.h"

#include "window/FocusRingView.h"
#include "window/ListTable.h"
#include "window/ListTableAccessible.h"
#include "window/PanelView.h"
#include "window/RootView.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace vantora::WindowAccessibility {
namespace {

const QString captionName = QStringLiteral("label");

bool listed(const QObject* child) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (!widget || widget->isWindow() || widget->isHidden() || widget->objectName() == captionName) return false;
    // Drawn decoration (the rule, the card's frame, the focus ring) is not for reading.
    if (dynamic_cast<const FocusRingView*>(widget)) return false;
    return !(dynamic_cast<const PanelView*>(widget) && widget->children().isEmpty());
}

// A container that a screen reader passes over: no name of its own, and only
// its shown widgets as children. The footer is the window's status bar, so
// that Orca's status-bar command reads it and presents the announcements
// held in it without a role word.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto shown = children();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? static_cast<int>(children().indexOf(child->object())) : -1;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name || kind == QAccessible::Description) return {};
        return QAccessibleWidget::text(kind);
    }

private:
    QList<QObject*> children() const {
        QList<QObject*> shown;
        for (QObject* child : widget()->children())
            if (listed(child)) shown.push_back(child);
        return shown;
    }
};

// A label whose text a screen reader can read even when it carries a name of
// its own (an information value named by its caption, the breadcrumb, the
// status line): Qt 6.4 gives a named label only its name.
class TextLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? value() : name;
        }
        if (kind == QAccessible::Value) return value();
        return QAccessibleWidget::text(kind);
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return value().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString value() const { return static_cast<const QLabel*>(widget())->text(); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* list = dynamic_cast<ListTable*>(widget)) return ListTableAccessible::create(*list);
    if (className == QStringLiteral("QWidget")) {
        if (widget->objectName() == statusBarName) return new ContainerAccessible(widget, QAccessible::StatusBar);
        if (dynamic_cast<PanelView*>(widget) || dynamic_cast<RootView*>(widget))
            return new ContainerAccessible(widget, QAccessible::Client);
    }
    if (className == QStringLiteral("QLabel") && (widget->objectName() == valueName || widget->objectName() == textLabelName))
        return new TextLabelAccessible(static_cast<QLabel*>(widget));
    return nullptr;
}

}  // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

}  // namespace vantora::WindowAccessibility
