// Entry point of the web page: the address parameters, the show's outline for the scrubber, the
// web host on a timeline, the controls the page calls, and the scenes for the page's tests.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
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
#include "show/hot_keys.h"
#include "show/show.h"
#include "show/timeline.h"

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
EM_JS(void, StartPage, (int refreshes, const char* seed, int linkHeap),
      { bowaluret.start(refreshes, UTF8ToString(seed), linkHeap); });
// What the program said on stderr so far is not the page's to show.
EM_JS(void, ForgetPageErrors, (), { bowaluret.errors.length = 0; });

namespace {

// The page's heap is at most the PC's 640 KB, the show's own: a heap as large as the show needs
// changes no refresh, and a larger one would only grow the page's memory.
constexpr std::size_t PageHeapLimit = DefaultHeapCapacity;
std::string PageHeaps() {
  return "1.." + std::to_string(PageHeapLimit);
}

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
  std::fprintf(stderr,
               "bowaluret: %s\nthe page takes ?seed=N&keys=T1,T2,...&t=WHERE&heap=%s&look=sharp|"
               "nearest|smooth|integer|crt&virtual=1\n",
               PageSpelling(message).c_str(), PageHeaps().c_str());
  return 2;
}

// The page's own check of heap=BYTES, before the program's options take it.
bool PageHeapFits(const std::string& text) {
  std::size_t bytes = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    bytes = bytes * 10 + static_cast<std::size_t>(c - '0');
    if (bytes > PageHeapLimit) return false;
  }
  return bytes >= 1;
}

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
// One seek keys' step on (direction 1) or back (-1).
EMSCRIPTEN_KEEPALIVE void PageSeekBy(int direction) {
  AskTimeline([direction](Timeline& t) { t.SeekBy(direction * SeekStep); });
}
// Slower (direction -1) or faster (1).
EMSCRIPTEN_KEEPALIVE void PageSpeed(int direction) {
  AskTimeline([direction](Timeline& t) { direction > 0 ? t.Faster() : t.Slower(); });
}

// What the page shows of the timeline, as JSON: the refresh on the screen, its scene, the speed,
// a pause, a seek on its way, how far seeks land from a snapshot, the seed and the key log that
// replay the run. While the show looks ahead, the page sees what it saw before.
EMSCRIPTEN_KEEPALIVE const char* PageInfo() {
  static std::string info;
  if (Player.LookingAhead() && !info.empty()) return info.c_str();
  const std::string keys = FormatKeyLog(KeyLog());
  char head[192];
  std::snprintf(
      head, sizeof head, R"({"shown":%lld,"speed":%g,"paused":%s,"skipping":%s,"ahead":%lld,)",
      static_cast<long long>(Player.Shown()), Player.Speed(), Player.Paused() ? "true" : "false",
      Player.Skipping() ? "true" : "false", static_cast<long long>(Player.KnownUpTo()));
  info = std::string(head) + R"("scene":")" + Player.SceneShown().brief + R"(","seed":")" +
         std::to_string(Player.Seed()) + R"(","keys":")" + keys + "\"}";
  return info.c_str();
}

}  // extern "C"

namespace {

// The page's parameters as the program's options, and virtual=1 apart; empty, or the problem.
std::string ReadParameters(int argc, char** argv, std::vector<std::string>& arguments,
                           bool& virtualTime) {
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
    if (!known) return "unknown parameter " + OneLine(argument.substr(2));
    if (name == "heap" && !PageHeapFits(argument.substr(equals + 1))) {
      return "bad value for heap: '" + OneLine(argument.substr(equals + 1)) +
             "' (a number of bytes " + PageHeaps() +
             " on the page: the show's own 640 KB suffice, and a smaller heap stops the show "
             "where it runs out)";
    }
  }
  return "";
}

