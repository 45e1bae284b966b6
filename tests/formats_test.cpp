// The table of recording formats: a path's format, and the manual page's list and the README's
// table held to the table, so that what they say of each format is what the program does.
#include "output/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program.h"

namespace {

const std::string Source = BOWALURET_SOURCE_DIR;

TEST(RecordFormatsTest, APathsEndingInEitherCaseNamesItsFormat) {
  const struct {
    const char* path;
    const char* format;  // its ending; empty for none
  } cases[] = {
      {"show.mp4", "mp4"},   {"show.MP4", "mp4"},  {"a/b.Gif", "gif"}, {"show.tar.webm", "webm"},
      {"show.mp4.part", ""}, {"dir.mp4/show", ""}, {"show", ""},       {"show.", ""},
      {"show.avi", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const RecordFormat* format = FindRecordFormat(c.path);
    EXPECT_STREQ(format == nullptr ? "" : format->extension, c.format);
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Each word of the format's brief ("lossless FFV1") appears in `text`, in either case.
void ExpectBrief(const RecordFormat& format, const std::string& text) {
  std::istringstream words(format.brief);
  for (std::string word; words >> word;) {
    EXPECT_NE(Lower(text).find(Lower(word)), std::string::npos) << word << " in: " << text;
  }
}

// "a .gif takes only nearest and integer," in `text` for a format that takes only some looks,
// and no such words for one that takes every look.
void ExpectLooks(const RecordFormat& format, const std::string& text) {
  const std::string only = std::string("a .") + format.extension + " takes only ";
  if (format.looks == RecordLooks::Any) {
    EXPECT_EQ(text.find(only), std::string::npos) << only;
  } else {
    EXPECT_NE(text.find(only + LookList(format, " and ") + ","), std::string::npos) << only;
  }
}

std::string SizeText(const RecordFormat& format, const char* times) {
  return std::to_string(format.width) + times + std::to_string(format.height);
}

// The endings of the table's formats that `text` names, in the table's order.
std::vector<std::string> Named(const std::string& text) {
  std::vector<std::string> named;
  for (const RecordFormat& format : RecordFormats()) {
    const std::string ending = std::string(".") + format.extension;
    for (std::size_t at = text.find(ending); at != std::string::npos;
         at = text.find(ending, at + 1)) {
      const std::size_t end = at + ending.size();
      if (end == text.size() || std::isalnum(static_cast<unsigned char>(text[end])) == 0) {
        named.push_back(ending);
        break;
      }
    }
  }
  return named;
}

std::vector<std::string> Endings(bool (*pick)(const RecordFormat&)) {
  std::vector<std::string> endings;
  for (const RecordFormat& format : RecordFormats()) {
    if (pick(format)) endings.push_back(std::string(".") + format.extension);
  }
  return endings;
}

// A roff line's words as a reader sees them: a font macro and the quotes gone, the words that
// an alternating macro (.BR, .IR) sets in two fonts joined (but in a tag, where they are the
// option and its value), "\-" a hyphen.
std::string Words(std::string line, bool tag = false) {
  if (!line.empty() && line[0] == '.') {
    const std::size_t space = line.find(' ');
    const bool alternating = space == 3;
    line = space == std::string::npos ? "" : line.substr(space + 1);
    std::erase(line, '"');
    if (alternating && !tag) std::erase(line, ' ');
  }
  for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-")) {
    line.replace(at, 2, "-");
  }
  std::string words;  // each run of spaces as one
  for (const char c : line) {
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  }
  return words;
}

std::string Plain(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    const std::string words = Words(line);
    if (!words.empty()) text += (text.empty() ? "" : " ") + words;
  }
  return text;
}

// The manual's entries of the OPTIONS section: each .TP's tag and its lines, those of the list
// nested in --record's (.RS to .RE) entries of their own.
struct ManualEntry {
  std::string tag;
  std::vector<std::string> lines;
  bool nested = false;
};

std::vector<ManualEntry> ManualEntries() {
  std::istringstream page(ReadWhole(Source + "/docs/bowaluret.6"));
  std::vector<ManualEntry> entries;
  bool inOptions = false;
  bool nested = false;
  bool tag = false;
  std::size_t outer = 0;  // the entry the nested list belongs to
  std::size_t current = 0;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions || line.rfind(".SH", 0) == 0) continue;
    if (line == ".RS") nested = true;
    if (line == ".RE") {
      nested = false;
      current = outer;
    }
    if (tag) {
      entries.push_back({Words(line, true), {}, nested});
      current = entries.size() - 1;
      if (!nested) outer = current;
    } else if (line != ".TP" && line != ".RS" && line != ".RE" && line != ".IP" &&
               !entries.empty()) {
      entries[current].lines.push_back(line);
    }
    tag = line == ".TP";
  }
  return entries;
}

