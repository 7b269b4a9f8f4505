#pragma once

#include "nav/NavigatorHost.h"

namespace vantora {

class MainWindow;

// The navigator's host object: forwards every call to the window. The window
// owns it and detaches it in its destructor, so the navigator, which holds it
// weakly, never reaches a window that is gone.
class WindowHost final : public NavigatorHost {
public:
    explicit WindowHost(MainWindow& window) : window(&window) {}

    void detach() { window = nullptr; }

    void speak(const Line& line) override;
    void play(const std::string& sound) override;
    void screenDidChange() override;
    void cursorDidMove() override;
    void rowsDidChange() override;
    void rowsRelabelled() override;
    void cardDidChange() override;
    void appearanceDidChange() override;
    void volumesDidChange() override;
    void afterSpeech(const std::string& text, double minimum, std::function<void()> completion) override;
    void cancelAfterSpeech() override;
    void checkForUpdates() override;
    void quitApp() override;
    bool voiceOverMode() const override;
    std::vector<std::string> availableVoices() const override;
    std::string currentVoice() const override;
    void setVoice(const std::string& mode) override;

private:
    MainWindow* window;
};

}  // namespace vantora
