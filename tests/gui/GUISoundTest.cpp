#include <gtest/gtest.h>

#include "engine/gui/GUISoundManager.h"
#include "engine/platform/Sound.h"
#include "gui/support/RecordingSounds.h"

using namespace LumoraEngine;

namespace {

using Names = std::vector<std::string>;

TEST(GUISoundTest, GroupsPlayTheirSoundsInTurnStartingWithTheSecond)
{
    SingletonScope services;
    GUITest::InstallRecordingSounds(services);
    GUISoundManager sounds;
    for (const char* file : {"a.wav", "b.wav", "c.wav"}) {
        sounds.AddSound("clicks", file, false);
    }
    sounds.AddSound("one", "only.wav", true);

    Names played;
    for (int i = 0; i < 4; ++i) {
        sounds.Play("clicks");
        for (const std::string& name : GUITest::TakePlayedSounds()) {
            played.push_back(name);
        }
    }
    EXPECT_EQ(played, (Names{"b.wav", "c.wav", "a.wav", "b.wav"}));
    sounds.Play("one");
    sounds.Play("one");
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"only.wav"})); // one request per sound and update
    sounds.Play("one");
    EXPECT_EQ(GUITest::TakePlayedSounds(), (Names{"only.wav"}));
}

TEST(GUISoundTest, UnknownGroupsAndEmptyNamesDoNothing)
{
    SingletonScope services;
    GUITest::InstallRecordingSounds(services);
    const u32 before = SoundManager::Instance()->GetSoundCount();
    GUISoundManager sounds;
    sounds.AddSound("", "a.wav", false);
    sounds.AddSound("group", "", false);
    EXPECT_EQ(sounds.GetGroup(""), nullptr);
    EXPECT_EQ(sounds.GetGroup("group"), nullptr);
    EXPECT_EQ(SoundManager::Instance()->GetSoundCount(), before);
    sounds.Play("never_filled");
    EXPECT_TRUE(GUITest::TakePlayedSounds().empty());

    // The group's sounds go with the GUI sound manager.
    {
        GUISoundManager owner;
        owner.AddSound("g", "x.wav", false);
        EXPECT_EQ(SoundManager::Instance()->GetSoundCount(), before + 1);
    }
    EXPECT_EQ(SoundManager::Instance()->GetSoundCount(), before);
}

TEST(GUISoundTest, AReplacedSoundManagerTakesTheSoundsWithIt)
{
    SingletonScope services;
    GUITest::InstallRecordingSounds(services);
    auto sounds = std::make_unique<GUISoundManager>();
    sounds->AddSound("g", "x.wav", false);
    // The engine is built again: the sound manager that made the sounds goes, and the new one is
    // made after it, where the allocator may well put it at the same address.
    services.Install<SoundManager>(nullptr);
    services.Install<SoundManager>(new SoundManager());
    sounds->Play("g");
    EXPECT_TRUE(GUITest::TakePlayedSounds().empty());
    sounds.reset(); // must not hand the old sounds to the new manager
    EXPECT_EQ(SoundManager::Instance()->GetSoundCount(), 0u);
}

} // namespace
