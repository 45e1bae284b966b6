// A small libretro frontend for the tests: it opens the core with dlopen, answers its requests
// (its options, a save folder, a log), keeps the frame each retro_run presents, counts the sound,
// and holds down the buttons and keys a test asks for.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/host.h"
#include "hosts/libretro.h"
#include "output/colours.h"
#include "output/refresh_hashes.h"
#include "tests/program.h"

class Frontend {
 public:
  // A core is opened once in a test program and stays open, so that the sanitizers' reports at
  // the end still name its functions.
  Frontend() {
    current_ = this;
    static void* const core = dlopen(BOWALURET_LIBRETRO, RTLD_NOW | RTLD_LOCAL);
    if (core == nullptr) ADD_FAILURE() << dlerror();
    Bind(core);
    setEnvironment_(&Environment);
    setVideo_(&Video);
    setBatch_(&Batch);
    setPoll_([] {});
    setState_(&InputState);
    init_();
  }
  ~Frontend() {
    deinit_();
    current_ = nullptr;
  }
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // The core with this content file, or with none.
  bool Load(const std::string& path = "") {
    content_ = path.empty() ? "" : ReadWhole(path);
    const retro_game_info game{path.c_str(), content_.data(), content_.size(), nullptr};
    frames = 0;
    return loadGame_(path.empty() ? nullptr : &game);
  }
  void Unload() { unloadGame_(); }
  void Reset() { reset_(); }
  void Run() { run_(); }
  std::vector<std::uint8_t> Save() {
    std::vector<std::uint8_t> state(serializeSize_());
    EXPECT_TRUE(serialize_(state.data(), state.size()));
    return state;
  }
  bool Restore(const std::vector<std::uint8_t>& state) {
    return unserialize_(state.data(), state.size());
  }
  std::size_t StateSize() { return serializeSize_(); }
  retro_system_av_info AvInfo() {
    retro_system_av_info info{};
    avInfo_(&info);
    return info;
  }
  retro_system_info SystemInfo() {
    retro_system_info info{};
    systemInfo_(&info);
    return info;
  }

  // The refresh presented, as the core's memory shows it (indices and DAC), hashed as --hashes
  // hashes it; and whether the frame's pixels are its colours as every PNG of the program has them.
  std::uint64_t ScreenHash() {
    const Screen screen{Memory(), Memory() + 64000};
    return HashScreen(screen);
  }
  bool FrameShowsScreen() {
    std::uint32_t colours[256];
    PackColours(Memory() + 64000, {16, 8, 0, 0}, colours);
    for (int i = 0; i < 64000; ++i) {
      if ((frame[i] & 0xFFFFFF) != colours[Memory()[i]]) return false;
    }
    return true;
  }
  // The last "this run replays with ..." line of the log: its options.
  std::string ReplayOptions() const {
    const std::string lead = "this run replays with ";
    std::string options;
    for (const std::string& line : log) {
      const std::size_t at = line.find(lead);
      if (at != std::string::npos) options = line.substr(at + lead.size());
    }
    return options;
  }

  std::map<std::string, std::string> options;    // core options by key, as the person set them
  std::string saveFolder;                        // empty: the frontend has none
  std::set<std::pair<unsigned, unsigned>> held;  // (device, id) held down on port 0
  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::vector<std::string> variables;  // as the core declared them, "key=value"
  bool shutdownAsked = false;
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(64000);
  std::int64_t frames = 0;   // presented since the content was loaded
  std::int64_t samples = 0;  // stereo samples of sound, in all
  bool silent = true;