// The outline of the show as it plays without a key: `outline` itself without a key script.
ShowOutline KeylessOutline(const ShowSetup& setup, const ShowOutline& outline) {
  if (setup.keys.empty()) return outline;
  ShowSetup keyless = setup;
  keyless.keys.clear();
  return OutlineShow(keyless);
}

// The scrubber's chapters: the scenes of the outline, each with its length in the keyless
// outline where that has every scene.
void AddChapters(const ShowOutline& outline, const ShowOutline& bare) {
  const ShowOutline& lengths = bare.scenes.size() == outline.scenes.size() ? bare : outline;
  for (std::size_t i = 0; i < outline.scenes.size(); ++i) {
    const SceneRun& scene = outline.scenes[i];
    AddPageChapter(scene.name, SceneNames()[i].brief, static_cast<int>(scene.first),
                   static_cast<int>(scene.last),
                   static_cast<int>(lengths.scenes[i].last - lengths.scenes[i].first + 1));
  }
}

// The heap that the page's copied links carry: 0 for the show's own, which changes no refresh.
int LinkHeap(const ShowSetup& setup) {
  return setup.heap < DefaultHeapCapacity ? static_cast<int>(setup.heap) : 0;
}

// With t the page starts paused there: t's refresh, the scenes and the length of the show for
// the scrubber come from a run of the show as it plays without a person's keys, and the length of
// each scene without any key, for the chapters once a press drops the keys ahead. -1, or the
// program's exit code where the page cannot start there.
int OutlineAtStart(const Options& options, const ShowSetup& setup, ShowRange& range) {
  const ShowOutline outline = OutlineShow(setup);
  const ShowOutline bare = KeylessOutline(setup, outline);
  std::string problem;
  // A show that runs out of heap plays up to there, and says so there; a t past that point
  // stops the page at once with what the outline said.
  const bool inRange = ResolveRange(options, outline, range, problem);
  if (!inRange && outline.exitCode != 0) return outline.exitCode;
  if (!inRange) return PageError(problem);
  if (outline.exitCode != 0) ForgetPageErrors();
  AddChapters(outline, bare);
  StartPage(static_cast<int>(outline.refreshes), std::to_string(setup.seed).c_str(),
            LinkHeap(setup));
  return -1;
}

}  // namespace

// The page hands its address parameters over as "--name=value": seed, keys and heap mean what
// they mean on the command line, t what --from means (and the page starts paused there), look
// what --filter means (the page draws it); virtual=1 runs the clock virtually, as headless.
// Without t the show starts at once, and the page has its chapters from a second instance of the
// program, which starts at r1 (hosts/web/page.js).
int main(int argc, char** argv) {
  bool virtualTime = false;
  std::vector<std::string> arguments;
  const std::string wrong = ReadParameters(argc, argv, arguments, virtualTime);
  if (!wrong.empty()) return PageError(wrong);
  const ParsedOptions parsed = ParseOptions(arguments);
  if (!parsed.error.empty()) return PageError(parsed.error);
  const Options& options = parsed.options;

  ShowSetup setup = ShowSetupOf(options);
  ShowRange range;
  if (options.from) {
    const int code = OutlineAtStart(options, setup, range);
    if (code >= 0) return code;
  } else {
    StartPage(0, std::to_string(setup.seed).c_str(), LinkHeap(setup));
  }

  std::unique_ptr<Host> host = MakeWebHost(virtualTime, Player);
  setup.host = host.get();
  if (options.from) {
    Player.SeekTo(range.first);
    Player.SetPaused(true);
  }
  const int code = Player.Play(setup, [](const SceneRun& scene) {
    AddPageScene(static_cast<int>(Player.ScenesSoFar().size()) - 1, scene.name,
                 static_cast<int>(scene.first), static_cast<int>(scene.last));
  });
  // Past the show's first wait main has returned to the browser once (ASYNCIFY), and what it
  // returns now is lost: a show that stops (out of heap) ends the program with its code.
  std::exit(code);
}
