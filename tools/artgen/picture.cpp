// The painted picture: a sunset over the sea between hills, a palm on the shore, painted at four
// times the size, reduced, and quantised to the picture palette of colours 105..255.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tools/artgen/artgen.h"

namespace {

constexpr int Scale = 4;  // samples per pixel along each axis
constexpr int WideWidth = PictureWidth * Scale;
constexpr int WideHeight = PictureHeight * Scale;

constexpr double Pi = 3.14159265358979323846;
constexpr double Horizon = 93.0;  // the sea line, in picture rows
constexpr double SunX = 104.0;
constexpr double SunY = 84.0;
constexpr double SunRadius = 12.0;

// Components on the 6-bit scale of the palette, 0..63.
struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Times(Rgb a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}
Rgb Plus(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}

double Clamp01(double t) {
  return std::clamp(t, 0.0, 1.0);
}
double SmoothStep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// The relief shows (r + g + b) div 5 and must stay within 0..31, so no colour may sum above 159;
// a colour that would is cooled, blue giving way first, then green.
Rgb Limit(Rgb c) {
  c.r = std::clamp(c.r, 0.0, 63.0);
  c.g = std::clamp(c.g, 0.0, 63.0);
  c.b = std::clamp(c.b, 0.0, 63.0);
  double excess = c.r + c.g + c.b - 159.0;
  if (excess > 0) {
    const double fromBlue = std::min(excess, c.b);
    c.b -= fromBlue;
    excess -= fromBlue;
    c.g -= std::min(excess, c.g);
  }
  return c;
}

// A fixed hash of lattice points, so the noise is the same on every run.
double Hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<double>(h & 0xFFFFFFu) / 16777216.0;
}

double Noise1(double x, int seed) {
  const double fx = std::floor(x);
  const int ix = static_cast<int>(fx);
  const double t = x - fx;
  const double s = t * t * (3 - 2 * t);
  return Hash(ix, 0, seed) + (Hash(ix + 1, 0, seed) - Hash(ix, 0, seed)) * s;
}

double Noise2(double x, double y, int seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Octaves of 1D noise, 0..1.
double Ridge(double x, int seed, int octaves) {
  double sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise1(x, seed + 17 * i) * weight;
    total += weight;
    weight *= 0.5;
    x *= 2.03;
  }
  return sum / total;
}

// A small generator of our own for the placement of details.
struct Generator {
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  double Fraction() { return static_cast<double>(Next() >> 8) / 16777216.0; }
};

// ---- The sky ----

struct Stop {
  double t;
  Rgb colour;
};

const Stop SkyStops[] = {
    {0.00, {4, 3, 13}},   {0.22, {10, 5, 21}},  {0.42, {21, 8, 27}},  {0.60, {37, 12, 27}},
    {0.76, {52, 20, 20}}, {0.89, {60, 32, 15}}, {1.00, {63, 44, 17}},
};

Rgb SkyGradient(double v) {
  const double t = Clamp01(v / Horizon);
  for (std::size_t i = 1; i < std::size(SkyStops); ++i) {
    if (t <= SkyStops[i].t) {
      const Stop& a = SkyStops[i - 1];
      const Stop& b = SkyStops[i];
      return Mix(a.colour, b.colour, SmoothStep(0, 1, (t - a.t) / (b.t - a.t)));
    }
  }
  return SkyStops[std::size(SkyStops) - 1].colour;
}

// How much the low sun lights a point of the sky: a wide glow flattened along the horizon.
double SunGlow(double u, double v) {
  const double dx = (u - SunX) / 1.9, dy = v - SunY;
  const double d2 = dx * dx + dy * dy;
  return std::exp(-d2 / (2 * 24.0 * 24.0));
}

Rgb Sky(double u, double v) {
  Rgb c = SkyGradient(v);
  const double glow = SunGlow(u, v);
  c = Mix(c, Rgb{63, 40, 20}, 0.55 * glow);
  return c;
}

// ---- Clouds: long streaks, dark on top and lit from below by the sun ----

struct Cloud {
  double y, middle, halfWidth, thickness;
  int seed;
};

