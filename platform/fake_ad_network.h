#pragma once
// A scripted ad network for tests: it remembers every ad created, loaded and shown,
// and the test says what the network does next.
//
//   FakeAdNetwork ads;
//   ... ads.FinishInit(); ads.FillAll(); ads.WatchToEnd(ads.Showing()); ...
#include <functional>
#include <vector>

#include "platform/ad_network.h"

namespace platform {

class FakeAdNetwork final : public AdNetwork {
 public:
  void Initialize(std::function<void(const AdapterStatusMap&)> onComplete) override;
  AdPtr Create(AdFormat format, const std::string& unitId) override;
  void Load(const AdPtr& ad) override;
  bool Show(const AdPtr& ad) override;

  // --- what the game asked for ---
  bool initialized = false;
  std::vector<AdPtr> created;  // in order
  std::vector<AdPtr> loads;    // every Load call, in order
  std::vector<AdPtr> shows;    // every Show call that showed
  // Loads of one format (rewarded ones by unit when `unit` is given).
  std::vector<AdPtr> LoadsOf(AdFormat format, const std::string& unit = {}) const;
  // The last ad of the format loaded (or of the unit), null when none.
  AdPtr LastLoad(AdFormat format, const std::string& unit = {}) const;
  AdPtr Showing() const;  // the ad on screen, if any

  // --- what the network does ---
  void FinishInit(const AdapterStatusMap& adapters = {{"FakeAdapter", AdapterState::Ready}});
  void Fill(const AdPtr& ad) { ad->NotifyLoaded(); }
  void Fail(const AdPtr& ad, const std::string& reason = "no fill") { ad->NotifyFailed(reason); }
  // Every ad still loading fills.
  void FillAll();
  // A rewarded clip runs to its end, then the player closes it.
  void WatchToEnd(const AdPtr& ad);
  // The player closes the ad (before the end of a rewarded clip: no reward).
  void Close(const AdPtr& ad) { ad->NotifyClosed(); }

 private:
  std::function<void(const AdapterStatusMap&)> onInit_;
};

}  // namespace platform
