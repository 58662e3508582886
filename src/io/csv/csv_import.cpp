// Delimited-text import: decoding, delimiter detection, records and the
// cells of the one sheet they fill.
#include "io/csv/csv_import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/addr.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "core/value.h"
#include "model/sheet.h"
#include "model/text_pool.h"
#include "model/workbook.h"
#include "package/text_decode.h"
#include "io/read_cancel.h"
#include "package/xml/utf8.h"

namespace tabloom::io {

namespace {

constexpr std::uint32_t kMaxRows = 1'048'576;
constexpr std::uint32_t kMaxCols = 16'384;
constexpr std::size_t kDetectionChars = 65'536;
constexpr std::size_t kDetectionLines = 20;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string utf8_of(char32_t cp) {
  std::string out;
  core::append_utf8(out, cp);
  return out;
}

// Whether `what` (one character's UTF-8 bytes) starts at byte `i`. In valid
// UTF-8 a character's bytes never match inside another character.
bool at(std::string_view text, std::size_t i, std::string_view what) {
  return text[i] == what[0] && text.substr(i, what.size()) == what;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// (least count per line, total): the score of one detection candidate.
struct DelimiterScore {
  std::uint64_t least = 0;
  std::uint64_t total = 0;
  auto operator<=>(const DelimiterScore&) const = default;
};

DelimiterScore score_candidate(std::string_view text, char candidate, std::string_view quote) {
  std::vector<std::uint64_t> counts;
  std::uint64_t count = 0;
  bool in_quotes = false;
  bool blank = true;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!is_continuation(c) && ++chars > kDetectionChars) break;
    if (c == '\n' && !in_quotes) {
      if (!blank) counts.push_back(count);
      count = 0;
      blank = true;
      if (counts.size() == kDetectionLines) break;
      continue;
    }
    if (c != '\r') blank = false;
    if (at(text, i, quote)) {
      in_quotes = !in_quotes;
    } else if (c == candidate && !in_quotes) {
      ++count;
    }
  }
  if (!blank && counts.size() < kDetectionLines) counts.push_back(count);
  if (counts.empty()) return {};
  DelimiterScore score{counts[0], 0};
  for (std::uint64_t n : counts) {
    score.least = std::min(score.least, n);
    score.total += n;
  }
  return score;
}

// Fills the sheet's cells record by record (one row each) and notes what
// did not fit.
class CsvSheetFiller {
 public:
  CsvSheetFiller(const CsvImportOptions& options, core::DateSystem date_system, model::CellStore& cells,
                 model::StyleTable& styles)
      : options_(options), date_system_(date_system), cells_(cells), styles_(styles) {}

  bool take(const std::vector<std::string>& record) {
    // A read given up on request ends between rows.
    if (row_ % 1024 == 0 && read_cancelled()) {
      cancelled_ = true;
      return false;
    }
    const bool blank = std::all_of(record.begin(), record.end(), [](const std::string& f) { return f.empty(); });
    if (row_ >= kMaxRows) {
      // Blank lines past the last row lose nothing; anything else ends the
      // import with a warning.
      if (blank) return true;
      rows_dropped_ = true;
      return false;
    }
    // The parser keeps no more fields than the sheet has columns.
    last_width_ = record.size();
    for (std::size_t col = 0; col < record.size() && col < kMaxCols; ++col) {
      if (record[col].empty()) continue;
      model::Cell cell = make_cell(record[col]);
      cell.value = texts_.share(std::move(cell.value));
      cells_.insert(row_, static_cast<std::uint32_t>(col), std::move(cell));
    }
    ++row_;
    return true;
  }

  bool cancelled() const { return cancelled_; }

  // `columns_dropped`: the parser left out fields past the last column.
  // What did not fit is a loss as well as a warning.
  void add_warnings(ImportedWorkbook& imported, bool columns_dropped) const {
    const auto lost = [&imported](std::string_view text) {
      imported.warnings.emplace_back(text);
      imported.losses.emplace_back(text);
    };
    if (rows_dropped_) lost(kCsvRowsDroppedWarning);
    if (columns_dropped) lost(kCsvColumnsDroppedWarning);
    if (text_cut_) lost(kCsvTextCutWarning);
  }

  // The warning of a quoted field left open at the end of the text, which
  // took everything after its quote: the last record's last field.
  std::string unclosed_quote_warning() const {
    const core::CellRef cell{row_ == 0 ? 0 : row_ - 1,
                             static_cast<std::uint32_t>(std::min<std::size_t>(last_width_, kMaxCols) - 1)};
    return "a quoted field in cell " + cell.to_a1() +
           " is not closed: everything after its opening quote, to the end of the file, was read into that cell";
  }