const Cloud Clouds[] = {
    {15, 128, 42, 3.4, 11}, {26, 46, 44, 4.4, 23}, {38, 140, 34, 5.2, 37}, {47, 72, 38, 3.2, 41},
    {61, 112, 46, 5.8, 53}, {68, 32, 24, 2.4, 59}, {77, 98, 22, 1.8, 67},
};

// The cloud cover at a point: 0 clear, 1 inside; `depth` tells 0 at the top edge, 1 at the bottom,
// `above` how many pixels the point lies above the bottom edge. The tops billow, the bottoms
// stay flat.
double CloudCover(const Cloud& cloud, double u, double v, double& depth, double& above) {
  const double across = (u - cloud.middle) / cloud.halfWidth;
  if (std::fabs(across) >= 1) return 0;
  const double envelope = std::pow(1 - across * across, 0.7);
  const double lumps = 0.35 + 0.9 * Ridge(u / 7.0, cloud.seed, 3);
  const double thick = cloud.thickness * envelope * lumps;
  const double base =
      cloud.y + 1.6 * (Ridge(u / 29.0, cloud.seed + 5, 2) - 0.5) + 1.2 * across * across;
  const double top = base - thick, bottom = base + 0.25 * cloud.thickness * envelope;
  if (v < top - 0.5 || v > bottom + 0.5 || thick < 0.4) return 0;
  depth = Clamp01((v - top) / std::max(bottom - top, 0.01));
  above = bottom - v;
  return Clamp01(std::min(v - top + 0.5, bottom + 0.5 - v));
}

Rgb WithClouds(Rgb sky, double u, double v) {
  for (const Cloud& cloud : Clouds) {
    double depth = 0, above = 0;
    const double cover = CloudCover(cloud, u, v, depth, above);
    if (cover <= 0) continue;
    const double high = Clamp01(1.0 - (cloud.y - 15.0) / 45.0);
    const double light = std::exp(-std::pow((u - SunX) / 55.0, 2)) * (0.35 + 0.65 * v / Horizon);
    // High clouds still catch the light and stand brighter than the sky; low ones stand dark
    // against the glow. Their undersides glow, with a bright seam along the bottom edge.
    const Rgb body = Mix(Rgb{29, 9, 24}, Rgb{27, 10, 35}, high);
    const Rgb glow = Mix(Rgb{44, 13, 33}, Rgb{60, 28, 26}, light);
    const Rgb seam = Mix(Rgb{54, 20, 38}, Rgb{63, 46, 28}, light);
    Rgb c = Mix(body, glow, std::pow(depth, 1.5) * 0.7);
    c = Mix(c, seam, Clamp01(1.4 - above) * (0.55 + 0.45 * light));
    sky = Mix(sky, c, cover);
  }
  return sky;
}

// ---- Sun and moon ----

Rgb WithSun(Rgb c, double u, double v) {
  const double d = std::hypot(u - SunX, v - SunY);
  if (d > SunRadius + 0.5) return c;
  const double limb = Clamp01(d / SunRadius);
  const Rgb disc = Mix(Rgb{63, 62, 34}, Rgb{63, 52, 26}, limb * limb);
  return Mix(c, disc, Clamp01(SunRadius + 0.5 - d));
}

constexpr double MoonX = 30.0, MoonY = 21.0, MoonRadius = 6.0;

Rgb WithMoon(Rgb c, double u, double v) {
  const double d = std::hypot(u - MoonX, v - MoonY);
  const double shadow = std::hypot(u - MoonX + 2.6, v - MoonY + 1.6);
  const double inside = Clamp01(MoonRadius - d) * Clamp01(shadow - (MoonRadius - 0.4));
  if (inside <= 0) return c;
  return Mix(c, Rgb{58, 52, 42}, inside);
}

// ---- Hills: three ranges, hazier the farther they are ----

struct Range {
  double (*height)(double u);
  Rgb colour, haze;
};

