// Entry point of the web page: the address parameters, the show's outline for the scrubber, the
// web host on a timeline, the controls the page calls, and the refresh hashes and scenes for the
// page's tests.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/range.h"
#include "app/seed.h"
#include "display/problem.h"
#include "display/setup.h"
#include "hosts/web_host.h"
#include "output/refresh_hashes.h"
#include "show/show.h"
#include "show/timeline.h"

EM_JS(void, AddPageHash, (int number, const char* line),
      { bowaluret.hashes[number - 1] = UTF8ToString(line); });
EM_JS(void, AddPageScene, (int index, const char* name, int first, int last),
      { bowaluret.sceneEnded(index, UTF8ToString(name), first, last); });
EM_JS(void, AddPageChapter,
      (const char* name, const char* brief, int first, int last, int keylessLength), {
        bowaluret.chapters.push({
          name : UTF8ToString(name),
          brief : UTF8ToString(brief),
          first : first,
          last : last,
          keylessLength : keylessLength
        });
      });
EM_JS(void, StartPage, (int refreshes, const char* seed),
      { bowaluret.start(refreshes, UTF8ToString(seed)); });

namespace {

constexpr const char* PageUsage =
    "the page takes ?seed=N&keys=T1,T2,...&t=WHERE&heap=BYTES&look=sharp|nearest|smooth|integer|"
    "crt&virtual=1\n";

// The page's parameters and the options of the program that they stand for.
constexpr std::pair<const char*, const char*> PageParameters[] = {{"seed", "--seed"},
                                                                  {"keys", "--keys"},
                                                                  {"heap", "--heap"},
                                                                  {"t", "--from"},
                                                                  {"look", "--filter"}};

// The timeline that the page's controls drive.
Timeline Player;

// A message of the options as the page spells its parameters: "seed", not "--seed".
std::string PageSpelling(std::string message) {
  for (const auto& [page, program] : PageParameters) {
    const std::string option = program;
    for (std::size_t at = message.find(option); at != std::string::npos;
         at = message.find(option, at)) {
      message.replace(at, option.size(), page);
    }
  }
  return message;
}

int PageError(const std::string& message) {
  std::fprintf(stderr, "bowaluret: %s\n%s", PageSpelling(message).c_str(), PageUsage);
  return 2;
}

// "number<TAB>hash" for every refresh the page shows, as --hashes writes them, gathered by the
// page; refreshes passed over by a seek are not shown.
class PageHashes final : public RefreshSink {
 public:
  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (Player.Skipping()) return true;
    AddPageHash(static_cast<int>(number), HashLine(number, screen).c_str());
    return true;
  }
  bool Finish() override { return true; }
  std::string Problem() const override { return ""; }
};

}  // namespace

// The page's controls. Each is applied by the host where the show may move.
extern "C" {

EMSCRIPTEN_KEEPALIVE void PageTogglePause() {
  AskTimeline([](Timeline& t) { t.TogglePause(); });
}
EMSCRIPTEN_KEEPALIVE void PageSetPaused(int paused) {
  AskTimeline([paused](Timeline& t) { t.SetPaused(paused != 0); });
}
// One refresh on (direction 1) or back (-1).
EMSCRIPTEN_KEEPALIVE void PageStep(int direction) {
  AskTimeline([direction](Timeline& t) { direction > 0 ? t.StepForward() : t.StepBack(); });
}
// To the next scene (direction 1) or the previous one (-1).
EMSCRIPTEN_KEEPALIVE void PageScene(int direction) {
  AskTimeline([direction](Timeline& t) { direction > 0 ? t.NextScene() : t.PreviousScene(); });
}
EMSCRIPTEN_KEEPALIVE void PageSeekTo(int refresh) {
  AskTimeline([refresh](Timeline& t) { t.SeekTo(refresh); });
}
EMSCRIPTEN_KEEPALIVE void PageSeekBy(double seconds) {
  const auto delta = static_cast<ShowTime>(seconds * TimeUnitsPerSecond);
  AskTimeline([delta](Timeline& t) { t.SeekBy(delta); });
}
// Slower (direction -1) or faster (1).
EMSCRIPTEN_KEEPALIVE void PageSpeed(int direction) {
  AskTimeline([direction](Timeline& t) { direction > 0 ? t.Faster() : t.Slower(); });
}

// What the page shows of the timeline, as JSON: the refresh on the screen, its scene, the speed,
// a pause, a seek on its way, the seed and the key log that replay the run.
EMSCRIPTEN_KEEPALIVE const char* PageInfo() {
  static std::string info;
  std::string keys;
  for (const ShowTime time : KeyLog()) keys += (keys.empty() ? "" : ",") + FormatSeconds(time);
  char head[160];
  std::snprintf(head, sizeof head, R"({"shown":%lld,"speed":%g,"paused":%s,"skipping":%s,)",
                static_cast<long long>(Player.Shown()), Player.Speed(),
                Player.Paused() ? "true" : "false", Player.Skipping() ? "true" : "false");
  info = std::string(head) + R"("scene":")" + Player.SceneShown().brief + R"(","seed":")" +
         std::to_string(Player.Seed()) + R"(","keys":")" + keys + "\"}";
  return info.c_str();
}

}  // extern "C"

