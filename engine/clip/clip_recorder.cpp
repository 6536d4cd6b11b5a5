#include "engine/clip/clip_recorder.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/app/log.h"
#include "engine/render/readback_ring.h"

namespace eng {
namespace {
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

ClipRecorder::ClipRecorder(ClipSettings settings) : settings_(settings) {
  settings_.fps = std::clamp(settings_.fps, 1.0f, 60.0f);
  settings_.seconds = std::clamp(settings_.seconds, 0.1f, 30.0f);
  capacity_ = std::max(1, int(std::lround(settings_.fps * settings_.seconds)));
  frames_.resize(size_t(capacity_));
  const size_t px = size_t(settings_.width) * size_t(settings_.height);
  store_.resize(settings_.storeBytes > 0 ? settings_.storeBytes : std::max<size_t>(px * size_t(capacity_) / 2, 1));
  for (Worksite* w : {&site_, &urgentSite_}) {
    w->picture.width = settings_.width;
    w->picture.height = settings_.height;
    w->picture.index.resize(px);
    // The most a packed frame takes: 12-bit codes for 8-bit pixels, and the palette.
    w->packed.reserve(px * 3 / 2 + 1024);
  }
  raws_.resize(size_t(std::max(1, settings_.rawPictures)));
  jobs_.Reserve(raws_.size() + 1);
  for (Raw& r : raws_) r.rgba.resize(px * 4);
  readback_ = std::make_unique<ReadbackRing>(settings_.width, settings_.height, settings_.readbackSlots);
  if (settings_.threaded) {
    worker_ = std::thread([this] { Worker(false); });
    urgent_ = std::thread([this] { Worker(true); });
  }
}

ClipRecorder::~ClipRecorder() {
  {
    std::lock_guard<std::mutex> l(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (urgent_.joinable()) urgent_.join();
}

size_t ClipRecorder::MemoryBytes() const {
  size_t n = readback_->Bytes() + store_.capacity() + frames_.capacity() * sizeof(Frame);
  for (const Worksite* w : {&site_, &urgentSite_}) n += w->picture.index.capacity() + w->packed.capacity();
  for (const Raw& r : raws_) n += r.rgba.capacity();
  return n;
}

int ClipRecorder::FramesKept() const {
  std::lock_guard<std::mutex> l(mu_);
  int n = 0;
  for (const Frame& f : frames_) n += f.ready;
  return n;
}

void ClipRecorder::Capture(int width, int height, double now) {
  // Finished reads first: they free slots for this frame's read.
  readback_->Poll([this](const uint8_t* rgba, int w, int h, int64_t stamp) {
    if (stamp != kWarmUpStamp) Take(rgba, w, h, double(stamp) / 1e6, true);
  });
  // The first read, held or not, is thrown away: the driver builds its scaling and
  // read-back work for it (tens of milliseconds on a software rasterizer), so a
  // recorder made on a quiet screen has that done before the first frame it keeps.
  if (!warmedUp_) warmedUp_ = readback_->Blit(0, width, height, kWarmUpStamp);
  if (!recording_ || held_ || encoding_) return;
  const double step = 1.0 / settings_.fps;
  if (nextCapture_ < 0 || now + step < nextCapture_) nextCapture_ = now;  // first frame, or the clock went back
  if (now < nextCapture_) return;
  // Late frames do not pile up reads to catch up.
  nextCapture_ = std::max(nextCapture_ + step, now - step);
  readback_->Blit(0, width, height, int64_t(std::llround(now * 1e6)));
}

void ClipRecorder::AddPicture(const uint8_t* rgba, int width, int height, double now) {
  if (!recording_ || held_ || encoding_) return;
  if (width != settings_.width || height != settings_.height) return;
  Take(rgba, width, height, now, false);
}

void ClipRecorder::Take(const uint8_t* rgba, int width, int height, double time, bool bottomUp) {
  // A read finished after the death belongs to no clip.
  if (held_ || encoding_ || width != settings_.width || height != settings_.height) return;
  Job job;
  {
    std::lock_guard<std::mutex> l(mu_);
    for (size_t i = 0; i < raws_.size(); ++i)
      if (!raws_[i].busy) {
        job.raw = int(i);
        break;
      }
    // The colours are behind: this frame is dropped; the frame never waits for them.
    if (job.raw < 0) return;
    raws_[size_t(job.raw)].busy = true;
    job.slot = head_;
    head_ = (head_ + 1) % capacity_;
    frames_[size_t(job.slot)].ready = false;
  }
  Raw& r = raws_[size_t(job.raw)];
  std::memcpy(r.rgba.data(), rgba, r.rgba.size());
  r.time = time;
  r.bottomUp = bottomUp;
  {
    std::lock_guard<std::mutex> l(mu_);
    jobs_.push_back(job);
  }
  cv_.notify_all();
}

void ClipRecorder::Reduce(const Job& job, Worksite& site) {
  Raw& r = raws_[size_t(job.raw)];
  site.reducer.Reduce(r.rgba.data(), settings_.width, settings_.height, r.bottomUp, site.picture);
  std::string error;
  const bool packed = GifWriter::Pack(site.picture, site.packed, error);
  if (!packed) LogWarning("clips: a frame is left out: %s", error.c_str());
  std::lock_guard<std::mutex> l(mu_);
  r.busy = false;
  if (!packed || site.packed.size() > store_.size()) return;
  Frame& f = frames_[size_t(job.slot)];
  f.offset = Place(site.packed.size());
  f.size = site.packed.size();
  std::memcpy(store_.data() + f.offset, site.packed.data(), f.size);
  f.time = r.time;
  f.ready = true;
}

size_t ClipRecorder::Place(size_t size) {
  if (storeHead_ + size > store_.size()) storeHead_ = 0;
  const size_t at = storeHead_, end = at + size;
  for (Frame& f : frames_)
    if (f.ready && f.offset < end && at < f.offset + f.size) f.ready = false;
  storeHead_ = end;
  return at;
}

void ClipRecorder::Hold() {
  if (held_) return;
  held_ = true;
}

void ClipRecorder::Release() {
  // The frames of a clip being written stay until it is done.
  if (encoding_) return;
  held_ = false;
  nextCapture_ = -1;
  std::lock_guard<std::mutex> l(mu_);
  for (Frame& f : frames_) f.ready = false;
}

bool ClipRecorder::Encode(std::function<void(ClipResult)> done) {
  if (!held_ || encoding_) return false;
  {
    std::lock_guard<std::mutex> l(mu_);
    bool any = false;
    for (const Frame& f : frames_) any |= f.ready;
    // Frames still on their way count: their jobs come before the encoding's.
    any |= jobs_.AnyPicture();
    if (!any) return false;
    encoding_ = true;
    done_ = std::move(done);
    encodeStart_ = Now();
    order_.clear();
    encoded_ = 0;
    result_ = ClipResult{};
    jobs_.push_back(Job{});
  }
  cv_.notify_all();
  return true;
}

bool ClipRecorder::EncodeStep(bool all) {
  if (order_.empty() && encoded_ == 0 && !result_.error.size()) {
    // The frames of the last `seconds` before the newest, oldest first.
    std::lock_guard<std::mutex> l(mu_);
    double newest = -1e300;
    for (const Frame& f : frames_)
      if (f.ready) newest = std::max(newest, f.time);
    for (int i = 0; i < capacity_; ++i)
      if (frames_[size_t(i)].ready && frames_[size_t(i)].time >= newest - settings_.seconds - 1e-6) order_.push_back(i);
    std::sort(order_.begin(), order_.end(), [this](int a, int b) { return frames_[size_t(a)].time < frames_[size_t(b)].time; });
    if (order_.empty() || !gif_.Begin(settings_.width, settings_.height, result_.error)) {
      if (result_.error.empty()) result_.error = "no frames to make a clip of";
      return true;
    }
  }
  while (encoded_ < order_.size()) {
    const Frame& f = frames_[size_t(order_[encoded_])];
    // Each frame shows until the next one came; the last for one frame's time.
    const double until = encoded_ + 1 < order_.size() ? frames_[size_t(order_[encoded_ + 1])].time
                                                      : f.time + 1.0 / settings_.fps;
    // Rounded on the clip's own clock, so the delays add up to its length.
    const double t0 = frames_[size_t(order_.front())].time;
    const int delay = int(std::lround((until - t0) * 100) - std::lround((f.time - t0) * 100));
    if (!gif_.AddPacked(store_.data() + f.offset, f.size, delay, result_.error)) return true;
    ++encoded_;
    if (!all) return false;
  }
  if (!gif_.Finish(result_.error)) return true;
  result_.ok = true;
  result_.frames = int(order_.size());
  result_.width = settings_.width;
  result_.height = settings_.height;
  result_.seconds = frames_[size_t(order_.back())].time - frames_[size_t(order_.front())].time + 1.0 / settings_.fps;
  result_.gif = gif_.TakeBytes();
  return true;
}

bool ClipRecorder::Runnable(bool urgent) const {
  if (jobs_.empty()) return false;
  // The encoding waits for every frame before it; only the urgent side encodes, and
  // it joins in only once a clip is asked for.
  if (jobs_.front().raw < 0) return urgent && reducing_ == 0;
  // Without threads the one caller (Pump, Drain) does everything.
  return !urgent || encoding_ || !settings_.threaded;
}

bool ClipRecorder::RunOne(bool all, bool urgent, Worksite& site) {
  Job job;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!Runnable(urgent)) return false;
    job = jobs_.front();
    ++running_;
    if (job.raw >= 0) {
      jobs_.pop_front();
      ++reducing_;
    }
  }
  bool finished = true;
  if (job.raw >= 0) Reduce(job, site);
  else finished = EncodeStep(all);
  std::lock_guard<std::mutex> l(mu_);
  --running_;
  if (job.raw >= 0) {
    --reducing_;
  } else if (finished) {
    jobs_.pop_front();
    result_.encodeSeconds = Now() - encodeStart_;
    finished_ = true;
  }
  cv_.notify_all();
  return true;
}

void ClipRecorder::Worker(bool urgent) {
  // The background side below the game's threads (the frame, the rasterizer's): it
  // takes the time they leave. The urgent side keeps the game's priority.
#ifdef __linux__
  if (!urgent) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
  for (;;) {
    {
      std::unique_lock<std::mutex> l(mu_);
      cv_.wait(l, [this, urgent] { return stop_ || Runnable(urgent); });
      if (stop_) return;
    }
    RunOne(true, urgent, urgent ? urgentSite_ : site_);
  }
}

void ClipRecorder::Pump() {
  if (!settings_.threaded) {
    const double until = Now() + settings_.sliceSeconds;
    // At least one step a frame, however slow: the work always moves on.
    do {
      if (!RunOne(false, true, site_)) break;
    } while (Now() < until);
  }
  bool finished;
  {
    std::lock_guard<std::mutex> l(mu_);
    finished = finished_;
    finished_ = false;
  }
  if (!finished) return;
  {
    std::lock_guard<std::mutex> l(mu_);
    encoding_ = false;
  }
  ClipResult r = std::move(result_);
  result_ = ClipResult{};
  order_.clear();
  encoded_ = 0;
  if (auto done = std::move(done_)) done(std::move(r));
}

void ClipRecorder::Drain() {
  if (!settings_.threaded) {
    while (RunOne(true, true, site_)) {
    }
    return;
  }
  std::unique_lock<std::mutex> l(mu_);
  cv_.wait(l, [this] { return jobs_.empty() && running_ == 0; });
}

}  // namespace eng
