// GIF's LZW as its decoders read it: codes from the minimum size + 1 bits up to 12, a string
// defined for every code but the first after a clear until 4096 are, and then the table kept as
// it is until a clear code starts it afresh. Where a pixel may take either of two indices the
// strings follow whichever index goes on longer; where the table is full a fresh one is tried
// over the pixels ahead, and the cheaper of the two is kept.
#include "output/gif_lzw.h"

#include <algorithm>

namespace {

constexpr int Widest = 12;  // the bits of the widest code
constexpr int Codes = 1 << Widest;
constexpr int Forks = 16;  // the forks a string's search follows where both indices go on

// The strings of one table: a string's code and the index after it give the longer string's
// code, 0 where there is none (code 0 is a single index, which never follows another). The
// entries are kept zero between uses, so only what a table defined is cleared.
class Table {
 public:
  Table(int bits, std::vector<std::uint16_t>& storage) : bits_(bits), next_(storage.data()) {}
  ~Table() { Clear(); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  void Clear() {
    std::fill(next_, next_ + (static_cast<std::size_t>(defined_) << bits_), 0);
    defined_ = (1 << bits_) + 2;
    width_ = bits_ + 1;
  }
  int Next(int code, int index) const {
    return next_[(static_cast<std::size_t>(code) << bits_) + index];
  }
  // The string `code` and then `index` as the next code; the codes that follow are wider once
  // it needs all the bits they have.
  void Define(int code, int index) {
    next_[(static_cast<std::size_t>(code) << bits_) + index] = static_cast<std::uint16_t>(defined_);
    ++defined_;
    if (defined_ > (1 << width_) && width_ < Widest) ++width_;
  }
  bool Full() const { return defined_ == Codes; }
  int Width() const { return width_; }

  static void Swap(Table& a, Table& b) {
    std::swap(a.next_, b.next_);
    std::swap(a.defined_, b.defined_);
    std::swap(a.width_, b.width_);
  }

 private:
  int bits_;
  std::uint16_t* next_;
  int defined_ = 0;
  int width_ = 0;
};

// A string of the table from pixel `start` to before `end`, and its first index; code -1 past the
// last pixel.
struct Match {
  int first = 0;
  int code = -1;
  std::size_t start = 0;
  std::size_t end = 0;
};

struct Code {
  std::uint16_t code;
  std::uint8_t width;
};

std::size_t BitsOf(const std::vector<Code>& codes) {
  std::size_t bits = 0;
  for (const Code& code : codes) bits += code.width;
  return bits;
}

class Coder {
 public:
  Coder(const std::uint8_t* pixels, const std::uint8_t* others, std::size_t count, int bits)
      : pixels_(pixels), others_(others), count_(count), bits_(bits) {}

  std::vector<std::uint8_t> Code() {
    Table table(bits_, Storage(0, bits_));
    Table fresh(bits_, Storage(1, bits_));
    const int clear = 1 << bits_;
    std::vector<::Code> codes = {
        {static_cast<std::uint16_t>(clear), static_cast<std::uint8_t>(bits_ + 1)}};
    table.Clear();
    Match next = Grow(table, 0, codes);
    std::vector<::Code> grown;
    std::vector<::Code> held;
    while (next.code >= 0) {
      grown.assign(1, {static_cast<std::uint16_t>(clear), Widest});
      fresh.Clear();
      const Match afterGrown = Grow(fresh, next.start, grown);
      const std::size_t grownEnd = afterGrown.code >= 0 ? afterGrown.start : count_;
      held.clear();
      const Match afterHeld = Hold(table, next, grownEnd, held);
      const std::size_t heldEnd = afterHeld.code >= 0 ? afterHeld.start : count_;
      if (BitsOf(grown) * (heldEnd - next.start) < BitsOf(held) * (grownEnd - next.start)) {
        codes.insert(codes.end(), grown.begin(), grown.end());
        Table::Swap(table, fresh);
        next = afterGrown;
      } else {
        codes.insert(codes.end(), held.begin(), held.end());
        next = afterHeld;
      }
    }
    codes.push_back(
        {static_cast<std::uint16_t>(clear + 1), static_cast<std::uint8_t>(table.Width())});
    return Pack(codes);
  }

