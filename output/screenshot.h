// Screenshots: a refresh as the window shows it at 1280 × 960, four screen pixels to a VGA pixel
// across, as an RGB PNG file. F12 in the window and --still write them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/host.h"
#include "output/scaler.h"

constexpr int ScreenshotWidth = 1280;
constexpr int ScreenshotHeight = 960;

// The page through the DAC, scaled with `filter`, written under a temporary name and renamed.
bool WriteScreenshot(const std::string& path, const std::uint8_t* pixels, const std::uint8_t* dac,
                     ScaleFilter filter, std::string& problem);

// The screenshot of refresh `number` into `path`. Its file is made at once: Problem() is not
// empty then when `path` cannot take it. Finish fails when the show ended before that refresh.
std::unique_ptr<RefreshSink> MakeStillWriter(const std::string& path, std::int64_t number,
                                             ScaleFilter filter);
