// The workbook-globals reader of .xls workbooks.
#include "io/xls/globals.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "core/addr.h"
#include "core/unicode.h"
#include "io/read_cancel.h"

namespace tabloom::io::xls {

namespace {

// Turns the globals substream of a BIFF8 stream into one XlsGlobals. read_xls_globals checks the
// BOF record, then pulls records through next_counted_record and hands them to
// read_globals_record, which picks a reader by record type. Fonts, XFs, names and links are
// referred to by position, so their lists grow in record order, and a FONT, XF or NAME record too
// short to read leaves a placeholder. Two passes follow the loop: names that read as cells are
// respelled, then names whose formulas do not decode are flagged.
constexpr std::size_t kMaxSheets = 4'096;
constexpr std::size_t kMaxNames = 65'536;
constexpr std::size_t kMaxFontSlots = 65'536;
constexpr std::size_t kMaxXfs = 65'536;
constexpr std::size_t kMaxExternalNames = 65'536;
constexpr std::uint32_t kMaxSharedStrings = 4'000'000;

// Indexed by the built-in code that a NAME record stores as its first character, so the order is
// fixed: code 6 gives Print_Area and code 13 gives _FilterDatabase.
constexpr std::string_view kBuiltinNames[] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};

XlsxResult<void> read_externsheet(RecordCursor& c, FormulaLinks& links) {
  std::uint16_t count = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), count));
  // An entry takes 6 bytes, so the declared count is capped by the whole entries present: a count
  // of 10 with 20 bytes left reads 3. Capping keeps the entries that are there instead of failing
  // on a cut table.
  const std::uint64_t n = std::min<std::uint64_t>(count, c.remaining() / 6);
  for (std::uint64_t i = 0; i < n; ++i) {
    SheetLink link;
    YXO_XLSX_TRY(read_into(c.read_u16(), link.book));
    YXO_XLSX_TRY(read_into(c.read_u16(), link.first_sheet));
    YXO_XLSX_TRY(read_into(c.read_u16(), link.last_sheet));
    links.sheet_links.push_back(link);
  }
  return {};
}

XlsxResult<void> read_boundsheet(RecordCursor& c, XlsGlobals& g, std::set<std::uint32_t>& offsets) {
  if (g.sheets.size() >= kMaxSheets) return XlsxError::too_large("XLS: too many sheets");
  XlsSheetEntry entry;
  YXO_XLSX_TRY(read_into(c.read_u32(), entry.offset));
  // The offset is where the sheet's substream starts. The set is shared by all BOUNDSHEET records
  // of the workbook, so a repeated offset ends the import instead of reading one substream as two
  // sheets.
  if (!offsets.insert(entry.offset).second) return xls_error_str("two sheets point at the same substream");
  std::uint8_t vis = 0;
  YXO_XLSX_TRY(read_into(c.read_u8(), vis));
  // Two bits can hold 3, which has no meaning of its own here; it is lowered to 2, very hidden.
  entry.visibility = std::min<std::uint8_t>(vis & 0x3, 2);
  YXO_XLSX_TRY(read_into(c.read_u8(), entry.sheet_type));
  YXO_XLSX_TRY(read_into(read_short_string(c), entry.name));
  // Copied before the entry is moved from on the next line. Both lists must grow together, because
  // formulas find a sheet's name by its BOUNDSHEET index.
  g.links.sheet_names.push_back(entry.name);
  g.sheets.push_back(std::move(entry));
  return {};
}

// A bad palette costs a warning, not the import. The record holds at most 56 colors of 4 bytes,
// and all of the length is checked before a color is read.
void read_palette(RecordCursor& c, XlsGlobals& g, ImportWarnings& warnings) {
  auto count = c.read_u16();
  if (!count.ok() || *count > 56 || c.remaining() < 4u * *count) {
    warnings.push_str("An invalid .xls custom color palette was ignored.");
    return;
  }
  // Starts from the defaults, so a record with fewer than 56 colors replaces the first ones and
  // leaves the rest standard. The copy reaches the globals after the loop, so no half-read palette
  // is stored.
  Palette palette = default_palette();
  for (std::uint16_t i = 0; i < *count; ++i) {
    std::uint32_t rgb = 0;
    for (int k = 0; k < 4; ++k) {
      auto b = c.read_u8();
      if (!b.ok()) return;  // cannot happen: the length was checked
      // Red, green and blue shift in from the top and the fourth byte is read but dropped: 12 34
      // 56 00 (hex) gives 0x123456.
      if (k < 3) rgb = (rgb << 8) | *b;
    }
    palette[i] = rgb;
  }
  g.palette = palette;
}

