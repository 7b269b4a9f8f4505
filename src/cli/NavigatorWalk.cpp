#include "cli/NavigatorWalk.h"

#include "base/Words.h"
#include "cli/SelfTestHost.h"
#include "data/StateData.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "sound/Sounds.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vantora {
namespace {

class Walk {
public:
    Walk(const StateData& data, const std::string& settingsPath)
        : settings(settingsPath, false), navigator(data, settings, Words::current()) {
        navigator.setHost(host);
    }

    // Runs one step and checks where it led; false after the first failure.
    bool step(const std::string& what, Screen expected, const std::function<void()>& action) {
        if (problem) return false;
        const std::size_t heard = host->spoken.size();
        action();
        if (problem) return false;
        if (navigator.screen != expected) {
            problem = what + " led to \"" + navigator.menu->title + "\" instead";
        } else if (host->spoken.size() == heard) {
            problem = what + " said nothing";
        } else if (navigator.menu->items().empty()) {
            problem = what + " showed an empty list, \"" + navigator.menu->title + "\"";
        }
        reached.insert(navigator.screen);
        return !problem;
    }

    void choose(const std::string& label) {
        const auto& rows = navigator.menu->items();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row]->label == label) return navigator.click(static_cast<int>(row));
        }
        problem = "the list \"" + navigator.menu->title + "\" has no row \"" + label + "\"";
    }

    void fromMain(const std::string& label) {
        navigator.resetToMain();
        choose(label);
    }

    // Answers every question with its first choice, as the answers are heard.
    void answerAll() {
        for (int asked = 0; navigator.screen == Screen::question && asked < 1000; ++asked) {
            navigator.click(0);
            host->finishSpeech();
        }
    }

    std::shared_ptr<SelfTestHost> host = std::make_shared<SelfTestHost>();
    Settings settings;
    Navigator navigator;
    std::set<Screen> reached;
    std::optional<std::string> problem;
};

}  // namespace

std::optional<std::string> walkEveryScreen(const StateData& data, const std::string& settingsPath) {
    Walk walk(data, settingsPath);
    Navigator& nav = walk.navigator;
    const auto click = [&nav](int row) { return [&nav, row] { nav.click(row); }; };
    const auto choose = [&walk](const char* label) { return [&walk, label] { walk.choose(label); }; };
    const auto fromMain = [&walk](const char* label) { return [&walk, label] { walk.fromMain(label); }; };
    const auto escape = [&nav] { nav.escape(); };
    const bool walked =
        walk.step("starting", Screen::main, [&nav] { nav.start(); }) &&
        walk.step("Browse by region", Screen::regions, choose("Browse by region")) &&
        walk.step("the first region", Screen::regionStates, click(0)) &&
        walk.step("the region's first entry", Screen::state, click(0)) &&
        walk.step("Major cities", Screen::cities, choose("Major cities")) &&
        walk.step("Escape from the cities", Screen::state, escape) &&
        walk.step("Interesting facts", Screen::facts, choose("Interesting facts")) &&
        walk.step("All states and territories", Screen::allStates, fromMain("All states and territories")) &&
        walk.step("Quiz", Screen::quizMenu, fromMain("Quiz")) &&
        walk.step("Capital cities", Screen::question, choose("Capital cities")) &&
        walk.step("Escape from a question", Screen::leaveQuiz, escape) &&
        walk.step("No, keep going", Screen::question, choose("No, keep going")) &&
        walk.step("answering every question", Screen::results, [&walk] { walk.answerAll(); }) &&
        walk.step("Compare two states", Screen::compareFirst, fromMain("Compare two states")) &&
        walk.step("the first of two", Screen::compareSecond, click(0)) &&
        walk.step("the second of two", Screen::compareResults, click(0)) &&
        walk.step("Settings", Screen::settings, fromMain("Settings")) &&
        walk.step("Help and about", Screen::help, fromMain("Help and about")) &&
        walk.step("Quit", Screen::quit, fromMain("Quit"));
    if (!walked) return walk.problem;
    const std::size_t screens = static_cast<std::size_t>(Screen::quit) + 1;
    for (const auto& played : walk.host->played) {
        if (std::ranges::none_of(Sounds::effects, [&](const auto& effect) { return effect.name == played; })) {
            return "the navigator plays \"" + played + "\", which is not one of the program's sounds";
        }
    }
    if (walk.reached.size() != screens) {
        return std::to_string(screens - walk.reached.size()) + " of the " + std::to_string(screens) +
               " screens were never reached";
    }
    return std::nullopt;
}

}  // namespace vantora
