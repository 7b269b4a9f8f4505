/*
 * Builds and paints the main window and keeps its widgets in step with the navigator. Keys, clicks
 * and selection moves in the list are handed to the navigator. In the other direction, methods
 * such as screenDidChange() and rowsDidChange() reload the rows, then select the navigator's row,
 * then refresh the texts, and that order matters because each step reads what the one before it
 * left. The programmaticSelection flag keeps the window's own selection changes from going back to
 * the navigator as the user's. A theme change runs through the same steps after new colours and
 * fonts are set.
 */
#include "window/MainWindow.h"

#include "base/Identity.h"
#include "base/Paths.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "sound/Sounds.h"
#include "speech/Speaker.h"
#include "window/CardTextView.h"
#include "window/FocusRingView.h"
#include "window/ListModel.h"
#include "window/ListRowDelegate.h"
#include "window/ListTable.h"
#include "window/PanelView.h"
#include "window/RootView.h"
#include "window/TruncatingLabel.h"
#include "window/WindowAccessibility.h"
#include "window/WindowFrameKeeper.h"
#include "window/WindowHost.h"
#include "window/WindowStyle.h"
#include "window/WindowTexts.h"
#include "window/WrappingLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>

namespace vantora {
namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// All three groups are set, or the colour would change when the window goes to the background or
// the widget is disabled. Starting from the widget's own palette keeps roles set earlier, which
// lets several calls in a row build up one look.
void colour(QWidget& widget, QPalette::ColorRole role, const QColor& value) {
    QPalette changed = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) changed.setColor(group, role, value);
    widget.setPalette(changed);
}

void dress(QLabel& label, const QFont& font, const QColor& text) {
    label.setFont(font);
    colour(label, QPalette::WindowText, text);
}

}  // namespace

MainWindow::MainWindow(Navigator& navigator, Speaker& speaker, Sounds& sounds, Settings& settings)
    : navigator(navigator), speaker(speaker), sounds(sounds), settings(settings),
      theme(Theme::ofWindow(settings, navigator.systemIncreaseContrast, screen())) {
    // The window paints its own dark look whatever the desktop's style.
    WindowStyle::useForApplication();
    WindowAccessibility::install();
    // The later steps touch the widgets made here. The window is placed before it is themed,
    // because applyTheme() reads its screen and the width of its root, and the navigator gets the
    // host only once everything the host may reach exists.
    build();
    placeWindow();
    applyTheme();
    host = std::make_shared<WindowHost>(*this);
    navigator.setHost(host);
    // The status label starts hidden and shows only while there is a text; an empty status hides
    // it again.
    statusLabel->hide();
    statusListener = speaker.status.add([this](const std::string& text) {
        statusLabel->setText(QString::fromStdString(text));
        statusLabel->setVisible(!text.empty());
    });
    focusList();
}

MainWindow::~MainWindow() {
    // The listener captures this window, so it goes first. The host is shared and may have other
    // holders, which is why it is detached as well as released.
    speaker.status.remove(statusListener);
    navigator.setHost({});
    host->detach();
    host.reset();
}

void MainWindow::build() {
    root = new RootView(this);
    setCentralWidget(root);
    root->onLayout = [this] { layoutAll(); };
    header = new PanelView(root);
    buildHeader();
    listPanel = new PanelView(root);
    buildListPanel();
    infoPanel = new PanelView(root);
    // Made without a parent and named before it gets one, for the same reason as the labels of
    // readableLabel().
    footer = new PanelView;
    footer->setObjectName(WindowAccessibility::statusBarName);
    footer->setParent(root);
    buildFooter();
    // The two calls close a loop in the focus chain: the card follows the list, and the list
    // follows the card.
    setTabOrder(table, cardView);
    setTabOrder(cardView, table);
}

void MainWindow::buildHeader() {
    appLabel = new TruncatingLabel(header);
    appLabel->setText(qs(C::appName));
    crumbLabel = readableLabel(*header, WindowTexts::whereYouAre);
}

