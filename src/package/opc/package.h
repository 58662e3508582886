// An opened workbook package (a ZIP archive over the caller's bytes) and the
// one gate through which its parts are read, each under a byte limit and all
// under the package's budget of expanded bytes; and the writer's entry points.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "package/opc/part_names.h"
#include "package/opc/text_runs.h"
#include "package/xlsx_error.h"
#include "package/xml/reader.h"
#include "package/zip/zip_reader.h"
#include "package/zip/zip_writer.h"

namespace tabloom::package {

using Bytes = std::vector<std::uint8_t>;

class Package;
class PartStream;
// (Below.) `again`: a part already read whole once, read again under its
// part limit and not charged to the budget a second time.
XlsxResult<std::optional<PartStream>> open_xml_part_stream(Package& package, std::string_view name,
                                                           std::uint64_t max_text_bytes, bool again = false);

// The limits of reading one package. The defaults are the production
// values; tests lower them.
struct PackageLimits {
  std::uint64_t max_entries = 200'000;
  std::uint64_t max_part_bytes = 536'870'912;      // 512 MiB: a larger asked limit is lowered to this
  std::uint64_t package_budget = 1'073'741'824;    // 1 GiB over all successful reads
  std::uint64_t first_reserve = 16'777'216;        // 16 MiB: the first buffer of a part whose declared size the data cannot back
};

inline constexpr std::uint64_t kDefaultPartLimit = 536'870'912;

// Borrows the bytes, which must outlive it; one thread at a time.
class Package {
 public:
  const zip::ZipArchive& archive() const { return archive_; }
  const PackageLimits& limits() const { return limits_; }
  // Bytes expanded by successful reads so far; the budget's value once used up.
  std::uint64_t expanded_bytes() const { return expanded_bytes_; }
  // The entry number a name maps to after normalisation (the first of
  // duplicates); when no name matches exactly, the first that matches
  // ignoring ASCII letter case.
  std::optional<std::size_t> entry_of(std::string_view name) const;
  // The normalised names in entry order (the first of duplicates only).
  std::vector<std::string> part_names() const;
  // The parts whose reading left out control characters XML does not
  // allow, each once with the count, in the order they were read.
  const std::vector<std::pair<std::string, std::uint64_t>>& parts_with_left_out_controls() const {
    return left_out_controls_;
  }
  // Notes what the readers of this thread left out since `before` (a value
  // of xml_controls_left_out() taken as the part's reading began).
  void note_left_out_controls(std::string_view part, std::uint64_t before);

 private:
  friend XlsxResult<Package> open_package(std::span<const std::uint8_t>, const PackageLimits&);
  friend XlsxResult<std::optional<Bytes>> read_package_part(Package&, std::string_view, std::uint64_t,
                                                             const zip::InflateWatch*);
  friend class PartStream;
  friend XlsxResult<std::optional<PartStream>> open_xml_part_stream(Package&, std::string_view, std::uint64_t, bool);

  // Entry numbers by the hash of a name, in one array probed in order: a
  // lookup reads a run of slots and compares names only where the hashes
  // agree, so a name that is not there (most relationship parts) costs a
  // slot or two. Holds the first entry of each name.
  class NameIndex {
   public:
    // `name_of(i)` is entry i's name in the index's form.
    template <typename NameOf>
    void build(std::size_t count, NameOf&& name_of);
    template <typename NameOf>
    std::optional<std::size_t> find(std::string_view name, NameOf&& name_of) const;

   private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    struct Slot {
      std::size_t hash = 0;
      std::uint32_t entry = kFree;
    };
    std::vector<Slot> slots_;
  };
  const std::string& folded_name(std::size_t i) const { return folded_[i].empty() ? names_[i] : folded_[i]; }

