// The frames folder: every refresh the run gives as DIR/000001.png, DIR/000002.png, …, and
// DIR/scenes.tsv, the scenes those frames show (a line of name, first and last refresh each).
// The writer owns the folder for the run: it makes it, locks it against another run (a lock file
// in it while the run lasts), removes an earlier run's frames once the first frame comes, and
// names in the scene list only the frames it wrote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/host.h"
#include "show/show.h"

class FramesWriter : public RefreshSink {
 public:
  // A scene has ended: the scene list is written anew. False, with Problem(), when it could not
  // be; the output has failed then.
  virtual bool SceneEnded(const SceneRun& scene) = 0;
  // Whether the folder could not be had because another run holds it.
  virtual bool InUse() const = 0;
};

// The writer of the frames into `directory`, made when its parent exists. Problem() is not empty
// at once when the folder cannot take the frames or is in use (InUse()); nothing is written then.
std::unique_ptr<FramesWriter> MakeFramesWriter(const std::string& directory);

// A frame's name: six digits or more and .png, as the frames writer names them.
bool IsFrameName(const std::string& name);

// An output of the run by its option and path, for the check below.
struct NamedOutput {
  const char* option;
  std::string path;
};

// Empty when no two outputs write one file; otherwise which two, in one line. The frames folder
// (empty for none) counts with every file it may take: the frames, the scene list and the lock.
// Each path counts as the file it stands for (ResolveOutputPath): a symbolic link as its target.
std::string SharedFileProblem(const std::string& frames, const std::vector<NamedOutput>& files);
