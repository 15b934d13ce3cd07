/*
 * Drives SoundManager through a null audio backend that records each play with its clip, source,
 * mixer group, volume, pitch and gain. Most tests build the manager in one batch, run a frame so
 * that it starts, then call it and read the records back. The first frame also plays the music, so
 * tests that compare the whole list of plays clear the records after it. Saved state, monster
 * assets and clips are written before the manager is built, and the mute flag is changed through
 * Data() and takes effect only when the manager applies it to the mixer.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/time/random.h"
#include "sound_fixture.h"

using engine::LogCapture;

struct SoundManagerTest : SoundFixture {};

TEST_F(SoundManagerTest, StartGivesEverySoundItsOwnQuietSource) {
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    Frame();
    EXPECT_EQ(SoundManager::Instance(), sound);
    ASSERT_TRUE(sound->inited());
    const engine::Transform& parent = sound->transform();
    // One child object per sound: GameSounds lists 24 ids.
    ASSERT_EQ(parent.childCount(), 24);
    // Children follow the order of the sound list and carry their index in the name: music is 0,
    // so Click is 1.
    engine::GameObject* click = parent.GetChild(1)->gameObject();
    EXPECT_EQ(click->name(), "Sound1_Click");
    EXPECT_TRUE(click->dontSave());
    auto* src = click->GetComponent<engine::AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->clip->name, "Click");
    EXPECT_EQ(src->outputAudioMixerGroup->path(), "Master/SFX");
    // The entry in the list must point at this same source, since plays and stops by id go through
    // it.
    EXPECT_EQ(sound->FindGameSound("Click")->source.get(), src);
    // Only the game manager's music sounds after the first frame; no source plays on its own.
    EXPECT_EQ(PlayedClips(), std::vector<std::string>{"music"});
}

TEST_F(SoundManagerTest, FirstFrameAppliesSavedMuteAndStartsLoopingMusicOnce) {
    SavedState muted;
    muted.soundMuted = true;
    muted.levelData.resize(1);
    WriteState(WriteSavedState(muted));
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    // Three frames rather than one, so that music started again in a later frame would raise the
    // count above 1.
    Frame(3);
    EXPECT_FLOAT_EQ(MasterVol(), -80.0f);
    ASSERT_EQ(backend->CountPlays("music"), 1);
    const auto* music = backend->LastPlay("music");
    EXPECT_TRUE(music->loop);
    EXPECT_FALSE(music->oneShot);
    EXPECT_FLOAT_EQ(music->gain, 0.0f); // muted before the music starts
    EXPECT_EQ(sound->lastMusic(), "music");

    Data().soundMuted = false;
    sound->ToggleMute();
    EXPECT_FLOAT_EQ(MasterVol(), 0.0f);
    EXPECT_FALSE(Data().soundMuted); // applies the flag, never flips it
}

TEST_F(SoundManagerTest, BurstKeepsTheFirstVolumeAndPitch) {
    // The clip has to outlast the gap between ticks. Plays at 0, 1 and 2 s end at 1.5, 2.5 and 3.5
    // s, so each new tick finds the source still sounding.
    std::vector<Sound> sounds = GameSounds({{"ClockTick", 1.5f}});
    for (Sound& s : sounds)
        if (s.name == "ClockTick") s.volumeFluctuation = s.pitchFluctuation = 0.2f;
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), sounds);
    Frame();
    backend->Clear();
    // The fixed seed makes the picks repeatable, which keeps the inequality at the end of the test
    // from depending on luck.
    engine::Random::InitState(7);
    // Ticks each second while the 1.5 s clip still sounds: one random pick for the whole burst.
    for (int tick = 0; tick < 3; ++tick) {
        sound->Play("ClockTick");
        // Fifty frames of 0.02 s make the one second between ticks.
        Frame(50);
    }
    ASSERT_EQ(backend->plays.size(), 3u);
    for (const auto& r : backend->plays) {
        EXPECT_TRUE(r.oneShot);
        EXPECT_FLOAT_EQ(r.volume, backend->plays[0].volume);
        EXPECT_FLOAT_EQ(r.pitch, backend->plays[0].pitch);
    }
    // With a fluctuation of 0.2 the default volume of 0.5 may land between 0.3 and 0.7, and the
    // pitch of 1.0 between 0.8 and 1.2; the tiny extra allows for float rounding.
    EXPECT_NEAR(backend->plays[0].volume, 0.5f, 0.2f + 1e-6f);
    EXPECT_NEAR(backend->plays[0].pitch, 1.0f, 0.2f + 1e-6f);
    // Once the source is quiet again a new play picks anew.
    Frame(200);
    // The loop ended at 3 s and the last tick fades out at 3.5 s, so 200 more frames leave the
    // source well past its end.
    sound->Play("ClockTick");
    EXPECT_NE(backend->plays.back().volume, backend->plays[0].volume);
}

TEST_F(SoundManagerTest, MonsterSoundBorrowsTheGameWideSource) {
    // Two monsters, of which only the first gets an asset with sounds of its own.
    ManagerSetup setup = SimpleContent(1, {{0, 0}, {0, 0}});
    WriteClip("RoarOwn", 0.3f);
    WriteAsset("M0", R"({"sounds": [{"name": "Monster_Rage", "clip": "RoarOwn", "output": "Master/Master", "volume": 0.9},
                                     {"name": "OnlyMine", "clip": "RoarOwn"}]})");
    SoundManager* sound = MakeGame(setup, GameSounds());
    Frame();
    backend->Clear();
    LogCapture cap;

    sound->Play("Monster_Rage");
    ASSERT_EQ(backend->plays.size(), 1u);
    EXPECT_EQ(backend->plays[0].clip, "RoarOwn");
    // Monster_Rage has index 9 in GameSounds. The clip, group and volume come from the monster's
    // entry, but the source is still the one built for the game-wide sound.
    EXPECT_EQ(backend->plays[0].source, "Sound9_Monster_Rage");
    EXPECT_EQ(backend->plays[0].group, "Master/Master");
    EXPECT_FLOAT_EQ(backend->plays[0].volume, 0.9f);

    // No game-wide twin: never played, and not reported as unknown.
    sound->Play("OnlyMine");
    EXPECT_EQ(backend->plays.size(), 1u);
    EXPECT_TRUE(cap.lines().empty());

    // Another monster without its own version: the game-wide clip and channel on the same source.
    Frame(50);
    // The second that has just passed lets the 0.3 s RoarOwn clip end, so the shared source is
    // quiet before it is used for the other monster.
    Data().selectedMonster = 1;
    sound->Play("Monster_Rage");
    ASSERT_EQ(backend->plays.size(), 2u);
    EXPECT_EQ(backend->plays[1].clip, "Monster_Rage");
    EXPECT_EQ(backend->plays[1].source, "Sound9_Monster_Rage");
    EXPECT_EQ(backend->plays[1].group, "Master/SFX");
}

TEST_F(SoundManagerTest, ImpactSoundsByKindAndDraw) {
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    Frame();
    using T = LevelTaskType;
    using Ids = std::vector<std::string>;
    struct Case { T kind; float r; Ids expected; };
    // One draw decides both the breath and the main sound, and the breath comes first. It plays at
    // 0.01 but no longer at 0.025. For the kinds with three explosions the rows sit on both sides
    // of each cut: 0.32 gives Explosion1, 0.33 and 0.65 give Explosion2, and 0.66 gives
    // Explosion3. Cars, Trucks and Enemies stay with Explosion1 at 0.9, 0.5 and 0.1.
    const Case cases[] = {
        {T::Buildings, 0.01f, {"Monster_Breath", "Building_Crash0"}},
        {T::Buildings, 0.025f, {"Building_Crash0"}},
        {T::Buildings, 0.5f, {"Building_Crash1"}},
        {T::None, 0.9f, {}},
        {T::Boats, 0.3f, {}},
        {T::Boss, 0.01f, {"Monster_Breath"}},
        {T::Radiation, 0.7f, {"CoinCollected"}},
        {T::Pumpkin, 0.7f, {"HalloweenPumpkin"}},
        {T::Cars, 0.9f, {"Explosion1"}},
        {T::Trucks, 0.5f, {"Explosion1"}},
        {T::Enemies, 0.1f, {"Explosion1"}},
        {T::Helicopters, 0.32f, {"Explosion1"}},
        {T::Cranes, 0.33f, {"Explosion2"}},
        {T::Oiltanks, 0.65f, {"Explosion2"}},
        {T::GasStation, 0.66f, {"Explosion3"}},
        {T::Airplanes, 1.0f, {"Explosion3"}},
        {T::HpBox, 0.0f, {"Monster_Breath", "Explosion1"}},
        {T::TrainCars, 0.8f, {"Explosion3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::EnumToString(c.kind)) + " r=" + std::to_string(c.r));
        backend->Clear();
        sound->PlayAudioOnHit(c.kind, c.r);
        EXPECT_EQ(PlayedClips(), c.expected);
    }
    // The one-argument form draws from the game-wide stream: the same seed, the same sounds.
    auto run = [&] {
        backend->Clear();
        engine::Random::InitState(42);
        for (int i = 0; i < 20; ++i) sound->PlayAudioOnHit(T::Helicopters);
        return PlayedClips();
    };
    const Ids first = run();
    // Each helicopter hit plays one explosion, and a low draw adds a breath, so 20 hits give 20
    // clips or more.
    EXPECT_GE(first.size(), 20u);
    EXPECT_EQ(run(), first);
}

TEST_F(SoundManagerTest, FootstepsOnLandAndInWater) {
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    FakeMonsterSelector* selector = world->CreateGameObject("Selector")->AddComponent<FakeMonsterSelector>();
    Frame();
    struct Case { std::optional<float> height; bool hookInstalled; int foot; const char* expected; };
    // Water starts below -0.2: that exact height is still land, while -0.21 is water. Foot 0 picks
    // sound 0, and the other values tried, 1, 2 and -1, pick sound 1.
    const Case cases[] = {
        {std::nullopt, false, 0, "Monster_Footstep0"}, {std::nullopt, true, 1, "Monster_Footstep1"},
        {0.0f, true, 0, "Monster_Footstep0"},          {-0.2f, true, 1, "Monster_Footstep1"},
        {-0.21f, true, 0, "Monster_FootstepWater0"},   {-3.0f, true, 1, "Monster_FootstepWater1"},
        {-3.0f, true, 2, "Monster_FootstepWater1"},    {5.0f, true, -1, "Monster_Footstep1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " foot " + std::to_string(c.foot));
        selector->hasHeight = c.hookInstalled;
        selector->height = c.height ? *c.height : 0.0f;
        backend->Clear();
        sound->PlayFootstepSound(c.foot);
        EXPECT_EQ(PlayedClips(), std::vector<std::string>{c.expected});
    }
}

TEST_F(SoundManagerTest, MuteRequestsFromAnotherThreadApplyHalfASecondApart) {
    MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    Frame();
    Data().soundMuted = true;
    std::thread other([] {
        SoundManager::ToggleMuteFromAnotherThread();
        SoundManager::ToggleMuteFromAnotherThread();
    });
    other.join();
    // The requests only wait in a queue at this point; they are applied by the frames below.
    EXPECT_EQ(SoundManager::PendingMuteRefreshes(), 2);
    engine::Time::SetTimeScale(0.0f); // a window is open: the refresh waits in real time
    double firstAt = -1.0, secondAt = -1.0;
    // At 0.02 s a frame, the loop gives both refreshes two seconds to show up before it gives up.
    for (int frame = 0; frame < 100 && secondAt < 0.0; ++frame) {
        Frame();
        const double now = world->time().realTime;
        if (firstAt < 0.0 && MasterVol() == -80.0f) {
            firstAt = now;
            // Both refreshes apply the current flag, so without this change the second would set
            // -80 dB again and could not be told from the first.
            Data().soundMuted = false; // the second refresh must pick this up
        } else if (firstAt >= 0.0 && MasterVol() == 0.0f) {
            secondAt = now;
        }
    }
    ASSERT_GE(firstAt, 0.0);
    ASSERT_GE(secondAt, 0.0);
    EXPECT_LE(firstAt, 0.52);
    // Refreshes are only seen at frame ends, so the gap may be off by one 0.02 s frame, plus a
    // little rounding.
    EXPECT_NEAR(secondAt - firstAt, 0.5, 0.021);
    EXPECT_EQ(SoundManager::PendingMuteRefreshes(), 0);
}

TEST_F(SoundManagerTest, MutedMasterSilencesEverySoundIncludingOnesWithoutAChannel) {
    std::vector<Sound> sounds = GameSounds();
    sounds.push_back(MakeSound("Unrouted", "Click", ""));
    // The fixture's mixer has only the groups Master and SFX, so this path leads to no group.
    sounds.push_back(MakeSound("Misrouted", "Click", "Master/Nowhere"));
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), sounds);
    Frame();
    Data().soundMuted = true;
    sound->ToggleMute();
    EXPECT_FLOAT_EQ(MasterVol(), -80.0f);
    backend->Clear();
    for (const char* id : {"Click", "Unrouted", "Misrouted"}) sound->Play(id);
    ASSERT_EQ(backend->plays.size(), 3u);
    for (const auto& r : backend->plays) {
        SCOPED_TRACE(r.source);
        // A group must be recorded even for the badly routed sounds, because muting works through
        // the mixer and would not reach a play outside it.
        EXPECT_FALSE(r.group.empty());
        EXPECT_FLOAT_EQ(r.gain, 0.0f);
    }
}

TEST_F(SoundManagerTest, StopAndStopAllEndTheirSources) {
    // No frame runs between the plays and the checks below, so a source found silent was stopped
    // and did not simply run out.
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds({{"Explosion1", 2.0f}}));
    Frame();
    sound->Play("Explosion1");
    sound->Play("Building_Crash0");
    // Looks the source up by id each time, so the checks read its present state.
    auto source = [&](const char* id) { return sound->FindGameSound(id)->source.get(); };
    ASSERT_TRUE(source("music")->isPlaying());
    sound->Stop("Explosion1");
    EXPECT_FALSE(source("Explosion1")->isPlaying());
    EXPECT_TRUE(source("Building_Crash0")->isPlaying());
    sound->StopAll();
    EXPECT_FALSE(source("Building_Crash0")->isPlaying());
    EXPECT_FALSE(source("music")->isPlaying());
}

TEST_F(SoundManagerTest, UnknownIdsWarnAndPlayNothing) {
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    Frame();
    backend->Clear();
    LogCapture cap;
    sound->Play("Nope");
    sound->Stop("Nope");
    sound->PlayMusic("Nope");
    // One warning each from Play, Stop and PlayMusic, all with the same text.
    EXPECT_EQ(cap.Count("SoundManager: No sound found (Nope)"), 3);
    EXPECT_TRUE(backend->plays.empty());
    EXPECT_EQ(sound->lastMusic(), ""); // the unknown music is what was asked for last
}

TEST_F(SoundManagerTest, MissingClipIsReportedAndTheGameGoesOn) {
    std::vector<Sound> sounds = GameSounds();
    sounds.push_back(MakeSound("Ghost", "NoSuchFile"));
    // Capturing starts before the manager is built, because the missing file is reported during
    // set-up and not when Ghost is played.
    LogCapture cap;
    SoundManager* sound = MakeGame(SimpleContent(1, {{0, 0}}), sounds);
    Frame();
    EXPECT_TRUE(cap.ContainsSubstring("Audio clip 'NoSuchFile' not found"));
    backend->Clear();
    sound->Play("Ghost");
    sound->PlayMusic("Ghost");
    sound->Play("Click");
    // Neither Ghost call leaves a record, and Click still plays after them.
    EXPECT_EQ(PlayedClips(), std::vector<std::string>{"Click"});
}

TEST_F(SoundManagerTest, UseBeforeStartAndMissingInstanceAreReported) {
    LogCapture cap;
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    EXPECT_TRUE(cap.Contains("SoundManager not present in the scene. Please add GameManager object"));
    // A manager on a hidden object never got its creation call.
    engine::GameObject* hidden = world->CreateGameObject("Hidden");
    // The object must be inactive before the component is added, or the manager would get its
    // creation call at once.
    hidden->SetActive(false);
    auto* sound = hidden->AddComponent<SoundManager>();
    sound->sounds = {MakeSound("Click")};
    sound->Play("Click");
    sound->Stop("Click");
    EXPECT_EQ(cap.Count("SoundManager: Not inited (Click)"), 2);
    EXPECT_EQ(SoundManager::InstanceOrNull(), nullptr);
}

// (The copy rule itself is the class-wide instance test's.) A later scene's copy of the game-manager
// object and a stray manager build no sources of their own and never restart the music.
TEST_F(SoundManagerTest, CopiesOfTheManagerNeitherPlayNorRestartTheMusic) {
    SoundManager* live = MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    Frame();
    world->CreateGameObject("Stray")->AddComponent<SoundManager>()->sounds = {MakeSound("Click")};
    // A second complete set of managers, as when another scene loads with its own copy of the
    // object.
    MakeGame(SimpleContent(1, {{0, 0}}), GameSounds());
    Frame();
    EXPECT_EQ(SoundManager::Instance(), live);
    // Both extra managers are gone after the frame; only the first is still found.
    EXPECT_EQ(engine::FindObjectsOfType<SoundManager>().size(), 1u);
    // The records were not cleared, so this one play is from the first frame, and a restart by a
    // copy would make it two.
    EXPECT_EQ(backend->CountPlays("music"), 1);
}
