#include "window/WindowHost.h"

#include "window/MainWindow.h"

namespace vantora {

void WindowHost::speak(const Line& line) {
    if (window) window->speak(line);
}
void WindowHost::play(const std::string& sound) {
    if (window) window->play(sound);
}
void WindowHost::screenDidChange() {
    if (window) window->screenDidChange();
}
void WindowHost::cursorDidMove() {
    if (window) window->cursorDidMove();
}
void WindowHost::rowsDidChange() {
    if (window) window->rowsDidChange();
}
void WindowHost::rowsRelabelled() {
    if (window) window->rowsRelabelled();
}
void WindowHost::cardDidChange() {
    if (window) window->refreshTexts();
}
void WindowHost::appearanceDidChange() {
    if (window) window->applyTheme();
}
void WindowHost::volumesDidChange() {
    if (window) window->volumesDidChange();
}
void WindowHost::afterSpeech(const std::string& text, double minimum, std::function<void()> completion) {
    if (window) window->afterSpeech(text, minimum, std::move(completion));
}
void WindowHost::cancelAfterSpeech() {
    if (window) window->cancelAfterSpeech();
}
void WindowHost::checkForUpdates() {
    if (window) window->checkForUpdates();
}
void WindowHost::quitApp() {
    if (window) window->quitApp();
}
bool WindowHost::voiceOverMode() const { return window && window->voiceOverMode(); }
std::vector<std::string> WindowHost::availableVoices() const {
    return window ? window->availableVoices() : std::vector<std::string>{};
}
std::string WindowHost::currentVoice() const { return window ? window->currentVoice() : std::string(); }
void WindowHost::setVoice(const std::string& mode) {
    if (window) window->setVoice(mode);
}

}  // namespace vantora
