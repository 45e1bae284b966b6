// A line per refresh with a hash of what it showed.
#include "output/refresh_hashes.h"

#include <cinttypes>
#include <cstdio>

#include "display/display.h"
#include "output/output_file.h"

namespace {

class RefreshHashWriter final : public RefreshSink {
 public:
  // The result of Create is not looked at here; a failure shows through Problem().
  explicit RefreshHashWriter(const std::string& path) { file_.Create(path); }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    const std::string line = HashLine(number, screen) + "\n";
    return file_.Write(line.data(), line.size());
  }
  bool Finish() override { return file_.Commit(); }
  void Abandon() override { file_.Abandon(); }
  std::string Problem() const override { return file_.Problem(); }

 private:
  OutputFile file_;
};

}  // namespace

std::uint64_t HashScreen(const Screen& screen) {
  std::uint64_t hash = 14695981039346656037ULL;
  // Both calls below carry on one running hash, so the palette continues from where the indices
  // left it and a change of colours alone counts too.
  auto add = [&hash](const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
      // Xor before multiply is what makes this FNV-1a and not FNV-1; the unsigned product wraps
      // modulo 2^64.
      hash ^= bytes[i];
      hash *= 1099511628211ULL;
    }
  };
  add(screen.pixels, PageBytes);
  add(screen.palette, 256 * 3);
  return hash;
}

std::string HashLine(std::int64_t number, const Screen& screen) {
  // At most 20 characters of number, a tab, 16 digits and the ending zero: 38 bytes, so nothing is
  // cut.
  char line[48];
  std::snprintf(line, sizeof line, "%" PRId64 "\t%016" PRIx64, number, HashScreen(screen));
  return line;
}

std::unique_ptr<RefreshSink> MakeRefreshHashWriter(const std::string& path) {
  return std::make_unique<RefreshHashWriter>(path);
}
