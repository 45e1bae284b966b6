// The points of the command line as refreshes of the show.
#include "app/range.h"

#include <algorithm>
#include <memory>

#include "display/problem.h"
#include "display/setup.h"
#include "hosts/headless_host.h"

ShowOutline OutlineShow(const ShowSetup& asked) {
  std::unique_ptr<Host> host = MakeHeadlessHost();
  ShowSetup setup = asked;
  setup.host = host.get();
  setup.sinks.clear();
  setup.breakKeyPresses = false;
  ShowOutline outline;
  SetQuiet(true);
  outline.exitCode =
      RunShow(setup, [&outline](const SceneRun& scene) { outline.scenes.push_back(scene); });
  SetQuiet(false);
  outline.refreshes = RefreshCount();
  outline.problem = QuietProblem();
  return outline;
}

std::int64_t RefreshAt(ShowTime time) {
  return std::max<std::int64_t>(1, time / RefreshPeriod);
}

namespace {

enum class End { First, Last };

// A point as a refresh; `known` is false for a scene that a show stopped early never finished,
// whose refresh lies somewhere past that end.
struct Resolved {
  std::int64_t refresh;
  bool known = true;
};

// The refresh of a point: a scene's first or last refresh, as `end` says.
bool Resolve(const Where& where, End end, const ShowOutline& outline, Resolved& resolved,
             std::string& problem) {
  switch (where.kind) {
    case Where::Kind::Time:
      resolved = {RefreshAt(where.time)};
      break;
    case Where::Kind::Refresh:
      resolved = {where.refresh};
      break;
    case Where::Kind::Scene:
      // A show that is not cut short finishes every scene.
      if (static_cast<std::size_t>(where.scene) >= outline.scenes.size()) {
        resolved = {outline.refreshes + 1, false};
        return true;
      }
      const SceneRun& scene = outline.scenes[where.scene];
      resolved = {end == End::First ? scene.first : scene.last};
      break;
  }
  if (resolved.refresh > outline.refreshes && outline.exitCode == 0) {
    problem = where.text + " lies past the show's end (" + std::to_string(outline.refreshes) +
              " refreshes, " + FormatSeconds(outline.refreshes * RefreshPeriod) + " s)";
    return false;
  }
  return true;
}

// "--to r10 (refresh 10)"
std::string Named(const char* option, const Where& where, std::int64_t refresh) {
  return std::string(option) + " " + where.text + " (refresh " + std::to_string(refresh) + ")";
}

}  // namespace

bool ResolveRange(const Options& options, const ShowOutline& outline, ShowRange& range,
                  std::string& problem) {
  range = ShowRange{};
  Resolved first{range.first};
  Resolved last{range.last};
  Resolved still{range.still};
  if ((options.from && !Resolve(*options.from, End::First, outline, first, problem)) ||
      (options.to && !Resolve(*options.to, End::Last, outline, last, problem)) ||
      (options.stillAt && !Resolve(*options.stillAt, End::First, outline, still, problem))) {
    return false;
  }
  range = {first.refresh, last.refresh, still.refresh};
  if (first.known && last.known && last.refresh < first.refresh) {
    problem = Named("--to", *options.to, last.refresh) + " lies before " +
              Named("--from", *options.from, first.refresh);
    return false;
  }
  if (options.stillAt && still.known) {
    const std::string named = Named("--still", *options.stillAt, still.refresh);
    if (first.known && still.refresh < first.refresh) {
      problem = named + " lies before " + Named("--from", *options.from, first.refresh);
      return false;
    }
    if (last.known && still.refresh > last.refresh) {
      problem = named + " lies after " + Named("--to", *options.to, last.refresh);
      return false;
    }
  }
  return true;
}