void MainWindow::buildListPanel() {
    titleLabel = new WrappingLabel(titleLines, listPanel);
    rule = new PanelView(listPanel);
    table = new ListTable(listPanel);
    model = new ListModel(navigator, table);
    table->setModel(model);
    table->setItemDelegate(new ListRowDelegate(*table));
    table->setController(this);
    // This must come after setModel(), which gives the table a new selection model; a connection
    // made earlier would miss its signals.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    emptyLabel = new QLabel(listPanel);
    // The label repeats the typed filter, and plain text keeps something like <b> on screen as
    // typed instead of reading it as markup.
    emptyLabel->setTextFormat(Qt::PlainText);
    cardFrame = new PanelView(listPanel);
    cardView = new CardTextView(listPanel);
    cardView->backToList = [this] { focusList(); };
    cardView->focusChanged = [this] { focusChanged(); };
    focusRing = new FocusRingView(listPanel);
    focusRing->hide();
}

void MainWindow::buildFooter() {
    hintLabel = new WrappingLabel(hintLines, footer);
    hintLabel->setText(qs(navigator.words.footerHint()));
    volumeLabel = new TruncatingLabel(footer);
    filterLabel = new TruncatingLabel(footer);
    positionLabel = new TruncatingLabel(footer);
    statusLabel = readableLabel(*footer, WindowTexts::status);
}

// A one-line label with a name of its own whose text screen readers can
// still read; it is marked before it has a parent, so that the accessible
// interface made for it is the right one from the start.
TruncatingLabel* MainWindow::readableLabel(QWidget& parent, std::string_view name) {
    auto* label = new TruncatingLabel;
    label->setObjectName(WindowAccessibility::textLabelName);
    label->setParent(&parent);
    label->setAccessibleName(qs(name));
    return label;
}

void MainWindow::placeWindow() {
    frameKeeper = std::make_unique<WindowFrameKeeper>(Paths::windowFrameFile());
    placeContent(frameKeeper->startFrame());
}

// The window's sizes are its content's: the menu bar adds to them.
void MainWindow::installMenuBar(QMenuBar* bar) {
    // The content is measured before the bar is set, while menuBarHeight() still speaks of the old
    // state. With no bar yet, a 900 by 640 window has a 900 by 640 content; a bar of 24 then makes
    // the window 664 high. Measured afterwards, the content would lose those 24.
    const QRect content = contentFrame(geometry());
    setMenuBar(bar);
    placeContent(content);
}

int MainWindow::menuBarHeight() const {
    const QWidget* bar = menuWidget();
    // The size hint is used because a bar just installed may not have been laid out, so its height
    // says nothing yet.
    return bar ? bar->sizeHint().height() : 0;
}

QRect MainWindow::contentFrame(const QRect& frame) const {
    // The inverse of placeContent(): this takes the bar's height off, that one adds it. Frames
    // handed to the keeper are without the bar.
    return {frame.topLeft(), frame.size() - QSize(0, menuBarHeight())};
}

void MainWindow::placeContent(const QRect& content) {
    const int bar = menuBarHeight();
    // The minimum is set before the geometry, since Qt holds a geometry to the minimum in force.
    // The bar is added so that the content itself keeps its minimum height.
    setMinimumSize(minimumWidth, minimumHeight + bar);
    setGeometry(content.adjusted(0, 0, 0, bar));
}

// A maximised or full-screen window keeps the frame it returns to.
void MainWindow::rememberFrame() {
    // Move and resize events can come before the keeper exists or while the window is hidden or
    // minimised; none of those frames is one the user chose.
    if (!frameKeeper || !isVisible() || isMinimized()) return;
    frameKeeper->frameChanged(contentFrame(isMaximized() || isFullScreen() ? normalGeometry() : geometry()));
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    rememberFrame();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    rememberFrame();
}

