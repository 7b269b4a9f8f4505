#pragma once

#include "base/Words.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "sound/Sounds.h"
#include "speech/Speaker.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeScreenReader.h"
#include "support/FakeSoundDecoder.h"
#include "support/FakeSynthesizer.h"
#include "support/qt/AccessibleApplication.h"
#include "support/ManualScheduler.h"
#include "support/ScratchFolder.h"
#include "window/MainWindow.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantora::testing {

// The Qt application of a window test program (made once, on first use).
void ensureApplication();
// Lets posted events and deferred calls run.
void settle();

// The real main window over the shipped entries, with fake speech and sound
// below it, shown on the test's display at the default size.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    void type(const std::string& text);
    void press(Key::Kind kind);
    // What the system voice was last handed, or "" when nothing.
    std::string lastSpoken() const;
    std::size_t spokenCount() const { return synth.handedOver.size(); }
    // An image of the window's content as painted now.
    QImage picture() const;
    // The colour of a pixel of the picture at a point of a widget.
    QColor colourAt(const QImage& image, const QWidget& widget, QPoint point) const;
    void openTexas();

    ScratchFolder scratch;
    // The window's own texts are the same in both profiles; the keys help
    // and voices are checked in the Mac words, the profile whose texts the
    // other exact tests hold.
    const Words& words = Words::of(Words::Profile::mac);
    ManualScheduler scheduler;
    FakeSynthesizer synth{scheduler};
    FakeScreenReader reader;
    FakeSoundDecoder decoder;
    FakeAudioOutput output;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Speaker> speaker;
    std::unique_ptr<Sounds> sounds;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<MainWindow> window;
    int quitRequests = 0;
};

}  // namespace vantora::testing
