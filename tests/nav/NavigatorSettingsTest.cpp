#include "NavigatorFixture.h"

namespace vantora::testing {
namespace {

using K = Key::Kind;
using Transcript = std::vector<std::string>;

class SettingsScreenTest : public NavigatorTest {
protected:
    void openSettings() {
        navigator.openSettings();
        opened = taken();
    }
    Transcript opened;
};

TEST_F(SettingsScreenTest, OpeningSaysTheVoiceRowWithItsHintOnce) {
    openSettings();
    EXPECT_EQ(opened.back(),
              "nav int reload | Settings. Changes save as you make them. Voice, Mac voice. Left and right to change. 1 of 9.");
    const auto rows = labels();
    EXPECT_EQ(rows, (std::vector<std::string>{"Voice: Mac voice", "Speech rate: Normal", "Speech pitch: Normal",
                                              "Spoken feedback: Everything", "Music volume: 35%", "Sound volume: 70%",
                                              "Menu sounds: on", "High contrast: off", "Text size: Medium"}));
    EXPECT_EQ(navigator.breadcrumb(), "Main > Settings");
    EXPECT_TRUE(navigator.panelRows().empty());
}

TEST_F(SettingsScreenTest, MusicVolumeThroughAFilterAndUpToItsLimit) {
    openSettings();
    EXPECT_EQ(type("mu").back(), "nav int reload | M U. Music volume, 35 percent. 1 of 1.");
    EXPECT_EQ(press({K::right}), (Transcript{"call volumesDidChange", "call rowsRelabelled", "event int | 45 percent"}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Music volume: 45%"}));
    EXPECT_EQ(navigator.menu->filterText(), "mu");
    EXPECT_EQ(press({K::escape}),
              (Transcript{"play back", "call rowsDidChange", "nav int reload | Filter cleared. Music volume, 45 percent. 5 of 9."}));
    for (int i = 0; i < 9; ++i) navigator.handle(Key::of(K::right));
    taken();
    EXPECT_EQ(press({K::right}), (Transcript{"play edge", "event int | Music volume is already at 100 percent."}));
    EXPECT_EQ(settings.musicVolume, 1.0);

    // A command changing another setting names it.
    navigator.adjustSound(-1);
    EXPECT_EQ(taken(), (Transcript{"call volumesDidChange", "play move", "call rowsRelabelled",
                                   "event int | Sound volume, 60 percent"}));
    EXPECT_EQ(press({K::down, K::up}),
              (Transcript{"play move", "call cursorDidMove", "nav int vo | Sound volume, 60 percent. 6 of 9.", "play move",
                          "call cursorDidMove", "nav int vo | Music volume, 100 percent. 5 of 9."}));

    ASSERT_TRUE(settings.flush());
    Settings reloaded(settings.path, true);
    EXPECT_EQ(reloaded.musicVolume, 1.0);
    EXPECT_EQ(reloaded.soundVolume, 0.6);
}

TEST_F(SettingsScreenTest, TextSizeStopsAtSmall) {
    openSettings();
    navigator.handle(Key::of(K::end));
    taken();
    EXPECT_EQ(press({K::left}), (Transcript{"call appearanceDidChange", "call rowsRelabelled", "event int | Small"}));
    EXPECT_EQ(press({K::left}), (Transcript{"play edge", "event int | Small is the smallest."}));
    navigator.resetTextSize();
    EXPECT_EQ(taken(), (Transcript{"call appearanceDidChange", "call rowsRelabelled", "event int | Medium"}));
    navigator.resetTextSize();
    EXPECT_EQ(taken(), (Transcript{"play edge", "event int | Text size is already Medium."}));
}

TEST_F(SettingsScreenTest, ReturnStepsValueRowsAndFlipsSwitches) {
    openSettings();
    cursorTo("Spoken feedback: Everything");
    EXPECT_EQ(press({K::enter}),
              (Transcript{"call rowsRelabelled", "answer int | Spoken feedback: Only what I cannot hear or read for myself."}));
    EXPECT_EQ(settings.speechLevel, "essential");
    EXPECT_EQ(navigator.menu->current()->label, "Spoken feedback: Only what I cannot hear or read");
    cursorTo("Menu sounds: on");
    EXPECT_EQ(press({K::enter}), (Transcript{"play select", "call rowsRelabelled", "event int | off"}));
    EXPECT_FALSE(settings.menuSounds);
    EXPECT_EQ(press({K::left}), (Transcript{"call rowsRelabelled", "event int | on"}));
}

TEST_F(SettingsScreenTest, CommandsOffTheSettingsScreenConfirmBriefly) {
    navigator.start();
    taken();
    const struct {
        std::function<void()> command;
        Transcript expected;
    } cases[] = {
        {[&] { navigator.adjustMusic(1); }, {"call volumesDidChange", "event int | Music 45 percent"}},
        {[&] { navigator.adjustSound(-1); }, {"call volumesDidChange", "play move", "event int | Sound 60 percent"}},
        {[&] { navigator.adjustTextSize(1); }, {"call appearanceDidChange", "event int | Text size, Large"}},
        {[&] { navigator.toggleMenuSounds(); }, {"event int | Menu sounds, off"}},
        {[&] { navigator.toggleHighContrast(); }, {"call appearanceDidChange", "event int | High contrast, on"}},
        {[&] { navigator.adjustRate(1); }, {}},
        {[&] { navigator.setLevel("none"); }, {"answer int | Spoken feedback: Nothing: let my screen reader do all of it."}},
        {[&] { navigator.setLevel("loud"); }, {}},
        {[&] { navigator.adjustVoice(1); }, {"answer int | Only the Mac voice is available."}},
    };
    for (const auto& c : cases) {
        c.command();
        EXPECT_EQ(taken(), c.expected);
    }
    EXPECT_EQ(settings.speechRate, 6);
    EXPECT_EQ(navigator.screen, Screen::main);
}

TEST_F(SettingsScreenTest, VoicesUnderTheScreenReader) {
    openSettings();
    host->voiceOver = true;
    host->voices = {"screen_reader", "system"};
    host->voice = "screen_reader";
    navigator.voicesChanged();
    EXPECT_EQ(taken(), (Transcript{"call rowsDidChange"}));
    EXPECT_EQ(labels().front(), "Voice: VoiceOver");
    for (const auto& label : labels()) EXPECT_FALSE(label.starts_with("Speech rate")) << label;

    navigator.handle(Key::of(K::home));
    taken();
    const Transcript said = press({K::enter});
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[1], "call setVoice system");
    EXPECT_EQ(said[2], "call rowsDidChange");
    EXPECT_EQ(said[3], "answer int reload | " + Navigator::voiceDescription("system", navigator.words));
    EXPECT_TRUE(said[3].starts_with("answer int reload | Mac voice. "));
    EXPECT_EQ(settings.speechMode, "system");
    EXPECT_EQ(labels()[1], "Speech rate: Normal");
}

TEST_F(SettingsScreenTest, LinuxWordsNameTheSystemVoiceAndOrca) {
    Navigator pc(shippedData(), settings, Words::of(Words::Profile::linuxDesktop));
    pc.setHost(host);
    pc.openSettings();
    EXPECT_EQ(taken().back(),
              "nav int reload | Settings. Changes save as you make them. Voice, system voice. Left and right to change. "
              "1 of 9.");
    EXPECT_EQ(pc.menu->items().front()->label, "Voice: system voice");
    pc.adjustVoice(1);
    EXPECT_EQ(taken(), (Transcript{"answer int | Only the system voice is available."}));
    host->voices = {"screen_reader"};
    pc.adjustVoice(1);
    EXPECT_EQ(taken(), (Transcript{"answer int | Only Orca is available."}));

    host->voices = {"screen_reader", "system"};
    pc.adjustVoice(1);
    EXPECT_EQ(taken().back(), "answer int reload | Orca. Speaks through Orca, in the voice you already know. Orca reads "
                              "the lists, and the app adds only what Orca cannot know.");
    pc.adjustVoice(1);
    EXPECT_EQ(taken().back(), "answer int reload | System voice. The built in system voice reads everything. Choose "
                              "this if you do not use Orca.");
}

TEST_F(SettingsScreenTest, HintsAreNeverSpokenUnderTheScreenReaderOrBelowAll) {
    host->voiceOver = true;
    openSettings();
    EXPECT_EQ(opened.back(), "nav int reload | Settings. Changes save as you make them. Voice, Mac voice. 1 of 7.");
}

TEST_F(SettingsScreenTest, ContrastFollowsTheSystemUntilChosen) {
    navigator.systemIncreaseContrast = true;
    EXPECT_TRUE(navigator.effectiveHighContrast());
    navigator.toggleHighContrast();
    EXPECT_FALSE(navigator.effectiveHighContrast());
    EXPECT_TRUE(settings.highContrastChosen);
    EXPECT_EQ(lastText(), "High contrast, off");
}

TEST(SettingsWording, PercentRoundsHalvesAwayFromZero) {
    EXPECT_EQ(Navigator::percent(0.57), "57%");
    EXPECT_EQ(Navigator::percent(0), "0%");
    const Words& mac = Words::of(Words::Profile::mac);
    EXPECT_EQ(Navigator::voiceLabel("screen_reader", mac), "VoiceOver");
    EXPECT_EQ(Navigator::voiceLabel("anything", mac), "Mac voice");
}

}  // namespace
}  // namespace vantora::testing
