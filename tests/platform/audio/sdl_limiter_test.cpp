// The master limiter on SDL_mixer's channels (SDL's dummy audio driver: a real mix, no speaker):
// quiet mixes pass unchanged, stacked loud voices are scaled together so the channel volumes never
// add up past full scale, and the survivors come back up when the pile ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/scene/assets.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sdl/sdl_audio_backend.h"

namespace {
using namespace engine;

// Opens a new dummy device for each test and plays one clip at different volumes, so what a test
// measures depends on the volumes alone.
class SdlLimiterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = SdlAudioBackend::Open();
        // The cast gives null both when nothing opened and when another kind of backend came back;
        // the test is skipped in either case.
        sdl = dynamic_cast<SdlAudioBackend*>(backend.get());
        if (!sdl) GTEST_SKIP() << "SDL's dummy audio driver did not open";
        auto made = std::make_shared<AudioClip>();
        made->name = "Explosion1";
        made->path = std::string(STOMP_ASSETS_DIR) + "/sounds/Explosion1.wav";
        clip = made;
    }
    VoiceId Play(float volume) {
        VoiceDesc voice;
        voice.clip = clip;
        voice.volume = volume;
        // Looping keeps a voice in the mix until it is stopped, so the sums don't depend on how
        // long the clip lasts.
        voice.loop = true;
        return sdl->Play(voice);
    }
    float Sum(const std::vector<VoiceId>& voices) const {
        float sum = 0.0f;
        for (VoiceId v : voices) sum += sdl->MixedVolume(v);
        return sum;
    }
    std::unique_ptr<AudioBackend> backend;
    // The same object that backend owns, seen as its concrete type to reach MixedVolume.
    SdlAudioBackend* sdl = nullptr;
    AudioClipPtr clip;
};

constexpr float kStep = 1.0f / 128.0f; // SDL_mixer's volume steps

TEST_F(SdlLimiterTest, StackedVoicesNeverAddUpPastFullScale) {
    struct Case {
        const char* name;
        std::vector<float> volumes;
        bool limited;
    };
    const Case cases[] = {
        {"two quiet voices", {0.3f, 0.4f}, false},
        {"exactly full scale", {0.5f, 0.5f}, false},
        {"twelve crashes at full volume", std::vector<float>(12, 1.0f), true},
        {"the music under eight crashes", {0.6f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VoiceId> voices;
        for (float v : c.volumes) voices.push_back(Play(v));
        const float wanted = std::accumulate(c.volumes.begin(), c.volumes.end(), 0.0f);
        // No tolerance here: rounding to volume steps must not lift the sum above 1 either.
        EXPECT_LE(Sum(voices), 1.0f);
        for (size_t i = 0; i < voices.size(); ++i) {
            // All voices shrink by the same factor, which keeps their balance. In the music case
            // wanted is 0.6 + 8 * 0.7 = 6.2, so the music is expected at 0.6 / 6.2 = 0.097 and a
            // crash at 0.113.
            const float expected = c.limited ? c.volumes[i] / wanted : c.volumes[i];
            EXPECT_NEAR(sdl->MixedVolume(voices[i]), expected, kStep) << "voice " << i;
        }
        // The cases share one device, so voices left playing would count in the next sum.
        for (VoiceId v : voices) sdl->Stop(v);
    }
}

TEST_F(SdlLimiterTest, TheMusicComesBackWhenThePileEnds) {
    const VoiceId music = Play(0.6f);
    std::vector<VoiceId> crashes;
    for (int i = 0; i < 10; ++i) crashes.push_back(Play(0.8f));
    // The volumes asked for add up to 0.6 + 10 * 0.8 = 8.6, which leaves the music about 0.07.
    EXPECT_LT(sdl->MixedVolume(music), 0.1f);
    for (VoiceId v : crashes) sdl->Stop(v);
    // Read right after the last Stop with no Refresh between, so stopping a voice must itself
    // rescale the others.
    EXPECT_NEAR(sdl->MixedVolume(music), 0.6f, kStep);
}

TEST(LimiterScale, OnlyAboveFullScale) {
    EXPECT_FLOAT_EQ(LimiterScale(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(LimiterScale(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(LimiterScale(4.0f), 0.25f);
    // An endless sum must give silence, not a NaN that would spread into the channel volumes.
    EXPECT_FLOAT_EQ(LimiterScale(std::numeric_limits<float>::infinity()), 0.0f);
}

} // namespace