double FarHeight(double u) {
  const double left = SmoothStep(94, 58, u), right = SmoothStep(122, 150, u);
  return left * (5 + 20 * Ridge(u / 21.0, 101, 4)) + right * (4 + 16 * Ridge(u / 17.0, 113, 4));
}
double MiddleHeight(double u) {
  const double left = SmoothStep(66, 30, u), right = SmoothStep(138, 160, u);
  return left * (3 + 17 * Ridge(u / 15.0, 131, 4)) + right * (6 + 16 * Ridge(u / 13.0, 149, 4));
}
// A wooded headland: a low dome with the crowns of trees along its top.
double NearHeight(double u) {
  const double x = (u - 176.0) / 30.0;
  const double dome = 15.0 * std::sqrt(std::max(0.0, 1 - x * x));
  const double crowns = dome > 0 ? 2.4 * std::fabs(std::sin(u * 0.9)) * Ridge(u / 3.0, 163, 2) : 0;
  return dome + crowns;
}

const Range Ranges[] = {
    {FarHeight, {31, 13, 30}, {50, 24, 27}},
    {MiddleHeight, {15, 6, 22}, {26, 11, 26}},
    {NearHeight, {6, 3, 12}, {11, 5, 17}},
};

Rgb WithHills(Rgb c, double u, double v) {
  for (const Range& range : Ranges) {
    const double h = range.height(u);
    if (h <= 0.2) continue;
    const double ridge = Horizon - h;
    const double cover = Clamp01(v - ridge + 0.5);
    if (cover <= 0) continue;
    const double down = Clamp01((v - ridge) / h);
    Rgb hill = Mix(range.colour, range.haze, std::pow(down, 1.5) * 0.8);
    // The slopes that face the sun catch a thin rim of its light.
    const double slope = (range.height(u - 0.5) - range.height(u + 0.5)) * (u < SunX ? 1 : -1);
    const double rim = Clamp01(slope * 1.2) * Clamp01(1.6 - (v - ridge)) * 0.8;
    hill = Mix(hill, Rgb{58, 26, 18}, rim * SunGlow(u, v) * 1.6);
    c = Mix(c, hill, cover);
  }
  return c;
}

// Everything above the sea line; the sea mirrors it without the sun's disc, whose image on the
// water is its glitter.
Rgb AboveWater(double u, double v, bool withSun) {
  Rgb c = Sky(u, v);
  c = WithMoon(c, u, v);
  if (withSun) c = WithSun(c, u, v);
  c = WithClouds(c, u, v);
  c = WithHills(c, u, v);
  return c;
}

// ---- The sea: the sky mirrored in rows that each drift sideways, and the sun's glitter ----

Rgb Sea(double u, double v) {
  const int row = static_cast<int>(std::floor(v));
  const double near = Clamp01((v - Horizon) / (PictureHeight - Horizon));
  const double drift = (Noise1(row * 0.7, 211) - 0.5) * (1.0 + 5.0 * near);
  const double mirrored = Horizon - (v - Horizon) * 1.15 - 0.3;
  Rgb reflection = AboveWater(u + drift, std::max(mirrored, 0.0), false);
  // The water takes the red out of the light less than the green; calm streaks and darker
  // troughs run across it.
  const double swell = Noise2(u / (14.0 + 10 * near), row * 0.55, 223);
  const double k = 0.80 + 0.25 * swell;
  reflection = {reflection.r * 0.86 * k, reflection.g * 0.66 * k, reflection.b * 0.92 * k};
  const Rgb deep{6, 3, 15};
  Rgb c = Mix(reflection, deep, 0.12 + 0.45 * near);

  // The glitter: broken dashes of sunlight widening towards the shore.
  const double half = 10.0 + 20.0 * near;
  const double off = std::fabs(u - SunX) / half;
  if (off < 1.4) {
    const double dash = Noise1(u / (2.2 + 3.0 * near) + row * 13.37, 229);
    const double want = 0.30 + 0.55 * off * off + 0.25 * near;
    const double on = Clamp01((dash - want) * 6.0) * (row % 3 == 2 ? 0.35 : 1.0);
    const Rgb glint = Mix(Rgb{63, 54, 30}, Rgb{60, 30, 16}, Clamp01(off * 0.9 + near * 0.5));
    c = Mix(c, glint, on * (1.0 - 0.35 * near));
  }
  return c;
}

