// The walking figure: 36 frames of one full walk cycle, two steps, drawn from a small skeleton
// whose feet stay on the ground while they carry the body, with a dark outline around it all.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "tools/artgen/artgen.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

bool Inside(int x, int y) {
  return x >= 0 && y >= 0 && x < SpriteWidth && y < SpriteHeight;
}

// The stored colours; the show turns them into its colours 99..104.
constexpr std::uint8_t Black = 0;
constexpr std::uint8_t Brown = 1;
constexpr std::uint8_t Clear = 2;
constexpr std::uint8_t Blue = 3;
constexpr std::uint8_t Grey = 4;
constexpr std::uint8_t Skin = 5;

struct Point {
  double x = 0, y = 0;
};

// A frame, or one part of the body built on its own before it is laid into the frame.
struct Layer {
  std::array<std::uint8_t, SpriteWidth * SpriteHeight> colour;
  Layer() { colour.fill(Clear); }
  std::uint8_t& At(int x, int y) { return colour[static_cast<std::size_t>(y) * SpriteWidth + x]; }
  std::uint8_t At(int x, int y) const {
    return colour[static_cast<std::size_t>(y) * SpriteWidth + x];
  }
  bool Has(int x, int y) const { return Inside(x, y) && At(x, y) != Clear; }

  // Every pixel whose centre lies within r of the segment a..b.
  void Limb(Point a, Point b, double r, std::uint8_t c) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = 0; y < SpriteHeight; ++y) {
      for (int x = 0; x < SpriteWidth; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0);
        const double ex = px - (a.x + dx * t), ey = py - (a.y + dy * t);
        if (ex * ex + ey * ey <= r * r) At(x, y) = c;
      }
    }
  }

  // A drawing in characters, one string a row: 'k' black, 'b' brown, 'u' blue, 'g' grey,
  // 's' skin, anything else nothing.
  void Drawing(const char* const rows[], int count, int left, int top) {
    for (int j = 0; j < count; ++j) {
      for (int i = 0; rows[j][i] != '\0'; ++i) {
        const int x = left + i, y = top + j;
        const char* const letters = "kb.ugs";
        const char* letter = std::strchr(letters, rows[j][i]);
        if (Inside(x, y) && letter != nullptr && *letter != '.')
          At(x, y) = static_cast<std::uint8_t>(letter - letters);
      }
    }
  }
};

// How a part stands apart from the parts already laid behind it.
enum class Apart { Never, SameColour, Always };

