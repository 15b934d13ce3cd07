#pragma once
#include <cstdint>

#include "platform/scene/component.h"
#include "platform/time/sequence.h"

// A scene component that asks for the banner when its scene starts: the first one of a run shows
// nothing, every later one shows the banner 2 seconds of game time after its scene starts.
class ShowADBanner final : public engine::Behaviour {
public:
    // How many banner components have started in this run (per world).
    static int32_t& timesCalled();

protected:
    void Start() override;

private:
    engine::Sequence ShowBannerLater();
};
