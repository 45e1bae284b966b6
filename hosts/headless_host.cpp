// The headless host: no screen and no pacing. Nothing sleeps, so the show runs as fast as the
// processor allows and gives exactly the refreshes of a real-time run. No input system: key
// presses come only from the key script.
#include "hosts/headless_host.h"

namespace {

class HeadlessHost final : public Host {
 public:
  void OpenScreen() override {}
  void CloseScreen() override {}
  void WaitUntil(ShowTime) override {}
  void Refresh(std::int64_t, const Screen&) override {}
  void PollEvents() override {}
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost() {
  return std::make_unique<HeadlessHost>();
}