XlsxResult<void> read_format(RecordCursor& c, XlsGlobals& g, ImportBudget& budget, ImportWarnings& warnings) {
  std::uint16_t id = 0, count = 0;
  std::uint8_t flags = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), id));
  YXO_XLSX_TRY(read_into(c.read_u16(), count));
  YXO_XLSX_TRY(read_into(c.read_u8(), flags));
  const bool wide = (flags & 0x01) != 0;
  // The count is in characters, and a wide one takes two bytes: 9 bytes left hold 4 wide
  // characters, so a declared count of 6 is cut to 4 with a warning.
  const std::uint64_t available = c.remaining() / (wide ? 2 : 1);
  std::uint32_t chars = count;
  if (available < count) {
    warnings.push_str(
        "Some number formats were shorter than their declared length; the characters present were kept.");
    chars = static_cast<std::uint32_t>(available);
  }
  std::string text;
  YXO_XLSX_TRY(read_into(read_string_chars(c, chars, wide), text));
  YXO_XLSX_TRY(budget.charge_text(text.size()));
  // Keyed by the id in the record, not by position; a later record with the same id replaces the
  // earlier text.
  g.number_formats[id] = std::move(text);
  return {};
}

// Tries to decode each name's formula and flags those that fail. The flags all start false and are
// filled in name order, with the Name context letting a formula refer to a name already flagged. A
// name with no tokens stays unflagged. The link tables must be complete before this runs.
void compute_skipped_flags(XlsGlobals& g) {
  g.links.skipped.assign(g.names.size(), false);
  for (std::size_t i = 0; i < g.names.size(); ++i) {
    const ParsedFormulaBytes& f = g.names[i].formula;
    if (f.rgce.empty()) continue;
    g.links.skipped[i] = !decode_biff_formula(f.rgce, f.extra, 0, 0, FormulaContext::Name, g.links).ok();
  }
}

// A name that reads as a cell of today's grid (such as On2, a name while
// sheets had 256 columns) would be read back as that cell: it gets leading
// underscores, in the name list and so in every formula that uses it.
void respell_cell_like_names(XlsGlobals& g, ImportWarnings& warnings) {
  // Names are compared in upper case, so a new spelling cannot differ from an existing name by
  // case alone. Built-in names are in the set too, though they are not respelled themselves.
  std::unordered_set<std::string> taken;
  for (const XlsName& name : g.names) taken.insert(core::to_upper_full(name.name));
  for (std::size_t i = 0; i < g.names.size(); ++i) {
    XlsName& name = g.names[i];
    if (name.builtin || name.name.empty()) continue;
    const std::optional<core::CellRef> cell = core::CellRef::parse_a1(name.name);
    if (!cell || !cell->is_valid() || name.name.find('$') != std::string::npos) continue;
    std::string renamed = "_" + name.name;
    while (taken.contains(core::to_upper_full(renamed))) renamed.insert(0, "_");
    // Adding the new spelling keeps later ones apart: with two names On2 on different sheets, the
    // first becomes _On2 and the second, finding that taken, becomes __On2.
    taken.insert(core::to_upper_full(renamed));
    warnings.push("The defined name " + name.name + " reads as a cell reference on today's larger sheets, so it "
                  "was renamed " + renamed + " in the name list and in every formula that uses it.");
    name.name = renamed;
    // Formulas take their names from the link table, so both lists must change together or the
    // name list and the formulas would disagree.
    if (i < g.links.defined_names.size()) g.links.defined_names[i] = renamed;
  }
}