// The page hands its address parameters over as "--name=value": seed, keys and heap mean what
// they mean on the command line, t what --from means (and the page starts paused there), look
// what --filter means (the page draws it); virtual=1 runs the clock virtually, as headless.
int main(int argc, char** argv) {
  bool virtualTime = false;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    if (argument == "--virtual=1" || argument == "--virtual=0") {
      virtualTime = argument == "--virtual=1";
      continue;
    }
    bool known = false;
    for (const auto& [page, program] : PageParameters) {
      if (name != page || equals == std::string::npos) continue;
      arguments.push_back(program + argument.substr(equals));
      known = true;
    }
    if (!known) return PageError("unknown parameter " + OneLine(argument.substr(2)));
  }
  const ParsedOptions parsed = ParseOptions(arguments);
  if (!parsed.error.empty()) return PageError(parsed.error);
  const Options& options = parsed.options;

  ShowSetup setup;
  setup.seed = options.seed ? *options.seed : TimeOfDaySeed();
  setup.keys = options.keys;
  setup.heap = options.heap;
  // The scenes and the length of the show for the scrubber, and the refresh of t, from a run of
  // the show as it plays without a person's keys. A show that stops early stops the page with
  // what that quiet run would have said. The length of each scene without any key, for the
  // chapters once a press drops the keys ahead.
  const ShowOutline outline = OutlineShow(setup);
  if (outline.exitCode != 0) {
    PrintProblem(outline.problem);
    return outline.exitCode;
  }
  ShowSetup keyless = setup;
  keyless.keys.clear();
  const ShowOutline bare = setup.keys.empty() ? outline : OutlineShow(keyless);
  const ShowOutline& lengths = bare.scenes.size() == outline.scenes.size() ? bare : outline;
  std::string problem;
  ShowRange range;
  if (!ResolveRange(options, outline, range, problem)) return PageError(problem);
  for (std::size_t i = 0; i < outline.scenes.size(); ++i) {
    const SceneRun& scene = outline.scenes[i];
    AddPageChapter(scene.name, SceneNames()[i].brief, static_cast<int>(scene.first),
                   static_cast<int>(scene.last),
                   static_cast<int>(lengths.scenes[i].last - lengths.scenes[i].first + 1));
  }
  StartPage(static_cast<int>(outline.refreshes), std::to_string(setup.seed).c_str());

  std::unique_ptr<Host> host = MakeWebHost(virtualTime, Player);
  setup.host = host.get();
  PageHashes hashes;
  setup.sinks = {&hashes};
  if (options.from) {
    Player.SeekTo(range.first);
    Player.SetPaused(true);
  }
  return Player.Play(setup, [](const SceneRun& scene) {
    AddPageScene(static_cast<int>(Player.ScenesSoFar().size()) - 1, scene.name,
                 static_cast<int>(scene.first), static_cast<int>(scene.last));
  });
}
