#include "program/frame_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>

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
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  char* p = buf;
  std::strtoll(p, &p, 10);
  const long long pages = std::strtoll(p, nullptr, 10);
  return int64_t(pages) * int64_t(::sysconf(_SC_PAGESIZE));
}

void FrameStats::Mark(const char* name) {
  if (markCount_ < marks_.size()) marks_[markCount_++] = {name, NowNs()};
}

void FrameStats::AddFrame(int64_t workNs, int64_t endNs) {
  if (!frames_) firstFrameNs_ = endNs;
  ++frames_;
  totalNs_ += workNs;
  maxNs_ = std::max(maxNs_, workNs);
  const size_t bin = std::min(size_t(std::max<int64_t>(workNs, 0) / kBinNs), kBins - 1);
  ++histogram_[bin];
  if (frames_ == 1 || endNs - lastSampleNs_ >= 1'000'000'000) {
    lastSampleNs_ = endNs;
    const int64_t rss = ResidentBytes();
    peakRss_ = std::max(peakRss_, rss);
    if (rssSamples_.size() < rssSamples_.capacity()) rssSamples_.push_back(rss);
  }
}

double FrameStats::PercentileMs(double q) const {
  if (!frames_) return 0.0;
  // The smallest bin with at least q of the frames at or below it; its upper edge.
  const int64_t want = std::max<int64_t>(1, int64_t(std::ceil(q * double(frames_))));
  int64_t seen = 0;
  for (size_t i = 0; i < kBins; ++i) {
    seen += histogram_[i];
    if (seen >= want) return std::min(double(int64_t(i + 1) * kBinNs), double(maxNs_)) / 1e6;
  }
  return MaxMs();
}

void FrameStats::AddScale(float scale) {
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
  return out;
}

bool FrameStats::Write(std::FILE* out) const {
  const std::string text = ToJson().dump() + '\n';
  return out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