// One record of the globals substream.
XlsxResult<void> read_globals_record(const BiffRecord& record, RecordCursor& c, XlsGlobals& g,
                                     std::set<std::uint32_t>& offsets, ImportBudget& budget,
                                     ImportWarnings& warnings, bool& long_font_name) {
  switch (record.record_type) {
    case 0x000E: {
      auto flag = c.read_u16();
      if (!flag.ok()) return std::move(flag).take_error();
      // The flag means full precision, so zero is what turns on calculation with the displayed
      // values.
      g.precision_as_displayed = *flag == 0;
      break;
    }
    case 0x0017:
      YXO_XLSX_TRY(read_externsheet(c, g.links));
      break;
    case 0x0018: {
      if (g.names.size() >= kMaxNames) break;
      auto name = read_name_record(c);
      if (!name.ok()) return std::move(name).take_error();
      // The two link lists and g.names share one index. They are extended after the record has
      // been read in full, so a failed read leaves all three at the same length. The name moves
      // last because its fields are copied first.
      g.links.defined_names.push_back(name->name);
      g.links.defined_name_sheets.push_back(name->sheet_index);
      g.names.push_back(std::move(*name));
      break;
    }
    case 0x0022: {
      auto mode = c.read_u16();
      if (!mode.ok()) return std::move(mode).take_error();
      g.date1904 = *mode == 1;
      break;
    }
    case 0x0023: {
      YXO_XLSX_TRY(c.skip(6));
      std::string name;
      YXO_XLSX_TRY(read_into(read_short_string(c), name));
      // An external name belongs to the latest SUPBOOK record before it; one that comes before any
      // book has no owner and is dropped.
      if (!g.links.workbooks.empty() && g.links.workbooks.back().external_names.size() < kMaxExternalNames)
        g.links.workbooks.back().external_names.push_back(std::move(name));
      break;
    }
    case 0x002F:
      return xls_error_str(
          "this .xls workbook is password-protected (encrypted). YXO Sheets can't open encrypted .xls files; "
          "remove "
          "the password in the program that made it and try again.");
    case 0x0031: {
      if (g.fonts.size() >= kMaxFontSlots) break;
      // BIFF8 never uses font index 4, so an empty slot is put there and the fifth FONT record
      // gets index 5. Without it, every XF that refers to a later font would pick its neighbor.
      if (g.fonts.size() == 4) g.fonts.emplace_back();
      auto font = read_font_record(c, budget, long_font_name);
      if (!font.ok()) return std::move(font).take_error();
      g.fonts.emplace_back(std::move(*font));
      break;
    }
    case 0x0085:
      YXO_XLSX_TRY(read_boundsheet(c, g, offsets));
      break;
    case 0x0092:
      read_palette(c, g, warnings);
      break;
    case 0x00E0: {
      if (g.xfs.size() >= kMaxXfs) break;
      auto xf = read_xf_record(c);
      if (!xf.ok()) return std::move(xf).take_error();
      g.xfs.push_back(*xf);
      break;
    }
    case 0x00FC: {
      bool cut_short = false;
      // Passing the flag makes a table cut off inside a string succeed with the strings before the
      // cut. As an error it would reach the main loop as a short record and the whole table would
      // be lost.
      auto sst = read_sst(c, budget, &cut_short);
      if (!sst.ok()) return std::move(sst).take_error();
      g.shared_strings = std::move(*sst);
      if (cut_short) warnings.push_str(kShortRecordWarning);
      break;
    }
    case 0x01AE: {
      std::uint16_t count = 0, marker = 0;
      YXO_XLSX_TRY(read_into(c.read_u16(), count));
      YXO_XLSX_TRY(read_into(c.read_u16(), marker));
      // The marker after the count tells the kind of book: 0x0401 is this workbook itself and
      // 0x3A01 an add-in; other values leave both flags false. External names are added by the
      // records that follow.
      g.links.workbooks.push_back(WorkbookLink{{}, marker == 0x0401, marker == 0x3A01});
      break;
    }
    case 0x041E:
      YXO_XLSX_TRY(read_format(c, g, budget, warnings));
      break;
    default:
      break;
  }
  return {};
}

// A FONT, XF or NAME record too short to read still takes its index, so
// that the records after it keep theirs.
void keep_indexes_after_short_record(std::uint16_t type, XlsGlobals& g) {
  if (type == 0x0031 && g.fonts.size() < kMaxFontSlots) g.fonts.emplace_back();
  if (type == 0x00E0 && g.xfs.size() < kMaxXfs) g.xfs.emplace_back();
  if (type == 0x0018 && g.names.size() < kMaxNames) {
    g.links.defined_names.emplace_back();
    g.links.defined_name_sheets.push_back(0);
    g.names.emplace_back();
  }
}

}  // namespace

XlsxResult<std::optional<BiffRecord>> next_counted_record(BiffRecordStream& records, ImportBudget& budget) {
  // A read given up on request ends between records.
  if (read_cancelled()) return XlsxError::invalid(std::string(kReadCancelledMessage));
  auto next = records.next_record();
  // The end of the stream is not counted. A refused count replaces the record with the budget's
  // error.
  if (next.ok() && next->has_value()) YXO_XLSX_TRY(budget.count_record());
  return next;
}

XlsxResult<std::pair<std::uint16_t, std::uint16_t>> read_substream_bof(const BiffRecord& record) {
  if (record.record_type != kBofRecord) return xls_error_str("a substream does not start with a BOF record");
  RecordCursor c(record.fragments);
  std::uint16_t version = 0, type = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), version));
  YXO_XLSX_TRY(read_into(c.read_u16(), type));
  return std::pair{version, type};
}

