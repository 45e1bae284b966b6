// Output files that take their name only when they are complete: each is written under a new
// temporary name beside its target and then renamed over it, so nothing stands half-written at
// the real name and a failed write leaves what was there before. Every output of the program
// writes its files through OutputFile: each is flushed to the disk before it takes its name, and
// its first failure is kept.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "output/files.h"

class RefreshSink;  // display/host.h, whose names the X11 code cannot take beside Xlib's

// Empty when `path` can take an output file: nothing is there yet, or a regular file that the
// output replaces whole, either of them at the end of a symbolic link or not. Otherwise why
// not: a rename would put a file in place of a directory, a device, a FIFO or a socket, so those
// are refused rather than written to.
std::string OutputTargetProblem(const std::string& path);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file not committed is removed.
  ~OutputFile();

  // Makes the temporary file beside the file `path` stands for (NAME.PID-N.part), new and never
  // an existing one, with the permissions of an ordinary new file. Temporaries of the same
  // target that a run now gone left behind are removed first, unless `clean` is false (the
  // frames writer cleans its folder once). False, with Problem(), when the target cannot take a
  // file or the temporary cannot be made.
  bool Create(const std::string& path, bool clean = true);
  // Appends; false once the file has failed.
  bool Write(const void* data, std::size_t size);
  // The open file, for a library that writes through stdio (libpng); its errors count at Commit.
  std::FILE* Stream() const { return file_; }
  // The temporary's name, for another program that writes the file by name (ffmpeg).
  const std::string& Temporary() const { return temporary_; }
  // Keeps a failure found outside, as errno `error` or in words: the temporary is removed, and
  // Problem() says why. False.
  bool Fail(int error);
  bool Fail(const std::string& problem);
  // Flushes the file to the disk, closes it and renames it over its target. False when that or
  // anything before failed, and then nothing is left of it.
  bool Commit();
  // Removes the temporary, or once committed the file under its name.
  void Abandon();

  bool Failed() const { return !problem_.empty(); }
  // One line: "cannot write PATH: why", PATH as the output was named.
  const std::string& Problem() const { return problem_; }

 private:
  void Close();

  std::string path_;    // as the output was named
  std::string target_;  // the file it stands for
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
  std::string problem_;
};

// Removes from `folder` the temporaries (NAME.PID-N.part) of the targets whose NAME `targets`
// takes that were left behind by a run now gone (a killed one): their process no longer exists.
void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& targets);

// The outputs of the run, for an end that leaves no time to finish them (the X connection lost):
// AbandonLiveOutputs abandons every output entered, as a failed run does. Those that run the show
// enter each output once it is made, and leave them all once they are finished.
void EnterLiveOutput(RefreshSink& sink);
void LeaveLiveOutputs();
void AbandonLiveOutputs();
