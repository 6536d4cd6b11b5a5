/*
 * Gathers the cost of a run while it goes and turns it into JSON at the end. AddFrame feeds
 * totals, a fixed histogram of work times and, about once a second, a memory sample; with the
 * phase clock on it also hands the frame to KeepPhases, which copies it into the slowest and
 * eventful tables through Fill. AddScale belongs after AddFrame, since Fill takes the last scale
 * added as the one the frame was drawn at. PercentileMs and Slowest work out their answers from
 * these stores when asked, and ToJson joins them for Write.
 */
#include "program/frame_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>

// The reserved 3600 is also the limit: AddFrame stops adding samples once the capacity is used up.
FrameStats::FrameStats() : histogram_(kBins, 0) { rssSamples_.reserve(3600); }

int64_t FrameStats::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t FrameStats::ResidentBytes() {
  // statm: total and resident pages; read into a stack buffer, no stream.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[128];
  // One byte is held back so that the terminator below fits even after a full read.
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  char* p = buf;
  // Parses the total only to move p past it; the next number is the resident page count.
  std::strtoll(p, &p, 10);
  const long long pages = std::strtoll(p, nullptr, 10);
  return int64_t(pages) * int64_t(::sysconf(_SC_PAGESIZE));
}

void FrameStats::Mark(const char* name) {
  // Marks beyond the array are dropped. Only the pointer is stored, so the name must outlive this
  // object.
  if (markCount_ < marks_.size()) marks_[markCount_++] = {name, NowNs()};
}

void FrameStats::AddFrame(int64_t workNs, int64_t endNs) {
  if (!frames_) firstFrameNs_ = endNs;
  // Counted before KeepPhases runs, so Fill numbers the first frame 1.
  ++frames_;
  totalNs_ += workNs;
  maxNs_ = std::max(maxNs_, workNs);
  // A frame of 16,670,000 ns falls in bin 1667. Negative work counts as 0, and a second or more
  // goes into the last bin.
  const size_t bin = std::min(size_t(std::max<int64_t>(workNs, 0) / kBinNs), kBins - 1);
  ++histogram_[bin];
  if (eng::FramePhases::Enabled()) KeepPhases(workNs, endNs);
  if (frames_ == 1 || endNs - lastSampleNs_ >= 1'000'000'000) {
    lastSampleNs_ = endNs;
    const int64_t rss = ResidentBytes();
    peakRss_ = std::max(peakRss_, rss);
    // Pushing only below capacity keeps the vector from reallocating in the middle of a run.
    if (rssSamples_.size() < rssSamples_.capacity()) rssSamples_.push_back(rss);
  }
}

void FrameStats::Fill(SlowFrame& f, int64_t workNs, int64_t endNs) const {
  f.frame = frames_;
  f.endNs = endNs;
  f.workNs = workNs;
  f.scale = scaleLast_;  // set after the frame before, so the one this frame drew at
  f.phaseNs = eng::FramePhases::Times();
  f.happenings = std::min(eng::FramePhases::HappeningCount(), f.happened.size());
  std::copy_n(eng::FramePhases::Happenings(), f.happenings, f.happened.begin());
}

void FrameStats::KeepPhases(int64_t workNs, int64_t endNs) {
  phased_ = true;
  const auto& times = eng::FramePhases::Times();
  for (size_t i = 0; i < times.size(); ++i) phaseTotalNs_[i] += times[i];
  // Independent of the slowest table, so one frame may stand in both.
  if (eng::FramePhases::Eventful() && eventfulCount_ < eventful_.size()) Fill(eventful_[eventfulCount_++], workNs, endNs);
  // The table's quickest entry gives way to a slower frame.
  size_t at = slowCount_;
  if (slowCount_ == slow_.size()) {
    at = 0;
    for (size_t i = 1; i < slow_.size(); ++i)
      if (slow_[i].workNs < slow_[at].workNs) at = i;
    // On a tie the frame already kept stays.
    if (slow_[at].workNs >= workNs) return;
  } else {
    ++slowCount_;
  }
  Fill(slow_[at], workNs, endNs);
}

std::vector<FrameStats::SlowFrame> FrameStats::Slowest() const {
  std::vector<SlowFrame> out(slow_.begin(), slow_.begin() + std::ptrdiff_t(slowCount_));
  std::stable_sort(out.begin(), out.end(), [](const SlowFrame& a, const SlowFrame& b) {
    // Equal times go in frame order, because the table's own order is lost as entries are
    // replaced.
    return a.workNs != b.workNs ? a.workNs > b.workNs : a.frame < b.frame;
  });
  return out;
}

