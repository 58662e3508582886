// Opening a package, reading its parts under the part limit and the package
// budget, and the writer's entry points.
#include "package/opc/package.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "package/opc/text_runs.h"

namespace tabloom::package {

// Maps part names to ZIP entries and expands parts under two limits, one per part and one for the
// package as a whole. open_package normalises the entry names and builds an exact and a
// lower-cased index; every later read by name goes through entry_of, which tries them in that
// order. Whole reads and PartStream then apply the same checks and charge the same expanded_bytes_
// counter, which each new read consults for what is left. A stream and its control-character note
// point back at the Package, so the package must stay in place while they live.
template <typename NameOf>
void Package::NameIndex::build(std::size_t count, NameOf&& name_of) {
  // The table is a power of two, so the mask can replace a modulo, and at least twice the entry
  // count, so free slots remain and each probe ends. For example 20 entries need 40 and get 64
  // slots.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  slots_.assign(size, Slot{});
  const std::size_t mask = size - 1;
  for (std::size_t entry = 0; entry < count; ++entry) {
    const std::string_view name = name_of(entry);
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.entry == kFree) {
        slot = Slot{hash, static_cast<std::uint32_t>(entry)};
        break;
      }
      // Entries go in by rising number, so leaving the slot alone keeps the first of equal names.
      // Comparing hashes first avoids most string comparisons.
      if (slot.hash == hash && name_of(slot.entry) == name) break;  // a later duplicate
    }
  }
}

// Follows the same probe path as build, so name_of must give the same names as it did there. A
// free slot ends the search, which holds because slots are never cleared one by one.
template <typename NameOf>
std::optional<std::size_t> Package::NameIndex::find(std::string_view name, NameOf&& name_of) const {
  // An index that was never built has no slots; without this the mask would wrap around and the
  // first probe would read out of bounds.
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  const std::size_t hash = std::hash<std::string_view>{}(name);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == kFree) return std::nullopt;
    if (slot.hash == hash && name_of(slot.entry) == name) return slot.entry;
  }
}

XlsxResult<Package> open_package(std::span<const std::uint8_t> bytes, const PackageLimits& limits) {
  auto archive = zip::ZipArchive::open(bytes, limits.max_entries);
  YXO_XLSX_TRY(archive);
  Package package;
  package.archive_ = std::move(archive).value();
  package.limits_ = limits;
  const std::size_t n = package.archive_.size();
  package.names_.reserve(n);
  package.folded_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string name = normalize_part_name(package.archive_.entry(i).name);
    // A folded copy is stored only for names with an ASCII capital. For the others the empty
    // string stays, and folded_name falls back to names_.
    if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      package.folded_[i] = core::to_ascii_lower(name);
    }
    package.names_.push_back(std::move(name));
  }
  package.part_index_.build(n, [&](std::size_t i) -> std::string_view { return package.names_[i]; });
  package.folded_index_.build(n, [&](std::size_t i) -> std::string_view { return package.folded_name(i); });
  // The indexes hold hashes and entry numbers, not views into the names, so they stay valid when
  // the package is moved.
  return package;
}

std::optional<std::size_t> Package::entry_of(std::string_view name) const {
  // A name that normalisation and folding leave as it is (most are) is
  // looked up as it is, without a copy.
  const bool normal = name.find('\\') == std::string_view::npos && !name.starts_with('/');
  const std::string normalised = normal ? std::string() : normalize_part_name(name);
  // Views either the caller's name or the local copy; both outlive the two lookups below.
  const std::string_view key = normal ? name : std::string_view(normalised);
  // The exact index goes first so that case decides when it can: with entries "A.xml" and "a.xml",
  // asking for "a.xml" finds the second, while "A.XML" falls through to the folded index and finds
  // the first.
  if (auto found = part_index_.find(key, [&](std::size_t i) -> std::string_view { return names_[i]; })) return found;
  // Part names are case-insensitive: programs write "SharedStrings.xml" and
  // point at "sharedStrings.xml".
  const bool folded = std::none_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const std::string lowered = folded ? std::string() : core::to_ascii_lower(key);
  return folded_index_.find(folded ? key : std::string_view(lowered),
                            [&](std::size_t i) -> std::string_view { return folded_name(i); });
}

std::optional<std::size_t> find_part_entry(const zip::ZipArchive& archive, std::string_view name) {
  const std::string normalised = normalize_part_name(name);
  const std::string folded = core::to_ascii_lower(normalised);
  std::optional<std::size_t> folded_match;
  for (std::size_t i = 0; i < archive.size(); ++i) {
    const std::string entry = normalize_part_name(archive.entry(i).name);
    if (entry == normalised) return i;
    // A match by folding is only remembered, because an exact match further on must still win.
    // ASCII folding keeps the length, so comparing sizes first spares most entries the copy.
    if (!folded_match && entry.size() == folded.size() && core::to_ascii_lower(entry) == folded) folded_match = i;
  }
  return folded_match;
}

