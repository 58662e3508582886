// Format names by extension, content recognition from leading bytes, and
// the words of each format in messages.
#include "io/format.h"

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "io/codecs.h"
#include "package/cfb/compound_file.h"

namespace tabloom::io {

namespace {

// A decoded U+FFFD is ambiguous: it may stand for a malformed sequence or for the character
// itself, whose encoding EF BF BD takes three bytes. The number of bytes consumed decides, so a
// step of any other length that gives U+FFFD rejects the text. Empty text is valid.
bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (core::decode_utf8(text, pos) == 0xFFFD && pos - start != 3) return false;
  }
  return true;
}

// The final component of the path as the text after its last separator.
std::string_view final_component(std::string_view path) {
  // Only "/" separates here, so a backslash stays part of the name.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// substr clamps to the bytes present, so input shorter than the prefix compares unequal and
// callers need no length check.
bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The name as UTF-16LE bytes, for searches in compound files.
std::string utf16le(std::string_view ascii) {
  // Right for ASCII only: each character becomes its own byte and a zero byte, so "Book" gives 42
  // 00 6F 00 6F 00 6B 00.
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Approximations used until the package readers supply their probes: the
// OpenDocument "mimetype" entry stored first and uncompressed (as the
// format asks writers to store it), the binary workbook part's name among
// the package's entry names, and the stream names written in the compound
// file's directory (UTF-16LE).
bool approx_is_ods_package(std::string_view bytes) {
  constexpr std::string_view kMime = "application/vnd.oasis.opendocument.spreadsheet";
  // A ZIP local file header has 30 fixed bytes before the entry's name; this check keeps the u16
  // reads below in bounds.
  if (bytes.size() < 30 || !starts_with(bytes, std::string_view("PK\x03\x04", 4))) return false;
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  const std::size_t method = u16(8);
  const std::size_t name_len = u16(26);
  const std::size_t extra_len = u16(28);
  // The entry's content follows its name and extra field: with the 8-byte name "mimetype" and no
  // extra field it starts at 30 + 8 + 0 = 38.
  const std::size_t data = 30 + name_len + extra_len;
  if (method != 0 || bytes.size() < data + kMime.size()) return false;
  return bytes.substr(30, name_len) == "mimetype" && bytes.substr(data, kMime.size()) == kMime;
}

// ZIP keeps entry names uncompressed even when the contents are packed, so a plain search over all
// the bytes can find one.
bool approx_is_xlsb_package(std::string_view bytes) { return bytes.find("xl/workbook.bin") != std::string_view::npos; }

bool approx_is_encrypted_container(std::string_view bytes) {
  return bytes.find(utf16le("EncryptionInfo")) != std::string_view::npos ||
         bytes.find(utf16le("EncryptedPackage")) != std::string_view::npos;
}

bool approx_is_xls_container(std::string_view bytes) {
  // The directory entry name is followed by its terminating NUL character.
  return bytes.find(utf16le(std::string_view("Workbook\0", 9))) != std::string_view::npos ||
         bytes.find(utf16le(std::string_view("Book\0", 5))) != std::string_view::npos;
}

// An installed probe has the last word: when it answers false, the approximation is not asked as
// well.
bool probe(bool (*hook)(std::string_view), bool (*fallback)(std::string_view), std::string_view bytes) {
  return hook != nullptr ? hook(bytes) : fallback(bytes);
}

// The probe of the table's row for the format, or null.
bool (*row_probe(const FormatCodecs& codecs, std::string_view format))(std::string_view) {
  const CodecRow* row = codecs.row(format);
  return row != nullptr ? row->probe : nullptr;
}

// Built once, on first use, and kept for the rest of the program. These rows come from
// known_format_rows, not from format_codecs, so looking up an extension does not depend on the
// installed table.
const std::vector<CodecRow>& known_rows() {
  static const std::vector<CodecRow> rows = known_format_rows();
  return rows;
}

// The engine's code of each built-in row's format.
constexpr std::array<std::pair<std::string_view, FileFormat>, 8> kFormatKeys{{
    {"xlsx", FileFormat::Xlsx}, {"xls", FileFormat::Xls}, {"xlsb", FileFormat::Xlsb}, {"ods", FileFormat::Ods},
    {"csv", FileFormat::Csv},   {"tsv", FileFormat::Tsv}, {"json", FileFormat::Json}, {"html", FileFormat::Html},
}};

std::optional<FileFormat> format_of_key(std::string_view key) {
  for (const auto& [k, f] : kFormatKeys) {
    if (k == key) return f;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> path_extension(std::string_view path) {
  const std::string_view name = final_component(path);
  const std::size_t dot = name.rfind('.');
  // ".csv" (dot at 0), "name." and "name" have no extension; "a.tar.GZ" goes on to give "gz".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext)) return std::nullopt;
  return core::to_ascii_lower(ext);
}

std::optional<FileFormat> file_format_for_extension(std::string_view path) {
  const std::optional<std::string> ext = path_extension(path);
  if (!ext) return std::nullopt;
  for (const CodecRow& row : known_rows()) {
    for (std::string_view e : row.extensions) {
      // The extension is already lower-cased, so the rows' extensions must be lower case to match.
      // The first row listing it decides, even if its key has no FileFormat and the result is
      // none.
      if (e == *ext) return format_of_key(row.format);
    }
  }
  return std::nullopt;
}

PackageKind package_kind_for_path(std::string_view path) {
  const std::optional<std::string> ext = path_extension(path);
  // An empty optional compares unequal to each of these strings, so a path without an extension
  // ends as Xlsx too.
  if (ext == "xlsm") return PackageKind::Xlsm;
  if (ext == "xltx") return PackageKind::Xltx;
  if (ext == "xltm") return PackageKind::Xltm;
  return PackageKind::Xlsx;
}

WorkbookFormat detect_workbook_format(std::string_view bytes) {
  const FormatCodecs& codecs = format_codecs();
  if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
      ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6) || (bytes[2] == 7 && bytes[3] == 8))) {
    // The order matters: the specific kinds are probed first, and Xlsx is what remains, so any
    // other ZIP archive is reported as Xlsx whatever it holds.
    if (probe(row_probe(codecs, "ods"), approx_is_ods_package, bytes)) return WorkbookFormat::Ods;
    if (probe(row_probe(codecs, "xlsb"), approx_is_xlsb_package, bytes)) return WorkbookFormat::Xlsb;
    return WorkbookFormat::Xlsx;
  }
  if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    // Encryption is asked about before the xls probe, so a container that satisfies both counts as
    // encrypted.
    if (probe(codecs.is_encrypted_ooxml_container, approx_is_encrypted_container, bytes))
      return WorkbookFormat::EncryptedOoxml;
    if (probe(row_probe(codecs, "xls"), approx_is_xls_container, bytes)) return WorkbookFormat::Xls;
    return WorkbookFormat::OtherCompoundFile;
  }
  // This must come before the zero-byte test below: UTF-16 text has a zero byte in each ASCII
  // character and would otherwise be Unknown.
  if (starts_with(bytes, "\xFF\xFE") || starts_with(bytes, "\xFE\xFF") || starts_with(bytes, "\xEF\xBB\xBF"))
    return WorkbookFormat::Text;
  // Without this, empty input would reach the final ratio as 0 > 0 and be called Text.
  if (bytes.empty()) return WorkbookFormat::Unknown;
  const std::string_view sample = bytes.substr(0, kDetectSampleBytes);
  std::size_t control = 0;
  for (char ch : sample) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 0) return WorkbookFormat::Unknown;
    // Tab, LF, VT, FF and CR (9 to 13) are not counted, nor are bytes from 128 up, so text in a
    // legacy 8-bit encoding still passes.
    if (b <= 8 || (b >= 14 && b <= 31) || b == 127) ++control;
  }
  // More than one control byte in twenty means not text. In a full sample of 4,096 bytes, 204
  // still pass (4,080) and 205 do not (4,100).
  return 20 * control > sample.size() ? WorkbookFormat::Unknown : WorkbookFormat::Text;
}

