// The window's overlay boxes, drawn with our own small font.
#include "hosts/window_overlay.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "hosts/window_overlay_font.h"
#include "hosts/window_scrub.h"
#include "output/colours.h"
#include "show/hot_keys.h"
#include "show/timeline.h"

namespace {

// Turns the overlay state into ARGB pixel boxes with positions in the window's output, which the
// presenter then lays over the picture. DrawOverlay picks one whole scale from the output's size,
// gathers text as Line values, and draws them through a Canvas that takes font pixels and hands
// its finished box over in Place. The scrubber's bar goes round the Canvas and is filled directly
// in output pixels. Apart from the keys' lines, built once, nothing is kept between calls. Boxes
// come back in drawing order: keys, scrubber, info, notice, so a later one covers an earlier one
// where they meet.
constexpr std::uint32_t Background = 0xC0101018;  // dark, three quarters opaque
constexpr std::uint32_t Ink = 0xFFE8E8E0;
constexpr std::uint32_t Heading = 0xFFFFD060;
constexpr std::uint32_t Track = 0xFF707068;  // the scrubber's refreshes after the one shown

// A cell is the glyph plus one blank column and row, 6 × 10 font pixels, so n characters span 6n −
// 1 visible columns.
constexpr int CellWidth = GlyphWidth + 1;
constexpr int LineHeight = GlyphHeight + 1;
constexpr int Padding = 4;
constexpr int Swatch = 4;        // the side of a palette entry's square, in font pixels
constexpr int InfoColumns = 34;  // the longest line of the info box

struct Line {
  std::string text;
  std::uint32_t colour = Ink;
};

// The hot keys in two columns, the mouse's drag, and what the show's own keys do.
const std::vector<Line>& KeyLines() {
  // Built on the first call and kept, so the reference handed out stays valid.
  static const std::vector<Line> lines = [] {
    std::vector<Line> made = {{"Keys of the window", Heading}};
    // The widest label of all the rows sets the column, the two fixed rows included, because
    // resize would cut off a label longer than the column as readily as it pads a shorter one.
    std::size_t column = std::max(std::string(OtherKeys).size(), std::string(MouseDrag).size());
    for (const HotKeyLine& line : HotKeyLines()) {
      column = std::max(column, KeysLabel(line.keys).size());
    }
    column += 2;
    for (const HotKeyLine& line : HotKeyLines()) {
      std::string keys = KeysLabel(line.keys);
      keys.resize(column, ' ');
      made.push_back({keys + line.help});
    }
    std::string mouse = MouseDrag;
    mouse.resize(column, ' ');
    made.push_back({mouse + MouseDragHelp});
    std::string others = OtherKeys;
    others.resize(column, ' ');
    made.push_back({others + OtherKeysHelp});
    return made;
  }();
  return lines;
}

// 2, 1/4, or with the display's pace a share such as 0.856.
std::string Speed(double speed) {
  // Exact equality: only a speed identical to a listed one gets the short form, and any other
  // falls through to three decimals.
  for (const double asked : TimelineSpeeds) {
    if (speed != asked) continue;
    if (speed >= 1) return std::to_string(static_cast<int>(speed));
    // The half rounds to the nearest whole number, so that a quotient just under it is not cut
    // down: 0.25 gives 4.5, cut to 4, hence 1/4.
    return "1/" + std::to_string(static_cast<int>(1 / speed + 0.5));
  }
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", speed);
  return text;
}

// The key log as --keys takes it, its latest presses where it is too long for the box.
std::string KeyLogLine(const std::vector<ShowTime>& keys) {
  if (keys.empty()) return "keys none";
  std::string list = FormatKeyLog(keys);
  // Five characters go to "keys ", leaving 29. A longer list keeps its last 26 behind the dots, 34
  // in all, and the cut may fall inside an entry.
  const std::size_t room = InfoColumns - 5;
  if (list.size() > room) list = "..." + list.substr(list.size() - (room - 3));
  return "keys " + list;
}

std::vector<Line> InfoLines(const OverlayInfo& info) {
  char time[32];
  // The product is taken in whole time units and only then divided, so no rounding builds up over
  // a long show: refresh 70 gives 0.999 s.
  std::snprintf(time, sizeof time, "%.3f s",
                static_cast<double>(info.refresh * RefreshPeriod) / TimeUnitsPerSecond);
  std::vector<Line> lines = {
      {std::string(info.scene.brief) + "  " + info.scene.operation, Heading},
      {"refresh " + std::to_string(info.refresh) + "  " + time},
      {"speed " + Speed(info.speed) + (info.paused ? "  paused" : "")},
      {"seed " + std::to_string(info.seed)},
      {KeyLogLine(info.keys)},
  };
  if (!info.round.empty()) lines.push_back({info.round});
  return lines;
}

// A box of the given size in font pixels, enlarged `scale` times.
class Canvas {
 public:
  Canvas(int width, int height, int scale) : scale_(scale) {
    box_.width = width * scale;
    box_.height = height * scale;
    box_.pixels.assign(static_cast<std::size_t>(box_.width) * box_.height, Background);
  }