 private:
  template <typename F>
  void Find(void* core, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(core, name));
    if (function == nullptr) ADD_FAILURE() << "the core lacks " << name;
  }
  void Bind(void* core) {
    Find(core, "retro_set_environment", setEnvironment_);
    Find(core, "retro_set_video_refresh", setVideo_);
    Find(core, "retro_set_audio_sample_batch", setBatch_);
    Find(core, "retro_set_input_poll", setPoll_);
    Find(core, "retro_set_input_state", setState_);
    Find(core, "retro_init", init_);
    Find(core, "retro_deinit", deinit_);
    Find(core, "retro_load_game", loadGame_);
    Find(core, "retro_unload_game", unloadGame_);
    Find(core, "retro_reset", reset_);
    Find(core, "retro_run", run_);
    Find(core, "retro_serialize_size", serializeSize_);
    Find(core, "retro_serialize", serialize_);
    Find(core, "retro_unserialize", unserialize_);
    Find(core, "retro_get_system_av_info", avInfo_);
    Find(core, "retro_get_system_info", systemInfo_);
    Find(core, "retro_get_memory_data", memoryData_);
  }
  const std::uint8_t* Memory() {
    return static_cast<const std::uint8_t*>(memoryData_(RETRO_MEMORY_VIDEO_RAM));
  }

  static void Log(int, const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    current_->log.push_back(text);
  }
  static bool Environment(unsigned cmd, void* data) {
    Frontend& self = *current_;
    switch (cmd) {
      case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        return true;
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<int*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case RETRO_ENVIRONMENT_SET_VARIABLES:
        for (auto* v = static_cast<const retro_variable*>(data); v->key != nullptr; ++v) {
          self.variables.push_back(std::string(v->key) + "=" + v->value);
        }
        return true;
      case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        const auto found = self.options.find(variable->key);
        if (found == self.options.end()) return false;
        variable->value = found->second.c_str();
        return true;
      }
      case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = &Log;
        return true;
      case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char**>(data) =
            self.saveFolder.empty() ? nullptr : self.saveFolder.c_str();
        return !self.saveFolder.empty();
      case RETRO_ENVIRONMENT_SET_MESSAGE:
        self.messages.emplace_back(static_cast<const retro_message*>(data)->msg);
        return true;
      case RETRO_ENVIRONMENT_SHUTDOWN:
        self.shutdownAsked = true;
        return true;
      default:
        return false;
    }
  }
  static void Video(const void* data, unsigned width, unsigned height, std::size_t pitch) {
    Frontend& self = *current_;
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 200u);
    EXPECT_EQ(pitch, 320u * 4);
    if (data != nullptr) std::memcpy(self.frame.data(), data, 64000 * 4);
    ++self.frames;
  }
  static std::size_t Batch(const std::int16_t* data, std::size_t count) {
    for (std::size_t i = 0; i < 2 * count; ++i) current_->silent = current_->silent && data[i] == 0;
    current_->samples += static_cast<std::int64_t>(count);
    return count;
  }
  static std::int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
    return port == 0 && current_->held.count({device, id}) != 0 ? 1 : 0;
  }

  static inline Frontend* current_ = nullptr;
  std::string content_;
  void (*setEnvironment_)(retro_environment_t) = nullptr;
  void (*setVideo_)(retro_video_refresh_t) = nullptr;
  void (*setBatch_)(retro_audio_sample_batch_t) = nullptr;
  void (*setPoll_)(retro_input_poll_t) = nullptr;
  void (*setState_)(retro_input_state_t) = nullptr;
  void (*init_)() = nullptr;
  void (*deinit_)() = nullptr;
  bool (*loadGame_)(const retro_game_info*) = nullptr;
  void (*unloadGame_)() = nullptr;
  void (*reset_)() = nullptr;
  void (*run_)() = nullptr;
  std::size_t (*serializeSize_)() = nullptr;
  bool (*serialize_)(void*, std::size_t) = nullptr;
  bool (*unserialize_)(const void*, std::size_t) = nullptr;
  void (*avInfo_)(retro_system_av_info*) = nullptr;
  void (*systemInfo_)(retro_system_info*) = nullptr;
  void* (*memoryData_)(unsigned) = nullptr;
};
