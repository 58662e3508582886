// The ZIP writer streaming to an output: the bytes handed out, in order, are
// the archive the in-memory writer makes (plain and ZIP64 records, entries
// deflated ahead), nothing is held after each entry, and an output that
// refuses bytes fails the archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/zip/zip_writer.h"

namespace tabloom::package::zip {
namespace zip_stream_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes to_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Collects what it is handed; refuses from the `refuse_at`-th call on.
class CollectingOutput final : public ZipOutput {
 public:
  explicit CollectingOutput(std::size_t refuse_at = SIZE_MAX) : refuse_at_(refuse_at) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    if (calls_++ >= refuse_at_) return false;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  const Bytes& bytes() const { return bytes_; }
  std::size_t calls() const { return calls_; }

 private:
  std::size_t refuse_at_;
  std::size_t calls_ = 0;
  Bytes bytes_;
};

struct Entry {
  std::string name;
  std::string content;
  bool deflated_ahead;
};

// Adds the entries to the writer; false at the first refusal.
bool add_all(ZipWriter& writer, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    XlsxResult<void> added;
    if (e.deflated_ahead) {
      XlsxResult<DeflatedEntry> d = deflate_entry(to_bytes(e.content));
      if (!d.ok()) return false;
      added = writer.add_deflated(e.name, d.value());
    } else {
      added = writer.add(e.name, to_bytes(e.content));
    }
    if (!added.ok()) return false;
  }
  return true;
}

TEST(ZipStream, StreamedArchiveIsTheInMemoryArchive) {
  const std::vector<Entry> entries = {
      {"[Content_Types].xml", "<Types/>", false},
      {"xl/worksheets/sheet1.xml", std::string(200000, 'r') + "<row/>", true},
      {"xl/naïve.xml", "", false},
      {"docProps/app.xml", std::string(5000, 'a'), true},
  };
  for (std::uint64_t zip64_above : {std::uint64_t{4'294'967'294}, std::uint64_t{100}}) {
    ZipWriter whole(ZipWriterOptions{zip64_above});
    ASSERT_TRUE(add_all(whole, entries));
    XlsxResult<Bytes> expected = whole.finish();
    ASSERT_TRUE(expected.ok());

    CollectingOutput output;
    ZipWriter streamed(ZipWriterOptions{zip64_above});
    streamed.stream_to(output);
    ASSERT_TRUE(add_all(streamed, entries));
    EXPECT_EQ(output.calls(), entries.size());  // each entry handed out once added
    XlsxResult<Bytes> rest = streamed.finish();
    ASSERT_TRUE(rest.ok());
    EXPECT_TRUE(rest.value().empty());
    EXPECT_EQ(output.bytes(), expected.value()) << "zip64 above " << zip64_above;
  }
}

TEST(ZipStream, AnOutputThatRefusesFailsTheArchive) {
  const std::vector<Entry> entries = {{"a.xml", "aaaa", false}, {"b.xml", "bbbb", true}};
  for (std::size_t refuse_at : {0u, 1u, 2u}) {
    CollectingOutput output(refuse_at);
    ZipWriter streamed;
    streamed.stream_to(output);
    const bool added = add_all(streamed, entries);
    EXPECT_EQ(added, refuse_at >= 2) << refuse_at;
    if (!added) continue;
    XlsxResult<Bytes> finished = streamed.finish();
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(finished.error().text, "the archive could not be written");
  }
}

}  // namespace
}  // namespace zip_stream_test
}  // namespace tabloom::package::zip