double FrameStats::PercentileMs(double q) const {
  if (!frames_) return 0.0;
  // The smallest bin with at least q of the frames at or below it; its upper edge.
  const int64_t want = std::max<int64_t>(1, int64_t(std::ceil(q * double(frames_))));
  int64_t seen = 0;
  for (size_t i = 0; i < kBins; ++i) {
    seen += histogram_[i];
    // Capped by the true maximum: a lone frame of 12,345 ns sits in bin 1, whose edge is 20,000
    // ns, yet reads 0.012345 ms.
    if (seen >= want) return std::min(double(int64_t(i + 1) * kBinNs), double(maxNs_)) / 1e6;
  }
  return MaxMs();
}

void FrameStats::AddScale(float scale) {
  // The first scale replaces the initial 1, which would otherwise count as a minimum nobody drew
  // at.
  scaleMin_ = scaled_ ? std::min(scaleMin_, scale) : scale;
  scaleLast_ = scale;
  scaleSum_ += scale;
  ++scaled_;
}

nlohmann::json FrameStats::ToJson() const {
  auto mb = [](int64_t b) { return double(b) / (1024.0 * 1024.0); };
  nlohmann::json samples = nlohmann::json::array();
  for (int64_t s : rssSamples_) samples.push_back(std::round(mb(s) * 10) / 10);
  nlohmann::json startup = nlohmann::json::object();
  for (size_t i = 0; i < markCount_; ++i)
    startup[marks_[i].name] = startNs_ ? double(marks_[i].ns - startNs_) / 1e6 : 0.0;
  nlohmann::json out = {{"firstFrameAtNs", firstFrameNs_},
          {"firstFrameMs", frames_ && startNs_ ? double(firstFrameNs_ - startNs_) / 1e6 : 0.0},
          {"startupMs", startup},
          {"frames", frames_},
          {"workMs",
           {{"p50", PercentileMs(0.5)},
            {"p90", PercentileMs(0.9)},
            {"p99", PercentileMs(0.99)},
            {"max", MaxMs()},
            {"mean", MeanMs()}}},
          {"rssMB",
           {{"first", rssSamples_.empty() ? 0.0 : mb(rssSamples_.front())},
            {"peak", mb(peakRss_)},
            {"last", rssSamples_.empty() ? 0.0 : mb(rssSamples_.back())},
            {"samples", samples}}}};
  if (scaled_)
    out["renderScale"] = {{"last", scaleLast_},
                          {"min", scaleMin_},
                          {"mean", scaleSum_ / double(scaled_)},
                          {"rule", scaleRule_}};
  if (phased_) {
    // Rounds to whole microseconds: 1,234,567 ns becomes 1.235 ms.
    const auto ms = [](int64_t ns) { return std::round(double(ns) / 1e3) / 1e3; };
    nlohmann::json mean = nlohmann::json::object();
    for (size_t i = 0; i < eng::kFramePhaseCount; ++i)
      mean[eng::FramePhaseName(eng::FramePhase(i))] = frames_ ? ms(phaseTotalNs_[i] / frames_) : 0.0;
    out["phasesMeanMs"] = mean;
    const auto table = [&](const std::vector<SlowFrame>& list) {
      nlohmann::json all = nlohmann::json::array();
      for (const SlowFrame& f : list) {
        // Phases that round to zero are left out to keep the entry short.
        nlohmann::json phases = nlohmann::json::object();
        for (size_t i = 0; i < eng::kFramePhaseCount; ++i)
          if (const double v = ms(f.phaseNs[i]); v > 0) phases[eng::FramePhaseName(eng::FramePhase(i))] = v;
        nlohmann::json happened = nlohmann::json::array();
        for (size_t i = 0; i < f.happenings; ++i) {
          const eng::FramePhases::Happening& h = f.happened[i];
          std::string line = h.what;
          if (h.about) line.append(": ").append(h.about);
          if (h.count > 1) line.append(" x").append(std::to_string(h.count));
          happened.push_back(std::move(line));
        }
        all.push_back({{"frame", f.frame},
                       {"atMs", startNs_ ? ms(f.endNs - startNs_) : 0.0},
                       {"workMs", ms(f.workNs)},
                       {"phasesMs", std::move(phases)},
                       {"happened", std::move(happened)}});
        if (scaled_) all.back()["renderScale"] = std::round(f.scale * 100) / 100;
      }
      return all;
    };
    out["slowest"] = table(Slowest());
    out["eventful"] = table(Eventful());
  }
  return out;
}

// The flush brings out errors that buffering would hide, such as a full disk. The file stays open
// for its owner to close.
bool FrameStats::Write(std::FILE* out) const {
  const std::string text = ToJson().dump() + '\n';
  return out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
