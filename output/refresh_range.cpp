// The refreshes of a part of the show, and the stop after it.
#include "output/refresh_range.h"

#include <string>

#include "display/setup.h"

namespace {

class Between final : public RefreshSink {
 public:
  Between(RefreshSink& inner, std::int64_t first, std::int64_t last)
      : inner_(inner), first_(first), last_(last) {}
  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    // The order of the tests matters: outside the range || stops before inner_ is called and
    // answers true; inside, inner_'s own answer is passed on. With 10 to 20, refresh 9 gives true
    // unseen, while 10 and 20 both reach inner_.
    return number < first_ || number > last_ || inner_.OnRefresh(number, screen);
  }
  bool Finish() override { return inner_.Finish(); }
  void Abandon() override { inner_.Abandon(); }
  std::string Problem() const override { return inner_.Problem(); }

 private:
  // Held by reference and not owned, so the wrapped sink must outlive this one.
  RefreshSink& inner_;
  std::int64_t first_;
  std::int64_t last_;
};

class Stopper final : public RefreshSink {
 public:
  explicit Stopper(std::int64_t last) : last_(last) {}
  bool OnRefresh(std::int64_t number, const Screen&) override {
    // A number past last_ stops the show as well, so a skipped refresh cannot miss the stop.
    if (number >= last_) StopShow(0);
    return true;
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return {}; }

 private:
  std::int64_t last_;
};

}  // namespace

std::unique_ptr<RefreshSink> RefreshesBetween(RefreshSink& inner, std::int64_t first,
                                              std::int64_t last) {
  return std::make_unique<Between>(inner, first, last);
}

std::unique_ptr<RefreshSink> StopAfter(std::int64_t last) {
  return std::make_unique<Stopper>(last);
}
