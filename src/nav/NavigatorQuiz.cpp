#include "nav/Navigator.h"

#include "nav/QuizPause.h"
#include "data/StateData.h"
#include "wording/SayEntries.h"

#include <algorithm>

namespace vantora {
namespace {

const char* const rightMark = "  (your answer, correct)";
const char* const chosenMark = "  (your answer)";
const char* const answerMark = "  (correct answer)";

std::string questionHeading(int number, int total) {
    return "Question " + std::to_string(number) + " of " + std::to_string(total) + ". ";
}

}  // namespace

std::string Navigator::capitalQuestion(const Entry& entry) { return "What is the capital of " + entry.name + "?"; }
std::string Navigator::nicknameQuestion(const Entry& entry) { return "Which state is known as " + entry.nickname + "?"; }
std::string Navigator::regionQuestion(const Entry& entry) { return "Which region is " + Say::the(entry, false) + " in?"; }

std::vector<std::string> Navigator::choices(const std::string& answer, const std::vector<std::string>& pool,
                                            RandomSource& random) {
    std::vector<std::string> wrong;
    for (const auto& text : pool) {
        if (text != answer && std::find(wrong.begin(), wrong.end(), text) == wrong.end()) wrong.push_back(text);
    }
    random.shuffle(wrong);
    std::vector<std::string> picked{answer};
    for (std::size_t i = 0; i < wrong.size() && i < 3; ++i) picked.push_back(wrong[i]);
    random.shuffle(picked);
    return picked;
}

int Navigator::quizLength() const {
    return static_cast<int>(std::clamp<std::int64_t>(data.file().quizLength, 0, 1'000'000));
}

std::vector<Question> Navigator::quizFrom(
    std::vector<Entry> entries, const std::function<std::string(const Entry&)>& ask,
    const std::function<std::string(const Entry&)>& rightAnswer,
    const std::function<std::vector<std::string>(const std::vector<Entry>&)>& pool) {
    random->shuffle(entries);
    const std::vector<std::string> choicePool = pool(entries);
    const std::size_t count = std::min(entries.size(), static_cast<std::size_t>(quizLength()));
    std::vector<Question> questions;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string right = rightAnswer(entries[i]);
        questions.push_back({ask(entries[i]), right, choices(right, choicePool, *random)});
    }
    return questions;
}

std::vector<Question> Navigator::capitalQuiz() {
    return quizFrom(data.states(), capitalQuestion, [](const Entry& e) { return e.capital; },
                    [](const std::vector<Entry>& entries) {
                        std::vector<std::string> capitals;
                        for (const auto& e : entries) capitals.push_back(e.capital);
                        return capitals;
                    });
}

std::vector<Question> Navigator::nicknameQuiz() {
    std::vector<Entry> named = data.states();
    std::erase_if(named, [](const Entry& e) { return e.nickname.empty(); });
    return quizFrom(std::move(named), nicknameQuestion, [](const Entry& e) { return e.name; },
                    [](const std::vector<Entry>& entries) {
                        std::vector<std::string> names;
                        for (const auto& e : entries) names.push_back(e.name);
                        return names;
                    });
}

std::vector<Question> Navigator::regionQuiz() {
    const std::vector<std::string> regions = data.file().mainlandRegions;
    return quizFrom(data.quizzableByRegion(), regionQuestion, [](const Entry& e) { return e.region; },
                    [regions](const std::vector<Entry>&) { return regions; });
}

void Navigator::beginQuiz(std::vector<Question> questions) {
    if (questions.empty()) {
        sound("edge");
        say("There are no questions for this quiz.");
        return;
    }
    quiz = Quiz{std::move(questions), 0, 0};
    sound("open");
    go(Screen::question, true);
    announce(Wording::menu, true);
}

MenuItemPtr Navigator::quizRow(std::string label, std::vector<Question> (Navigator::*generator)()) {
    return MenuItem::make({.label = std::move(label), .action = [this, generator] { beginQuiz((this->*generator)()); }});
}

std::shared_ptr<Menu> Navigator::quizMenu() {
    return std::make_shared<Menu>("Quiz", std::vector<MenuItemPtr>{
                                              quizRow("Capital cities", &Navigator::capitalQuiz),
                                              quizRow("State nicknames", &Navigator::nicknameQuiz),
                                              quizRow("Which region", &Navigator::regionQuiz),
                                          });
}

