// The sound device through SDL_mixer while its mixing thread runs (SDL's dummy driver mixes on a
// thread of its own, as a real device does): voices played, changed and stopped from the game's
// thread, looping and one-shot, until the device closes. The ThreadSanitizer build runs it too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/scene/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/sdl/sdl_audio_backend.h"

namespace {

TEST(SdlAudioBackendThread, VoicesChangeAndStopWhileTheMixerThreadPlaysThem) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<engine::AudioBackend> backend = engine::SdlAudioBackend::Open();
    auto* device = dynamic_cast<engine::SdlAudioBackend*>(backend.get());
    if (!device) GTEST_SKIP() << "no SDL audio device, not even the dummy one";
    engine::HeaderClipLoader loader;
    const engine::AudioClipPtr tick = loader.Load("ClockTick", std::string(STOMP_ASSETS_DIR) + "/sounds/ClockTick.wav");
    const engine::AudioClipPtr click = loader.Load("Click", std::string(STOMP_ASSETS_DIR) + "/sounds/Click.wav");
    ASSERT_TRUE(tick && click);
    engine::VoiceDesc loop;
    loop.clip = tick;
    loop.volume = 0.5f;
    loop.loop = true;
    engine::VoiceDesc once;
    once.clip = click;
    once.oneShot = true;
    const engine::VoiceId looping = device->Play(loop);
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 10 == 0) device->Play(once);
        device->Update(looping, 0.5f + 0.004f * static_cast<float>(frame), 1.0f);
        device->Refresh();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    device->Stop(looping);
    device->Refresh();
    backend.reset(); // closes the device while one-shots may still play
    SUCCEED();
}

} // namespace