QLabel& MainWindow::footerHint() const { return *hintLabel; }
QLabel& MainWindow::footerFilter() const { return *filterLabel; }

void MainWindow::showAndFocus() {
    show();
    raise();
    activateWindow();
    focusList();
}

void MainWindow::focusList() { table->setFocus(Qt::OtherFocusReason); }

void MainWindow::layoutNow() {
    root->updateGeometry();
    layoutAll();
}

// In the footer, the window's status bar, Orca presents an announcement by
// its text alone instead of after the word "notification".
void MainWindow::adopt(QWidget* helper) {
    helper->setParent(footer);
    // One pixel under its siblings keeps the helper out of sight without hiding it. The show() is
    // needed because setParent() leaves a widget hidden.
    helper->setGeometry(0, 0, 1, 1);
    helper->lower();
    helper->show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Qt's own close is refused and becomes a request to quit, so that onQuit, when set, decides
    // what happens.
    event->ignore();
    quitApp();
}

// --- Theme ------------------------------------------------------------------

void MainWindow::applyTheme() {
    theme = Theme::ofWindow(settings, navigator.systemIncreaseContrast, screen());
    paintRoles();
    applyFonts();
    // The labels get font and colour when they are made, so a new theme needs new labels. Shape
    // and labels are emptied together: with the old shape kept, rebuildInfoPanel() would see no
    // difference and make none, and fillInfoFields() would run past the empty list.
    infoShape.clear();
    createInfoFields({});
    // A sixtieth of the width, but at least 12: a width of 1200 gives 20, and a width of 600 gives
    // 12 instead of 10. Half of it is added to the line height, so a line of 21.4 at width 1200
    // makes rows of 31.
    const double gutter = std::max(root->width() / 60.0, 12.0);
    listRowHeight = static_cast<int>(std::lround(Theme::lineHeight(theme.body()) + gutter / 2));
    table->verticalHeader()->setDefaultSectionSize(listRowHeight);
    // The steps keep their order: the rows are read anew, the selection is put back on them, the
    // texts follow the selection, and the layout measures the final texts.
    reloadList();
    selectCurrent();
    refreshTexts();
    layoutAll();
}

void MainWindow::paintRoles() {
    const Palette& p = theme.palette;
    setPalette(qtPalette(p));
    colour(*root, QPalette::Window, p.bg);
    header->setFill(p.panel);
    header->setBottomLine(p.accent);
    for (PanelView* panel : {listPanel, infoPanel}) {
        panel->setFill(p.panel);
        panel->setBorder(p.panelEdge);
    }
    footer->setFill(p.panel);
    footer->setBorder(std::nullopt);
    rule->setFill(p.panelEdge);
    colour(*table, QPalette::Base, p.panel);
    // The viewport is a widget of its own on which the rows are drawn, so it gets the same base
    // colour as the table.
    colour(*table->viewport(), QPalette::Base, p.panel);
    colour(*cardView, QPalette::Base, p.bg);
    colour(*cardView, QPalette::Window, p.bg);
    colour(*cardView, QPalette::Text, p.text);
    colour(*cardView, QPalette::Highlight, p.selectedBg);
    colour(*cardView, QPalette::HighlightedText, p.selectedText);
    cardView->setAutoFillBackground(true);
    cardFrame->setFill(p.bg);
    cardFrame->setBorder(p.accent);
    focusRing->setColour(p.accent);
}

void MainWindow::applyFonts() {
    const Palette& p = theme.palette;
    dress(*appLabel, theme.appName(), p.accent);
    dress(*crumbLabel, theme.small(), p.textDim);
    dress(*titleLabel, theme.heading(), p.text);
    dress(*emptyLabel, theme.body(), p.textDim);
    cardView->setFont(theme.body());
    // The labels are of different classes, and the casts give the list one element type.
    for (QLabel* label : {static_cast<QLabel*>(hintLabel), static_cast<QLabel*>(volumeLabel),
                          static_cast<QLabel*>(positionLabel)})
        dress(*label, theme.small(), p.textDim);
    dress(*statusLabel, theme.small(), p.text);
    dress(*filterLabel, theme.small(), p.highlight);
    model->setFont(theme.body());
}

