// The libretro interface (API version 1) as far as the core uses it: the functions a core exports,
// the callbacks a frontend hands it, the records they pass and the numbers of the requests and
// devices, declared from the interface's documentation. Only the hosts/libretro_* files and the
// core's entry include it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned RETRO_API_VERSION = 1;

// Input devices, and the RetroPad's buttons (ids 0 to 15) on RETRO_DEVICE_JOYPAD.
constexpr unsigned RETRO_DEVICE_JOYPAD = 1;
constexpr unsigned RETRO_DEVICE_KEYBOARD = 3;
constexpr unsigned RetroPadButtons = 16;
// Keyboard ids are the RETROK_ key codes, 1 (past RETROK_UNKNOWN) to RETROK_OEM_102.
constexpr unsigned RETROK_OEM_102 = 323;

constexpr unsigned RETRO_REGION_NTSC = 0;
constexpr unsigned RETRO_MEMORY_VIDEO_RAM = 3;

// Requests of the environment callback.
constexpr unsigned RETRO_ENVIRONMENT_GET_CAN_DUPE = 3;
constexpr unsigned RETRO_ENVIRONMENT_SET_MESSAGE = 6;
constexpr unsigned RETRO_ENVIRONMENT_SHUTDOWN = 7;
constexpr unsigned RETRO_ENVIRONMENT_SET_PIXEL_FORMAT = 10;
constexpr unsigned RETRO_ENVIRONMENT_GET_VARIABLE = 15;
constexpr unsigned RETRO_ENVIRONMENT_SET_VARIABLES = 16;
constexpr unsigned RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME = 18;
constexpr unsigned RETRO_ENVIRONMENT_GET_LOG_INTERFACE = 27;
constexpr unsigned RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY = 31;

// enum retro_pixel_format: 0x00RRGGBB in 32 bits.
constexpr int RETRO_PIXEL_FORMAT_XRGB8888 = 1;

// enum retro_log_level
constexpr int RETRO_LOG_INFO = 1;
constexpr int RETRO_LOG_WARN = 2;
constexpr int RETRO_LOG_ERROR = 3;

struct retro_system_info {
  const char* library_name;
  const char* library_version;
  const char* valid_extensions;  // extensions separated by '|'
  bool need_fullpath;
  bool block_extract;
};

struct retro_game_geometry {
  unsigned base_width;
  unsigned base_height;
  unsigned max_width;
  unsigned max_height;
  float aspect_ratio;
};

struct retro_system_timing {
  double fps;
  double sample_rate;
};

struct retro_system_av_info {
  retro_game_geometry geometry;
  retro_system_timing timing;
};

struct retro_game_info {
  const char* path;
  const void* data;
  std::size_t size;
  const char* meta;
};

// A core option: SET_VARIABLES takes an array ended by {nullptr, nullptr}, each value
// "Description; first|second" with the default first; GET_VARIABLE fills in the value chosen.
struct retro_variable {
  const char* key;
  const char* value;
};

struct retro_message {
  const char* msg;
  unsigned frames;  // how long the frontend shows it
};

using retro_log_printf_t = void (*)(int level, const char* format, ...);
struct retro_log_callback {
  retro_log_printf_t log;
};

using retro_environment_t = bool (*)(unsigned cmd, void* data);
// A frame of width × height pixels, `pitch` bytes a row; null repeats the one before.
using retro_video_refresh_t = void (*)(const void* data, unsigned width, unsigned height,
                                       std::size_t pitch);
using retro_audio_sample_t = void (*)(std::int16_t left, std::int16_t right);
// Interleaved stereo frames; returns how many it took.
using retro_audio_sample_batch_t = std::size_t (*)(const std::int16_t* data, std::size_t frames);
using retro_input_poll_t = void (*)();
using retro_input_state_t = std::int16_t (*)(unsigned port, unsigned device, unsigned index,
                                             unsigned id);

// What the core exports, in C linkage.
extern "C" {
void retro_set_environment(retro_environment_t environment);
void retro_set_video_refresh(retro_video_refresh_t refresh);
void retro_set_audio_sample(retro_audio_sample_t sample);
void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch);
void retro_set_input_poll(retro_input_poll_t poll);
void retro_set_input_state(retro_input_state_t state);
void retro_init();
void retro_deinit();
unsigned retro_api_version();
void retro_get_system_info(retro_system_info* info);
void retro_get_system_av_info(retro_system_av_info* info);
void retro_set_controller_port_device(unsigned port, unsigned device);
void retro_reset();
void retro_run();
std::size_t retro_serialize_size();
bool retro_serialize(void* data, std::size_t size);
bool retro_unserialize(const void* data, std::size_t size);
void retro_cheat_reset();
void retro_cheat_set(unsigned index, bool enabled, const char* code);
bool retro_load_game(const retro_game_info* game);
bool retro_load_game_special(unsigned type, const retro_game_info* info, std::size_t count);
void retro_unload_game();
unsigned retro_get_region();
void* retro_get_memory_data(unsigned id);
std::size_t retro_get_memory_size(unsigned id);
}
