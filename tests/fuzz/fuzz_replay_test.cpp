// Runs every checked-in input of fuzz/corpus/<target>/ and
// fuzz/crashes/<target>/ through the target's entry point, so that the
// inputs that once broke an invariant, and the seeds, are checked by every
// build with the ordinary compiler. A broken invariant throws here (see
// fuzz::fail) and fails the test with the file's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_check.h"

// The targets, as named in fuzz/targets.cmake; each entry point is
// LLVMFuzzerTestOneInput renamed by the build.
#define YXO_FUZZ_TARGET_LIST(X) \
  X(formula)                    \
  X(json)                       \
  X(workbook_json)              \
  X(typed_input)                \
  X(numfmt)                     \
  X(clipboard_text)             \
  X(clipboard_html)             \
  X(query)                      \
  X(filterxml)                  \
  X(regex)                      \
  X(cli_script)                 \
  X(cfb)                        \
  X(crypto)                     \
  X(vba)                        \
  X(xml)                        \
  X(zip)                        \
  X(xlsx)                       \
  X(xls)                        \
  X(csv)                        \
  X(mcp)                        \
  X(xlsb)                       \
  X(ods)                        \
  X(image)                      \
  X(control)                    \
  X(vba_review)                 \
  X(local_query)                \
  X(chart)                      \
  X(solver_model)               \
  X(theme)                      \
  X(styles)                     \
  X(scenario_store)             \
  X(pdf_reader)                 \
  X(pdf_font)                   \
  X(print_schema)               \
  X(file_chooser)               \
  X(file_uri)

#define YXO_DECLARE_ENTRY(name) extern "C" int yxo_fuzz_##name(const uint8_t* data, size_t size);
YXO_FUZZ_TARGET_LIST(YXO_DECLARE_ENTRY)
#undef YXO_DECLARE_ENTRY

namespace tabloom::fuzz {

struct BrokenInvariant : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void fail(const char* file, int line, const std::string& message) {
  throw BrokenInvariant(std::string(file) + ":" + std::to_string(line) + ": " + message);
}

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const uint8_t*, size_t);

struct Target {
  const char* name;
  Entry entry;
};

void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

const std::vector<Target>& targets() {
#define YXO_TARGET_ROW(name) Target{#name, &yxo_fuzz_##name},
  static const std::vector<Target> all = {YXO_FUZZ_TARGET_LIST(YXO_TARGET_ROW)};
#undef YXO_TARGET_ROW
  return all;
}

const fs::path kFuzzDir = YXO_FUZZ_DIR;

// The regular files of a folder in name order; none when it is missing.
std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().filename().string().front() != '.') files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Feeds each file to the target; a broken invariant or an exception
// escaping the target fails the test with the file's name.
void replay(const Target& target, const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    const std::string bytes = read_bytes(file);
    try {
      target.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const BrokenInvariant& broken) {
      ADD_FAILURE() << file.string() << "\n" << broken.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << file.string() << ": exception " << e.what();
    }
  }
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, CorpusKeepsEveryInvariant) {
  const std::vector<fs::path> files = files_in(kFuzzDir / "corpus" / GetParam().name);
  EXPECT_FALSE(files.empty()) << "no seed inputs in fuzz/corpus/" << GetParam().name;
  replay(GetParam(), files);
}

TEST_P(FuzzReplay, OnceFailingInputsStayFixed) {
  replay(GetParam(), files_in(kFuzzDir / "crashes" / GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

// A target source without a row here would never be replayed.
TEST(FuzzReplayTargets, EverySourceIsReplayed) {
  std::set<std::string> listed;
  for (const Target& t : targets()) listed.insert(std::string(t.name) + "_fuzz.cpp");
  std::set<std::string> found;
  for (const fs::path& file : files_in(kFuzzDir)) {
    const std::string name = file.filename().string();
    if (name.ends_with("_fuzz.cpp")) found.insert(name);
  }
  EXPECT_EQ(found, listed);
}

}  // namespace
}  // namespace tabloom::fuzz