std::shared_ptr<Menu> Navigator::questionMenu() {
    if (!quiz || quiz->i < 0 || quiz->i >= quiz->total()) return std::make_shared<Menu>("Quiz", std::vector<MenuItemPtr>{});
    const Question& current = quiz->questions[quiz->i];
    std::vector<MenuItemPtr> rows;
    for (const auto& choice : current.options) {
        rows.push_back(MenuItem::make({.label = choice, .data = choice, .action = [this, choice] { answer(choice); }}));
    }
    return std::make_shared<Menu>(questionHeading(quiz->i + 1, quiz->total()) + current.q, std::move(rows));
}

void Navigator::answer(const std::string& choice) {
    if (pending || !quiz || quiz->i < 0 || quiz->i >= quiz->total()) return;
    const Question current = quiz->questions[quiz->i];
    std::string verdict;
    if (choice == current.a) {
        answerMarks = {{choice, rightMark}};
        sound("correct");
        ++quiz->score;
        verdict = "Correct.";
    } else {
        answerMarks = {{choice, chosenMark}, {current.a, answerMark}};
        sound("wrong");
        verdict = "No. The answer is " + current.a + ".";
    }
    const auto current_host = attached();
    if (current_host) current_host->rowsRelabelled();
    shownText = verdict;
    if (current_host) current_host->cardDidChange();
    lastSpoken = verdict;
    const int next = quiz->i + 1;
    const std::string following = next < quiz->total()
                                      ? questionHeading(next + 1, quiz->total()) + quiz->questions[next].q
                                      : Say::results(quiz->score, quiz->total());
    const std::string joined = verdict + " " + following;
    if (current_host) current_host->speak(Line{.text = verdict, .vo = joined, .channel = Line::Channel::event});
    pending = [this] { moveOn(); };
    if (!current_host) return;
    current_host->afterSpeech(current_host->voiceOverMode() ? joined : verdict, C::answerPause, lifetime.guard([this] {
        if (pending) takePending();
    }));
}

void Navigator::moveOn() {
    if (!quiz) return;
    ++quiz->i;
    const auto current = attached();
    if (quiz->i < quiz->total()) {
        go(Screen::question, false);
        lastSpoken = menu->announceMenu();
        if (current)
            current->speak(
                Line{.text = lastSpoken, .channel = Line::Channel::nav, .interrupt = false, .voiceOverReadsIt = true});
        return;
    }
    go(Screen::results, false);
    const std::string result = Say::results(quiz->score, quiz->total());
    shownText = result;
    if (current) current->cardDidChange();
    lastSpoken = result + " " + menu->announceItem();
    if (current)
        current->speak(
            Line{.text = lastSpoken, .channel = Line::Channel::event, .interrupt = false, .voiceOverReadsIt = true});
}

std::shared_ptr<Menu> Navigator::leaveQuizMenu() {
    const int score = quiz ? quiz->score : 0;
    const int asked = quiz ? quiz->i : 0;
    return std::make_shared<Menu>(
        "Leave the quiz? You have " + std::to_string(score) + " of " + std::to_string(asked) + " so far",
        std::vector<MenuItemPtr>{
            MenuItem::make({.label = "No, keep going", .action = [this] { back(); }}),
            MenuItem::make({.label = "Yes, leave the quiz",
                            .action =
                                [this] {
                                    unwind({Screen::question});
                                    quiz.reset();
                                    back();
                                }}),
        });
}

std::shared_ptr<Menu> Navigator::resultsMenu() {
    return std::make_shared<Menu>(
        "Quiz results", std::vector<MenuItemPtr>{
                            MenuItem::make({.label = "Another quiz",
                                            .action =
                                                [this] {
                                                    sound("open");
                                                    unwind({Screen::quizMenu});
                                                    go(Screen::quizMenu, false);
                                                    announce(Wording::menu, true);
                                                }}),
                            MenuItem::make({.label = "Back to main menu", .action = [this] { resetToMain(); }}),
                        });
}

}  // namespace vantora