void Package::note_left_out_controls(std::string_view part, std::uint64_t before) {
  // The counter is a running total, so the part's share is the difference: 5 before and 8 now adds
  // 3. Parts that lost nothing get no record, and a part read again adds to its existing one.
  const std::uint64_t now = xml_controls_left_out();
  if (now <= before) return;
  for (auto& [name, count] : left_out_controls_) {
    if (name == part) {
      count += now - before;
      return;
    }
  }
  left_out_controls_.emplace_back(std::string(part), now - before);
}

LeftOutControlsNote::LeftOutControlsNote(Package& package, std::string_view part)
    : package_(&package), part_(part), before_(xml_controls_left_out()) {}

// Taking the pointer out of the source leaves one owner of the pending note, so the same count
// isn't added twice.
LeftOutControlsNote::LeftOutControlsNote(LeftOutControlsNote&& other) noexcept
    : package_(std::exchange(other.package_, nullptr)), part_(std::move(other.part_)), before_(other.before_) {}

LeftOutControlsNote& LeftOutControlsNote::operator=(LeftOutControlsNote&& other) noexcept {
  if (this != &other) {
    // Settles this object's own pending note before it is overwritten; its count would otherwise
    // be lost.
    note();
    package_ = std::exchange(other.package_, nullptr);
    part_ = std::move(other.part_);
    before_ = other.before_;
  }
  return *this;
}

void LeftOutControlsNote::note() {
  if (package_ == nullptr) return;
  package_->note_left_out_controls(part_, before_);
  // Clearing the pointer makes the note happen once: the destructor calls note() again and finds
  // nothing to do.
  package_ = nullptr;
}

std::vector<std::string> Package::part_names() const {
  std::vector<std::string> names;
  names.reserve(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // The index returns the first entry of a name, so a later duplicate finds a number other than
    // its own and is dropped. Names that differ only in case are both kept.
    if (part_index_.find(names_[i], [&](std::size_t e) -> std::string_view { return names_[e]; }) == i) {
      names.push_back(names_[i]);
    }
  }
  return names;
}

XlsxResult<std::optional<Bytes>> read_package_part(Package& package, std::string_view name, std::uint64_t limit,
                                                   const zip::InflateWatch* watch) {
  const auto index = package.entry_of(name);
  if (!index) return std::optional<Bytes>();
  const std::string prefix = std::string(name) + ": ";
  const std::uint64_t part_limit = std::min(limit, package.limits_.max_part_bytes);
  const zip::ZipArchive& archive = package.archive_;
  auto opened = archive.open_entry(*index);
  if (!opened.ok()) return opened.error().prefixed(prefix);
  const std::uint64_t declared = archive.entry(*index).uncompressed_size;
  // Refused on the declared size alone, before anything is inflated, so the budget is not charged.
  if (declared > part_limit) {
    return XlsxError::too_large(std::string(name) + " expands to " + std::to_string(declared) + " bytes");
  }
  const std::uint64_t budget = package.limits_.package_budget;
  // Comparing first keeps the unsigned subtraction from wrapping once the budget is used up. With
  // 1,000,000,000 bytes spent of 1,073,741,824, the read gets 73,741,824 even if the part limit is
  // higher.
  const std::uint64_t remaining = package.expanded_bytes_ < budget ? budget - package.expanded_bytes_ : 0;
  const std::uint64_t effective = std::min(part_limit, remaining);
  auto read = archive.read(*index, effective, package.limits_.first_reserve, watch);
  if (!read.ok()) {
    // A damaged part costs what it declared (inflating never goes further),
    // so one bad picture or part is skipped and the rest of the package
    // still reads.
    package.expanded_bytes_ = std::min(budget, package.expanded_bytes_ + std::min(declared, effective));
    return read.error().prefixed(prefix);
  }
  // Reached when the data outgrows the effective limit although the declared size passed. The
  // whole budget then counts as spent, so later charged reads have nothing left.
  if (read->over_limit) {
    package.expanded_bytes_ = budget;
    // The smaller limit is the one that was hit, and it picks the message; when both are equal the
    // part is named.
    if (remaining < part_limit) return XlsxError::too_large("package expands to more than 1 GB");
    return XlsxError::too_large(std::string(name) + " expands to more than " + std::to_string(part_limit) +
                                " bytes");
  }
  package.expanded_bytes_ += read->bytes.size();
  return std::optional<Bytes>(std::move(read->bytes));
}

XlsxResult<std::optional<Bytes>> read_package_part_default(Package& package, std::string_view name) {
  return read_package_part(package, name, kDefaultPartLimit);
}

XlsxResult<std::optional<Bytes>> read_xml_package_part(Package& package, std::string_view name,
                                                       std::uint64_t max_text_bytes) {
  TextRunWatch runs(max_text_bytes);
  // Returning none lets inflating go on, an error stops it. The lambda refers to runs on this
  // stack frame, which works because the read finishes before the function returns.
  const zip::InflateWatch watch = [&runs, max_text_bytes](std::span<const std::uint8_t> bytes) -> std::optional<XlsxError> {
    if (runs.take(bytes)) return std::nullopt;
    return XlsxError::xml("an element's text is longer than " + std::to_string(max_text_bytes) + " bytes");
  };
  return read_package_part(package, name, kDefaultPartLimit, &watch);
}