// Lays a part into the frame. Where it borders a part behind it (always, or only where the two
// share a colour and would run together), a dark line goes round it first, except above the
// row `joinBelow` where the part grows out of the body (the top of a leg, the shoulder of an arm).
void Lay(Layer& frame, const Layer& part, Apart apart, double joinBelow) {
  if (apart != Apart::Never) {
    for (int y = 0; y < SpriteHeight; ++y) {
      if (y + 0.5 < joinBelow) continue;
      for (int x = 0; x < SpriteWidth; ++x) {
        if (part.Has(x, y) || !frame.Has(x, y)) continue;
        const std::uint8_t under = frame.At(x, y);
        const int near[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        const int* touching = nullptr;
        bool rim = false;
        for (const auto& n : near) {
          const bool mine = part.Has(n[0], n[1]);
          if (mine && touching == nullptr &&
              (apart == Apart::Always || part.At(n[0], n[1]) == under))
            touching = n;
          rim = rim || (!mine && !frame.Has(n[0], n[1]));
        }
        if (touching == nullptr) continue;
        // On the rim of the figure the outer outline already separates the two; a second dark
        // line beside it would be too heavy, so the part just reaches out to the rim.
        frame.At(x, y) = rim ? part.At(touching[0], touching[1]) : Black;
      }
    }
  }
  for (int y = 0; y < SpriteHeight; ++y)
    for (int x = 0; x < SpriteWidth; ++x)
      if (part.Has(x, y)) frame.At(x, y) = part.At(x, y);
}

// The one-pixel dark outline around the whole figure.
void Outline(Layer& frame) {
  const Layer before = frame;
  for (int y = 0; y < SpriteHeight; ++y)
    for (int x = 0; x < SpriteWidth; ++x)
      if (!before.Has(x, y) && (before.Has(x - 1, y) || before.Has(x + 1, y) ||
                                before.Has(x, y - 1) || before.Has(x, y + 1)))
        frame.At(x, y) = Black;
}

// ---- The skeleton ----

constexpr double HipX = 9.0;
constexpr double HipY = 15.2;  // with the body up; one row lower while both feet are apart
constexpr double Thigh = 5.3;
constexpr double Shin = 5.3;
constexpr double AnkleY = 25.4;  // the ankle of a planted foot
constexpr double Front = 5.0;    // where a foot is set down, ahead of the hip
constexpr double Back = -4.8;    // where it leaves the ground, behind the hip
constexpr double Stance = 0.6;   // the share of the cycle a foot spends on the ground

struct Foot {
  Point ankle;
  double tilt = 0;  // toe down is positive
};

// A foot at phase q of its own cycle: set down ahead at q = 0, carried back under the moving
// body, lifted at q = Stance and swung forward again.
Foot FootAt(double q) {
  Foot foot;
  if (q < Stance) {
    const double s = q / Stance;
    foot.ankle = {HipX + Front + (Back - Front) * s, AnkleY};
    // The heel comes down first and rises again before the toe pushes off.
    foot.tilt = s < 0.15 ? -0.35 * (1 - s / 0.15) : s > 0.75 ? 0.55 * (s - 0.75) / 0.25 : 0;
    if (s > 0.75) foot.ankle.y -= 1.2 * (s - 0.75) / 0.25;
  } else {
    const double s = (q - Stance) / (1 - Stance);
    const double ease = (1 - std::cos(Pi * s)) / 2;
    foot.ankle = {HipX + Back + (Front - Back) * ease,
                  AnkleY - 1.2 * (1 - s) - 2.2 * std::sin(Pi * s)};
    foot.tilt = 0.55 * (1 - s) * (1 - s) - 0.35 * s * s;
  }
  return foot;
}

// The knee of a leg from hip to ankle; it always bends forward.
Point Knee(Point hip, Point ankle) {
  const double dx = ankle.x - hip.x, dy = ankle.y - hip.y;
  const double d = std::min(std::hypot(dx, dy), Thigh + Shin - 0.01);
  const double along = (d * d + Thigh * Thigh - Shin * Shin) / (2 * d);
  const double out = std::sqrt(std::max(0.0, Thigh * Thigh - along * along));
  const double ux = dx / d, uy = dy / d;
  // Of the two perpendiculars, the one towards +x.
  double px = -uy, py = ux;
  if (px < 0) px = -px, py = -py;
  return {hip.x + ux * along + px * out, hip.y + uy * along + py * out};
}

Layer Leg(Point hip, const Foot& foot) {
  Layer leg;
  Point ankle = foot.ankle;
  // A foot that cannot be reached is drawn where the leg ends.
  const double reach = Thigh + Shin - 0.01;
  const double d = std::hypot(ankle.x - hip.x, ankle.y - hip.y);
  if (d > reach)
    ankle = {hip.x + (ankle.x - hip.x) * reach / d, hip.y + (ankle.y - hip.y) * reach / d};
  const Point knee = Knee(hip, ankle);
  leg.Limb(hip, knee, 1.6, Blue);
  leg.Limb(knee, ankle, 1.3, Blue);
  // The shoe, from heel to toe, turned by the tilt around the ankle.
  const double c = std::cos(foot.tilt), s = std::sin(foot.tilt);
  auto turn = [&](double x, double y) {
    return Point{ankle.x + x * c - y * s, ankle.y + x * s + y * c};
  };
  leg.Limb(turn(-0.5, 0.8), turn(2.6, 0.9), 0.95, Brown);
  return leg;
}

Layer Arm(Point shoulder, double swing) {
  Layer arm;
  // The elbow bends more as the arm swings forward.
  const double bend = 0.2 + 0.55 * std::max(0.0, swing);
  const Point elbow{shoulder.x + 3.8 * std::sin(swing), shoulder.y + 3.8 * std::cos(swing)};
  const double lower = swing + bend;
  const Point wrist{elbow.x + 3.0 * std::sin(lower), elbow.y + 3.0 * std::cos(lower)};
  const Point hand{wrist.x + 0.7 * std::sin(lower), wrist.y + 0.7 * std::cos(lower)};
  // A short sleeve; the bare arm below it stands out against shirt and trousers.
  const Point cuff{shoulder.x + 1.7 * std::sin(swing), shoulder.y + 1.7 * std::cos(swing)};
  arm.Limb(shoulder, elbow, 0.95, Skin);
  arm.Limb(elbow, wrist, 0.9, Skin);
  arm.Limb(hand, hand, 1.1, Skin);
  arm.Limb(shoulder, cuff, 1.45, Grey);
  return arm;
}

// Head and trunk are drawn by hand; they only move with the bob of the body.
// clang-format off
const char* const HeadRows[] = {
    "..bbbbb.",
    ".bbbbbbb",
    ".bbbbsss",
    "bbbbsks.",
    "bbbssssss",
    ".bbsssss",
    "..ssss..",
    "...ss...",
};

const char* const TrunkRows[] = {
    ".gggg.",
    "gggggg",
    "gggggg",
    "gggggg",
    "gggggg",
    "gggggg",
    "bbbbbb",
    "uuuuuu",
};
// clang-format on

IndexedImage DrawFrame(int f) {
  const double phase = static_cast<double>(f) / SpriteFrameCount;
  const double nearQ = phase;
  const double farQ = std::fmod(phase + 0.5, 1.0);
  const Foot nearFoot = FootAt(nearQ), farFoot = FootAt(farQ);
  // The body sinks by a row while the feet are far apart.
  const double spread = std::fabs(nearFoot.ankle.x - farFoot.ankle.x);
  const int bob = spread > 6.0 ? 1 : 0;
  const Point hip{HipX, HipY + bob};
  const Point shoulder{HipX + 0.5, 9.3 + bob};
  // Each arm swings against the leg on its side.
  const double amplitude = 0.85;
  const double nearSwing = -amplitude * std::cos(2 * Pi * (nearQ - 0.04));
  const double farSwing = -nearSwing;

  Layer trunk, head;
  trunk.Drawing(TrunkRows, static_cast<int>(std::size(TrunkRows)), 7, 8 + bob);
  head.Drawing(HeadRows, static_cast<int>(std::size(HeadRows)), 5, 1 + bob);

  // Back to front: the far arm and leg, the trunk, the near leg, the head, the near arm.
  Layer frame;
  Lay(frame, Arm(shoulder, farSwing), Apart::Never, 0);
  Lay(frame, Leg(hip, farFoot), Apart::Never, 0);
  Lay(frame, trunk, Apart::SameColour, shoulder.y + 3);
  Lay(frame, Leg(hip, nearFoot), Apart::SameColour, hip.y + 2.5);
  Lay(frame, head, Apart::Never, 0);
  Lay(frame, Arm(shoulder, nearSwing), Apart::Always, shoulder.y + 0.5);
  Outline(frame);

  IndexedImage image;
  image.width = SpriteWidth;
  image.height = SpriteHeight;
  image.pixels.assign(frame.colour.begin(), frame.colour.end());
  return image;
}

}  // namespace

std::vector<IndexedImage> PaintWalker() {
  std::vector<IndexedImage> frames;
  for (int f = 0; f < SpriteFrameCount; ++f) frames.push_back(DrawFrame(f));
  return frames;
}
