#pragma once
// A game-manager object with a sound manager on a null audio backend. Clip files are written into the
// test's assets folder (silent WAVs of a chosen length, named like their sound ids), so plays can be
// read back from the backend's records by clip name.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "platform/audio/audio_system.h"
#include "sound/sound_manager.h"
#include "sound/sound_types.h"

class SoundFixture : public CoreFixture {
protected:
    engine::NullAudioBackend* backend = nullptr;
    std::shared_ptr<engine::AudioMixer> mixer;

    void SetUp() override {
        CoreFixture::SetUp();
        RegisterSoundTypes();
        SoundManager::ResetRunState();
        backend = world->AddSystem<engine::AudioSystem>().backendAs<engine::NullAudioBackend>();
        WriteFile(root / "assets" / "sounds" / "Master.mixer.json",
                  R"({"groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master", "volume": -3}],
                      "exposed": [{"name": "MasterVol", "group": "Master"}]})");
        mixer = engine::AudioMixers::Load("Master");
    }
    void TearDown() override {
        SoundManager::ResetRunState();
        CoreFixture::TearDown();
    }

    // A silent 16-bit mono WAV of `seconds` at 8 kHz: assets/sounds/<name>.wav.
    void WriteClip(const std::string& name, float seconds) {
        const uint32_t rate = 8000, dataBytes = static_cast<uint32_t>(seconds * rate) * 2;
        std::string b = "RIFF";
        auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
        auto put16 = [&](uint16_t v) { b.push_back(static_cast<char>(v)); b.push_back(static_cast<char>(v >> 8)); };
        put32(36 + dataBytes);
        b += "WAVEfmt ";
        put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
        b += "data";
        put32(dataBytes);
        b.append(dataBytes, '\0');
        WriteFile(root / "assets" / "sounds" / (name + ".wav"), b);
    }

    static Sound MakeSound(const std::string& name, std::string clip = "", std::string output = "Master/SFX") {
        Sound s;
        s.name = name;
        s.clip = clip.empty() ? name : std::move(clip);
        s.output = std::move(output);
        return s;
    }

    // Every id the game plays, each with a 0.2 s clip of its own name; longer clips where given.
    std::vector<Sound> GameSounds(const std::map<std::string, float>& lengths = {}) {
        static const char* const ids[] = {
            "music", "Click", "ClockTick", "CoinCollected", "RageCollected", "HeartCollected", "PlayerHit",
            "PlayerHitsBoss", "BossDeath", "Monster_Rage", "LaserBotSpawn", "LaserBotDespawn", "LaserShot",
            "Monster_Footstep0", "Monster_Footstep1", "Monster_FootstepWater0", "Monster_FootstepWater1",
            "Monster_Breath", "Building_Crash0", "Building_Crash1", "Explosion1", "Explosion2", "Explosion3",
            "HalloweenPumpkin"};
        std::vector<Sound> sounds;
        for (const char* id : ids) {
            auto it = lengths.find(id);
            WriteClip(id, it == lengths.end() ? 0.2f : it->second);
            sounds.push_back(MakeSound(id));
        }
        return sounds;
    }

    // The managers of the core fixture plus a sound manager, created in one batch like a scene load.
    SoundManager* MakeGame(const ManagerSetup& setup, std::vector<Sound> sounds) {
        engine::CreationBatch batch(*world);
        engine::GameObject* object = MakeManagers(setup);
        auto* sound = object->AddComponent<SoundManager>();
        sound->masterMixer = mixer;
        sound->sounds = std::move(sounds);
        return sound;
    }

    // Clip names of the backend's plays, in order.
    std::vector<std::string> PlayedClips() const {
        std::vector<std::string> clips;
        for (const auto& r : backend->plays) clips.push_back(r.clip);
        return clips;
    }
    float MasterVol() const {
        float db = 123.0f;
        mixer->GetFloat("MasterVol", db);
        return db;
    }
};
