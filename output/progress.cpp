// The progress line: "\r" and an erase to the line's end before each state, so that it stays
// one line however its width changes.
#include "output/progress.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// About 14.27 ms, so some 70.09 refreshes make one second of show.
constexpr double RefreshSeconds = 1796.0 / 125875;

class Progress final : public RefreshSink {
 public:
  Progress(std::FILE* terminal, std::int64_t first, std::int64_t last)
      : terminal_(terminal), first_(first), last_(last), start_(Clock::now()) {}

  bool OnRefresh(std::int64_t number, const Screen&) override {
    const Clock::time_point now = Clock::now();
    // The first call and the refresh last_ get past this test; others wait until 100 ms have
    // passed since the line was last drawn. shownAt_ is not consulted before shown_ is set.
    if (number != last_ && shown_ && now - shownAt_ < std::chrono::milliseconds(100)) return true;
    shown_ = true;
    shownAt_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    const double done = static_cast<double>(number - first_ + 1);
    const double total = static_cast<double>(last_ - first_ + 1);
    // Seconds of show per second of wall time: 701 refreshes are about 10 s of show, so after 2 s
    // of wall time the speed is 5.0, and another 701 to go give 2.0 s left.
    const double speed = wall > 0 ? done * RefreshSeconds / wall : 0;
    const double left = speed > 0 ? (total - done) * RefreshSeconds / speed : 0;
    // The show time counts from refresh 1, not from first_, so a part that starts late shows its
    // place in the whole show.
    std::fprintf(terminal_,
                 "\r\033[Kbowaluret: refresh %lld of %lld, show %.2f s, %.1f %% done, %.1fx real "
                 "time, %.1f s left",
                 static_cast<long long>(number), static_cast<long long>(last_),
                 static_cast<double>(number - 1) * RefreshSeconds, 100 * done / total, speed,
                 std::max(0.0, left));
    std::fflush(terminal_);
    return true;
  }

  bool Finish() override {
    // Without a drawn line there is nothing to end; clearing shown_ keeps a second call from
    // adding another newline.
    if (shown_) std::fputc('\n', terminal_);
    shown_ = false;
    return true;
  }

  std::string Problem() const override { return {}; }

 private:
  std::FILE* terminal_;
  std::int64_t first_;
  std::int64_t last_;
  Clock::time_point start_;
  Clock::time_point shownAt_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<RefreshSink> MakeProgress(std::FILE* terminal, std::int64_t first,
                                          std::int64_t last) {
  return std::make_unique<Progress>(terminal, first, last);
}