// ---- The silhouettes in front: the shore with its palm on the left, reeds on the right ----

// A mask of the silhouettes at the painting's full resolution, built by stamping round-ended
// strokes; coordinates are in picture pixels.
struct Mask {
  std::vector<std::uint8_t> on = std::vector<std::uint8_t>(WideWidth * WideHeight, 0);

  std::uint8_t tag = 1;  // what the next strokes belong to

  void Stroke(double x0, double y0, double x1, double y1, double r0, double r1) {
    const double lo = std::min(x0 - r0, x1 - r1), hi = std::max(x0 + r0, x1 + r1);
    const double top = std::min(y0 - r0, y1 - r1), bottom = std::max(y0 + r0, y1 + r1);
    const int sx0 = std::max(0, static_cast<int>(std::floor(lo * Scale)));
    const int sx1 = std::min(WideWidth - 1, static_cast<int>(std::ceil(hi * Scale)));
    const int sy0 = std::max(0, static_cast<int>(std::floor(top * Scale)));
    const int sy1 = std::min(WideHeight - 1, static_cast<int>(std::ceil(bottom * Scale)));
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int sy = sy0; sy <= sy1; ++sy) {
      for (int sx = sx0; sx <= sx1; ++sx) {
        const double px = (sx + 0.5) / Scale, py = (sy + 0.5) / Scale;
        const double t = Clamp01(((px - x0) * dx + (py - y0) * dy) / length2);
        const double r = r0 + (r1 - r0) * t;
        const double ex = px - (x0 + dx * t), ey = py - (y0 + dy * t);
        if (ex * ex + ey * ey <= r * r) on[static_cast<std::size_t>(sy) * WideWidth + sx] = tag;
      }
    }
  }

  // A quadratic curve drawn as a chain of strokes, tapering from r0 to r1.
  void Curve(double x0, double y0, double cx, double cy, double x1, double y1, double r0, double r1,
             int pieces) {
    double px = x0, py = y0;
    for (int i = 1; i <= pieces; ++i) {
      const double t = static_cast<double>(i) / pieces;
      const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
      const double qx = a * x0 + b * cx + c * x1, qy = a * y0 + b * cy + c * y1;
      const double t0 = static_cast<double>(i - 1) / pieces;
      Stroke(px, py, qx, qy, r0 + (r1 - r0) * t0, r0 + (r1 - r0) * t);
      px = qx;
      py = qy;
    }
  }

  std::uint8_t At(int sx, int sy) const {
    return on[static_cast<std::size_t>(sy) * WideWidth + sx];
  }
};

double ShoreTop(double u) {
  return 117.0 + std::pow(u / 74.0, 2.2) * 26.0 + 1.6 * (Ridge(u / 6.0, 307, 2) - 0.5);
}

constexpr double CrownX = 45.0, CrownY = 41.0;

constexpr std::uint8_t Ground = 1;
constexpr std::uint8_t Plant = 2;

// The shore is black but for a faint glow of the sky along its top; the plants stay black.
Rgb Silhouette(std::uint8_t tag, double u, double v) {
  if (tag != Ground) return Rgb{};
  return Mix(Rgb{9, 3, 13}, Rgb{}, Clamp01((v - ShoreTop(u) + 1.0) / 6.0));
}

void PaintShore(Mask& mask) {
  mask.tag = Ground;
  for (int sx = 0; sx < WideWidth; ++sx) {
    const double u = (sx + 0.5) / Scale;
    const double top = ShoreTop(u);
    for (int sy = 0; sy < WideHeight; ++sy)
      if ((sy + 0.5) / Scale >= top)
        mask.on[static_cast<std::size_t>(sy) * WideWidth + sx] = Ground;
  }
  // Tufts of grass along the shore line.
  Generator random{0x5EED1234u};
  for (double u = 1.0; u < 74.0; u += 1.1 + 1.6 * random.Fraction()) {
    const double base = ShoreTop(u) + 0.8;
    const double tall = (2.0 + 5.0 * random.Fraction()) * (1.0 - u / 90.0);
    const double lean = (random.Fraction() - 0.35) * 3.0;
    mask.Curve(u, base, u + lean * 0.3, base - tall * 0.6, u + lean, base - tall, 0.65, 0.3, 5);
  }
}

