// Entry point of the web page: the address parameters, the web host, the refresh hashes and the
// scenes for the page's tests, then the show.
#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/seed.h"
#include "hosts/web_host.h"
#include "output/refresh_hashes.h"
#include "show/show.h"

EM_JS(void, AddPageHash, (const char* line), { bowaluret.hashes.push(UTF8ToString(line)); });
EM_JS(void, AddPageScene, (const char* name, int first, int last),
      { bowaluret.scenes.push({name : UTF8ToString(name), first : first, last : last}); });

namespace {

constexpr const char* PageUsage = "the page takes ?seed=N&keys=T1,T2,...&heap=BYTES&virtual=1\n";

// "number<TAB>hash" for every refresh, as --hashes writes them, gathered by the page.
class PageHashes final : public RefreshSink {
 public:
  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    char line[48];
    std::snprintf(line, sizeof line, "%" PRId64 "\t%016" PRIx64, number, HashScreen(screen));
    AddPageHash(line);
    return true;
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return ""; }
};

}  // namespace

// The page hands its address parameters over as "--name=value": seed, keys and heap mean what
// they mean on the command line; virtual=1 runs the clock virtually, as headless.
int main(int argc, char** argv) {
  bool virtualTime = false;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::string name = argument.substr(0, argument.find('='));
    if (argument == "--virtual=1" || argument == "--virtual=0") {
      virtualTime = argument == "--virtual=1";
    } else if (name == "--seed" || name == "--keys" || name == "--heap") {
      arguments.push_back(argument);
    } else {
      std::fprintf(stderr, "bowaluret: unknown parameter %s\n%s", argument.c_str() + 2, PageUsage);
      return 2;
    }
  }
  const ParsedOptions parsed = ParseOptions(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "bowaluret: %s\n%s", parsed.error.c_str(), PageUsage);
    return 2;
  }
  const Options& options = parsed.options;

  std::unique_ptr<Host> host = MakeWebHost(virtualTime);
  PageHashes hashes;
  ShowSetup setup;
  setup.host = host.get();
  setup.seed = options.seed ? *options.seed : TimeOfDaySeed();
  setup.keys = options.keys;
  setup.heap = options.heap;
  setup.sinks = {&hashes};
  return RunShow(setup, [](const SceneRun& scene) {
    AddPageScene(scene.name, static_cast<int>(scene.first), static_cast<int>(scene.last));
  });
}
