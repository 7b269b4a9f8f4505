#pragma once

#include "nav/NavigatorHost.h"

#include <functional>
#include <string>
#include <vector>

namespace vantora {

// The navigator's host during the self-test: it keeps what would have been
// spoken and played, says yes to nothing, and finishes a wait for speech
// only when asked, as the speech service would.
class SelfTestHost final : public NavigatorHost {
public:
    void speak(const Line& line) override { spoken.push_back(line.text); }
    void play(const std::string& sound) override { played.push_back(sound); }
    void screenDidChange() override {}
    void cursorDidMove() override {}
    void rowsDidChange() override {}
    void rowsRelabelled() override {}
    void cardDidChange() override {}
    void appearanceDidChange() override {}
    void volumesDidChange() override {}
    void afterSpeech(const std::string& text, double minimum, std::function<void()> completion) override;
    void cancelAfterSpeech() override { waiting = nullptr; }
    void checkForUpdates() override {}
    void quitApp() override { quitAsked = true; }
    bool voiceOverMode() const override { return false; }
    std::vector<std::string> availableVoices() const override { return {"system"}; }
    std::string currentVoice() const override { return "system"; }
    void setVoice(const std::string&) override {}

    // Runs the completion of the last wait for speech, if any.
    bool finishSpeech();

    std::vector<std::string> spoken;
    std::vector<std::string> played;
    bool quitAsked = false;

private:
    std::function<void()> waiting;
};

}  // namespace vantora
