#pragma once

#include "keys/Command.h"
#include "nav/Line.h"
#include "nav/PanelRow.h"
#include "window/ListController.h"
#include "window/Theme.h"
#include "window/WindowPlacement.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QMenuBar;

namespace vantora {

class CardTextView;
class FocusRingView;
class ListModel;
class ListTable;
class Navigator;
class PanelView;
class RootView;
class Settings;
class Sounds;
class Speaker;
class TruncatingLabel;
class WindowFrameKeeper;
class WindowHost;
class WrappingLabel;

// The program's one window and the navigator's host: the list, the text card,
// the information panel, the header and the footer, kept in step with the
// navigator and laid out by hand. Main thread only.
class MainWindow : public QMainWindow, public ListController {
public:
    static constexpr int defaultWidth = WindowPlacement::defaultWidth;
    static constexpr int defaultHeight = WindowPlacement::defaultHeight;
    static constexpr int minimumWidth = WindowPlacement::minimumWidth;
    static constexpr int minimumHeight = WindowPlacement::minimumHeight;
    // The most lines the screen title, the key hint and an information value
    // show; more text ends with an ellipsis.
    static constexpr int titleLines = 3;
    static constexpr int hintLines = 2;
    static constexpr int valueLines = 2;

    MainWindow(Navigator& navigator, Speaker& speaker, Sounds& sounds, Settings& settings);
    ~MainWindow() override;

    void showAndFocus();
    void perform(Command command);
    void speak(const Line& line);
    void focusList();
    void systemContrastChanged(bool increase);
    void layoutNow();
    // Takes a helper widget that must live inside the window (the screen
    // reader's announcement label) and keeps it out of sight.
    void adopt(QWidget* helper);
    // Sets the window's menu bar, which adds its height to the window's so
    // that the content keeps its size.
    void installMenuBar(QMenuBar* bar);

    // Called for the update check and for quitting; quitting asks the
    // application to end when no one has set it.
    std::function<void()> onCheckForUpdates;
    std::function<void()> onQuit;

    // Inspection.
    ListTable& listScroll() const { return *table; }
    ListModel& listModel() const { return *model; }
    CardTextView& card() const { return *cardView; }
    PanelView& cardBox() const { return *cardFrame; }
    PanelView& infoBox() const { return *infoPanel; }
    QLabel& footerHint() const;
    QLabel& footerFilter() const;
    const std::string& focusRingTarget() const { return ringTarget; }
    const Theme& currentTheme() const { return theme; }
    int rowHeight() const { return listRowHeight; }

    // The host operations the navigator drives (through WindowHost).
    void play(const std::string& sound);
    void screenDidChange();
    void cursorDidMove();
    void rowsDidChange();
    void rowsRelabelled();
    void refreshTexts();
    void applyTheme();
    void volumesDidChange();
    void afterSpeech(const std::string& text, double minimum, std::function<void()> completion);
    void cancelAfterSpeech();
    void checkForUpdates();
    void quitApp();
    bool voiceOverMode() const;
    std::vector<std::string> availableVoices() const;
    std::string currentVoice() const;
    void setVoice(const std::string& mode);

    // ListController.
    void listKey(const Key& key) override;
    void listClicked(int row) override;
    void listPressed(int row) override;
    void listSelectionMoved(int row) override;
    void listCopy() override;
    void focusChanged() override;
    const Palette& palette() const override { return theme.palette; }

    void layoutAll();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildHeader();
    void buildListPanel();
    void buildFooter();
    static TruncatingLabel* readableLabel(QWidget& parent, std::string_view name);
    void placeWindow();
    int menuBarHeight() const;
    // The frame of the content (below the menu bar) of a window frame.
    QRect contentFrame(const QRect& frame) const;
    void placeContent(const QRect& content);
    void rememberFrame();
    void paintRoles();
    void applyFonts();
    void reloadList();
    void selectCurrent();
    void selectionChanged();
    void refreshFooter();
    void refreshCard();
    void rebuildInfoPanel();
    void createInfoFields(const std::vector<PanelRow>& rows);
    void fillInfoFields(const std::vector<PanelRow>& rows);
    QLabel* infoField(const char* identifier, const std::string& text, int maxLines = 0);
    void placeFocusRing();
    void findFilter();
    void readCard();
    void openSupportFolder();
    void layoutFooter(double g, double width, double height, double& footerHeight);
    void layoutListPanel(double g);
    void layoutInfoPanel(double g);
    double hintHeight(double width) const;

    Navigator& navigator;
    Speaker& speaker;
    Sounds& sounds;
    Settings& settings;
    Theme theme;
    std::shared_ptr<WindowHost> host;
    std::unique_ptr<WindowFrameKeeper> frameKeeper;

    RootView* root = nullptr;
    PanelView* header = nullptr;
    TruncatingLabel* appLabel = nullptr;
    TruncatingLabel* crumbLabel = nullptr;
    PanelView* listPanel = nullptr;
    WrappingLabel* titleLabel = nullptr;
    PanelView* rule = nullptr;
    ListTable* table = nullptr;
    ListModel* model = nullptr;
    QLabel* emptyLabel = nullptr;
    PanelView* cardFrame = nullptr;
    CardTextView* cardView = nullptr;
    FocusRingView* focusRing = nullptr;
    PanelView* infoPanel = nullptr;
    std::vector<QLabel*> infoFields;
    // Whether each panel row has a caption, and its style.
    struct InfoShape {
        bool labelled;
        std::optional<std::string> style;
        bool operator==(const InfoShape&) const = default;
    };
    std::vector<InfoShape> infoShape;
    PanelView* footer = nullptr;
    WrappingLabel* hintLabel = nullptr;
    TruncatingLabel* volumeLabel = nullptr;
    TruncatingLabel* filterLabel = nullptr;
    TruncatingLabel* positionLabel = nullptr;
    TruncatingLabel* statusLabel = nullptr;

    bool programmaticSelection = false;
    std::string ringTarget = "none";
    std::string cardText;
    int listRowHeight = 1;
    std::uint64_t statusListener = 0;
};

}  // namespace vantora
