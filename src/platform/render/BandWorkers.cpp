// The band workers: parked on a condition variable between frames, handed bands through an
// atomic counter so a slow band on one thread does not hold up the others.
#include "platform/render/BandWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define ZORBLY_BAND_THREADS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

#include "platform/io/Log.h"

namespace zorbly::render {

namespace {

int WantedThreads() {
#if defined(ZORBLY_BAND_THREADS)
  if (const char* env = std::getenv("ZORBLY_RENDER_THREADS"); env && *env) {
    char* end = nullptr;
    long n = std::strtol(env, &end, 10);
    if (end && *end == '\0' && n >= 1 && n <= 16) return static_cast<int>(n);
    Log::Error("ZORBLY_RENDER_THREADS must be a number from 1 to 16, not \"" + std::string(env) +
               "\"; drawing on one thread");
    return 1;
  }
  unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
#else
  return 1;
#endif
}

#if defined(ZORBLY_BAND_THREADS)
constexpr int kMinBandsToShare = 8;  // 512 rows

class Workers {
 public:
  explicit Workers(int threads) {
    for (int i = 1; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~Workers() {
    {
      std::lock_guard<std::mutex> lk(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  int size() const { return static_cast<int>(threads_.size()) + 1; }

  void Run(int count, const std::function<void(int)>& job, int minToShare) {  // minToShare >= 2
    // A small frame is over before the workers would have woken up; and a second caller while
    // the workers are busy (sprites baked on another thread during a frame) works alone.
    std::unique_lock<std::mutex> mine(run_, std::defer_lock);
    if (threads_.empty() || count < minToShare || !mine.try_lock()) {
      for (int i = 0; i < count; ++i) job(i);
      return;
    }
    {
      std::lock_guard<std::mutex> lk(m_);
      job_ = &job;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      busy_ = static_cast<int>(threads_.size());
      ++batch_;
    }
    wake_.notify_all();
    Drain();
    std::unique_lock<std::mutex> lk(m_);
    done_.wait(lk, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void Drain() {
    for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count_;) (*job_)(i);
  }
  void Loop() {
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      wake_.wait(lk, [&] { return stop_ || batch_ != seen; });
      if (stop_) return;
      seen = batch_;
      lk.unlock();
      Drain();
      lk.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex run_;  // held by the caller whose job the workers are doing
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  unsigned long long batch_ = 0;
  bool stop_ = false;
};

Workers& Pool() {
  static Workers w(WantedThreads());
  return w;
}
#endif

}  // namespace

void ForEachBand(int count, const std::function<void(int)>& job) {
#if defined(ZORBLY_BAND_THREADS)
  Pool().Run(count, job, kMinBandsToShare);
#else
  for (int i = 0; i < count; ++i) job(i);
#endif
}

void ForEachPart(int count, const std::function<void(int)>& job) {
#if defined(ZORBLY_BAND_THREADS)
  Pool().Run(count, job, 2);
#else
  for (int i = 0; i < count; ++i) job(i);
#endif
}

int BandThreads() {
#if defined(ZORBLY_BAND_THREADS)
  return Pool().size();
#else
  return 1;
#endif
}

}  // namespace zorbly::render
