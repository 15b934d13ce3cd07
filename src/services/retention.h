#pragma once
// Retention: sends "R1", "R7", "R14" and "R30" once each, when the game runs on the 1st, 7th, 14th
// and 30th day after installation. The day is checked when the component starts and then every
// 60 seconds of running game time; the saved flags (rflag) make each event go out once.
#include "platform/scene/component.h"
#include "platform/time/sequence.h"

class Retention final : public engine::Behaviour {
public:
    const engine::WaitSeconds timerDelay{60.0f};

    // Sends "R<days>" unless rflag[rflagOffset] is set, and sets it (it reaches the state file
    // with the next save of the saved state).
    static void SendRetentionEvent(int rflagOffset, int days);

protected:
    // First frame: the checking sequence starts (it runs for the life of the scene).
    void Start() override;

private:
    engine::Sequence CheckDays();
};
