#pragma once
// PersistentDataManager: the single store of the player's progress, on the game-manager object.
// Its saved fields (SavedState) are read and written directly by the rest of the game; Save() writes
// them to "state.json" in the data folder. The in-memory fields are the truth; the file is a copy.
#include <memory>
#include <string>

#include "core/saved_state.h"
#include "core/settings_records.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"
#include "core/class_instance.h"

namespace engine { class World; }
class GameManager;
class LevelManager;

class PersistentDataManager : public engine::Behaviour, public SavedState, public ClassInstance<PersistentDataManager> {
public:
    static constexpr const char* kInstanceName = "PersistentDataManager";

    // Writes the saved fields over the whole file (atomically, keeping the previous one as backup).
    // The frame only copies the fields: the writing happens on the save writer's thread (see
    // StateFileWriter), unless saves are synchronous. False when the save was refused or, when
    // synchronous, the file could not be written (logged "Progress not saved: ..."); a threaded save
    // that fails is logged the same way and counted in failedSaves(). The next save tries again.
    // Refused for the whole run when start-up found a state file it could not read.
    bool Save();
    // Returns when every save handed to the writer has ended. Quitting, a scene change and a reset
    // wait here.
    void WaitForSaves();
    // Whether managers made from now on save on a thread of their own. The program turns it on
    // (where threads are available); off, each Save() writes before it returns (tests that read the
    // file right after a save, a build without threads).
    static void SetThreadedSaves(bool threaded);
    void SaveOperation() { Save(); } // for UI bindings
    void Load();
    void FillInitialData();
    // Asks the remote configuration (once a run, at creation) with the player's level count, stars and
    // days since install.
    void InitRemoteConfig();
    bool IsDataSaved() const;
    // The progress reset, followed by FillInitialData: deletes the file and its backup and sets every
    // saved field back to its default, so nothing of the old progress survives in memory or in the
    // next save. When the file cannot be deleted (logged) nothing changes and false is returned.
    bool ResetSavedData();
    void ResetSavedDataOperation() { ResetSavedData(); } // for UI bindings

    int GetStarsCount() const;
    bool MayShowRateUs() const;
    bool FirstPlayMode() const;
    int DaysSinceInstall() const;
    bool IsMonsterAvailable(MonsterId monster) const;
    int UnlockedLevelCount() const;

    // Charges of the player's monster's special ability.
    int SpecialAbilityCount() const;
    void SetSpecialAbilityCount(int value);

    const std::string& fileName() const { return m_fileName; }
    // The folder the state file lives in ("" when there is none: saves are then skipped).
    const std::string& dataFolder() const { return m_folder; }
    // Saves of this run that did not reach the disk (waits for the save in flight).
    int failedSaves() const;
    // Why every save of this run is refused; empty when saves may run.
    const std::string& saveRefusal() const { return m_saveRefusal; }

    // The program is quitting normally (window closed, end of a headless run): keep the progress.
    static void OnApplicationQuit();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int* AbilityCounter(AbilityType type);
    GameManager* FindGameManager() const;
    LevelManager* FindLevelManager() const;

    std::string m_folder;
    std::string m_fileName;
    LoadResult m_load;
    std::string m_saveRefusal;
    int m_failedSaves = 0; // refused saves; the writer counts the failed writes
    std::unique_ptr<StateFileWriter> m_writer;
    engine::World* m_hooked = nullptr; // the world whose scene loads wait for this manager's saves
};
