#include "base/Paths.h"
#include "nav/Navigator.h"
#include "speech/Speaker.h"
#include "window/CardTextView.h"
#include "window/ListTable.h"
#include "window/MainWindow.h"
#include "window/WindowTexts.h"

#include <QDesktopServices>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>

namespace vantora {

void MainWindow::perform(Command command) {
    switch (command) {
        case Command::help: navigator.openHelp(); break;
        case Command::keysHelp: navigator.sayKeys(); break;
        case Command::navigationHelp: navigator.sayNavigation(); break;
        case Command::about: navigator.sayAbout(); break;
        case Command::checkUpdates: checkForUpdates(); break;
        case Command::supportFolder: openSupportFolder(); break;
        case Command::back: navigator.escape(); break;
        case Command::mainMenu: navigator.openFromMain(Screen::main); break;
        case Command::browse: navigator.openFromMain(Screen::regions); break;
        case Command::allStates: navigator.openFromMain(Screen::allStates); break;
        case Command::quiz: navigator.openFromMain(Screen::quizMenu); break;
        case Command::compare: navigator.openFromMain(Screen::compareFirst); break;
        case Command::randomFact: navigator.randomFact(); break;
        case Command::settings: navigator.openSettings(); break;
        case Command::findFilter: findFilter(); break;
        case Command::readCard: readCard(); break;
        case Command::musicDown: navigator.adjustMusic(-1); break;
        case Command::musicUp: navigator.adjustMusic(+1); break;
        case Command::soundDown: navigator.adjustSound(-1); break;
        case Command::soundUp: navigator.adjustSound(+1); break;
        case Command::menuSounds: navigator.toggleMenuSounds(); break;
        case Command::switchVoice: navigator.adjustVoice(+1); break;
        case Command::repeatLast: navigator.repeatLast(); break;
        case Command::stopSpeech: speaker.stop(); break;
        case Command::biggerText: navigator.adjustTextSize(+1); break;
        case Command::smallerText: navigator.adjustTextSize(-1); break;
        case Command::normalText: navigator.resetTextSize(); break;
        case Command::highContrast: navigator.toggleHighContrast(); break;
    }
}

void MainWindow::findFilter() {
    focusList();
    const Menu& menu = *navigator.menu;
    const std::string text = menu.filterText().empty()
                                 ? std::string(WindowTexts::typeToNarrow) + menu.announceItem()
                                 : std::string(WindowTexts::filterPrefix) + menu.spelledFilter() + ". " + menu.announceItem();
    speak(Line{.text = text, .channel = Line::Channel::event});
}

void MainWindow::readCard() {
    if (focusWidget() == cardView) {
        focusList();
        speak(
            Line{.text = std::string(WindowTexts::backToList) + navigator.menu->announceItem(), .channel = Line::Channel::help});
        return;
    }
    if (navigator.shownText.empty()) {
        speak(Line{.text = std::string(WindowTexts::nothingOnCard), .channel = Line::Channel::event});
        return;
    }
    cardView->setFocus(Qt::OtherFocusReason);
    cardView->moveCursor(QTextCursor::Start);
    cardView->verticalScrollBar()->setValue(0);
    if (!speaker.voiceOverMode()) speak(Line{.text = navigator.shownText, .channel = Line::Channel::event});
}

void MainWindow::openSupportFolder() {
    Paths::ensureDataDir();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(Paths::dataDir())));
}

}  // namespace vantora