  zip::ZipArchive archive_;
  std::vector<std::string> names_;   // normalised, by entry
  std::vector<std::string> folded_;  // ASCII lower-cased, where that differs from names_
  NameIndex part_index_;
  NameIndex folded_index_;
  std::uint64_t expanded_bytes_ = 0;
  PackageLimits limits_;
  std::vector<std::pair<std::string, std::uint64_t>> left_out_controls_;
};

// The entry a part name maps to as Package::entry_of finds it, found by
// walking the archive's entries in order without building an index: for a
// test that reads one or two parts near the start of a large package.
std::optional<std::size_t> find_part_entry(const zip::ZipArchive& archive, std::string_view name);

// Zip for what is not a readable archive; TooLarge "{n} zip entries".
XlsxResult<Package> open_package(std::span<const std::uint8_t> bytes, const PackageLimits& limits = {});
// None when there is no such part. TooLarge "{name} expands to {S} bytes",
// "{name} expands to more than {L} bytes" or "package expands to more than
// 1 GB"; Zip "{name}: ..." for an entry that cannot be read.
XlsxResult<std::optional<Bytes>> read_package_part(Package& package, std::string_view name, std::uint64_t limit,
                                                   const zip::InflateWatch* watch = nullptr);
XlsxResult<std::optional<Bytes>> read_package_part_default(Package& package, std::string_view name);
// An XML part under the default limit, refused while it is inflated as soon
// as it holds a run of more than `max_text_bytes` bytes without markup (no
// element's text can be longer): memory stays near that bound, not at the
// part's size.
XlsxResult<std::optional<Bytes>> read_xml_package_part(Package& package, std::string_view name,
                                                       std::uint64_t max_text_bytes);
bool package_has_part(const Package& package, std::string_view name);

// An XML part handed out step by step, for a reader that never holds it
// whole: the limits, the budget, the errors and the text-run watch of
// read_xml_package_part, each found as the bytes arrive (the size and CRC
// checks at the end). The budget is charged as the whole read charges it
// once the stream ends or fails.
// Notes on the package, once, what the readers left out of a streamed
// part's text, when the stream goes: not at the end of its bytes, which a
// reader takes in ahead of what it has parsed. A moved-from note notes
// nothing.
class LeftOutControlsNote {
 public:
  LeftOutControlsNote() = default;
  LeftOutControlsNote(Package& package, std::string_view part);
  LeftOutControlsNote(LeftOutControlsNote&& other) noexcept;
  LeftOutControlsNote& operator=(LeftOutControlsNote&& other) noexcept;
  ~LeftOutControlsNote() { note(); }
  void note();

 private:
  Package* package_ = nullptr;
  std::string part_;
  std::uint64_t before_ = 0;
};

class PartStream final : public XmlByteSource {
 public:
  PartStream(PartStream&&) noexcept = default;
  PartStream& operator=(PartStream&&) noexcept = default;
  ~PartStream() override = default;

  XlsxResult<std::size_t> read(char* dest, std::size_t room) override;
  // The size the part's directory record declares (the part may lie about it).
  std::uint64_t declared_size() const { return declared_; }
  // Reads what is left, keeping none of it, so that every check is made:
  // the stream's error, if any (the same on every call).
  XlsxResult<void> finish();

 private:
  friend XlsxResult<std::optional<PartStream>> open_xml_part_stream(Package&, std::string_view, std::uint64_t,
                                                                    bool);
  PartStream(Package& package, std::string_view name, std::uint64_t max_text_bytes)
      : package_(&package), name_(name), runs_(max_text_bytes), max_text_bytes_(max_text_bytes) {}
  XlsxResult<std::size_t> failed(XlsxError error);

  Package* package_;
  std::string name_;
  LeftOutControlsNote controls_note_;
  zip::EntryStream entry_;
  TextRunWatch runs_;
  std::uint64_t max_text_bytes_;
  std::uint64_t part_limit_ = 0;
  std::uint64_t remaining_ = 0;   // of the package budget when the stream opened
  std::uint64_t effective_ = 0;   // the limit the entry is read under
  std::uint64_t declared_ = 0;
  bool charged_ = true;
  bool done_ = false;
  std::optional<XlsxError> error_;
};

// Writing: one deflated entry per part, then the finished archive.
zip::ZipWriter new_zip_writer();
XlsxResult<void> write_zip_entry(zip::ZipWriter& writer, std::string_view name, std::span<const std::uint8_t> bytes);
XlsxResult<Bytes> finish_zip_writer(zip::ZipWriter& writer);

}  // namespace tabloom::package
