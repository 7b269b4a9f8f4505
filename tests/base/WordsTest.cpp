#include "base/Words.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace vantora {
namespace {

using Profile = Words::Profile;
using Mod = Words::Modifier;

TEST(Words, EnvironmentChoosesAProfileByItsExactName) {
    struct Case {
        const char* value;
        Profile profile;
        bool warned;
    };
    const Case cases[] = {
        {nullptr, Profile::linuxDesktop, false},
        {"mac", Profile::mac, false},
        {"linux", Profile::linuxDesktop, false},
        {"Mac", Profile::linuxDesktop, true},
        {"mac ", Profile::linuxDesktop, true},
        {"", Profile::linuxDesktop, true},
        {"windows", Profile::linuxDesktop, true},
    };
    for (const Case& c : cases) {
        std::ostringstream warnings;
        EXPECT_EQ(Words::fromEnvironment(c.value, warnings), c.profile) << (c.value ? c.value : "unset");
        if (c.warned) {
            EXPECT_EQ(warnings.str(),
                      "Vantora: VANTORA_WORDS is neither mac nor linux, so it is ignored; using linux.\n");
        } else {
            EXPECT_EQ(warnings.str(), "") << (c.value ? c.value : "unset");
        }
    }
}

TEST(Words, TheWarningNeverRepeatsWhatTheEnvironmentHeld) {
    const std::string hostile = std::string(100000, 'x') + "\n\x1B[2J";
    std::ostringstream warnings;
    EXPECT_EQ(Words::fromEnvironment(hostile.c_str(), warnings), Profile::linuxDesktop);
    EXPECT_EQ(warnings.str(), "Vantora: VANTORA_WORDS is neither mac nor linux, so it is ignored; using linux.\n");
}

TEST(Words, CurrentIsTheDefaultUntilAProfileIsChosen) {
    EXPECT_EQ(Words::current().profile, Words::defaultProfile);
    Words::choose(Profile::mac);
    EXPECT_EQ(&Words::current(), &Words::of(Profile::mac));
    Words::choose(Words::defaultProfile);
    EXPECT_EQ(&Words::current(), &Words::of(Profile::linuxDesktop));
}

TEST(Words, EachProfileNamesEveryModifierOnceInItsSpokenOrder) {
    const std::pair<Profile, std::vector<std::string_view>> cases[] = {
        {Profile::mac, {"Control", "Option", "Command", "Shift"}},
        {Profile::linuxDesktop, {"Control", "Alt", "Shift", "Super"}},
    };
    for (const auto& [profile, order] : cases) {
        const Words& words = Words::of(profile);
        std::vector<std::string_view> spoken;
        std::set<Mod> modifiers;
        for (const auto& entry : words.modifierOrder) {
            spoken.push_back(entry.word);
            modifiers.insert(entry.modifier);
        }
        EXPECT_EQ(spoken, order) << words.name;
        EXPECT_EQ(modifiers.size(), 4u) << words.name;
    }
    EXPECT_EQ(Words::of(Profile::linuxDesktop).modifierWord(Mod::command), "Control");
    EXPECT_EQ(Words::of(Profile::linuxDesktop).modifierWord(Mod::control), "Super");
    EXPECT_EQ(Words::of(Profile::mac).modifierWord(Mod::option), "Option");
}

TEST(Words, ProfilesAreFoundByTheirOwnNames) {
    for (const Profile profile : {Profile::mac, Profile::linuxDesktop}) {
        EXPECT_EQ(Words::named(Words::of(profile).name), profile);
    }
    EXPECT_EQ(Words::named("linuxDesktop"), std::nullopt);
}

TEST(Words, TheMacSentencesForPartsStillToComeAreWordForWord) {
    const Words& mac = Words::of(Profile::mac);
    EXPECT_EQ(mac.footerHint(), "Up/Down move   Return select   Type to filter   Esc back   Command / help");
    EXPECT_EQ(mac.functionKeyLaunchNotice(),
              "The function keys on this Mac are set to brightness and volume, so F1 to F7 need Fn held. Every one of "
              "them is also in the menu bar with a Command key.");
    EXPECT_EQ(mac.screenReaderStarted(), "VoiceOver is on. Vantora will leave the lists to VoiceOver.");
    EXPECT_EQ(mac.screenReaderStopped(), "VoiceOver is off. Vantora will speak with the Mac voice.");
    EXPECT_EQ("Switch Voice (now " + mac.voiceInUse(true) + ")", "Switch Voice (now VoiceOver)");
    EXPECT_EQ("Switch Voice (now " + mac.voiceInUse(false) + ")", "Switch Voice (now the Mac voice)");
}

}  // namespace
}  // namespace vantora
