/*
 * Counts banner starts in a record held by the current world, and from the second start on
 * launches a delayed request to the ad manager.
 */
#include "services/show_ad_banner.h"

#include "platform/scene/world.h"
#include "services/ad_manager.h"

namespace {
struct BannerRun {
    int32_t timesCalled = 0;
};
} // namespace

int32_t& ShowADBanner::timesCalled() { return engine::CurrentContext<BannerRun>().timesCalled; }

void ShowADBanner::Start() {
    int32_t& times = timesCalled();
    if (times >= 1) StartSequence(ShowBannerLater());
    // Counted after the test: the first start sees 0 and stores 1, the second sees 1 and launches
    // the sequence.
    ++times;
}

engine::Sequence ShowADBanner::ShowBannerLater() {
    co_await engine::WaitSeconds{2.0f};
    // Looked up after the wait, since the manager may have changed or gone meanwhile.
    if (AdManager* manager = AdManager::Instance()) manager->ShowBanner();
}
