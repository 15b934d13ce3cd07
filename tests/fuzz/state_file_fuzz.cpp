// The state file: a rejected text leaves the state as it was; an accepted one writes back to a text
// that reads back to the same state and writes back to the same text. Through the file policy too:
// whatever state.json holds, a load and a save never lose a good backup.
#include <cstdint>
#include <fstream>
#include <string>

#include "core/saved_state.h"
#include "fuzz_support.h"
#include "platform/io/files.h"

namespace {
SavedState Sentinel() {
    SavedState s;
    s.coinCount = 4242;
    s.levelData.resize(3);
    s.levelData[1].unlocked = true;
    s.dailyReward.lastRewardClaimedTime = "2024-03-01T18:05:09.1234567+01:00";
    s.rflag[2] = true;
    return s;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const SavedState before = Sentinel();
    SavedState state = before;
    std::string error;
    if (!ReadSavedState(text, state, &error)) {
        fuzz::Check(state == before, "a rejected state text changed the state", text);
        fuzz::Check(!error.empty(), "a rejected state text gave no reason", text);
    } else {
        const std::string written = WriteSavedState(state);
        SavedState again = Sentinel();
        again.levelData.clear(); // nothing of the sentinel may be needed to read it back
        fuzz::Check(ReadSavedState(written, again, &error), "a written state does not read back", written);
        fuzz::Check(again == state, "a state does not read back the same", written);
        fuzz::Check(WriteSavedState(again) == written, "a state does not write back the same text", written);
    }

    // The file policy: the text as state.json beside a good backup. Saves flush to disk, so only
    // one input in eight (by length) takes this road.
    if (size % 8 != 0) return 0;
    const std::string folder = fuzz::ScratchFolder().string();
    DeleteStateFile(folder);
    const SavedState good = Sentinel();
    if (!SaveStateFile(folder, good) || !SaveStateFile(folder, good)) fuzz::Fail("saving a good state failed");
    { std::ofstream(StateFilePath(folder), std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size())); }
    SavedState loaded = before;
    const LoadResult result = LoadStateFile(folder, loaded);
    fuzz::Check(result.outcome == LoadOutcome::Loaded || result.outcome == LoadOutcome::LoadedBackup,
                "a state file beside a good backup did not load", text);
    if (result.outcome == LoadOutcome::LoadedBackup) fuzz::Check(loaded == good, "the backup loaded wrongly", text);
    fuzz::Check(SaveStateFile(folder, loaded), "saving after a load failed", text);
    SavedState reread;
    fuzz::Check(LoadStateFile(folder, reread).outcome == LoadOutcome::Loaded && reread == loaded,
                "the saved state does not load back the same", text);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) std::filesystem::remove(entry.path());
    return 0;
}