  // Takes font pixels and clips nothing: the rectangle must lie within the box, or the fill writes
  // outside its row or the buffer.
  void Fill(int x, int y, int width, int height, std::uint32_t colour) {
    for (int row = y * scale_; row < (y + height) * scale_; ++row) {
      std::fill_n(box_.pixels.begin() + static_cast<std::ptrdiff_t>(row) * box_.width + x * scale_,
                  width * scale_, colour);
    }
  }

  void Text(int x, int y, const std::string& text, std::uint32_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t* glyph = Glyph(text[i]);
      const int left = x + static_cast<int>(i) * CellWidth;
      for (int row = 0; row < GlyphHeight; ++row) {
        for (int column = 0; column < GlyphWidth; ++column) {
          // Column 0 tests bit 4 and column 4 bit 0. Clear bits paint nothing, so the background
          // shows between strokes.
          if ((glyph[row] >> (GlyphWidth - 1 - column) & 1) != 0) {
            Fill(left + column, y + row, 1, 1, colour);
          }
        }
      }
    }
  }

  void Lines(int x, int y, const std::vector<Line>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Text(x, y + static_cast<int>(i) * LineHeight, lines[i].text, lines[i].colour);
    }
  }

  // Takes output pixels, unlike the drawing methods. The pixels are moved out, so this must be the
  // last call on a canvas.
  OverlayBox Place(int x, int y) {
    box_.x = x;
    box_.y = y;
    return std::move(box_);
  }

 private:
  int scale_;
  OverlayBox box_;
};

int Longest(const std::vector<Line>& lines) {
  std::size_t longest = 0;
  for (const Line& line : lines) longest = std::max(longest, line.text.size());
  return static_cast<int>(longest);
}

// The scene and the show's time beside the palette, its bottom at `bottom`.
OverlayBox InfoBox(const OverlayInfo& info, int scale, int bottom) {
  const std::vector<Line> lines = InfoLines(info);
  // A fixed width, not the longest line's, keeps the palette from shifting as the text changes.
  const int text = InfoColumns * CellWidth;
  const int textHeight = static_cast<int>(lines.size()) * LineHeight - 1;
  const int swatches = 16 * Swatch;
  // Five or six lines take 49 or 59 font pixels, less than the palette's 64, so the box stays 72
  // high with or without the round's line.
  const int height = std::max(textHeight, swatches) + 2 * Padding;
  Canvas canvas(text + swatches + 2 * Padding, height, scale);
  canvas.Lines(Padding, Padding, lines);
  for (int entry = 0; entry < 256; ++entry) {
    // Needs 768 readable bytes. Entry 37 lands in column 5 of row 2 of the 16 × 16 grid.
    const std::uint8_t* rgb = info.palette + 3 * entry;
    const std::uint32_t colour = 0xFF000000u | std::uint32_t{ExpandComponent(rgb[0])} << 16 |
                                 std::uint32_t{ExpandComponent(rgb[1])} << 8 |
                                 ExpandComponent(rgb[2]);
    canvas.Fill(Padding + text + entry % 16 * Swatch, Padding + entry / 16 * Swatch, Swatch, Swatch,
                colour);
  }
  return canvas.Place(Padding * scale, bottom - height * scale);
}