 private:
  model::Cell make_cell(const std::string& field) {
    if (!options_.parse_values) {
      const std::string_view kept = core::truncate_text_utf16(field);
      if (kept.size() != field.size()) text_cut_ = true;
      return model::Cell::from_value(core::Value::text(kept));
    }
    // Typed input never makes a formula: "=1+1" or "@SUM(A1)" stays text.
    core::ParsedInput parsed = core::parse_typed_input(field, date_system_, options_.region);
    if (parsed.value.is_text() && core::utf16_length(parsed.value.text_value()) > core::kMaxTextUtf16) {
      text_cut_ = true;
      parsed.value = parsed.value.clamp_text_length();
    }
    model::Cell cell = model::Cell::from_value(std::move(parsed.value));
    if (parsed.number_format) cell.style = style_for(*parsed.number_format);
    return cell;
  }

  model::StyleId style_for(const std::string& code) {
    const auto found = format_styles_.find(code);
    if (found != format_styles_.end()) return found->second;
    model::Style style = styles_.get(0);
    style.num_fmt = model::NumFmt(code);
    const model::StyleId id = styles_.intern(std::move(style));
    format_styles_.emplace(code, id);
    return id;
  }

  const CsvImportOptions& options_;
  core::DateSystem date_system_;
  model::CellStore& cells_;
  model::StyleTable& styles_;
  std::unordered_map<std::string, model::StyleId> format_styles_;
  model::TextPool texts_;
  std::uint32_t row_ = 0;
  std::size_t last_width_ = 1;
  bool rows_dropped_ = false;
  bool text_cut_ = false;
  bool cancelled_ = false;
};

// "1,048,576" for 1048576.
std::string with_thousands(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string csv_too_large_message(std::size_t max_bytes) {
  return "the text file is larger than " + with_thousands(max_bytes) + " bytes, the most that can be imported";
}

std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

// What decoding bytes without a byte-order mark had to guess.
struct GuessedEncoding {
  bool windows1252 = false;
  std::size_t replaced = 0;    // invalid UTF-8 sequences replaced by U+FFFD
  std::size_t first_line = 0;  // the line of the first of them, from 1
};

// Bytes that are not valid UTF-8 throughout: UTF-8 still when its valid
// multi-byte sequences are at least as many as the invalid ones (a few bad
// bytes in a UTF-8 file), else Windows-1252.
std::string decode_unmarked(std::string_view bytes, GuessedEncoding& guess) {
  std::string lossy = package::utf8_lossy(bytes);
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const std::size_t replaced = count_of(lossy, kReplacement) - count_of(bytes, kReplacement);
  const std::size_t leads = static_cast<std::size_t>(
      std::count_if(lossy.begin(), lossy.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }));
  if (leads - replaced >= replaced) {
    guess.replaced = replaced;
    const std::size_t bad = package::find_invalid_utf8(bytes);
    guess.first_line = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + bad, '\n'));
    return lossy;
  }
  guess.windows1252 = true;
  return package::decode_windows1252(as_bytes(bytes));
}

// The warning of what the decoding guessed, or empty.
std::string guessed_encoding_warning(const GuessedEncoding& guess) {
  if (guess.windows1252) return std::string(kCsvWindows1252Warning);
  if (guess.replaced == 0) return {};
  return "the file does not mark its encoding and is UTF-8 except for " + std::to_string(guess.replaced) +
         (guess.replaced == 1 ? " invalid byte sequence" : " invalid byte sequences") + " (the first on line " +
         std::to_string(guess.first_line) + "), replaced with U+FFFD";
}

// The text of the bytes: a view of them when they are UTF-8 without a mark
// (no copy of a large file), else decoded into `storage`.
// `odd_byte` (when given) is set for UTF-16 whose last byte has no partner;
// `guess` (when given) says what decoding bytes without a mark guessed.
std::string_view csv_text_of(std::string_view bytes, std::string& storage, bool* odd_byte = nullptr,
                             GuessedEncoding* guess = nullptr) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const bool utf16 = bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
  if (utf16 && odd_byte != nullptr) *odd_byte = bytes.size() % 2 == 1;
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    storage = package::utf8_lossy(bytes.substr(3));
  } else if (utf16) {
    storage = package::decode_utf16_lenient(as_bytes(bytes.substr(2)), byte(0) == 0xFF);
  } else if (package::find_invalid_utf8(bytes) == std::string_view::npos) {
    return bytes;
  } else {
    GuessedEncoding local;
    storage = decode_unmarked(bytes, guess != nullptr ? *guess : local);
  }
  return storage;
}

}  // namespace

std::string decode_csv_text(std::string_view bytes) {
  std::string storage;
  return std::string(csv_text_of(bytes, storage));
}

char32_t detect_csv_delimiter(std::string_view text, char32_t quote) {
  const std::string quote_text = utf8_of(quote);
  char32_t answer = U',';
  DelimiterScore best;
  for (char candidate : {',', ';', '\t'}) {
    const DelimiterScore score = score_candidate(text, candidate, quote_text);
    if (score.least >= 1 && score > best) {
      answer = static_cast<char32_t>(candidate);
      best = score;
    }
  }
  return answer;
}

