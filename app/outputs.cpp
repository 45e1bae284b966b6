// The program's outputs, from the options to their completion.
#include "app/outputs.h"

#include <cstdio>

#include "display/problem.h"
#include "display/setup.h"
#include "output/output_file.h"
#include "output/progress.h"
#include "output/recorder.h"
#include "output/refresh_hashes.h"
#include "output/refresh_range.h"
#include "output/screenshot.h"
#include "output/sharing.h"

namespace {

// Turns the output options into refresh sinks and carries them through one run. Make creates the
// sinks and lists them in outputs_, Attach hands each to the show through a wrapper that limits it
// to the range, and Finish completes or abandons them. The calls need that order, since Attach and
// Finish walk the list that Make fills. The set-up receives raw pointers, so this object must
// outlive the show.
RecordSettings RecordSettingsOf(const Options& options) {
  return {options.recordWidth, options.recordHeight, options.recordEvenBlocks, options.recordRate,
          options.recordFilter};
}

// An output that cannot be written: its line alone, which names it.
int FileProblem(const std::string& message) {
  PrintProblem(message);
  return 2;
}

}  // namespace

std::string RecordingProblem(const Options& options) {
  if (options.record.empty()) return "";
  return RecordSettingsProblem(options.record, RecordSettingsOf(options));
}

int Outputs::Make(const Options& options) {
  record_ = options.record;
  std::string problem = SharedFileProblem(
      options.frames,
      {{"--hashes", options.hashes}, {"--record", options.record}, {"--still", options.still}});
  if (!problem.empty()) return FileProblem(problem);
  if (!options.frames.empty()) {
    frames_ = MakeFramesWriter(options.frames);
    // Asked before the general problem, because a folder in use exits with 1 where other failures
    // exit with 2.
    if (frames_->InUse()) {
      PrintProblem(frames_->Problem());
      return 1;
    }
    if (!frames_->Problem().empty()) return FileProblem(frames_->Problem());
    outputs_.push_back(frames_.get());
  }
  if (!options.hashes.empty()) {
    hashes_ = MakeRefreshHashWriter(options.hashes);
    if (!hashes_->Problem().empty()) return FileProblem(hashes_->Problem());
    outputs_.push_back(hashes_.get());
  }
  if (!options.record.empty()) {
    recorder_ = MakeRecorder(options.record, RecordSettingsOf(options), problem);
    if (recorder_ == nullptr) return FileProblem(problem);
    outputs_.push_back(recorder_.get());
  }
  if (!options.still.empty()) {
    still_ = MakeStillWriter(options.still, range_.still, options.window.filter);
    if (!still_->Problem().empty()) return FileProblem(still_->Problem());
    outputs_.push_back(still_.get());
  }
  return 0;
}

void Outputs::Attach(ShowSetup& setup, bool progress, std::int64_t lastShown) {
  for (RefreshSink* sink : outputs_) {
    EnterLiveOutput(*sink);
    parts_.push_back(RefreshesBetween(*sink, range_.first, range_.last));
    setup.sinks.push_back(parts_.back().get());
  }
  if (progress) {
    progress_ = MakeProgress(stderr, range_.first, lastShown);
    parts_.push_back(RefreshesBetween(*progress_, range_.first, range_.last));
    setup.sinks.push_back(parts_.back().get());
  }
  // A still is taken on the way; alone, the run needs to go no further.
  const bool stillAlone = outputs_.size() == 1 && still_ != nullptr;
  // With --still at refresh 300 and a range up to 1000 the show stops after 300; add --hashes and
  // outputs_ holds two, so it runs to 1000.
  stop_ = StopAfter(stillAlone ? range_.still : range_.last);
  setup.sinks.push_back(stop_.get());
}

void Outputs::SceneEnded(const SceneRun& scene) {
  scenes_.push_back(scene);
  if (frames_ != nullptr && !frames_->SceneEnded(scene)) {
    PrintProblem(frames_->Problem());
    StopShow(1);
  }
}

int Outputs::Finish(int exitCode) {
  if (progress_ != nullptr) progress_->Finish();
  // Codes from 128 up mean a signal ended the run: 130 still completes its outputs, while 1 skips
  // their completion.
  const bool failed = exitCode != 0 && exitCode < 128;
  for (RefreshSink* sink : outputs_) {
    if (!failed && !sink->Finish()) {
      PrintProblem(sink->Problem());
      // Only a clean 0 turns into 1; a run at 130 keeps its code, and so its other outputs, when
      // one sink fails.
      if (exitCode == 0) exitCode = 1;
    }
  }
  // A separate loop after the first, because the last sink may fail when earlier ones have already
  // completed, and those must go too.
  if (exitCode == 1) {
    for (RefreshSink* sink : outputs_) sink->Abandon();
  }
  LeaveLiveOutputs();
  if (exitCode == 0 && !record_.empty()) {
    PrintSharingLine(record_, scenes_, range_.first, range_.last);
  }
  return exitCode;
}