void PaintPalm(Mask& mask) {
  mask.tag = Plant;
  // The trunk bows and leans out towards the sun, narrowing upwards; its rings are small
  // bulges.
  const double bx = 19.0, by = 124.0, cx = 14.0, cy = 78.0;
  const int pieces = 40;
  double px = bx, py = by;
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
    const double qx = a * bx + b * cx + c * CrownX, qy = a * by + b * cy + c * CrownY;
    const double ring = (i % 4 == 0) ? 0.35 : 0.0;
    const double r = 2.3 - 1.1 * t + ring;
    mask.Stroke(px, py, qx, qy, r, r);
    px = qx;
    py = qy;
  }
  mask.Stroke(bx - 3.5, by + 2.5, bx + 3.0, by + 1.0, 2.0, 2.0);

  // Fronds: a midrib that arches out and droops, with leaflets along both sides that point
  // towards its tip and hang under their own weight.
  struct Frond {
    double angle, length, droop;
  };
  const Frond fronds[] = {
      {-2.95, 30, 0.60}, {-2.35, 24, 0.80}, {-1.65, 17, 1.00}, {-0.95, 23, 0.85}, {-0.30, 31, 0.60},
      {0.45, 22, 0.50},  {1.15, 14, 0.45},  {2.45, 20, 0.50},  {2.95, 24, 0.45},
  };
  for (const Frond& frond : fronds) {
    const double dx = std::cos(frond.angle), dy = std::sin(frond.angle);
    auto at = [&](double t, double& x, double& y) {
      x = CrownX + frond.length * t * dx;
      y = CrownY + frond.length * (t * dy + frond.droop * t * t);
    };
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
      double x0, y0, x1, y1;
      at(static_cast<double>(i) / steps, x0, y0);
      at(static_cast<double>(i + 1) / steps, x1, y1);
      const double t = (i + 0.5) / steps;
      mask.Stroke(x0, y0, x1, y1, 0.85 - 0.45 * t, 0.85 - 0.45 * (t + 1.0 / steps));
    }
    // One pair of leaflets every two pixels or so, a pixel wide, so the sky shows between them.
    const int leaflets = static_cast<int>(frond.length / 2.1);
    for (int k = 1; k <= leaflets; ++k) {
      const double t = (k + 0.3) / (leaflets + 0.6);
      double x, y, xn, yn;
      at(t, x, y);
      at(t + 0.01, xn, yn);
      const double tl = std::hypot(xn - x, yn - y);
      const double tx = (xn - x) / tl, ty = (yn - y) / tl;
      const double leaf = 0.8 + 4.8 * std::sin(Pi * std::pow(t, 0.75));
      for (int side = -1; side <= 1; side += 2) {
        double nx = -ty * side, ny = tx * side;
        double length = leaf;
        if (ny < 0) length *= 0.55;  // the leaflets on the upper side stand shorter
        double lx = tx * 0.55 + nx, ly = ty * 0.55 + ny + 1.1;
        const double ll = std::hypot(lx, ly);
        mask.Stroke(x, y, x + lx / ll * length, y + ly / ll * length, 0.55, 0.4);
      }
    }
  }
  // Coconuts under the crown.
  mask.Stroke(CrownX - 1.5, CrownY + 2.0, CrownX + 1.0, CrownY + 2.6, 1.5, 1.4);
}

