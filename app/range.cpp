// The points of the command line as refreshes of the show.
#include "app/range.h"

#include <algorithm>
#include <memory>

#include "display/setup.h"
#include "hosts/headless_host.h"

ShowOutline OutlineShow(const ShowSetup& asked) {
  std::unique_ptr<Host> host = MakeHeadlessHost();
  ShowSetup setup = asked;
  setup.host = host.get();
  setup.sinks.clear();
  setup.breakKeyPresses = false;
  ShowOutline outline;
  outline.exitCode =
      RunShow(setup, [&outline](const SceneRun& scene) { outline.scenes.push_back(scene); });
  outline.refreshes = RefreshCount();
  return outline;
}

std::int64_t RefreshAt(ShowTime time) {
  return std::max<std::int64_t>(1, time / RefreshPeriod);
}

namespace {

enum class End { First, Last };

// The refresh of a point: a scene's first or last refresh, as `end` says.
bool Resolve(const Where& where, End end, const ShowOutline& outline, std::int64_t& refresh,
             std::string& problem) {
  switch (where.kind) {
    case Where::Kind::Time:
      refresh = RefreshAt(where.time);
      break;
    case Where::Kind::Refresh:
      refresh = where.refresh;
      break;
    case Where::Kind::Scene:
      if (static_cast<std::size_t>(where.scene) >= outline.scenes.size()) {
        problem = "the show stops before the scene " + where.text;
        return false;
      }
      refresh =
          end == End::First ? outline.scenes[where.scene].first : outline.scenes[where.scene].last;
      break;
  }
  if (refresh > outline.refreshes) {
    problem = where.text + " lies past the show's end (" + std::to_string(outline.refreshes) +
              " refreshes, " + FormatSeconds(outline.refreshes * RefreshPeriod) + " s)";
    return false;
  }
  return true;
}

}  // namespace

bool ResolveRange(const Options& options, const ShowOutline& outline, ShowRange& range,
                  std::string& problem) {
  range = ShowRange{};
  if (options.from && !Resolve(*options.from, End::First, outline, range.first, problem)) {
    return false;
  }
  if (options.to && !Resolve(*options.to, End::Last, outline, range.last, problem)) return false;
  if (options.stillAt && !Resolve(*options.stillAt, End::First, outline, range.still, problem)) {
    return false;
  }
  if (range.last < range.first) {
    problem = "--to " + options.to->text + " (refresh " + std::to_string(range.last) +
              ") lies before --from " + options.from->text + " (refresh " +
              std::to_string(range.first) + ")";
    return false;
  }
  return true;
}
