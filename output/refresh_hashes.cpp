// A line per refresh with a hash of what it showed.
#include "output/refresh_hashes.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "output/output_file.h"

namespace {

class RefreshHashWriter final : public RefreshSink {
 public:
  explicit RefreshHashWriter(std::string path) : path_(std::move(path)) {
    problem_ = OutputTargetProblem(path_);
    if (!problem_.empty()) return;
    file_ = CreateTemporaryBeside(path_, temporary_);
    if (file_ == nullptr) Fail();
  }
  ~RefreshHashWriter() override {
    if (file_ != nullptr) {
      std::fclose(file_);
      std::remove(temporary_.c_str());
    }
  }

  bool OnRefresh(std::int64_t number, const Screen& screen) override {
    if (file_ == nullptr) return false;
    if (std::fprintf(file_, "%s\n", HashLine(number, screen).c_str()) < 0) {
      Fail();
      std::fclose(file_);
      file_ = nullptr;
      std::remove(temporary_.c_str());
      failed_ = true;
      return false;
    }
    return true;
  }

  bool Finish() override {
    if (failed_) return true;  // said so at the refresh
    if (file_ == nullptr) return false;
    std::FILE* file = file_;
    file_ = nullptr;
    return CommitTemporary(file, temporary_, path_, problem_);
  }

  std::string Problem() const override { return problem_; }

 private:
  bool Fail() {
    problem_ = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string problem_;
};

}  // namespace

std::uint64_t HashScreen(const Screen& screen) {
  std::uint64_t hash = 14695981039346656037ULL;
  auto add = [&hash](const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ULL;
    }
  };
  add(screen.pixels, PageBytes);
  add(screen.palette, 256 * 3);
  return hash;
}

std::string HashLine(std::int64_t number, const Screen& screen) {
  char line[48];
  std::snprintf(line, sizeof line, "%" PRId64 "\t%016" PRIx64, number, HashScreen(screen));
  return line;
}

std::unique_ptr<RefreshSink> MakeRefreshHashWriter(const std::string& path) {
  return std::make_unique<RefreshHashWriter>(path);
}
