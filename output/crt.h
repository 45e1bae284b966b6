// The crt look: the picture as a VGA monitor draws it. The VGA scans each of the 200 rows twice
// (400 lines at 31 kHz); every line is a beam of Gaussian profile, wider where it is brighter
// (the glow that keeps bright areas bright and fills their gaps), so dark colours show a gap
// between the lines and light ones hardly any; a faint mask of red, green and blue columns, three
// output pixels a triad, lies over it. An output row is the area under the beams of the page's
// row it lies in and of the nearer neighbouring row, each through a table of its colour values,
// so a flat area keeps its mean brightness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChannelBytes;

// The form the look takes for a picture `height` pixels tall. A line needs more than two output
// rows, or it beats with them: 400 lines from 900 rows up, 200 lines (one a row of the page) from
// 450, and below that none (the sharp filter alone).
enum class CrtForm { None, SingleScan, DoubleScan };
CrtForm CrtFormFor(int height);

class CrtRows {
 public:
  // Rows of `width` pixels of `bytes` bytes (3 or 4; a fourth byte is copied), of a picture
  // `height` tall in a form other than None.
  CrtRows(int width, int height, int bytes, const ChannelBytes& channels);

  // Output row y from the page's rows scaled across, `lineBytes` apart in `lines`.
  void Row(const std::uint8_t* lines, std::size_t lineBytes, int y, std::uint8_t* out) const;

 private:
  static constexpr int Phases = 64;  // positions of an output row within a row of the page

  struct RowPlan {
    int same;   // the page's row the output row lies in
    int other;  // the neighbouring row nearer to it, or -1 where its beams do not reach
    int phase;
  };

  std::size_t Table(int phase, bool other, int column) const {
    return ((std::size_t(phase) * 2 + other) * group_ + column) * 256;
  }

  int width_;
  int bytes_;
  int group_;  // bytes of a triad of the mask: three pixels
  std::vector<RowPlan> rows_;
  std::vector<std::uint8_t> tables_;  // [phase][same, other][byte of the triad][value]
};