 private:
  static std::vector<std::uint16_t>& Storage(int which, int bits) {
    thread_local std::vector<std::uint16_t> storage[2];
    std::vector<std::uint16_t>& table = storage[which];
    if (table.size() < (std::size_t(Codes) << bits)) table.resize(std::size_t(Codes) << bits);
    return table;
  }

  // Codes from pixel `at` on with a table just cleared, a string defined for each code, until
  // the table is full or the pixels end. Returns the string that comes next.
  Match Grow(Table& table, std::size_t at, std::vector<::Code>& codes) const {
    Match match = Start(table, at);
    for (;;) {
      codes.push_back(
          {static_cast<std::uint16_t>(match.code), static_cast<std::uint8_t>(table.Width())});
      if (match.end == count_) return {};
      Match after = Start(table, match.end);
      table.Define(match.code, after.first);
      // A string that starts as the one before can go on through the string just defined: in a
      // run of one index each string is one longer than the one before.
      if (after.first == match.first) after = Search(table, match.end, after.first, after.first);
      if (table.Full()) return after;
      match = after;
    }
  }

  // Codes with the full table from `match` on until pixel `until` is reached. Returns the string
  // that comes next.
  Match Hold(const Table& table, Match match, std::size_t until, std::vector<::Code>& codes) const {
    for (;;) {
      codes.push_back({static_cast<std::uint16_t>(match.code), Widest});
      if (match.end == count_) return {};
      const Match after = Start(table, match.end);
      if (match.end >= until) return after;
      match = after;
    }
  }

  // The longest string of the table from pixel `start` on that starts with index `a` or `b`.
  // Where both indices of a pixel go on, each way is followed while the forks last, and of the
  // longest the one that took the first index at the earliest fork wins.
  Match Search(const Table& table, std::size_t start, int a, int b) const {
    struct Path {
      int first;
      int code;
      std::size_t end;
    };
    Path waiting[Forks + 1];  // the ways not yet followed, the latest fork's last
    int count = 0;
    if (b != a) waiting[count++] = {b, b, start + 1};
    Path path = {a, a, start + 1};
    int forks = Forks;
    Match best;
    for (;;) {
      while (path.end < count_) {
        const int pixel = pixels_[path.end];
        const int other = others_[path.end];
        const int next = table.Next(path.code, pixel);
        const int otherNext = other != pixel ? table.Next(path.code, other) : 0;
        if (next != 0 && otherNext != 0 && forks > 0) {
          --forks;
          waiting[count++] = {path.first, otherNext, path.end + 1};
        }
        if (next == 0 && otherNext == 0) break;
        path.code = next != 0 ? next : otherNext;
        ++path.end;
      }
      if (best.code < 0 || path.end > best.end) best = {path.first, path.code, start, path.end};
      if (count == 0) return best;
      path = waiting[--count];
    }
  }

  Match Start(const Table& table, std::size_t i) const {
    return Search(table, i, pixels_[i], others_[i]);
  }

  // The codes' bits, least significant first, in blocks of at most 255 bytes after the minimum
  // code size, and the empty block.
  std::vector<std::uint8_t> Pack(const std::vector<::Code>& codes) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(BitsOf(codes) / 8 + 1);
    std::uint32_t held = 0;
    int count = 0;
    for (const ::Code& code : codes) {
      held |= static_cast<std::uint32_t>(code.code) << count;
      count += code.width;
      for (; count >= 8; count -= 8, held >>= 8) bytes.push_back(static_cast<std::uint8_t>(held));
    }
    if (count > 0) bytes.push_back(static_cast<std::uint8_t>(held));
    std::vector<std::uint8_t> data;
    data.reserve(bytes.size() + bytes.size() / 255 + 3);
    data.push_back(static_cast<std::uint8_t>(bits_));
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
      const std::size_t size = std::min<std::size_t>(255, bytes.size() - at);
      data.push_back(static_cast<std::uint8_t>(size));
      data.insert(data.end(), bytes.begin() + static_cast<long>(at),
                  bytes.begin() + static_cast<long>(at + size));
    }
    data.push_back(0);
    return data;
  }

  const std::uint8_t* pixels_;
  const std::uint8_t* others_;
  std::size_t count_;
  int bits_;
};

}  // namespace

std::vector<std::uint8_t> CodeGifPixels(const std::uint8_t* pixels, const std::uint8_t* others,
                                        std::size_t count, int bits) {
  return Coder(pixels, others, count, bits).Code();
}