const ManualEntry* Entry(const std::vector<ManualEntry>& entries, const std::string& tag) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const ManualEntry& entry) { return entry.tag == tag; });
  return found == entries.end() ? nullptr : &*found;
}

// --record's list: every format in the table's order, what it holds and its own size; and
// the endings that --record-size upload and --record-rate name are those that take them.
TEST(RecordFormatsTest, TheManualSaysWhatTheTableSays) {
  const std::vector<ManualEntry> entries = ManualEntries();
  std::vector<std::string> listed;
  for (const ManualEntry& entry : entries) {
    if (entry.nested) listed.push_back(entry.tag);
  }
  EXPECT_EQ(listed, Endings(AnyFormat));
  for (const RecordFormat& format : RecordFormats()) {
    SCOPED_TRACE(format.extension);
    const ManualEntry* entry = Entry(entries, std::string(".") + format.extension);
    ASSERT_NE(entry, nullptr);
    const std::string text = Plain(entry->lines);
    ExpectBrief(format, text);
    EXPECT_NE(text.find(SizeText(format, "x")), std::string::npos) << text;
  }
  const ManualEntry* size = Entry(entries, "--record-size WxH|upload");
  const ManualEntry* rate = Entry(entries, "--record-rate FPS");
  const ManualEntry* filter = Entry(entries, "--record-filter sharp|nearest|smooth|integer|crt");
  ASSERT_TRUE(size != nullptr && rate != nullptr && filter != nullptr);
  EXPECT_EQ(Named(Plain(size->lines)), Endings(TakesUpload));
  EXPECT_EQ(Named(Plain(rate->lines)), Endings(TakesRate));
  for (const RecordFormat& format : RecordFormats()) ExpectLooks(format, Plain(filter->lines));
}

// The README's table: every format in the table's order, what it holds, through ffmpeg exactly
// where ffmpeg writes it, and its own size; and the looks that a format takes only some of.
TEST(RecordFormatsTest, TheReadmeSaysWhatTheTableSays) {
  const std::string readme = ReadWhole(Source + "/README.md");
  std::istringstream lines(readme);
  std::vector<std::vector<std::string>> rows;  // each row's cells, the ending's without quotes
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `.", 0) != 0) continue;
    std::vector<std::string> cells;
    for (std::size_t start = 2; start < line.size();) {
      const std::size_t bar = line.find(" | ", start);
      cells.push_back(
          line.substr(start, bar == std::string::npos ? line.size() - start - 2 : bar - start));
      start = bar == std::string::npos ? line.size() : bar + 3;
    }
    std::erase(cells[0], '`');
    rows.push_back(cells);
  }
  const std::span<const RecordFormat> formats = RecordFormats();
  ASSERT_EQ(rows.size(), formats.size());
  for (std::size_t i = 0; i < formats.size(); ++i) {
    SCOPED_TRACE(formats[i].extension);
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_EQ(rows[i][0], std::string(".") + formats[i].extension);
    ExpectBrief(formats[i], rows[i][1]);
    EXPECT_EQ(rows[i][1].find("through ffmpeg") != std::string::npos, IsVideo(formats[i]))
        << rows[i][1];
    EXPECT_EQ(rows[i][2].rfind(SizeText(formats[i], " × "), 0), 0u) << rows[i][2];
  }
  std::string plain = readme;
  std::erase(plain, '`');
  std::replace(plain.begin(), plain.end(), '\n', ' ');
  for (const RecordFormat& format : formats) ExpectLooks(format, plain);
}

}  // namespace
