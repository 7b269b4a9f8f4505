#include "support/FakeSynthesizer.h"

namespace vantora::testing {

UtteranceId FakeSynthesizer::speak(const std::string& text, float rate, float pitch) {
    Utterance utterance{nextId++, text, rate, pitch};
    handedOver.push_back(utterance);
    queue.push_back(utterance);
    return utterance.id;
}

void FakeSynthesizer::stopImmediately() {
    ++stops;
    for (const Utterance& utterance : queue) {
        cancelled.push_back(utterance.text);
        report(onCancelled, utterance.id);
    }
    queue.clear();
}

void FakeSynthesizer::finishCurrent() {
    if (queue.empty()) return;
    finished.push_back(queue.front().text);
    report(onFinished, queue.front().id);
    queue.pop_front();
}

void FakeSynthesizer::failAll() {
    for (const Utterance& utterance : queue) {
        failed.push_back(utterance.text);
        report(onFailed, utterance.id);
        report(onCancelled, utterance.id);
    }
    queue.clear();
    answer(false);
}

void FakeSynthesizer::answer(bool answers) {
    scheduler.post([this, answers] {
        if (onAnswering) onAnswering(answers);
    });
}

void FakeSynthesizer::report(std::function<void(UtteranceId)>& callback, UtteranceId id) {
    scheduler.post([this, &callback, id] {
        if (callback) callback(id);
    });
}

}  // namespace vantora::testing
