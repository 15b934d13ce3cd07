#pragma once
// Registers the sound types (SoundTableEntity, SoundTable, SoundManager) with the type registry and
// installs the game core's sound links (music start, mute flag). The Sound record itself is
// registered by the core's settings records.
void RegisterSoundTypes();