bool parse_csv_records(std::string_view text, char32_t delimiter, char32_t quote, const CsvRecordHandler& handler,
                       std::size_t max_fields, bool* fields_dropped) {
  const std::string d = utf8_of(delimiter);
  const std::string q = utf8_of(quote);
  std::string field;
  std::vector<std::string> record;
  bool in_quotes = false;
  bool quote_seen = false;
  // Fields past the cut are read but not kept, so one long record costs
  // what its kept fields hold.
  bool past_cut = max_fields == 0;
  bool field_has_text = false;
  const auto append = [&](std::string_view bytes) {
    field_has_text = true;
    if (!past_cut) {
      field.append(bytes);
    } else if (fields_dropped != nullptr) {
      *fields_dropped = true;
    }
  };
  const auto end_field = [&] {
    if (!past_cut) record.push_back(std::move(field));
    field.clear();
    quote_seen = false;
    field_has_text = false;
    past_cut = record.size() >= max_fields;
  };
  const auto end_record = [&] {
    end_field();
    const bool taken = handler(record);
    record.clear();
    past_cut = max_fields == 0;
    return taken;
  };
  const std::vector<std::string> blank_record(1);
  const std::size_t n = text.size();
  // The bytes that may begin something other than a field's text outside quotes.
  std::array<bool, 256> is_stop{};
  for (const char b : {d[0], q[0], '\r', '\n'}) is_stop[static_cast<unsigned char>(b)] = true;
  std::size_t i = 0;
  while (i < n) {
    if (in_quotes) {
      if (at(text, i, q)) {
        if (i + q.size() < n && at(text, i + q.size(), q)) {
          append(q);
          i += 2 * q.size();
        } else {
          in_quotes = false;
          i += q.size();
        }
      } else {
        // The run up to the next byte that may begin the quote.
        const std::size_t stop = std::min(text.find(q[0], i + 1), n);
        append(text.substr(i, stop - i));
        i = stop;
      }
      continue;
    }
    if (at(text, i, q) && !field_has_text && !quote_seen) {
      in_quotes = quote_seen = true;
      i += q.size();
      continue;
    }
    if (at(text, i, d)) {
      end_field();
      i += d.size();
      continue;
    }
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      // The run up to the next byte that may begin the delimiter or the
      // quote, or end the record.
      std::size_t stop = i + 1;
      while (stop < n && !is_stop[static_cast<unsigned char>(text[stop])]) ++stop;
      append(text.substr(i, stop - i));
      i = stop;
      continue;
    }
    ++i;
    std::size_t blank_records = 0;
    if (c == '\r') {
      while (i < n && text[i] == '\r') ++blank_records, ++i;
      if (i < n && text[i] == '\n') blank_records = 0, ++i;
    }
    if (!end_record()) return false;
    for (; blank_records > 0; --blank_records)
      if (!handler(blank_record)) return false;
  }
  if (field_has_text || !record.empty() || quote_seen) end_record();
  return in_quotes;
}

core::Result<ImportedWorkbook> import_csv(std::string_view bytes, const CsvImportOptions& options) {
  return import_csv_within(bytes, options, kMaxCsvImportBytes);
}

core::Result<ImportedWorkbook> import_csv_within(std::string_view bytes, const CsvImportOptions& options,
                                                 std::size_t max_bytes) {
  if (bytes.size() > max_bytes) return core::make_error(csv_too_large_message(max_bytes));
  // Text holds no NUL byte unless it is UTF-16, which says so by its mark.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!utf16 && bytes.find('\0') != std::string_view::npos) {
    return core::make_error("it holds NUL bytes, so it is not delimited text");
  }
  std::string storage;
  bool odd_byte = false;
  GuessedEncoding guess;
  const std::string_view text = csv_text_of(bytes, storage, &odd_byte, &guess);
  const char32_t quote = options.quote == 0 ? U'"' : options.quote;
  const char32_t delimiter = options.delimiter == 0 ? detect_csv_delimiter(text, quote) : options.delimiter;
  if (delimiter == quote) return core::make_error("the delimiter and quote character must differ");

  ImportedWorkbook imported{model::Workbook(), {}};
  model::Workbook& workbook = imported.workbook;
  workbook.csv_delimiter = static_cast<std::uint8_t>(delimiter);
  model::Sheet sheet = model::Sheet::new_named("Sheet1");
  CsvSheetFiller filler(options, workbook.date_system, sheet.cells, workbook.styles);
  bool columns_dropped = false;
  const bool unclosed = parse_csv_records(
      text, delimiter, quote, [&](const std::vector<std::string>& record) { return filler.take(record); }, kMaxCols,
      &columns_dropped);
  if (filler.cancelled()) return core::make_error(std::string(kReadCancelledMessage));
  if (odd_byte) imported.warnings.emplace_back(kCsvOddUtf16Warning);
  if (std::string warning = guessed_encoding_warning(guess); !warning.empty()) {
    // Bytes replaced are lost; a guessed code page loses nothing it can tell.
    if (guess.replaced > 0) imported.losses.push_back(warning);
    imported.warnings.push_back(std::move(warning));
  }
  if (unclosed) imported.warnings.push_back(filler.unclosed_quote_warning());
  filler.add_warnings(imported, columns_dropped);
  workbook.sheets.clear();
  workbook.push_sheet(std::move(sheet));
  return imported;
}

}  // namespace tabloom::io
