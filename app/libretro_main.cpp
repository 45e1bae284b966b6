// Entry of the libretro core (bowaluret_libretro.so): the frontend's calls, the content file of a
// replay's options, the core options, the buttons and keys as key presses, the silence, and the
// saved states. The show runs on the core's host (hosts/libretro_host.h), a refresh a retro_run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/seed.h"
#include "hosts/libretro.h"
#include "hosts/libretro_host.h"
#include "hosts/libretro_state.h"
#include "show/timeline.h"

namespace {

constexpr unsigned Width = 320;
constexpr unsigned Height = 200;
// The show is silent; the frontends that pace themselves by the sound get it at 44.1 kHz, 629 or
// 630 samples a refresh, in step with the refreshes: 44,100 × 1,796 / 125,875 a refresh.
constexpr std::int64_t SampleRate = 44100;
constexpr std::int64_t MostSamples = 630;
// A message on the frontend's screen stays this many frames (about three seconds).
constexpr unsigned MessageFrames = 210;

constexpr const char* AtEndKey = "bowaluret_at_end";
constexpr const char* SeedKey = "bowaluret_seed";
constexpr const char* Stop = "stop";
constexpr const char* FixedSeed = "fixed to the last one";
retro_variable Variables[] = {
    {AtEndKey, "At the end; play again (new seed)|stop"},
    {SeedKey, "Seed at each start; drawn|fixed to the last one"},
    {nullptr, nullptr},
};

retro_environment_t Environment = nullptr;
retro_video_refresh_t VideoRefresh = nullptr;
retro_audio_sample_batch_t AudioBatch = nullptr;
retro_input_poll_t InputPoll = nullptr;
retro_input_state_t InputState = nullptr;
retro_log_printf_t Log = nullptr;

std::unique_ptr<CoreShow> Show;
std::size_t Heap = DefaultHeapCapacity;
HeldBits Held{};
std::int64_t Runs = 0;       // retro_run's calls, for the count of samples
bool EndSaid = false;        // the show's end, and its replay, were said
bool ShutdownAsked = false;  // at the end, the frontend was asked to stop

void Say(int level, const std::string& line) {
  if (Log != nullptr) {
    Log(level, "bowaluret: %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "bowaluret: %s\n", line.c_str());
  }
}

// The value the frontend keeps for a core option; empty where it keeps none.
std::string OptionValue(const char* key) {
  retro_variable variable{key, nullptr};
  if (!Environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) || variable.value == nullptr) {
    return "";
  }
  return variable.value;
}

// Where the last seed is kept: the frontend's save folder.
std::string SeedFile() {
  const char* folder = nullptr;
  if (!Environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &folder) || folder == nullptr ||
      *folder == '\0') {
    return "";
  }
  return std::string(folder) + "/bowaluret.seed";
}

// The seed kept, read as --seed reads one.
std::optional<std::uint64_t> LastSeed() {
  std::ifstream file(SeedFile());
  std::string text;
  if (!(file >> text)) return std::nullopt;
  return ParseOptions({"--seed", text}).options.seed;
}

void KeepSeed(std::uint64_t seed) {
  const std::string path = SeedFile();
  if (path.empty()) return;
  std::ofstream file(path, std::ios::trunc);
  file << seed << "\n";
  if (!file.flush()) Say(RETRO_LOG_WARN, "cannot keep the seed in " + path);
}

std::uint64_t DrawnSeed() {
  return ShowSetupOf(Options{}).seed;
}

// The content's seed; else the last one where the core option keeps it, or a new one.
std::uint64_t StartingSeed(const Options& content) {
  if (content.seed) return *content.seed;
  if (OptionValue(SeedKey) == FixedSeed) {
    if (const std::optional<std::uint64_t> last = LastSeed()) return *last;
  }
  return DrawnSeed();
}

void StartShow(std::uint64_t seed) {
  Show->Start(seed);
  KeepSeed(seed);
  EndSaid = false;
  ShutdownAsked = false;
}

// The options that replay the run, as the window prints them when it closes.
void SayReplay() {
  std::string options = "--seed " + std::to_string(Show->Seed());
  if (Heap != DefaultHeapCapacity) options += " --heap " + std::to_string(Heap);
  const std::string keys = FormatKeyLog(Show->KeyLog());
  if (!keys.empty()) options += " --keys " + keys;
  Say(RETRO_LOG_INFO, "this run replays with " + options);
}

