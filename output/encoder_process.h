// The encoder's process: ffmpeg started with an argument vector, never through a shell, taking
// raw frames on its standard input and writing its messages into a file of its own. One
// implementation a platform: encoder_process_posix.cpp, and encoder_process_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a frame went to the encoder.
enum class Sent { Whole, Broken, Stalled };

// How the encoder ended: whether with exit status 0, and in words.
struct EncoderEnd {
  bool cleanly;
  std::string how;
};

class EncoderProcess {
 public:
  EncoderProcess();
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;
  // Kills it where it still runs.
  ~EncoderProcess();

  // Starts ffmpeg with `arguments` (the first is its name) to record into `path`, apart from the
  // terminal's Ctrl+C, which is a key of the show. Empty, or why not in one line: for a missing
  // program, how to get it.
  std::string Start(const std::vector<std::string>& arguments, const std::string& path);
  // The frame whole into the encoder's input, waiting while it is full. The first end signal
  // lets the frame go out whole while the encoder takes it; one that has taken nothing for a few
  // seconds since, or before, has stalled, and a second end signal does not wait either.
  Sent Write(const std::uint8_t* data, std::size_t size);
  // Closes its input, so that it completes the file, and waits for it. The first end signal lets
  // it complete the file; a second one kills it, so that an encoder that has stalled does not
  // hold the program.
  EncoderEnd Stop();
  // Ends it at once, for a recording given up.
  EncoderEnd Kill();
  // The first line it wrote, if any.
  std::string FirstMessage() const;

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};
