/*
 * Records what the game asks of an ad network and lets a test play the network's part. Requests go
 * into plain lists, and nothing is answered until the test calls FinishInit, FillAll or a similar
 * method. The lists hold the same shared ads the game holds, so notifying one here is what the
 * game sees.
 */
#include "platform/fake_ad_network.h"

#include <utility>

namespace platform {

void FakeAdNetwork::Initialize(std::function<void(const AdapterStatusMap&)> onComplete) {
  initialized = true;
  onInit_ = std::move(onComplete);
}

void FakeAdNetwork::FinishInit(const AdapterStatusMap& adapters) {
  // The callback is taken out before it runs, so a second FinishInit does nothing until Initialize
  // is called again.
  if (auto fn = std::exchange(onInit_, {})) fn(adapters);
}

AdPtr FakeAdNetwork::Create(AdFormat format, const std::string& unitId) {
  AdPtr ad = AdNetwork::Create(format, unitId);
  created.push_back(ad);
  return ad;
}

void FakeAdNetwork::Load(const AdPtr& ad) {
  // An ad that refuses BeginLoad is not recorded, so the list holds only loads that really began.
  if (!ad || !ad->BeginLoad()) return;
  loads.push_back(ad);
}

bool FakeAdNetwork::Show(const AdPtr& ad) {
  if (!ad || ad->Format() == AdFormat::Banner || !ad->NotifyOpening()) return false;
  shows.push_back(ad);
  return true;
}

std::vector<AdPtr> FakeAdNetwork::LoadsOf(AdFormat format, const std::string& unit) const {
  std::vector<AdPtr> out;
  for (const AdPtr& a : loads)
    if (a->Format() == format && (unit.empty() || a->UnitId() == unit)) out.push_back(a);
  return out;
}

AdPtr FakeAdNetwork::LastLoad(AdFormat format, const std::string& unit) const {
  auto all = LoadsOf(format, unit);
  return all.empty() ? nullptr : all.back();
}

AdPtr FakeAdNetwork::Showing() const {
  for (const AdPtr& a : shows)
    if (a->IsShowing()) return a;
  return nullptr;
}

void FakeAdNetwork::FillAll() {
  const std::vector<AdPtr> pending = loads;  // a handler may load again
  for (const AdPtr& a : pending)
    if (a->GetState() == Ad::State::Loading) a->NotifyLoaded();
}

void FakeAdNetwork::WatchToEnd(const AdPtr& ad) {
  if (!ad) return;
  // The reward comes before the close, the same order in which the simulated network reports a
  // clip watched to its end.
  ad->NotifyRewardEarned();
  ad->NotifyClosed();
}

}  // namespace platform