void PaintReeds(Mask& mask) {
  mask.tag = Plant;
  Generator random{0xC0FFEE11u};
  for (int i = 0; i < 9; ++i) {
    const double x = 140.0 + i * 3.1 + 1.5 * random.Fraction();
    const double tall = 16.0 + 20.0 * random.Fraction();
    const double lean = (random.Fraction() - 0.6) * 7.0;
    const double tipX = x + lean, tipY = PictureHeight - tall;
    mask.Curve(x, PictureHeight + 1.0, x + lean * 0.2, PictureHeight - tall * 0.5, tipX, tipY, 0.55,
               0.2, 10);
    if (i % 3 != 1) {
      // A cattail head just below the tip.
      const double hx = x + lean * 0.82, hy = PictureHeight - tall * 0.88;
      mask.Stroke(hx - lean * 0.04, hy - 2.2, hx + lean * 0.04, hy + 2.2, 1.05, 1.05);
    } else {
      // A long blade curving away.
      mask.Curve(x, PictureHeight, x - 2.0, PictureHeight - tall * 0.5, x - 8.0,
                 PictureHeight - tall * 0.75, 0.7, 0.15, 10);
    }
  }
}

Rgb Scene(double u, double v) {
  return v < Horizon ? AboveWater(u, v, true) : Sea(u, v);
}

// ---- Small details placed pixel by pixel after the reduction ----

void PlacePixel(std::vector<Rgb>& image, int x, int y, Rgb c, double strength) {
  if (x < 0 || y < 0 || x >= PictureWidth || y >= PictureHeight) return;
  Rgb& p = image[static_cast<std::size_t>(y) * PictureWidth + x];
  p = Mix(p, c, strength);
}

void PlaceStars(std::vector<Rgb>& image) {
  Generator random{0x51A25EEDu};
  for (int i = 0; i < 60; ++i) {
    const int x = static_cast<int>(random.Fraction() * PictureWidth);
    const int y = static_cast<int>(random.Fraction() * random.Fraction() * 48.0);
    const double glow = random.Fraction();
    if (std::hypot(x - MoonX, y - MoonY) < MoonRadius + 3) continue;
    const double fade = Clamp01(1.2 - y / 45.0);
    const Rgb star{44, 42, 52};
    PlacePixel(image, x, y, star, (0.35 + 0.5 * glow) * fade);
    if (glow > 0.93) {
      for (int d = -1; d <= 1; d += 2) {
        PlacePixel(image, x + d, y, star, 0.35 * fade);
        PlacePixel(image, x, y + d, star, 0.35 * fade);
      }
    }
  }
}

void PlaceBirds(std::vector<Rgb>& image) {
  // Each bird a small "v" of wings against the glow, in one of two beats.
  static const char* const shapes[2][3] = {{"x...x", ".x.x.", "..x.."},
                                           {".....", "xx.xx", "..x.."}};
  const struct { int x, y, shape; } birds[] = {{84, 46, 0}, {93, 41, 1}, {99, 49, 0}, {108, 44, 1}};
  for (const auto& bird : birds) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 5; ++i)
        if (shapes[bird.shape][j][i] == 'x')
          PlacePixel(image, bird.x + i, bird.y + j, Rgb{8, 3, 12}, 0.9);
  }
}

std::vector<Rgb> Paint() {
  Mask mask;
  PaintShore(mask);
  PaintPalm(mask);
  PaintReeds(mask);
  std::vector<Rgb> image(static_cast<std::size_t>(PictureWidth) * PictureHeight);
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      Rgb sum, front;
      int covered = 0;
      for (int j = 0; j < Scale; ++j) {
        for (int i = 0; i < Scale; ++i) {
          const int sx = x * Scale + i, sy = y * Scale + j;
          const double u = (sx + 0.5) / Scale, v = (sy + 0.5) / Scale;
          if (const std::uint8_t tag = mask.At(sx, sy); tag != 0) {
            ++covered;
            front = Plus(front, Silhouette(tag, u, v));
          } else {
            sum = Plus(sum, Scene(u, v));
          }
        }
      }
      // The silhouettes keep hard pixel edges: a pixel at least half covered is all silhouette,
      // one barely touched shows the scene behind, and only the ones between are softened.
      const int samples = Scale * Scale;
      Rgb c = covered < samples ? Times(sum, 1.0 / (samples - covered)) : Rgb{};
      if (covered * 2 >= samples)
        c = Times(front, 1.0 / covered);
      else if (covered * 4 >= samples)
        c = Times(c, 0.55);
      image[static_cast<std::size_t>(y) * PictureWidth + x] = c;
    }
  }
  PlaceStars(image);
  PlaceBirds(image);
  for (Rgb& c : image) c = Limit(c);
  return image;
}

