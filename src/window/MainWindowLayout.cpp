#include "nav/Navigator.h"
#include "window/CardTextView.h"
#include "window/FocusRingView.h"
#include "window/ListModel.h"
#include "window/ListTable.h"
#include "window/MainWindow.h"
#include "window/PanelView.h"
#include "window/RootView.h"
#include "window/TruncatingLabel.h"
#include "window/WrappingLabel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>
#include <cmath>

// The window's geometry, computed by hand from its size and the line heights
// of the theme's fonts: whole rows in the list with the first at the top, no
// sideways scrolling, the card under the list without taking its first three
// rows, the whole key hint, and information fields hidden a group at a time.
namespace vantora {
namespace {

void place(QWidget& widget, double x, double y, double width, double height) {
    widget.setGeometry(QRectF(x, y, std::max(width, 0.0), std::max(height, 0.0)).toRect());
}

double wrappedHeight(const QFont& font, const QString& text, double width) {
    const QRectF bounds =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap, text);
    return std::ceil(bounds.height());
}

// The height a wrapping label needs at a width, at most maxLines lines.
double fittedHeight(const QLabel& label, double width, int maxLines) {
    double height = wrappedHeight(label.font(), label.text(), width);
    if (maxLines > 0) height = std::min(height, maxLines * Theme::lineHeight(label.font()));
    return height;
}

}  // namespace

double MainWindow::hintHeight(double width) const {
    return wrappedHeight(hintLabel->font(), hintLabel->text(), width);
}

void MainWindow::layoutAll() {
    const double W = root->width();
    const double H = root->height();
    if (W <= 0 || H <= 0) return;
    const double g = std::max(W / 60, 12.0);
    const double h = g / 2;
    const double Ls = Theme::lineHeight(theme.small());
    const double Lh = Theme::lineHeight(theme.heading());
    const double t = W - 2 * g;
    listRowHeight = static_cast<int>(std::lround(h + Theme::lineHeight(theme.body())));
    table->verticalHeader()->setDefaultSectionSize(listRowHeight);

    const double headerHeight = g + Ls + Lh;
    place(*header, 0, 0, W, headerHeight);
    place(*appLabel, g, h - 2, t, Lh);
    place(*crumbLabel, g, h + Lh - 2, t, Ls);

    double footerHeight = 0;
    layoutFooter(g, W, H, footerHeight);

    const double I = std::min(13 * Theme::lineHeight(theme.body()), 0.32 * W);
    const double Lw = W - I - 3 * g;
    const double P = std::max(H - headerHeight - footerHeight - 2 * g, 40.0);
    place(*listPanel, g, headerHeight + g, Lw, P);
    place(*infoPanel, 2 * g + Lw, headerHeight + g, I, P);
    layoutListPanel(g);
    layoutInfoPanel(g);

    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        const QRect shown = table->visualRect(selected.first());
        if (!table->viewport()->rect().contains(shown)) table->scrollTo(selected.first(), QAbstractItemView::EnsureVisible);
    }
}

void MainWindow::layoutFooter(double g, double W, double H, double& footerHeight) {
    const double Ls = Theme::lineHeight(theme.small());
    const double t = W - 2 * g;
    const double v = hintHeight(t) > 1.5 * Ls ? 2 * Ls : Ls;
    footerHeight = g + 2 * Ls + v;
    place(*footer, 0, H - footerHeight, W, footerHeight);
    place(*hintLabel, g, g / 3, t, v);
    const double y2 = g / 3 + v;
    const double positionWidth = std::ceil(positionLabel->naturalWidth()) + 4;
    place(*positionLabel, W - g - positionWidth, y2, positionWidth, Ls);
    const double volumeWidth = std::min(std::ceil(volumeLabel->naturalWidth()) + 4, 0.45 * W);
    const double volumeX = W - g - positionWidth - g - volumeWidth;
    place(*volumeLabel, volumeX, y2, volumeWidth, Ls);
    place(*filterLabel, g, y2, std::max(volumeX - 2 * g, 0.0), Ls);
    place(*statusLabel, g, y2 + Ls, t, Ls);
}

void MainWindow::layoutListPanel(double g) {
    const double h = g / 2;
    const double Lh = Theme::lineHeight(theme.heading());
    const double Lw = listPanel->width();
    const double P = listPanel->height();
    const double tw = Lw - 2 * g;
    const double rowHeight = listRowHeight;

    const double titleHeight = std::min(fittedHeight(*titleLabel, tw, 0), titleLines * Lh + 4);
    place(*titleLabel, g, h, tw, titleHeight);
    const double ruleY = h + titleHeight + g / 4;
    place(*rule, g, ruleY, tw, 1);
    const double top = ruleY + 1 + g / 4;
    const double room = P - top - h;

    double c = 0;
    if (!navigator.shownText.empty()) {
        c = wrappedHeight(theme.body(), QString::fromStdString(navigator.shownText), tw - 20) + 14;
        c = std::min(c, std::max(room - 3 * rowHeight - h, 0.0));
    }
    const double L = c > 0 ? room - (h + c) : room;
    const double n = std::max(std::floor(L / rowHeight), 1.0);
    const double listHeight = std::min(std::max(L, 0.0), n * rowHeight);
    place(*table, h, top, Lw - g, listHeight);
    table->horizontalHeader()->resizeSection(0, table->viewport()->width());
    place(*emptyLabel, g, top + 4, tw, Theme::lineHeight(theme.body()));

    const double cardBoxHeight = c > 0 ? c + std::max(L - n * rowHeight, 0.0) : 0;
    place(*cardFrame, g, top + listHeight + h, tw, cardBoxHeight);
    cardView->setGeometry(cardFrame->geometry().adjusted(1, 1, -1, -1));
    cardFrame->setVisible(cardBoxHeight > 0);
    cardView->setVisible(cardBoxHeight > 0);
    placeFocusRing();
}

void MainWindow::layoutInfoPanel(double g) {
    const double h = g / 2;
    const double R = infoPanel->width() - 2 * g;
    const double lowest = infoPanel->height() - h;
    double y = h;
    bool hiding = false;
    for (std::size_t i = 0; i < infoFields.size();) {
        const bool pair = infoFields[i]->objectName() == QStringLiteral("label") && i + 1 < infoFields.size();
        const std::size_t count = pair ? 2 : 1;
        double groupHeight = 0;
        std::vector<double> heights;
        for (std::size_t k = i; k < i + count; ++k) {
            const bool isValue = infoFields[k]->objectName() == QStringLiteral("value");
            heights.push_back(fittedHeight(*infoFields[k], R, isValue ? valueLines : 0));
            groupHeight += heights.back();
        }
        hiding = hiding || y + groupHeight > lowest;
        double fieldY = y;
        for (std::size_t k = i; k < i + count; ++k) {
            place(*infoFields[k], g, fieldY, R, heights[k - i]);
            infoFields[k]->setVisible(!hiding);
            fieldY += heights[k - i];
        }
        if (!hiding) y = fieldY + h;
        i += count;
    }
}

}  // namespace vantora