// A content file holds a replay's options, as the window prints them: --seed, --keys, --heap.
bool ReadContent(const retro_game_info& game, Options& options, std::string& problem) {
  std::string text;
  if (game.data != nullptr) {
    text.assign(static_cast<const char*>(game.data), game.size);
  } else {
    std::ifstream file(game.path, std::ios::binary);
    if (!file) {
      problem = "cannot be read";
      return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  for (const std::string& word : words) {
    const std::string name = word.substr(0, word.find('='));
    if (word[0] == '-' && name != "--seed" && name != "--keys" && name != "--heap") {
      problem = "holds " + name + ", but a replay's options are --seed, --keys and --heap";
      return false;
    }
  }
  ParsedOptions parsed = ParseOptions(words);
  problem = parsed.error;
  options = std::move(parsed.options);
  return problem.empty();
}

void Refuse(const std::string& line) {
  Say(RETRO_LOG_ERROR, line);
  const std::string text = "bowaluret: " + line;
  retro_message message{text.c_str(), MessageFrames};
  Environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

void SetBit(HeldBits& bits, std::size_t bit) {
  bits[bit / 8] = static_cast<std::uint8_t>(bits[bit / 8] | 1 << bit % 8);
}

// Any RetroPad button or keyboard key that went down since the last refresh: one press.
bool PollPresses() {
  InputPoll();
  HeldBits now{};
  std::size_t bit = 0;
  for (unsigned port = 0; port < 4; ++port) {
    for (unsigned id = 0; id < RetroPadButtons; ++id, ++bit) {
      if (InputState(port, RETRO_DEVICE_JOYPAD, 0, id) != 0) SetBit(now, bit);
    }
  }
  for (unsigned key = 0; key <= RETROK_OEM_102; ++key, ++bit) {
    if (key != 0 && InputState(0, RETRO_DEVICE_KEYBOARD, 0, key) != 0) SetBit(now, bit);
  }
  bool pressed = false;
  for (std::size_t i = 0; i < now.size(); ++i) pressed = pressed || (now[i] & ~Held[i]) != 0;
  Held = now;
  return pressed;
}

void SendSilence() {
  static const std::int16_t silence[2 * MostSamples] = {};
  const std::int64_t before = Runs * SampleRate * 1796 / 125875;
  ++Runs;
  const std::int64_t after = Runs * SampleRate * 1796 / 125875;
  AudioBatch(silence, static_cast<std::size_t>(after - before));
}

// The show has ended: it plays again with a new seed, or the frontend is asked to stop while the
// last refresh stays.
void OnShowEnded(bool pressed) {
  if (!EndSaid) SayReplay();
  EndSaid = true;
  if (OptionValue(AtEndKey) == Stop) {
    if (!ShutdownAsked) Environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    ShutdownAsked = true;
    return;
  }
  StartShow(DrawnSeed());
  Show->Run(pressed);
}

}  // namespace

void retro_set_environment(retro_environment_t environment) {
  Environment = environment;
  bool noGame = true;
  Environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  Environment(RETRO_ENVIRONMENT_SET_VARIABLES, Variables);
  retro_log_callback log{};
  if (Environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) Log = log.log;
}

void retro_set_video_refresh(retro_video_refresh_t refresh) {
  VideoRefresh = refresh;
}
void retro_set_audio_sample(retro_audio_sample_t) {}
void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) {
  AudioBatch = batch;
}
void retro_set_input_poll(retro_input_poll_t poll) {
  InputPoll = poll;
}
void retro_set_input_state(retro_input_state_t state) {
  InputState = state;
}

void retro_init() {}
void retro_deinit() {
  Show.reset();
}

unsigned retro_api_version() {
  return RETRO_API_VERSION;
}

void retro_get_system_info(retro_system_info* info) {
  *info = {"bowaluret", BOWALURET_VERSION, "bowaluret", false, false};
}

void retro_get_system_av_info(retro_system_av_info* info) {
  info->geometry = {Width, Height, Width, Height, 4.0F / 3.0F};
  info->timing = {125875.0 / 1796.0, static_cast<double>(SampleRate)};
}

void retro_set_controller_port_device(unsigned, unsigned) {}

void retro_reset() {
  StartShow(Show->Seed());
}

void retro_run() {
  const bool pressed = PollPresses();
  if (!Show->Run(pressed)) OnShowEnded(pressed);
  VideoRefresh(Show->Pixels(), Width, Height, Width * sizeof(std::uint32_t));
  SendSilence();
}

std::size_t retro_serialize_size() {
  return SavedStateSize();
}

bool retro_serialize(void* data, std::size_t size) {
  if (size < SavedStateSize()) return false;
  PackState({Show->Save(), Held}, static_cast<std::uint8_t*>(data));
  return true;
}

bool retro_unserialize(const void* data, std::size_t size) {
  SavedState state;
  std::string problem;
  if (!UnpackState(static_cast<const std::uint8_t*>(data), size, state, problem)) {
    Say(RETRO_LOG_WARN, "state refused: " + problem);
    return false;
  }
  if (!Show->Load(state.show)) {
    Say(RETRO_LOG_WARN, "state refused: its refresh is past the show's end");
    return false;
  }
  Held = state.held;
  EndSaid = false;
  ShutdownAsked = false;
  return true;
}

void retro_cheat_reset() {}
void retro_cheat_set(unsigned, bool, const char*) {}

bool retro_load_game(const retro_game_info* game) {
  int format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!Environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Say(RETRO_LOG_ERROR, "the frontend does not take 32-bit pixels (XRGB8888)");
    return false;
  }
  Options content;
  std::string problem;
  if (game != nullptr && (game->data != nullptr || game->path != nullptr) &&
      !ReadContent(*game, content, problem)) {
    Refuse(std::string(game->path != nullptr ? game->path : "the content") + " " + problem);
    return false;
  }
  ShowSetup setup;
  setup.keys = content.keys;
  setup.heap = content.heap;
  Heap = content.heap;
  Held = {};
  Runs = 0;
  Show = std::make_unique<CoreShow>(std::move(setup));
  StartShow(StartingSeed(content));
  return true;
}

bool retro_load_game_special(unsigned, const retro_game_info*, std::size_t) {
  return false;
}

void retro_unload_game() {
  if (Show != nullptr && !EndSaid) SayReplay();
  Show.reset();
}

unsigned retro_get_region() {
  return RETRO_REGION_NTSC;
}

// The refresh presented, as the show left it: its 64,000 indices and then its DAC (768 components
// of 6 bits), for memory viewers and the tests.
void* retro_get_memory_data(unsigned id) {
  return id == RETRO_MEMORY_VIDEO_RAM && Show != nullptr ? Show->ScreenMemory() : nullptr;
}

std::size_t retro_get_memory_size(unsigned id) {
  return id == RETRO_MEMORY_VIDEO_RAM && Show != nullptr ? CoreShow::ScreenBytes : 0;
}
