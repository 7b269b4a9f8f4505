#include "nav/Navigator.h"

#include "settings/SpeechLevels.h"
#include "data/StateData.h"
#include "keys/KeyHelp.h"
#include "settings/Settings.h"
#include "wording/SayEntries.h"

#include <algorithm>

namespace vantora {
namespace {

const char* const quietSounds[] = {"move", "select", "back", "open", "edge"};

// Which main-menu row leads to each screen a command can open.
std::optional<int> mainRowFor(Screen target) {
    switch (target) {
        case Screen::regions: return 0;
        case Screen::allStates: return 1;
        case Screen::quizMenu: return 2;
        case Screen::compareFirst: return 3;
        case Screen::settings: return 5;
        case Screen::help: return 6;
        default: return std::nullopt;
    }
}

}  // namespace

Navigator::Navigator(const StateData& data, Settings& settings, const Words& words,
                     std::shared_ptr<RandomSource> random)
    : data(data),
      settings(settings),
      words(words),
      menu(std::make_shared<Menu>("", std::vector<MenuItemPtr>{})),
      random(random ? std::move(random) : std::make_shared<StandardRandom>()) {
    Say::setNeedsThe(data.file().needsThe);
}

// ---- Helpers shared by every screen ----

void Navigator::install(std::shared_ptr<Menu> built) {
    built->wantsHint = [this](const std::string& hint) { return wantsHint(hint); };
    menu = std::move(built);
}

bool Navigator::wantsHint(const std::string& hint) {
    if (settings.speechLevel != C::speechAll) return false;
    if (const auto current = attached(); current && current->voiceOverMode()) return false;
    return hintsHeard.insert(hint).second;
}

void Navigator::tell(const std::string& text) {
    shownText = text;
    if (const auto current = attached()) current->cardDidChange();
    say(text);
}

void Navigator::say(const std::string& text, Line::Channel channel) {
    lastSpoken = text;
    if (const auto current = attached()) current->speak(Line{.text = text, .channel = channel});
}

void Navigator::sound(const std::string& name) {
    const bool quiet = std::find(std::begin(quietSounds), std::end(quietSounds), name) != std::end(quietSounds);
    if (quiet && !settings.menuSounds) return;
    if (const auto current = attached()) current->play(name);
}

void Navigator::announce(Wording wording, bool afterReload) {
    const std::string text = wording == Wording::menu   ? menu->announceMenu()
                             : wording == Wording::item ? menu->announceItem()
                                                        : menu->announceFilter();
    lastSpoken = text;
    if (const auto current = attached())
        current->speak(Line{.text = text, .channel = Line::Channel::nav, .afterReload = afterReload});
}

// ---- Moving between screens ----

Navigator::Place Navigator::placeOf(const Menu& current) const {
    const MenuItem* row = current.current();
    if (row == nullptr) return {};
    const auto found = std::find_if(current.all.begin(), current.all.end(),
                                    [row](const MenuItemPtr& candidate) { return candidate.get() == row; });
    const int index = found != current.all.end() ? static_cast<int>(found - current.all.begin()) : current.index();
    return {index, row->data, row->label};
}

void Navigator::go(Screen target, bool remember, const std::function<void()>& prepare) {
    if (remember && !menu->title.empty()) stack.push_back({screen, placeOf(*menu), region, state});
    if (prepare) prepare();
    screen = target;
    install(build(target));
    shownText.clear();
    answerMarks.clear();
    if (const auto current = attached()) current->screenDidChange();
}

void Navigator::enter(Screen target, const std::function<void()>& prepare) {
    sound("open");
    go(target, true, prepare);
    announce(Wording::menu, true);
}

void Navigator::restorePlace(const Place& place) {
    const auto& rows = menu->items();
    auto matches = [&rows](auto predicate) {
        const auto found = std::find_if(rows.begin(), rows.end(), predicate);
        return found == rows.end() ? std::optional<int>() : static_cast<int>(found - rows.begin());
    };
    std::optional<int> row;
    if (place.data) row = matches([&](const MenuItemPtr& item) { return item->data == place.data; });
    if (!row && place.label) row = matches([&](const MenuItemPtr& item) { return item->label == *place.label; });
    menu->setIndex(row.value_or(place.index));
}

void Navigator::back() {
    if (stack.empty()) {
        go(Screen::main, false);
        announce(Wording::menu, true);
        return;
    }
    const HistoryStep step = stack.back();
    stack.pop_back();
    region = step.region;
    state = step.state;
    screen = step.screen;
    install(build(screen));
    restorePlace(step.place);
    shownText.clear();
    answerMarks.clear();
    sound("back");
    if (const auto current = attached()) current->screenDidChange();
    announce(Wording::menu, true);
}

void Navigator::clearToMain() {
    stack.clear();
    region.reset();
    state.reset();
    go(Screen::main, false);
}

void Navigator::resetToMain() {
    clearToMain();
    announce(Wording::menu, true);
}

void Navigator::unwind(std::initializer_list<Screen> screens) {
    while (!stack.empty() && std::find(screens.begin(), screens.end(), stack.back().screen) != screens.end()) {
        stack.pop_back();
    }
}

void Navigator::openFromMain(Screen target) {
    if (pending) flushPending();
    if (screen == target && stack.size() < 2) {
        announce(Wording::menu, false);
        return;
    }
    if (screen == Screen::question && quiz) {
        sound("open");
        go(Screen::leaveQuiz, true);
        announce(Wording::menu, true);
        return;
    }
    clearToMain();
    if (const auto row = mainRowFor(target)) menu->setIndex(*row);
    if (target != Screen::main) {
        sound("open");
        go(target, true);
    }
    announce(Wording::menu, true);
}

void Navigator::start() {
    go(Screen::main, false);
    lastSpoken = menu->announceMenu();
    if (const auto current = attached())
        current->speak(Line{.text = lastSpoken, .channel = Line::Channel::nav, .voiceOverReadsIt = true});
}

void Navigator::sayKeys() { tell(KeyHelp::text(words)); }
void Navigator::sayNavigation() { tell(std::string(Say::navigation)); }
void Navigator::sayAbout() { tell(Say::about()); }

// ---- Keys ----

void Navigator::takePending() {
    auto step = std::move(pending);
    pending = nullptr;
    if (const auto current = attached()) current->cancelAfterSpeech();
    step();
}

bool Navigator::flushPending() {
    if (!pending) return false;
    takePending();
    return true;
}

void Navigator::handle(const Key& key) {
    if (flushPending()) return;
    using Kind = Key::Kind;
    switch (key.kind) {
        case Kind::up: moveBy(-1); break;
        case Kind::down: moveBy(1); break;
        case Kind::pageUp: moveBy(-10, true); break;
        case Kind::pageDown: moveBy(10, true); break;
        case Kind::home: menu->toFirst() ? cursorMoved() : edge("Top"); break;
        case Kind::end: menu->toLast() ? cursorMoved() : edge("Bottom"); break;
        case Kind::left:
        case Kind::right: {
            const MenuItem* row = menu->current();
            if (row != nullptr && row->adjust) {
                const auto adjust = row->adjust;
                adjust(key.kind == Kind::left ? -1 : 1);
            } else {
                sound("edge");
                say("Nothing to change here.");
            }
            break;
        }
        case Kind::enter: activate(); break;
        case Kind::escape: escape(); break;
        case Kind::backspace:
            if (menu->backspace()) {
                sound("move");
                if (const auto current = attached()) current->rowsDidChange();
                announce(Wording::filter, true);
            } else if (screen == Screen::question) {
                sound("edge");
                say("Nothing to delete.");
            } else {
                back();
            }
            break;
        case Kind::character:
            if (!Menu::isFilterCharacter(key.character)) break;
            menu->typeChar(key.character);
            if (const auto current = attached()) current->rowsDidChange();
            announce(Wording::filter, true);
            break;
    }
}

void Navigator::cursorMoved() {
    sound("move");
    const auto current = attached();
    if (current) current->cursorDidMove();
    lastSpoken = menu->announceItem();
    if (current) current->speak(Line{.text = lastSpoken, .channel = Line::Channel::nav, .voiceOverReadsIt = true});
}

void Navigator::edge(const std::string& word) {
    sound("edge");
    lastSpoken = word + ". " + menu->announceItem();
    if (const auto current = attached()) current->speak(Line{.text = lastSpoken, .channel = Line::Channel::nav});
}

void Navigator::moveBy(int step, bool clamp) {
    const int requested = step;
    const int rows = static_cast<int>(menu->items().size());
    const int index = menu->index();
    if (clamp && rows > 0) step = std::max(-index, std::min(rows - index - 1, step));
    if (step != 0 && menu->move(step)) {
        cursorMoved();
    } else if (step < 0 || (clamp && index == 0 && requested < 0)) {
        edge("Top");
    } else {
        edge("Bottom");
    }
}

void Navigator::activate() {
    if (flushPending()) return;
    const MenuItem* row = menu->current();
    if (row != nullptr && row->action) {
        sound("select");
        const auto action = row->action;  // the action may replace the menu that owns the row
        action();
        return;
    }
    if (row != nullptr && row->adjust) {
        const auto adjust = row->adjust;
        adjust(1);
        return;
    }
    sound("edge");
    lastSpoken = menu->announceItem();
    if (const auto current = attached()) current->speak(Line{.text = lastSpoken, .channel = Line::Channel::nav});
}

void Navigator::escape() {
    if (flushPending()) return;
    if (menu->clearFilter()) {
        sound("back");
        if (const auto current = attached()) current->rowsDidChange();
        announce(Wording::filter, true);
    } else if ((screen == Screen::question && quiz) || screen == Screen::main) {
        sound("open");
        go(screen == Screen::main ? Screen::quit : Screen::leaveQuiz, true);
        announce(Wording::menu, true);
    } else {
        back();
    }
}

void Navigator::click(int row) {
    if (flushPending()) return;
    if (row < 0 || row >= static_cast<int>(menu->items().size())) return;
    menu->setIndex(row);
    if (const auto current = attached()) current->cursorDidMove();
    activate();
}

void Navigator::selectionMoved(int row) {
    if (row >= 0 && row < static_cast<int>(menu->items().size()) && row != menu->index()) menu->setIndex(row);
}

void Navigator::repeatLast() {
    if (lastSpoken.empty()) return;
    if (const auto current = attached()) current->speak(Line{.text = lastSpoken, .channel = Line::Channel::answer});
}

void Navigator::sayWhereYouAre() { announce(Wording::menu, false); }

}  // namespace vantora