// The scrubber's bar in output pixels: a track through its middle third, lit up to the refresh
// shown, and the thumb there across its whole height.
OverlayBox ScrubBox(const ScrubBar& bar, std::int64_t shown, int scale) {
  OverlayBox box{bar.x, bar.y, bar.width, bar.height, {}};
  box.pixels.assign(static_cast<std::size_t>(bar.width) * bar.height, Background);
  // Relative to the bar's left edge, and must lie in 0 .. width for the two track fills below.
  const int thumb = bar.ColumnOf(shown) - bar.x;
  for (int y = 0; y < bar.height; ++y) {
    // What the division leaves over goes to the track: a bar 10 high has it on rows 3 to 6.
    const bool track = y >= bar.height / 3 && y < bar.height - bar.height / 3;
    std::uint32_t* row = box.pixels.data() + static_cast<std::ptrdiff_t>(y) * bar.width;
    if (track) {
      std::fill(row, row + thumb, Heading);
      std::fill(row + thumb, row + bar.width, Track);
    }
    // Painted after the track to lie over it, 2 × scale + 1 wide and cut at the bar's ends: at
    // scale 2 five pixels, but three at column 0.
    std::fill(row + std::max(thumb - scale, 0), row + std::min(thumb + scale + 1, bar.width), Ink);
  }
  return box;
}

}  // namespace

std::vector<std::string> KeysBoxText() {
  std::vector<std::string> text;
  for (const Line& line : KeyLines()) text.push_back(line.text);
  return text;
}

// The tighter dimension decides: 1920 × 1080 allows 4 across but 3 down, so 3. Small outputs still
// get 1, since a scale of 0 would leave the boxes empty.
int OverlayScale(int width, int height) {
  // One font pixel to a screen pixel up to 640 × 480 or so, two at the default 960 × 720, ...
  return std::max(1, std::min(width / 440, height / 330));
}

std::vector<OverlayBox> DrawOverlay(const Overlays& overlays, int width, int height,
                                    const PictureRect& picture) {
  const int scale = OverlayScale(width, height);
  const int margin = Padding * scale;
  std::vector<OverlayBox> boxes;
  if (overlays.keys) {
    const std::vector<Line>& lines = KeyLines();
    // The − 1 drops the blank column after the last glyph, and the one below the blank row, so the
    // padding is equal on all sides.
    Canvas canvas(Longest(lines) * CellWidth - 1 + 2 * Padding,
                  static_cast<int>(lines.size()) * LineHeight - 1 + 2 * Padding, scale);
    canvas.Lines(Padding, Padding, lines);
    boxes.push_back(canvas.Place(margin, margin));
  }
  if (const OverlayInfo* info = overlays.info; info != nullptr) {
    int bottom = height - margin;
    if (info->length > 0) {
      const ScrubBar bar = ScrubBarOver(picture, scale, info->length);
      boxes.push_back(ScrubBox(bar, info->refresh, scale));
      // The info box ends a margin above the bar, but never lower than a margin from the output's
      // bottom.
      bottom = std::min(bottom, bar.y - margin);
    }
    boxes.push_back(InfoBox(*info, scale, bottom));
  }
  if (overlays.notice != nullptr) {
    const std::vector<Line> lines = {{overlays.notice, Heading}};
    const int boxWidth = Longest(lines) * CellWidth - 1 + 2 * Padding;
    const int boxHeight = GlyphHeight + 2 * Padding;
    Canvas canvas(boxWidth, boxHeight, scale);
    canvas.Lines(Padding, Padding, lines);
    // Centred by the scaled size. A notice wider than the output gets a negative x and loses both
    // ends evenly.
    boxes.push_back(canvas.Place((width - boxWidth * scale) / 2, (height - boxHeight * scale) / 2));
  }
  return boxes;
}