std::optional<std::string> compound_file_damage(std::string_view bytes) {
  // Opens the whole file just to learn whether that works; the span views the caller's bytes
  // without copying them.
  const core::Result<package::CompoundFile> file = package::CompoundFile::open(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (file.ok()) return std::nullopt;
  return file.error();
}

std::string_view binary_content_kind(std::string_view bytes) {
  struct Signature {
    std::string_view start;
    std::string_view kind;
  };
  // Signatures containing a zero byte need an explicit length, as a view made from a bare literal
  // stops at the first one. "\x7F" "ELF" is split because the hex escape would otherwise take in
  // the E.
  static constexpr Signature kSignatures[] = {
      {std::string_view("\x89PNG\r\n\x1A\n", 8), "a PNG image"},
      {"\xFF\xD8\xFF", "a JPEG image"},
      {"GIF87a", "a GIF image"},
      {"GIF89a", "a GIF image"},
      {std::string_view("II*\0", 4), "a TIFF image"},
      {std::string_view("MM\0*", 4), "a TIFF image"},
      {"%PDF-", "a PDF document"},
      {"\x1F\x8B", "a gzip archive"},
      {"\x7F" "ELF", "a program (an ELF executable)"},
      {"7z\xBC\xAF\x27\x1C", "a 7-Zip archive"},
      {"Rar!\x1A\x07", "a RAR archive"},
      {"BZh", "a bzip2 archive"},
      {std::string_view("\xFD" "7zXZ\0", 6), "an xz archive"},
      {"ID3", "an MP3 audio file"},
      {"OggS", "an Ogg media file"},
      {"fLaC", "a FLAC audio file"},
      {"SQLite format 3", "an SQLite database"},
  };
  for (const Signature& s : kSignatures) {
    if (starts_with(bytes, s.start)) return s.kind;
  }
  // Bytes 4 to 7 of a RIFF file hold its size, so the form name is read at offset 8. An unlisted
  // form falls through to "binary data".
  if (starts_with(bytes, "RIFF") && bytes.size() >= 12) {
    const std::string_view form = bytes.substr(8, 4);
    if (form == "WEBP") return "a WebP image";
    if (form == "WAVE") return "a WAV audio file";
    if (form == "AVI ") return "an AVI video";
  }
  if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp") return "an MP4 or QuickTime media file";
  return "binary data";
}

std::optional<std::string_view> older_biff_format(std::string_view bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  // The beginning-of-file record: its id names the version, its length
  // is small, and its type word says worksheet, chart, macro sheet or
  // workbook.
  const std::uint16_t id = word(0);
  const std::uint16_t length = word(2);
  const std::uint16_t type = word(6);
  // The length excludes the record's four-byte header, so at least 4 is needed to cover the type
  // word at offset 6. For example, 09 04 06 00 00 00 10 00 reads as id 0x0409, length 6 and type
  // 0x0010, giving "BIFF4 (4.0)".
  if (length < 4 || length > 16) return std::nullopt;
  if (type != 0x0010 && type != 0x0020 && type != 0x0040 && type != 0x0100) return std::nullopt;
  if (id == 0x0009) return "BIFF2 (2.x)";
  if (id == 0x0209) return "BIFF3 (3.0)";
  if (id == 0x0409) return "BIFF4 (4.0)";
  return std::nullopt;
}

std::string_view format_key(FileFormat format) {
  for (const auto& [key, f] : kFormatKeys) {
    if (f == format) return key;
  }
  return {};
}

std::string format_message_name(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  const std::string name = p.filename().string();
  // A path ending in a separator has an empty filename and is returned whole, as is one whose name
  // is not UTF-8; that result may therefore hold invalid UTF-8.
  if (!name.empty() && is_valid_utf8(name)) return name;
  return std::string(path);
}

std::string savable_extensions_text() {
  std::vector<std::string_view> names;
  for (const CodecRow& row : format_codecs().rows) {
    // Formats without a writer, paged exports and rows without an extension give no hint;
    // otherwise the row's first extension stands for it.
    if (row.write == nullptr || row.paged || row.extensions.empty()) continue;
    names.push_back(row.extensions.front());
    // A workbook kind of its own under the same writer: the macro-enabled one.
    for (std::string_view e : row.extensions) {
      // The "x." prefix makes the bare extension a path that package_kind_for_path can read. Of
      // xlsx, xlsm, xltx and xltm this adds only xlsm.
      if (e != row.extensions.front() && package_kind_for_path("x." + std::string(e)) == PackageKind::Xlsm)
        names.push_back(e);
    }
  }
  if (names.empty()) return "nothing (no writer is installed)";
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // " or " goes before the last name and a comma before the others: three names read ".xlsx,
    // .xlsm or .csv", two read ".csv or .tsv".
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += '.';
    text += names[i];
  }
  return text;
}

}  // namespace tabloom::io