XlsxResult<std::optional<PartStream>> open_xml_part_stream(Package& package, std::string_view name,
                                                           std::uint64_t max_text_bytes, bool again) {
  const auto index = package.entry_of(name);
  if (!index) return std::optional<PartStream>();
  const std::string prefix = std::string(name) + ": ";
  PartStream stream(package, name, max_text_bytes);
  stream.part_limit_ = std::min(kDefaultPartLimit, package.limits_.max_part_bytes);
  const zip::ZipArchive& archive = package.archive_;
  auto opened = archive.open_entry(*index);
  if (!opened.ok()) return opened.error().prefixed(prefix);
  stream.declared_ = archive.entry(*index).uncompressed_size;
  if (stream.declared_ > stream.part_limit_) {
    return XlsxError::too_large(std::string(name) + " expands to " + std::to_string(stream.declared_) + " bytes");
  }
  const std::uint64_t budget = package.limits_.package_budget;
  stream.remaining_ = package.expanded_bytes_ < budget ? budget - package.expanded_bytes_ : 0;
  // A repeat read ignores the budget. Setting remaining_ to the part limit also makes an overrun
  // in PartStream::read report the part, not the package.
  if (again) stream.remaining_ = stream.part_limit_;
  stream.charged_ = !again;
  stream.effective_ = std::min(stream.part_limit_, stream.remaining_);
  auto entry = archive.stream(*index, stream.effective_);
  if (!entry.ok()) return entry.error().prefixed(prefix);
  stream.entry_ = std::move(entry).value();
  // Set only once the entry is open, so a failed open notes nothing, and before any byte is handed
  // out, so the starting count precedes all parsing of this part.
  stream.controls_note_ = LeftOutControlsNote(package, name);
  return std::optional<PartStream>(std::move(stream));
}

XlsxResult<std::size_t> PartStream::failed(XlsxError error) {
  // done_ guards the charge, so a stream is charged at most once however it ends.
  if (!done_ && charged_) {
    // A damaged part costs what it declared, as a whole read charges it.
    const std::uint64_t budget = package_->limits_.package_budget;
    package_->expanded_bytes_ =
        std::min(budget, package_->expanded_bytes_ + std::min(declared_, effective_));
  }
  done_ = true;
  error_ = std::move(error);
  return *error_;
}

XlsxResult<std::size_t> PartStream::read(char* dest, std::size_t room) {
  // An error is kept and returned on every later call, without touching the entry again.
  if (error_) return *error_;
  if (done_) return std::size_t{0};
  auto got = entry_.read(reinterpret_cast<std::uint8_t*>(dest), room);
  if (!got.ok()) return failed(got.error().prefixed(name_ + ": "));
  // Zero bytes is taken as the end, so callers must pass a room above 0. The overrun check sits
  // here because the entry reports passing its limit through over_limit, not as a failed read.
  if (*got == 0) {
    const std::uint64_t budget = package_->limits_.package_budget;
    if (entry_.over_limit()) {
      if (charged_) package_->expanded_bytes_ = budget;
      done_ = true;
      if (remaining_ < part_limit_) error_ = XlsxError::too_large("package expands to more than 1 GB");
      else error_ = XlsxError::too_large(name_ + " expands to more than " + std::to_string(part_limit_) + " bytes");
      return *error_;
    }
    if (charged_) package_->expanded_bytes_ += entry_.produced();
    done_ = true;
    return std::size_t{0};
  }
  // The bytes are already in dest when the run is checked; on an error the caller gets no count
  // and must not use them.
  if (!runs_.take(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(dest), *got))) {
    return failed(XlsxError::xml("an element's text is longer than " + std::to_string(max_text_bytes_) + " bytes")
                      .prefixed(name_ + ": "));
  }
  return got;
}

// A reader that stops early should call this, since the budget charge and the checks at the end of
// the entry happen only when read reaches the end or fails.
XlsxResult<void> PartStream::finish() {
  std::array<char, 16384> sink;
  for (;;) {
    auto got = read(sink.data(), sink.size());
    if (!got.ok()) return std::move(got).take_error();
    if (*got == 0) return {};
  }
}

// Answers by entry_of's rules, so a name differing only in ASCII case counts as present. Nothing
// is expanded or charged.
bool package_has_part(const Package& package, std::string_view name) {
  return package.entry_of(name).has_value();
}

zip::ZipWriter new_zip_writer() { return zip::ZipWriter(); }

XlsxResult<void> write_zip_entry(zip::ZipWriter& writer, std::string_view name, std::span<const std::uint8_t> bytes) {
  return writer.add(name, bytes);
}

XlsxResult<Bytes> finish_zip_writer(zip::ZipWriter& writer) { return writer.finish(); }

}  // namespace tabloom::package