// ---- The palette: median cut refined by k-means, in two halves around colour 147 ----

double Distance(Rgb a, Rgb b) {
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 1.0 * dr * dr + 1.4 * dg * dg + 0.8 * db * db;
}

double Sum(Rgb c) {
  return c.r + c.g + c.b;
}

std::vector<Rgb> MedianCut(std::vector<Rgb> colours, std::size_t count) {
  struct Box {
    std::size_t begin, end;
  };
  std::vector<Box> boxes{{0, colours.size()}};
  auto extent = [&](const Box& box, int& axis) {
    double lo[3] = {99, 99, 99}, hi[3] = {-1, -1, -1};
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const double c[3] = {colours[i].r, colours[i].g, colours[i].b};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
    axis = 0;
    for (int k = 1; k < 3; ++k)
      if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
    return (hi[axis] - lo[axis]) * std::sqrt(static_cast<double>(box.end - box.begin));
  };
  while (boxes.size() < count) {
    std::size_t pick = 0;
    int axis = 0;
    double best = -1;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      int a = 0;
      const double e = boxes[b].end - boxes[b].begin > 1 ? extent(boxes[b], a) : -1;
      if (e > best) best = e, pick = b, axis = a;
    }
    if (best <= 0) break;
    Box box = boxes[pick];
    auto key = [axis](const Rgb& c) { return axis == 0 ? c.r : axis == 1 ? c.g : c.b; };
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
              [&](const Rgb& a, const Rgb& b) { return key(a) < key(b); });
    const std::size_t middle = (box.begin + box.end) / 2;
    boxes[pick] = {box.begin, middle};
    boxes.push_back({middle, box.end});
  }
  std::vector<Rgb> centres;
  for (const Box& box : boxes) {
    Rgb sum;
    for (std::size_t i = box.begin; i < box.end; ++i) sum = Plus(sum, colours[i]);
    centres.push_back(Times(sum, 1.0 / static_cast<double>(box.end - box.begin)));
  }
  return centres;
}

std::vector<Rgb> KMeans(const std::vector<Rgb>& colours, std::size_t count) {
  if (colours.empty()) return {};
  std::vector<Rgb> centres = MedianCut(colours, count);
  std::vector<std::size_t> owner(colours.size());
  for (int round = 0; round < 16; ++round) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      double best = 1e30;
      for (std::size_t k = 0; k < centres.size(); ++k) {
        const double d = Distance(colours[i], centres[k]);
        if (d < best) best = d, owner[i] = k;
      }
    }
    std::vector<Rgb> sums(centres.size());
    std::vector<double> counts(centres.size(), 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
      sums[owner[i]] = Plus(sums[owner[i]], colours[i]);
      counts[owner[i]] += 1;
    }
    for (std::size_t k = 0; k < centres.size(); ++k)
      if (counts[k] > 0) centres[k] = Times(sums[k], 1.0 / counts[k]);
  }
  return centres;
}

// Orders colours into a chain from `start` so that neighbouring indices look alike: the ripple
// averages two indices, and the average should land on a colour between the two.
std::vector<Rgb> Chain(std::vector<Rgb> colours, Rgb start) {
  std::vector<Rgb> chain;
  Rgb last = start;
  while (!colours.empty()) {
    std::size_t pick = 0;
    for (std::size_t k = 1; k < colours.size(); ++k)
      if (Distance(colours[k], last) < Distance(colours[pick], last)) pick = k;
    last = colours[pick];
    chain.push_back(last);
    colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  // Untangle with reversals of stretches while any shortens the chain.
  bool better = true;
  while (better) {
    better = false;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      const Rgb before = i == 0 ? start : chain[i - 1];
      for (std::size_t j = i + 1; j < chain.size(); ++j) {
        const double now = Distance(before, chain[i]) +
                           (j + 1 < chain.size() ? Distance(chain[j], chain[j + 1]) : 0);
        const double then = Distance(before, chain[j]) +
                            (j + 1 < chain.size() ? Distance(chain[i], chain[j + 1]) : 0);
        if (then + 1e-9 < now) {
          std::reverse(chain.begin() + static_cast<std::ptrdiff_t>(i),
                       chain.begin() + static_cast<std::ptrdiff_t>(j) + 1);
          better = true;
        }
      }
    }
  }
  return chain;
}

