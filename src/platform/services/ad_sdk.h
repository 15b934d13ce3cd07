#pragma once
// The advertising mediation SDK as the game sees it: configuration calls, initialisation with an
// application key and a set of ad types, "is loaded" / "show" per ad type, and a banner view.
// Outcomes come back through three listeners. An SDK may call its listeners on a thread of its
// own: listeners must not touch game state directly, they hand the work to the main thread
// (MainThreadQueue) and return quickly.
#include <string>
#include <string_view>

namespace engine {

// Ad types are bit values and are summed into a set for Initialize (3 + 64 + 128 = 195).
namespace AdType {
inline constexpr int Interstitial = 3;
inline constexpr int BannerView = 64;
inline constexpr int RewardedVideo = 128;
inline constexpr int All = Interstitial + BannerView + RewardedVideo;
} // namespace AdType

// True when the set `adTypes` holds every bit of `adType`.
constexpr bool AdTypesContain(int adTypes, int adType) { return adType != 0 && (adTypes & adType) == adType; }

// Vertical position of the banner view.
namespace BannerPosition {
inline constexpr int Bottom = 8;
} // namespace BannerPosition

// Horizontal alignment of the banner view.
namespace BannerAlignment {
inline constexpr int Centre = -2;
} // namespace BannerAlignment

enum class AdLogLevel { None, Debug, Verbose };

// Listener slots, in the SDK's order. Called on the SDK's own thread (see the file comment).
class IBannerAdListener {
public:
    virtual ~IBannerAdListener() = default;
    virtual void onBannerLoaded(int height, bool precache) = 0;
    virtual void onBannerFailedToLoad() = 0;
    virtual void onBannerShown() = 0;
    virtual void onBannerClicked() = 0;
    virtual void onBannerExpired() = 0;
};

class IInterstitialAdListener {
public:
    virtual ~IInterstitialAdListener() = default;
    virtual void onInterstitialLoaded(bool isPrecache) = 0;
    virtual void onInterstitialFailedToLoad() = 0;
    virtual void onInterstitialShowFailed() = 0;
    virtual void onInterstitialShown() = 0;
    virtual void onInterstitialClosed() = 0;
    virtual void onInterstitialClicked() = 0;
    virtual void onInterstitialExpired() = 0;
};

class IRewardedVideoAdListener {
public:
    virtual ~IRewardedVideoAdListener() = default;
    virtual void onRewardedVideoLoaded(bool isPrecache) = 0;
    virtual void onRewardedVideoFailedToLoad() = 0;
    virtual void onRewardedVideoShowFailed() = 0;
    virtual void onRewardedVideoShown() = 0;
    // Sent before onRewardedVideoClosed(true) when the video ran to its end.
    virtual void onRewardedVideoFinished(double amount, std::string name) = 0;
    virtual void onRewardedVideoClosed(bool isFinished) = 0;
    virtual void onRewardedVideoExpired() = 0;
    virtual void onRewardedVideoClicked() = 0;
};

// All twenty slots in one type, for a manager that listens to every kind of advert.
class IAdListener : public IBannerAdListener, public IInterstitialAdListener, public IRewardedVideoAdListener {};

class IAdSdk {
public:
    virtual ~IAdSdk() = default;

    // Configuration, made before Initialize.
    virtual void SetLogLevel(AdLogLevel level) = 0;
    virtual void SetTesting(bool testing) = 0;
    // A listener may be null. Once a setter returns, no notification is in flight to the old
    // listener, so it may be destroyed (a setter called from inside a notification does not wait).
    virtual void SetBannerListener(IBannerAdListener* listener) = 0;
    virtual void SetInterstitialListener(IInterstitialAdListener* listener) = 0;
    virtual void SetRewardedVideoListener(IRewardedVideoAdListener* listener) = 0;
    virtual void SetLocationPermissionCheck(bool enabled) = 0;
    virtual void SetExternalStoragePermissionCheck(bool enabled) = 0;
    virtual void MuteVideosIfCallsMuted(bool mute) = 0;
    virtual void SetSmartBanners(bool enabled) = 0;
    virtual void SetBannerAnimation(bool enabled) = 0;
    virtual void SetTabletBanners(bool enabled) = 0;
    virtual void SetBannerBackground(bool enabled) = 0;
    virtual void SetChildDirectedTreatment(bool enabled) = 0;

    // Starts loading the given ad types (a sum of AdType values). The key is a secret of the
    // game's account with the network: implementations never log or store it in the clear.
    virtual void Initialize(std::string_view appKey, int adTypes, bool consent) = 0;

    virtual bool IsLoaded(int adType) = 0;
    // Shows a loaded interstitial or rewarded video. False (and no notification) when none is
    // loaded, the type was not initialised, or another advert is on screen.
    virtual bool Show(int adType) = 0;
    virtual bool Show(int adType, std::string_view placement) = 0;
    virtual bool ShowBannerView(int yPosition, int xAlignment, std::string_view placement) = 0;
    virtual void HideBannerView() = 0;

    // Used by the game in log lines and in its version label.
    virtual std::string SdkName() const = 0;
    virtual std::string SdkVersion() const = 0;
};

} // namespace engine
