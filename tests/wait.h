// How the tests wait: for what they need to have happened, each for at most a deadline, never for
// a time that must suffice.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

// How long a test waits for something to happen before it gives up: long enough for a busy
// machine of two cores, a build without optimisation or the sanitizers.
constexpr std::chrono::seconds Deadline{60};

// Looks every few milliseconds until `happened()` holds, for at most `limit`; whether it held.
template <typename Condition>
bool WaitUntil(Condition happened, std::chrono::milliseconds limit = Deadline) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!happened()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Until the file is there: the run that writes it is under way.
inline bool WaitForFile(const std::string& path) {
  return WaitUntil([&] { return std::filesystem::exists(path); });
}
