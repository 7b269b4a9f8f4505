#pragma once

#include "base/Lifetime.h"
#include "base/Words.h"
#include "data/Entry.h"
#include "keys/Key.h"
#include "nav/Line.h"
#include "nav/Menu.h"
#include "nav/NavigatorHost.h"
#include "nav/PanelRow.h"
#include "nav/Quiz.h"
#include "nav/RandomSource.h"
#include "nav/Screen.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantora {

class Settings;
class StateData;

// The state machine of the whole program: which screen is shown, its menu,
// the way back, the entry or region explored, the quiz and the comparison in
// progress, and the text on the card. It reaches the outside only through
// its host, held weakly; without a host it runs exactly the same, silently.
class Navigator {
public:
    // Where the cursor was on a screen that was left.
    struct Place {
        int index = 0;
        std::optional<std::string> data;
        std::optional<std::string> label;
    };
    struct HistoryStep {
        Screen screen;
        Place place;
        std::optional<std::string> region;
        std::optional<Entry> state;
    };

    static constexpr std::string_view allStatesRegion = "All states and territories";
    static const std::array<std::string_view, 10> rateNames;
    static const std::array<std::string_view, 10> pitchNames;

    // Everything the navigator says about keys and voices is in the words
    // given, which must outlive it.
    Navigator(const StateData& data, Settings& settings, const Words& words,
              std::shared_ptr<RandomSource> random = nullptr);
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    // The host is held weakly, so a navigator never keeps its window alive and
    // never calls one that is gone. A host that another owner destroys (a Qt
    // widget, owned by its parent) must not be handed over itself: its owner
    // keeps a std::shared_ptr to a small host object that forwards to it and
    // releases that pointer in its own destructor, before anything the host
    // forwards to is gone.
    void setHost(std::weak_ptr<NavigatorHost> newHost) { host = std::move(newHost); }

    // Screens and history.
    void start();
    void go(Screen target, bool remember = true, const std::function<void()>& prepare = nullptr);
    void enter(Screen target, const std::function<void()>& prepare = nullptr);
    std::shared_ptr<Menu> build(Screen target);
    void back();
    void resetToMain();
    void openFromMain(Screen target);
    void openHelp() { openFromMain(Screen::help); }
    void openSettings() { openFromMain(Screen::settings); }
    int historyDepth() const { return static_cast<int>(stack.size()); }
    std::string regionLabel(const std::string& regionName) const;
    void sayKeys();
    void sayNavigation();
    void sayAbout();

    // Keys and movement.
    void handle(const Key& key);
    void moveBy(int step, bool clamp = false);
    void activate();
    void escape();
    void click(int row);
    void selectionMoved(int row);
    bool flushPending();
    void repeatLast();
    void sayWhereYouAre();

    // Quiz.
    std::vector<Question> capitalQuiz();
    std::vector<Question> nicknameQuiz();
    std::vector<Question> regionQuiz();
    static std::vector<std::string> choices(const std::string& answer, const std::vector<std::string>& pool,
                                            RandomSource& random);
    static std::string capitalQuestion(const Entry& entry);
    static std::string nicknameQuestion(const Entry& entry);
    static std::string regionQuestion(const Entry& entry);
    void beginQuiz(std::vector<Question> questions);
    void answer(const std::string& choice);

    // Comparison and random fact.
    void randomFact();

    // Settings screen and setting commands.
    void adjustVoice(int step);
    void adjustRate(int step);
    void adjustPitch(int step);
    void adjustLevel(int step);
    void adjustMusic(int step);
    void adjustSound(int step);
    void adjustTextSize(int step);
    void toggleMenuSounds();
    void toggleHighContrast();
    void resetTextSize();
    void setLevel(const std::string& level);
    void voicesChanged();
    bool effectiveHighContrast() const;
    static std::string percent(double value);
    static std::string voiceLabel(const std::string& voice, const Words& words);
    static std::string voiceDescription(const std::string& voice, const Words& words);

    // What the window shows, computed from the state above.
    std::string screenTitle() const;
    std::string breadcrumb() const;
    std::vector<PanelRow> panelRows() const;
    std::string rowMark(const MenuItem& item) const;
    std::string displayLabel(const MenuItem& item) const;
    std::string copyText() const;

    const StateData& data;
    Settings& settings;
    const Words& words;

    Screen screen = Screen::main;
    std::shared_ptr<Menu> menu;
    std::vector<HistoryStep> stack;
    std::optional<std::string> region;
    std::optional<Entry> state;
    std::optional<Entry> compareA;
    std::optional<Entry> compareB;
    std::optional<Quiz> quiz;
    std::string shownText;
    std::map<std::string, std::string> answerMarks;
    std::function<void()> pending;
    std::string lastSpoken;
    std::set<std::string> hintsHeard;
    bool systemIncreaseContrast = false;

private:
    enum class Wording { menu, item, filter };

    std::shared_ptr<NavigatorHost> attached() const { return host.lock(); }
    void install(std::shared_ptr<Menu> built);
    bool wantsHint(const std::string& hint);
    void tell(const std::string& text);
    void say(const std::string& text, Line::Channel channel = Line::Channel::event);
    void sound(const std::string& name);
    void announce(Wording wording, bool afterReload);
    void cursorMoved();
    void edge(const std::string& word);
    void takePending();
    void unwind(std::initializer_list<Screen> screens);
    void clearToMain();
    Place placeOf(const Menu& current) const;
    void restorePlace(const Place& place);

    std::shared_ptr<Menu> mainMenu();
    std::shared_ptr<Menu> regionsMenu();
    std::shared_ptr<Menu> entriesMenu(std::string title, const std::vector<const Entry*>& entries);
    std::shared_ptr<Menu> stateMenu();
    std::shared_ptr<Menu> citiesMenu();
    std::shared_ptr<Menu> factsMenu();
    std::shared_ptr<Menu> helpMenu();
    std::shared_ptr<Menu> quitMenu();
    MenuItemPtr stateRow(const Entry& entry);
    MenuItemPtr tellRow(std::string label, std::function<std::string()> text);
    MenuItemPtr openRow(std::string label, Screen target);

    std::shared_ptr<Menu> quizMenu();
    std::shared_ptr<Menu> questionMenu();
    std::shared_ptr<Menu> leaveQuizMenu();
    std::shared_ptr<Menu> resultsMenu();
    MenuItemPtr quizRow(std::string label, std::vector<Question> (Navigator::*generator)());
    std::vector<Question> quizFrom(std::vector<Entry> entries, const std::function<std::string(const Entry&)>& ask,
                                   const std::function<std::string(const Entry&)>& rightAnswer,
                                   const std::function<std::vector<std::string>(const std::vector<Entry>&)>& pool);
    void moveOn();
    int quizLength() const;

    std::shared_ptr<Menu> compareFirstMenu();
    std::shared_ptr<Menu> compareSecondMenu();
    std::shared_ptr<Menu> compareResultsMenu();
    MenuItemPtr compareChoiceRow(const Entry& entry, Screen next, bool first);

    std::shared_ptr<Menu> settingsMenu();
    bool rebuildSettings(const std::string& name, const std::string& value);
    void reinstallSettings(const std::string& key, std::optional<int> fallbackIndex);
    void settingEdge(const std::string& text);
    void saveSettings();

    std::optional<Entry> entryToDescribe() const;

    std::weak_ptr<NavigatorHost> host;
    std::shared_ptr<RandomSource> random;
    Lifetime lifetime;
};

}  // namespace vantora