// Exactly `count` colours for a stretch of the palette, chained from `start`. A painting with
// fewer distinct colours than places repeats its last one, so every later colour keeps its index.
std::vector<Rgb> Stretch(const std::vector<Rgb>& colours, std::size_t count, Rgb start) {
  std::vector<Rgb> chain = Chain(KMeans(colours, count), start);
  while (chain.size() < count) chain.push_back(chain.empty() ? start : chain.back());
  return chain;
}

struct Entry {
  int r, g, b;
};

Entry ToEntry(Rgb c) {
  Entry e{static_cast<int>(std::lround(std::clamp(c.r, 0.0, 63.0))),
          static_cast<int>(std::lround(std::clamp(c.g, 0.0, 63.0))),
          static_cast<int>(std::lround(std::clamp(c.b, 0.0, 63.0)))};
  while (e.r + e.g + e.b > 159) {
    int& top = (e.r >= e.g && e.r >= e.b) ? e.r : (e.g >= e.b ? e.g : e.b);
    --top;
  }
  return e;
}

constexpr Entry BorderEntry{28, 14, 22};  // a dusky rose, brightness 12
constexpr int DarkCount = PictureBorderColour - PictureFirstColour - 1;  // colours 106..146
constexpr int LightCount = 255 - PictureBorderColour;                    // colours 148..255

// The 4 × 4 ordered dither, as thresholds 0..15.
constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr double DitherStrength = 2.2;

}  // namespace

PaintedPicture PaintPicture() {
  const std::vector<Rgb> image = Paint();

  // Colour 105 is black and the border colour 147 sits at brightness 12 (a sum of 60..64), so
  // the palette is cut in two: the darker colours below it and the lighter ones above it.
  std::vector<Rgb> dark, light;
  for (const Rgb& c : image) {
    if (Sum(c) < 0.5) continue;
    (Sum(c) < 60.0 ? dark : light).push_back(c);
  }
  const Rgb border{BorderEntry.r, BorderEntry.g, BorderEntry.b};
  std::vector<Entry> entries;
  entries.push_back({0, 0, 0});
  for (const Rgb& c : Stretch(dark, DarkCount, Rgb{})) entries.push_back(ToEntry(c));
  entries.push_back(BorderEntry);
  for (const Rgb& c : Stretch(light, LightCount, border)) entries.push_back(ToEntry(c));

  PaintedPicture result;
  for (std::size_t i = 0; i < result.palette.size(); ++i)
    result.palette[i] = {static_cast<std::uint8_t>(entries[i].r),
                         static_cast<std::uint8_t>(entries[i].g),
                         static_cast<std::uint8_t>(entries[i].b)};

  result.image.width = PictureWidth;
  result.image.height = PictureHeight;
  result.image.pixels.assign(static_cast<std::size_t>(PictureWidth) * PictureHeight,
                             PictureFirstColour);
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      const Rgb c = image[static_cast<std::size_t>(y) * PictureWidth + x];
      const double shift = ((Bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5) * DitherStrength;
      const Rgb want = Sum(c) < 0.5 ? c : Rgb{c.r + shift, c.g + shift, c.b + shift};
      int pick = 0;
      double best = 1e30;
      for (int k = 0; k < static_cast<int>(entries.size()); ++k) {
        // The border colour is kept for the frame the reveal draws around the picture.
        if (PictureFirstColour + k == PictureBorderColour) continue;
        const Rgb p{static_cast<double>(entries[k].r), static_cast<double>(entries[k].g),
                    static_cast<double>(entries[k].b)};
        const double d = Distance(want, p);
        if (d < best) best = d, pick = k;
      }
      result.image.at(x, y) = static_cast<std::uint8_t>(PictureFirstColour + pick);
    }
  }
  return result;
}