void MainWindow::systemContrastChanged(bool increase) {
    // Kept in the navigator because applyTheme() reads it from there, now and at each later change
    // of theme.
    navigator.systemIncreaseContrast = increase;
    applyTheme();
}

// --- The list ---------------------------------------------------------------

void MainWindow::reloadList() {
    // Reloading can disturb the selection, and without the flag that would reach the navigator as
    // a move by the user.
    programmaticSelection = true;
    model->reload();
    programmaticSelection = false;
}

void MainWindow::selectCurrent() {
    // The flag is a plain bool that ends as false, so these guarded methods are called one after
    // another, never inside each other: an inner call would end the outer one's protection.
    programmaticSelection = true;
    QItemSelectionModel& selection = *table->selectionModel();
    if (model->rowCount() > 0 && navigator.menu) {
        // The menu's index may lie beyond the rows the model holds: 9 with 4 rows becomes 3. The
        // check for rows above is also what keeps the clamp's upper bound from falling below 0.
        const QModelIndex row = model->index(std::clamp(navigator.menu->index(), 0, model->rowCount() - 1), 0);
        selection.setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->scrollTo(row, QAbstractItemView::EnsureVisible);
    } else {
        // Clearing the selection leaves the current index in place, so that is reset separately.
        selection.clearSelection();
        selection.setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    programmaticSelection = false;
}

void MainWindow::selectionChanged() {
    if (programmaticSelection) return;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // A selection that was only cleared names no row, and the navigator keeps its place.
    if (rows.isEmpty()) return;
    listSelectionMoved(rows.first().row());
}

void MainWindow::screenDidChange() {
    // The rows are reloaded before selecting, since the selection is made on the new ones. A new
    // screen also brings the focus back from the card to the list; rowsDidChange() leaves it where
    // it is.
    reloadList();
    selectCurrent();
    refreshTexts();
    if (!table->hasFocus()) focusList();
}

void MainWindow::cursorDidMove() {
    selectCurrent();
    refreshTexts();
}

void MainWindow::rowsDidChange() {
    reloadList();
    selectCurrent();
    refreshTexts();
}

void MainWindow::rowsRelabelled() {
    // With an unchanged number of rows the texts are renewed in place, and the selection is set
    // again only when it is missing or not on the menu's row. A different number needs a full
    // reload.
    if (model->rowCount() == model->liveRows()) {
        model->relabel();
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        if (selected.isEmpty() || selected.first().row() != navigator.menu->index()) selectCurrent();
    } else {
        reloadList();
        selectCurrent();
    }
    refreshTexts();
}

// --- ListController -----------------------------------------------------------

void MainWindow::listKey(const Key& key) { navigator.handle(key); }
void MainWindow::listClicked(int row) { navigator.click(row); }
void MainWindow::listPressed(int row) { listClicked(row); }

void MainWindow::listSelectionMoved(int row) {
    // The navigator hears first, because the position, card and panel texts are read from it. The
    // table already stands on the row, so nothing is selected here.
    navigator.selectionMoved(row);
    refreshTexts();
}

void MainWindow::listCopy() {
    const std::string text = navigator.copyText();
    // With nothing to copy, the clipboard keeps its contents and no confirmation is spoken.
    if (text.empty()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    speak(Line{.text = std::string(WindowTexts::copied), .channel = Line::Channel::help});
}

void MainWindow::focusChanged() {
    placeFocusRing();
    table->viewport()->update();
}

void MainWindow::placeFocusRing() {
    // This is the widget holding the focus within this window, even while the window is in the
    // background, so the ring does not vanish when another window is active.
    const QWidget* focused = focusWidget();
    QWidget* target = nullptr;
    if (focused == table) {
        target = table;
        ringTarget = "list";
    } else if (focused == cardView && cardView->isVisible()) {
        // For the card the ring goes round its frame, not the text view inside.
        target = cardFrame;
        ringTarget = "card";
    } else {
        ringTarget = "none";
    }
    if (!target) {
        focusRing->hide();
        return;
    }
    // Four pixels wider on each side: a target at (10, 10) of 200 by 100 gives a ring at (6, 6) of
    // 208 by 108. The coordinates fit because ring, table and frame share one parent.
    focusRing->setGeometry(target->geometry().adjusted(-4, -4, 4, 4));
    focusRing->raise();
    focusRing->show();
}

// --- Texts ------------------------------------------------------------------

void MainWindow::refreshTexts() {
    // Without a menu there is nothing to describe. The layout comes last, since new texts and
    // labels shown or hidden change the sizes it works with.
    if (!navigator.menu) return;
    setWindowTitle(QString::fromStdString(navigator.menu->title));
    const QString title = QString::fromStdString(navigator.screenTitle());
    titleLabel->setText(title);
    table->setAccessibleName(title);
    crumbLabel->setText(QString::fromStdString(navigator.breadcrumb()));
    refreshFooter();
    refreshCard();
    rebuildInfoPanel();
    layoutAll();
}

void MainWindow::refreshFooter() {
    const Menu& menu = *navigator.menu;
    const std::size_t rows = menu.items().size();
    const std::string& filter = menu.filterText();
    std::string empty;
    // An empty list has two explanations: the menu has no entries, or the filter matches none, in
    // which case the filter is repeated.
    if (rows == 0) empty = filter.empty() ? std::string(WindowTexts::nothingHere) : std::string(WindowTexts::noMatchesFor) + filter;
    emptyLabel->setText(QString::fromStdString(empty));
    emptyLabel->setVisible(!empty.empty());
    if (filter.empty()) {
        filterLabel->clear();
        filterLabel->hide();
    } else {
        filterLabel->setText(QString::fromStdString(std::string(WindowTexts::filterPrefix) + filter + ", " +
                                                    std::to_string(rows) + " " +
                                                    std::string(rows == 1 ? WindowTexts::oneMatch : WindowTexts::manyMatches)));
        filterLabel->show();
    }
    // The index counts from 0 and people from 1, so index 4 among 12 rows reads as 5 of 12. With
    // no rows there is no position and the label is hidden.
    positionLabel->setText(rows == 0 ? QString() : QString::fromStdString(std::to_string(menu.index() + 1) + std::string(WindowTexts::positionJoin) + std::to_string(rows)));
    positionLabel->setVisible(rows > 0);
    volumeLabel->setText(QString::fromStdString(std::string(WindowTexts::music) + Navigator::percent(settings.musicVolume) +
                                                std::string(WindowTexts::sound) + Navigator::percent(settings.soundVolume)));
}

void MainWindow::refreshCard() {
    // Texts are refreshed at every move in the list, and setting the same text again would throw
    // the reader's place in the card back to the start.
    if (navigator.shownText == cardText) return;
    cardText = navigator.shownText;
    cardView->setPlainText(QString::fromStdString(cardText));
    cardView->setFont(theme.body());
    colour(*cardView, QPalette::Text, theme.palette.text);
}

// The identifier is set before anything else, so that the accessible
// interface made for the label on its first change is already the right one.
QLabel* MainWindow::infoField(const char* identifier, const std::string& text, int maxLines) {
    QLabel* field = maxLines > 0 ? new WrappingLabel(maxLines) : new QLabel;
    field->setObjectName(QLatin1StringView(identifier));
    field->setParent(infoPanel);
    field->setText(QString::fromStdString(text));
    return field;
}

// The panel keeps its labels while the rows keep their shape (a move from one
// entry to the next changes only the texts): a label shown anew under the
// mouse pointer costs a round trip to the display server.
void MainWindow::rebuildInfoPanel() {
    const std::vector<PanelRow> rows = navigator.panelRows();
    std::vector<InfoShape> shape;
    // A label decides how many fields a row needs and the style decides their dress; the texts are
    // left out, as they can change in place.
    for (const PanelRow& row : rows) shape.push_back({row.label.has_value(), row.style});
    if (shape != infoShape) {
        createInfoFields(rows);
        infoShape = std::move(shape);
    }
    fillInfoFields(rows);
}

void MainWindow::createInfoFields(const std::vector<PanelRow>& rows) {
    // Deleting a field also takes it out of the panel. The list is cleared at once so that no
    // pointer to a deleted label remains.
    for (QLabel* field : infoFields) delete field;
    infoFields.clear();
    const Palette& p = theme.palette;
    for (const PanelRow& row : rows) {
        if (row.label) {
            QLabel* caption = infoField("label", *row.label);
            caption->setTextFormat(Qt::PlainText);
            caption->setWordWrap(true);
            dress(*caption, theme.small(), p.textDim);
            infoFields.push_back(caption);
        }
        QLabel* value = infoField("value", row.value, valueLines);
        if (row.style == "heading") dress(*value, theme.heading(), p.highlight);
        else if (row.style == "good") dress(*value, theme.body(), p.good);
        else dress(*value, theme.body(), p.text);
        if (row.label) value->setAccessibleName(QString::fromStdString(*row.label));
        infoFields.push_back(value);
    }
}

void MainWindow::fillInfoFields(const std::vector<PanelRow>& rows) {
    // Walks the fields in the order createInfoFields() added them, caption before value: rows
    // with, without and with a label use fields 0 and 1, then 2, then 3 and 4. There is no bounds
    // check, so the rows must have the shape the fields were made for.
    std::size_t at = 0;
    for (const PanelRow& row : rows) {
        if (row.label) infoFields[at++]->setText(QString::fromStdString(*row.label));
        QLabel& value = *infoFields[at++];
        value.setText(QString::fromStdString(row.value));
        // Setting a name tells screen readers that it changed, even when it is the same, so equal
        // names are left alone.
        if (row.label && value.accessibleName() != QString::fromStdString(*row.label))
            value.setAccessibleName(QString::fromStdString(*row.label));
    }
}

// --- Host operations ----------------------------------------------------------

void MainWindow::speak(const Line& line) {
    // The settings are copied before each line, so a change is heard from the next line on without
    // anyone having to pass it to the speaker.
    speaker.level = settings.speechLevel;
    speaker.rate = settings.speechRate;
    speaker.pitch = settings.speechPitch;
    speaker.speak(line);
}

void MainWindow::play(const std::string& sound) { sounds.play(sound); }

void MainWindow::volumesDidChange() {
    sounds.setMusicVolume(settings.musicVolume);
    sounds.setSoundVolume(settings.soundVolume);
    // The footer shows both volumes as percentages, so it has to follow.
    refreshTexts();
}

void MainWindow::afterSpeech(const std::string& text, double minimum, std::function<void()> completion) {
    speaker.afterSpeech(text, minimum, std::move(completion));
}

void MainWindow::cancelAfterSpeech() { speaker.cancelWait(); }

void MainWindow::checkForUpdates() {
    if (onCheckForUpdates) onCheckForUpdates();
}

void MainWindow::quitApp() {
    // A handler takes the place of quitting altogether; the application is told to quit here only
    // when none is set.
    if (onQuit) onQuit();
    else QCoreApplication::quit();
}

bool MainWindow::voiceOverMode() const { return speaker.voiceOverMode(); }
std::vector<std::string> MainWindow::availableVoices() const { return speaker.availableModes(); }
std::string MainWindow::currentVoice() const { return speaker.mode(); }
// Only the preference is stored; currentVoice() asks the speaker for its mode and does not repeat
// this value.
void MainWindow::setVoice(const std::string& mode) { speaker.preferred = mode; }

}  // namespace vantora
