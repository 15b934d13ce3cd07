/*
 * Finds a sound entry by name through a map from names to list positions that is kept between
 * calls.
 */
#include "sound/sound_table.h"

const SoundTableEntity* SoundTable::GetSound(const std::string& name) const {
    if (!m_cache) {
        if (sounds.empty()) return nullptr;
        m_cache.emplace();
        for (size_t i = 0; i < sounds.size(); ++i) m_cache->emplace(sounds[i].name, i); // first of a name wins
    }
    auto it = m_cache->find(name);
    // The map is not rebuilt when `sounds` changes, so a position cached before the list shrank is
    // rejected here.
    if (it == m_cache->end() || it->second >= sounds.size()) return nullptr;
    return &sounds[it->second];
}
