// The crt look's scan lines, glow and mask, as tables of colour values a position of the row.
#include "output/crt.h"

#include <algorithm>
#include <cmath>

#include "display/display.h"
#include "output/scaler.h"

namespace {

// The beam's width (its standard deviation) in scan lines, for black and for full brightness.
constexpr double DarkBeam = 0.30;
constexpr double BrightBeam = 0.46;
// The mask: a colour's own column of a triad is this much brighter, the other two half as much
// darker, so that a triad keeps the colour's mean.
constexpr double Mask = 0.08;

// The share of a beam centred `distance` away (in rows of the page) that falls on an output row
// `half` either side of its centre, with the beams of a flat area summing to 1 on average;
// `spacing` is the distance between lines, `sigma` the beam's width, both in rows of the page.
double BeamShare(double distance, double half, double spacing, double sigma) {
  const double scale = 1 / (sigma * std::sqrt(2.0));
  return spacing / (4 * half) *
         (std::erf((distance + half) * scale) - std::erf((distance - half) * scale));
}

template <int Bytes>
void Through(const std::uint8_t* const* tables, const std::uint8_t* line, int width,
             std::uint8_t* out) {
  constexpr int Group = 3 * Bytes;
  const int n = width * Bytes;
  int i = 0;
  for (; i + Group <= n; i += Group) {
    for (int j = 0; j < Group; ++j) out[i + j] = tables[j][line[i + j]];
  }
  for (int j = 0; i + j < n; ++j) out[i + j] = tables[j][line[i + j]];
}

template <int Bytes>
void ThroughBoth(const std::uint8_t* const* same, const std::uint8_t* const* other,
                 const std::uint8_t* a, const std::uint8_t* b, int width, std::uint8_t* out) {
  constexpr int Group = 3 * Bytes;
  const int n = width * Bytes;
  const auto sum = [](int x, int y) { return static_cast<std::uint8_t>(std::min(x + y, 255)); };
  int i = 0;
  for (; i + Group <= n; i += Group) {
    for (int j = 0; j < Group; ++j) out[i + j] = sum(same[j][a[i + j]], other[j][b[i + j]]);
  }
  for (int j = 0; i + j < n; ++j) out[i + j] = sum(same[j][a[i + j]], other[j][b[i + j]]);
}

}  // namespace

CrtForm CrtFormFor(int height) {
  if (height >= 900) return CrtForm::DoubleScan;
  if (height >= 450) return CrtForm::SingleScan;
  return CrtForm::None;
}

CrtRows::CrtRows(int width, int height, int bytes, const ChannelBytes& channels)
    : width_(width), bytes_(bytes), group_(3 * bytes), rows_(height) {
  const bool twice = CrtFormFor(height) == CrtForm::DoubleScan;
  const double spacing = twice ? 0.5 : 1.0;
  const std::vector<double> centres = twice ? std::vector{0.25, 0.75} : std::vector{0.5};
  const double half = 0.5 * ScreenHeight / height;

  // Each byte of a triad: its colour (0 red, 1 green, 2 blue; -1 for a fourth byte) and its
  // pixel's place in the triad.
  std::vector<int> colour(group_);
  std::vector<double> mask(group_);
  for (int j = 0; j < group_; ++j) {
    const int byte = j % bytes;
    colour[j] = byte == channels.red     ? 0
                : byte == channels.green ? 1
                : byte == channels.blue  ? 2
                                         : -1;
    mask[j] = colour[j] == j / bytes ? 1 + Mask : 1 - Mask / 2;
  }

  std::vector<bool> reaches(Phases);
  tables_.resize(std::size_t(Phases) * 2 * group_ * 256);
  for (int phase = 0; phase < Phases; ++phase) {
    const double f = (phase + 0.5) / Phases;
    const double neighbour = f < 0.5 ? -1.0 : 1.0;
    for (int value = 0; value < 256; ++value) {
      const double sigma = (DarkBeam + (BrightBeam - DarkBeam) * value / 255) * spacing;
      double same = 0;
      double other = 0;
      for (const double centre : centres) {
        same += BeamShare(f - centre, half, spacing, sigma);
        other += BeamShare(f - centre - neighbour, half, spacing, sigma);
      }
      for (int j = 0; j < group_; ++j) {
        const bool copy = colour[j] < 0;
        const double scale = copy ? 1.0 : mask[j];
        const auto level = [&](double share) {
          return static_cast<std::uint8_t>(std::min(255L, std::lround(value * share * scale)));
        };
        std::uint8_t* sameTable = &tables_[Table(phase, false, j)];
        std::uint8_t* otherTable = &tables_[Table(phase, true, j)];
        sameTable[value] = copy ? static_cast<std::uint8_t>(value) : level(same);
        otherTable[value] = copy ? 0 : level(other);
        if (otherTable[value] != 0) reaches[phase] = true;
      }
    }
  }

  for (int y = 0; y < height; ++y) {
    const double position = (y + 0.5) * ScreenHeight / height;
    RowPlan& plan = rows_[y];
    plan.same = std::clamp(static_cast<int>(position), 0, ScreenHeight - 1);
    const double f = position - plan.same;
    plan.phase = std::clamp(static_cast<int>(f * Phases), 0, Phases - 1);
    plan.other = f < 0.5 ? plan.same - 1 : plan.same + 1;
    if (plan.other < 0 || plan.other >= ScreenHeight || !reaches[plan.phase]) plan.other = -1;
  }
}

void CrtRows::Row(const std::uint8_t* lines, std::size_t lineBytes, int y,
                  std::uint8_t* out) const {
  const RowPlan& plan = rows_[y];
  const std::uint8_t* same[12];
  const std::uint8_t* other[12];
  for (int j = 0; j < group_; ++j) {
    same[j] = &tables_[Table(plan.phase, false, j)];
    other[j] = &tables_[Table(plan.phase, true, j)];
  }
  const std::uint8_t* a = lines + plan.same * lineBytes;
  if (plan.other < 0) {
    if (bytes_ == 3) return Through<3>(same, a, width_, out);
    return Through<4>(same, a, width_, out);
  }
  const std::uint8_t* b = lines + plan.other * lineBytes;
  if (bytes_ == 3) return ThroughBoth<3>(same, other, a, b, width_, out);
  ThroughBoth<4>(same, other, a, b, width_, out);
}
