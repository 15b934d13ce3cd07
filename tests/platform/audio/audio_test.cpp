/*
 * Checks mixers, clip loading and source playback without sound hardware. The fixture gives each
 * test a World with an AudioSystem, whose null backend records plays and stops, and a temporary
 * assets folder for files the test writes. Helpers build WAV and Ogg files byte by byte, with just
 * enough content for their lengths to be measured. Playback tests make clips of a stated length
 * instead and move time on with World::Tick, so their results follow from plain arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Appends the lowest byte first, as WAV and Vorbis headers need, whatever the byte order of the
// machine: 22050 becomes 22 56 00 00 in hex.
void Put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
// Binary mode keeps the bytes unchanged, and the unnamed stream closes the file before the
// function returns.
void Write(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 16-bit PCM with a LIST chunk before the data, as editors write them.
std::vector<unsigned char> Wav(int rate, int channels, uint32_t frames) {
    std::vector<unsigned char> b = {'R', 'I', 'F', 'F'};
    // Two bytes per sample: 11025 mono frames take 22050 bytes.
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    // The RIFF size counts what follows this field: the WAVE tag, the fmt chunk, the LIST chunk,
    // the data header and the samples. That is 48 bytes plus the data, or 22098 for 11025 mono
    // frames. Adding or resizing a chunk means changing this sum.
    Put32(b, 4 + 8 + 16 + 8 + 4 + 8 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    // Format 1 is plain PCM. The fields after it are channels, sample rate, bytes per second,
    // bytes per frame and bits per sample, in the order the format fixes.
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * 2));
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    b.insert(b.end(), {'L', 'I', 'S', 'T'});
    Put32(b, 4);
    // INFO is the whole 4-byte body of the LIST chunk; the letters after it already begin the data
    // chunk. A reader that expected the samples straight after fmt would measure the wrong chunk.
    b.insert(b.end(), {'I', 'N', 'F', 'O', 'd', 'a', 't', 'a'});
    Put32(b, dataBytes);
    b.resize(b.size() + dataBytes, 0);
    return b;
}

// An Ogg Vorbis stream reduced to what the header reader looks at: the identification header on the
// first page and the final granule position on the last page.
std::vector<unsigned char> Ogg(int rate, int channels, int64_t samples) {
    // Writes one page with a single segment. The segment size is one byte, and 255 would mean that
    // the packet continues, so packets must stay shorter than that; the two used here have 30 and
    // 40 bytes.
    auto page = [](std::vector<unsigned char>& b, int64_t granule, const std::vector<unsigned char>& packet) {
        b.insert(b.end(), {'O', 'g', 'g', 'S', 0, 0});
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(static_cast<uint64_t>(granule) >> (8 * i)));
        b.resize(b.size() + 12, 0);   // serial, sequence, checksum
        b.push_back(1);
        b.push_back(static_cast<unsigned char>(packet.size()));
        b.insert(b.end(), packet.begin(), packet.end());
    };
    // Packet type 1, the codec name, four zero bytes of version and the channel count make 12
    // bytes. The rate follows at once, and zeros fill the packet up to its 30 bytes.
    std::vector<unsigned char> ident = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, static_cast<unsigned char>(channels)};
    Put32(ident, static_cast<uint32_t>(rate));
    ident.resize(30, 0);
    std::vector<unsigned char> b;
    page(b, 0, ident);
    // The granule position of this last page is the total sample count, from which the length
    // comes: 132300 / 44100 = 3 s. The packet's content is filler.
    page(b, samples, std::vector<unsigned char>(40, 7));
    return b;
}

// Holds what each audio test shares: the world, the recording backend that the tests inspect, and
// the folder that stands in for the assets.
struct AudioTest : ::testing::Test {
    World world;
    NullAudioBackend* backend = nullptr;
    fs::path dir;
    void SetUp() override {
        backend = world.AddSystem<AudioSystem>().backendAs<NullAudioBackend>();
        // The test name in the path keeps tests from seeing each other's files.
        dir = fs::temp_directory_path() / ("stomp_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sounds");
        Assets::SetDir(dir.string());
    }
    void TearDown() override {
        // The assets folder is a static setting that outlives the fixture, so it is put back
        // before the temporary folder goes.
        Assets::SetDir(STOMP_ASSETS_DIR);
        fs::remove_all(dir);
    }
    AudioSource* Source(const char* name) { return world.CreateGameObject(name)->AddComponent<AudioSource>(); }
};
} // namespace

TEST_F(AudioTest, MasterVolInDecibels) {
    LogCapture cap;
    std::shared_ptr<AudioMixer> mixer = AudioMixers::Load("Master");   // no file: one Master group exposing MasterVol
    EXPECT_TRUE(cap.ContainsSubstring("AudioMixer 'Master' not found"));
    float db = 1.0f;
    ASSERT_TRUE(mixer->GetFloat("MasterVol", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_FLOAT_EQ(mixer->masterGroup()->effectiveGain(), 1.0f);

    ASSERT_TRUE(mixer->SetFloat("MasterVol", -80.0f));
    ASSERT_TRUE(mixer->GetFloat("MasterVol", db));
    EXPECT_EQ(db, -80.0f);
    // The decibel formula would give 0.0001 here; the bottom of the range is treated as exact
    // silence instead.
    EXPECT_EQ(mixer->masterGroup()->effectiveGain(), 0.0f);   // -80 dB is silence
    mixer->SetFloat("MasterVol", -6.0f);
    // 10^(-6/20) is about 0.501.
    EXPECT_NEAR(mixer->masterGroup()->effectiveGain(), 0.501f, 1e-3f);
    // A value out of range is accepted and limited, unlike an unknown name, which is refused.
    mixer->SetFloat("MasterVol", 35.0f);
    mixer->GetFloat("MasterVol", db);
    EXPECT_EQ(db, 20.0f);   // limited to -80..20

    EXPECT_FALSE(mixer->SetFloat("MusicVol", 0.0f));
    // A marker value, to show that a failed read leaves the output as it was.
    db = 5.0f;
    EXPECT_FALSE(mixer->GetFloat("MusicVol", db));
    EXPECT_EQ(db, 5.0f);
    EXPECT_EQ(AudioMixers::Load("Master"), mixer);   // one mixer per name per world
}

TEST_F(AudioTest, MixerFileGroupsMultiplyDownTheChain) {
    // SFX is listed before its parent, so the loader cannot rely on parents coming first.
    std::ofstream(dir / "sounds" / "Game.mixer.json")
        << R"({"groups": [{"name": "SFX", "parent": "Master", "volume": -6}, {"name": "Master"}],
               "exposed": [{"name": "MasterVol", "group": "Master"}, {"name": "SfxVol", "group": "SFX"}]})";
    AudioMixerGroupPtr sfx = AudioMixers::FindGroup("Game/SFX");
    ASSERT_TRUE(sfx);
    EXPECT_EQ(sfx->path(), "Game/SFX");
    EXPECT_NEAR(sfx->effectiveGain(), 0.501f, 1e-3f);
    // Just the parent changes, yet the child falls silent, because its gain is its own 0.501 times
    // the gain of Master.
    sfx->mixer().SetFloat("MasterVol", -80.0f);
    EXPECT_EQ(sfx->effectiveGain(), 0.0f);
    // Clearing brings back the volume from the file. Master states none there and counts as 0 dB,
    // which leaves 0.501 x 1.
    sfx->mixer().ClearFloat("MasterVol");
    EXPECT_NEAR(sfx->effectiveGain(), 0.501f, 1e-3f);
}

TEST_F(AudioTest, ClipsByNameWithMeasuredLengths) {
    Write(dir / "sounds" / "ClockTick.wav", Wav(22050, 1, 11025));
    Write(dir / "sounds" / "music.ogg", Ogg(44100, 2, 44100 * 3));
    LogCapture cap;
    AudioClipPtr tick = AudioClips::Load("ClockTick");
    ASSERT_TRUE(tick);
    EXPECT_FLOAT_EQ(tick->length, 0.5f);
    EXPECT_EQ(tick->frequency, 22050);
    AudioClipPtr music = AudioClips::Load("music");
    ASSERT_TRUE(music);
    EXPECT_FLOAT_EQ(music->length, 3.0f);
    EXPECT_EQ(music->channels, 2);
    EXPECT_EQ(AudioClips::Load("ClockTick"), tick);
    // Capture began before the first load, so finding and measuring both files has to work without
    // a log line.
    EXPECT_TRUE(cap.lines().empty());

    EXPECT_FALSE(AudioClips::Load("Missing"));
    EXPECT_TRUE(cap.Contains("Audio clip 'Missing' not found: no Missing.wav or .ogg in assets/sounds"));
    // A name with path parts is refused with its own message, not reported as a missing file.
    EXPECT_FALSE(AudioClips::Load("../secrets"));
    EXPECT_TRUE(cap.ContainsSubstring("not a plain asset name"));
}

TEST_F(AudioTest, SourcePlayStateFollowsRealTimeClipLengthAndPitch) {
    AudioSource* src = Source("Sound0_ClockTick");
    src->clip = AudioClips::Make("ClockTick", 0.5f);
    world.time().timeScale = 0.0;   // a paused game does not pause sounds
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    world.Tick(0.3);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.3f, 1e-5f);
    src->SetPitch(2.0f);   // the remaining 0.2 s of clip take 0.1 s
    // At pitch 2 this moves the clip from 0.3 to 0.48 s, just short of its end at 0.5; the next
    // tick takes it to 0.52.
    world.Tick(0.09);
    EXPECT_TRUE(src->isPlaying());
    world.Tick(0.02);
    EXPECT_FALSE(src->isPlaying());

    src->loop = true;
    src->Play();
    // One long tick passes the end of the clip many times over, and a looping source must still be
    // playing.
    world.Tick(5.0);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

// The first shot sounds from 0 to 1.0 s and the second from 0.6 to 1.6 s. At 1.2 s the second
// alone keeps the source playing, and at 1.7 s both are over. The source has no clip of its own
// here.
TEST_F(AudioTest, OneShotsOverlapAndCountAsPlaying) {
    AudioSource* src = Source("Sound3_PlayerHit");
    AudioClipPtr hit = AudioClips::Make("PlayerHit", 1.0f);
    src->SetVolume(0.5f);
    src->PlayOneShot(hit, 0.5f);
    world.Tick(0.6);
    src->PlayOneShot(hit);
    world.Tick(0.6);
    EXPECT_TRUE(src->isPlaying());   // the second is still sounding
    world.Tick(0.5);
    EXPECT_FALSE(src->isPlaying());

    ASSERT_EQ(backend->CountPlays("PlayerHit"), 2);
    EXPECT_TRUE(backend->plays[0].oneShot);
    EXPECT_EQ(backend->plays[0].source, "Sound3_PlayerHit");
    // Source volume 0.5 times the shot's scale 0.5; the second shot gives no scale and keeps 0.5.
    EXPECT_FLOAT_EQ(backend->plays[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(backend->plays[1].volume, 0.5f);
}

TEST_F(AudioTest, BackendHearsGroupGainAndStops) {
    AudioSource* src = Source("Music");
    src->clip = AudioClips::Make("music", 10.0f);
    src->loop = true;
    src->outputAudioMixerGroup = AudioMixers::FindGroup("Master");
    // Set before Play, since the gain checked below is the one recorded when the voice starts.
    AudioMixers::Load("Master")->SetFloat("MasterVol", -80.0f);
    src->Play();
    ASSERT_EQ(backend->plays.size(), 1u);
    EXPECT_TRUE(backend->plays[0].loop);
    EXPECT_EQ(backend->plays[0].group, "Master/Master");
    EXPECT_EQ(backend->plays[0].gain, 0.0f);
    src->gameObject()->SetActive(false);   // hiding stops it
    // The stop must name the voice that the play started.
    EXPECT_EQ(backend->stops, std::vector<VoiceId>{backend->plays[0].voice});
    EXPECT_FALSE(src->isPlaying());

    LogCapture cap;
    src->Play();
    EXPECT_TRUE(cap.Contains("AudioSource on 'Music': Play on a disabled source; nothing plays"));
    EXPECT_EQ(backend->plays.size(), 1u);
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenShown) {
    GameObject* o = world.CreateGameObject("Ambience");
    // Hidden before the source is added, so the clip can be set before the source first becomes
    // active.
    o->SetActive(false);
    auto* src = o->AddComponent<AudioSource>();
    src->clip = AudioClips::Make("wind", 2.0f);
    EXPECT_EQ(backend->CountPlays("wind"), 0);
    o->SetActive(true);
    // Showing the object starts the clip without a call to Play, and it starts once.
    EXPECT_EQ(backend->CountPlays("wind"), 1);
    EXPECT_TRUE(src->isPlaying());
}