XlsxResult<XlsName> read_name_record(RecordCursor& c) {
  std::uint16_t flags = 0, formula_len = 0, sheet = 0;
  std::uint8_t shortcut = 0, name_len = 0, string_flags = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), flags));
  YXO_XLSX_TRY(read_into(c.read_u8(), shortcut));
  YXO_XLSX_TRY(read_into(c.read_u8(), name_len));
  YXO_XLSX_TRY(read_into(c.read_u16(), formula_len));
  YXO_XLSX_TRY(c.skip(2));
  YXO_XLSX_TRY(read_into(c.read_u16(), sheet));
  YXO_XLSX_TRY(c.skip(4));
  YXO_XLSX_TRY(read_into(c.read_u8(), string_flags));
  XlsName name;
  YXO_XLSX_TRY(read_into(read_string_chars(c, name_len, (string_flags & 0x01) != 0), name.name));
  std::vector<std::uint8_t> rest = c.rest_bytes();
  // The bytes after the name are the tokens, then their extra data: with a formula length of 7 and
  // 10 bytes left, 7 are tokens and 3 extra. The tail must be copied before the resize cuts it
  // off. With fewer bytes than declared, those present are kept as tokens.
  if (rest.size() > formula_len) {
    name.formula.extra.assign(rest.begin() + formula_len, rest.end());
    rest.resize(formula_len);
  }
  name.formula.rgce = std::move(rest);
  name.hidden = (flags & 0x0001) != 0;
  name.macro = (flags & 0x000A) != 0;
  name.builtin = (flags & 0x0020) != 0;
  name.sheet_index = sheet;
  if (name.builtin) {
    std::size_t pos = 0;
    // A built-in name stores its code as a character. An empty name or a character above 255
    // becomes 255, which is past the table, so the stored text then stays as the name.
    const char32_t first = name.name.empty() ? 0xFFFF : core::decode_utf8(name.name, pos);
    name.builtin_code = first > 255 ? 255 : static_cast<std::uint8_t>(first);
    if (name.builtin_code < std::size(kBuiltinNames))
      name.name = std::string(kBuiltinNames[name.builtin_code]);
  }
  return name;
}

XlsxResult<std::vector<core::Value>> read_sst(RecordCursor& c, ImportBudget& budget, bool* cut_short) {
  std::uint32_t total = 0, unique = 0;
  YXO_XLSX_TRY(read_into(c.read_u32(), total));
  YXO_XLSX_TRY(read_into(c.read_u32(), unique));
  if (unique > kMaxSharedStrings) return XlsxError::too_large("XLS: too many shared strings");
  std::vector<core::Value> strings;
  // A string takes at least 3 bytes, a length and a flag byte, so the space reserved is bounded by
  // the data present and not by the declared count alone.
  strings.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(unique, c.remaining() / 3)));
  for (std::uint32_t i = 0; i < unique; ++i) {
    // Running out exactly between two strings ends the table quietly, with fewer strings than
    // declared and without setting the flag.
    if (c.remaining() == 0) break;
    auto text = read_rich_string(c);
    if (!text.ok()) {
      // A table cut short keeps the strings before the cut.
      if (cut_short && is_short_record(text.error())) {
        *cut_short = true;
        break;
      }
      return std::move(text).take_error();
    }
    YXO_XLSX_TRY(budget.charge_text(text->size()));
    strings.push_back(core::Value::text_from_string(std::move(*text)));
  }
  return strings;
}

XlsxResult<XlsGlobals> read_xls_globals(ByteSpan stream, ImportBudget& budget, ImportWarnings& warnings) {
  BiffRecordStream records(stream, 0);
  auto first = records.next_record();
  if (!first.ok()) return std::move(first).take_error();
  if (!first->has_value()) return xls_error_str("empty Workbook stream");
  auto bof = read_substream_bof(**first);
  if (!bof.ok()) return std::move(bof).take_error();
  const auto [version, type] = *bof;
  // Tested before the general version check so that BIFF5 files get their own advice.
  if (version == 0x0500) return xls_error_str(kBiff5Refusal);
  if (version != 0x0600) return xls_error_str("unsupported BIFF version (only 97-2003 BIFF8 files are read)");
  if (type != 0x0005) return xls_error_str("the Workbook stream does not start with the workbook globals");

  XlsGlobals g;
  std::set<std::uint32_t> offsets;
  bool long_font_name = false;
  for (;;) {
    auto next = next_counted_record(records, budget);
    if (!next.ok()) return std::move(next).take_error();
    if (!next->has_value()) break;
    const BiffRecord& record = **next;
    RecordCursor c(record.fragments);
    if (record.record_type == kEofRecord) break;
    auto read = read_globals_record(record, c, g, offsets, budget, warnings, long_font_name);
    if (!read.ok()) {
      // A record that is too short is skipped with a warning and reading goes on; any other error
      // ends the import.
      if (!is_short_record(read.error())) return std::move(read).take_error();
      keep_indexes_after_short_record(record.record_type, g);
      warnings.push_str(kShortRecordWarning);
    }
  }
  if (long_font_name)
    warnings.push_str("Some font names are longer than 31 characters; they were kept whole.");
  // Both passes need all the names and links, since a formula may refer to a name defined after
  // it. Respelling goes first, so formulas are decoded against the final spellings.
  respell_cell_like_names(g, warnings);
  compute_skipped_flags(g);
  return g;
}

}  // namespace tabloom::io::xls
