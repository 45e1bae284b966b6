// The program's outputs (--frames, --hashes, --record, --still and the progress line): each made
// before the show, given the refreshes of the range, and completed or abandoned after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/range.h"
#include "display/host.h"
#include "output/frames_writer.h"
#include "show/show.h"

// Settings that the recording's format cannot take: a usage error, as a bad value is. Empty when
// there is no recording or it takes them.
std::string RecordingProblem(const Options& options);

class Outputs {
 public:
  explicit Outputs(const ShowRange& range) : range_(range) {}

  // Makes every output the options ask for; each makes its file (the frames writer its folder
  // and lock), so that what cannot be written is found before the show. Two never write one
  // file. 0, or the exit code once the problem is said: 2 for a file that cannot be written, 1
  // for a frames folder that another run holds.
  int Make(const Options& options);
  // None writes the run.
  bool Empty() const { return outputs_.empty(); }
  // Gives the set-up's show to the outputs, each the refreshes of the range; to the progress line
  // where asked, counting up to `lastShown`; and stops the show after the range, or at the still
  // where it is the only output.
  void Attach(ShowSetup& setup, bool progress, std::int64_t lastShown);
  // A scene has ended: the frames writer's scene list, which stops the show where it fails.
  void SceneEnded(const SceneRun& scene);
  // Completes every output after a show that ended with `exitCode`, and the program's exit code.
  // A run that failed (an error: exit code 1) leaves no output under its name, and an output that
  // fails fails the run: its other outputs then go too. A run that a signal ended keeps those
  // that complete. Each problem is said once: here those of finishing, while those that stopped
  // the show were said as they did. A recording that completes is followed by its sharing line.
  int Finish(int exitCode);

 private:
  ShowRange range_;
  std::string record_;  // the recording's path, for its sharing line
  std::unique_ptr<FramesWriter> frames_;
  std::unique_ptr<RefreshSink> hashes_;
  std::unique_ptr<RefreshSink> recorder_;
  std::unique_ptr<RefreshSink> still_;
  std::vector<RefreshSink*> outputs_;                // those made, in that order
  std::vector<std::unique_ptr<RefreshSink>> parts_;  // each output's part of the show
  std::unique_ptr<RefreshSink> progress_;
  std::unique_ptr<RefreshSink> stop_;
  std::vector<SceneRun> scenes_;  // those ended
};
