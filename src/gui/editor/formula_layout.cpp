// Coloured references, the composition underline and the F4 anchor cycle of
// the formula editor.
#include "gui/editor/internal/formula_layout.h"

#include <algorithm>
#include <array>

#include "core/addr.h"
#include "core/unicode.h"
#include "formula/lexer.h"
#include "gui/editor/internal/text_units.h"

namespace tabloom::gui {

namespace {

enum class PartKind : std::uint8_t { None, Cell, Column, Row };

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// What one word of a formula is as part of a reference.
PartKind reference_part_kind(std::string_view w) {
  // A full cell address is tried first, with its anchors. After that one leading "$" is dropped,
  // and letters alone make a column, digits alone a row.
  if (core::CellRef::parse_a1(w)) return PartKind::Cell;
  std::string_view bare = w;
  if (!bare.empty() && bare.front() == '$') bare.remove_prefix(1);
  if (bare.empty()) return PartKind::None;
  if (core::parse_column_letters(bare)) return PartKind::Column;
  // Seven digits at most keep std::stoul within range, and the next test then rejects 0 and rows
  // past the sheet's limit. The empty case has to be ruled out earlier, as all_of is true for it
  // and stoul would throw.
  if (bare.size() <= 7 && std::all_of(bare.begin(), bare.end(), ascii_digit)) {
    const unsigned long row = std::stoul(std::string(bare));
    if (row >= 1 && row <= core::kMaxRows) return PartKind::Row;
  }
  return PartKind::None;
}

// True when byte `at` begins a character of the text (or is its end).
bool on_boundary(std::string_view text, std::size_t at) {
  if (at > text.size()) return false;
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them and
  // for no other byte.
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

bool valid_range(std::string_view text, std::size_t start, std::size_t end) {
  return start <= end && end <= text.size() && on_boundary(text, start) && on_boundary(text, end);
}

}  // namespace

std::uint32_t reference_colour(std::uint8_t index) {
  // Colours are packed as 0xRRGGBBAA. Indexes wrap, so index 8 gets the first colour again.
  static constexpr std::array<std::uint32_t, 8> kColours = {0x2E6FD8FF, 0xD03C3CFF, 0x7A4FC9FF, 0x2B9A4AFF,
                                                           0xC25E1EFF, 0x1D92A6FF, 0xB83B8EFF, 0x8A7A1FFF};
  return kColours[index % 8];
}

void paint_reference_box(view::Painter& p, const view::RectF& box, std::uint32_t colour) {
  // The shifts take red, green and blue from the packed value: 0x2E6FD8FF gives 2E, 6F and D8. The
  // last byte is not used; the shade has its own alpha and the frame is opaque.
  const view::Rgba full{static_cast<std::uint8_t>(colour >> 24), static_cast<std::uint8_t>(colour >> 16),
                        static_cast<std::uint8_t>(colour >> 8), 255};
  p.fill_rect(box, view::Rgba{full.r, full.g, full.b, kReferenceShade});
  p.stroke_rect(box, view::Stroke{kReferenceFrameWidth, full});
  // Square handles of 4 by 4 units, centred on the corners, are drawn last so that they lie over
  // the shade and the frame.
  for (const view::PointF corner : {view::PointF{box.left, box.top}, view::PointF{box.right, box.top},
                                    view::PointF{box.right, box.bottom}, view::PointF{box.left, box.bottom}}) {
    p.fill_rect(view::RectF{corner.x - 2.0f, corner.y - 2.0f, corner.x + 2.0f, corner.y + 2.0f}, full);
  }
}

std::vector<ReferenceFrame> formula_reference_frames(std::string_view text, formula::FormulaLanguage lang,
                                                     std::string_view shown, std::string_view editing) {
  std::vector<ReferenceFrame> out;
  for (const ReferenceSpan& span : formula_reference_spans(text, lang)) {
    std::string_view ref = text.substr(span.start, span.end - span.start);
    // A reference without a sheet prefix belongs to the sheet whose formula is being edited, which
    // need not be the one shown. With a prefix, "'My Data'!A1" splits into My Data and A1, and the
    // name replaces this default.
    std::string_view on = editing;
    if (const std::size_t bang = ref.rfind('!'); bang != std::string_view::npos) {
      on = ref.substr(0, bang);
      if (on.size() >= 2 && on.front() == '\'' && on.back() == '\'') on = on.substr(1, on.size() - 2);
      ref = ref.substr(bang + 1);
    }
    if (!core::equals_ascii_ci(on, shown)) continue;  // another sheet's cells are not shown here
    if (const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(ref))
      out.push_back(ReferenceFrame{*range, reference_colour(span.colour)});
  }
  return out;
}

// Returns byte ranges of the whole text, "=" included, in order and without overlap. A text that
// is not a formula or does not lex yields none, so its references stay uncoloured.
std::vector<ReferenceSpan> formula_reference_spans(std::string_view text, formula::FormulaLanguage lang) {
  std::vector<ReferenceSpan> spans;
  if (text.empty() || text.front() != '=') return spans;
  const std::string_view body = text.substr(1);
  formula::ParseResult<std::vector<formula::SpannedToken>> lexed = formula::lex_formula(body, lang);
  if (!lexed.ok()) return spans;
  const std::vector<formula::SpannedToken>& t = lexed.value();
  using formula::TokenKind;
  std::vector<std::string> seen;  // distinct references in order of first appearance
  // A part of a reference: a word, or a row number, which lexes as a number (3 of 3:5).
  const auto part_kind = [&](std::size_t k) {
    if (t[k].token.kind == TokenKind::Word) return reference_part_kind(t[k].token.text);
    if (t[k].token.kind != TokenKind::Number || t[k].end > body.size() || t[k].start >= t[k].end) return PartKind::None;
    const std::string_view digits = body.substr(t[k].start, t[k].end - t[k].start);
    // Only pure digits can be a row, so a number such as 3.5 is refused. The digits are read from
    // the source text, since the token here is a number and not a word.
    if (!std::all_of(digits.begin(), digits.end(), ascii_digit)) return PartKind::None;
    return reference_part_kind(digits) == PartKind::Row ? PartKind::Row : PartKind::None;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    std::size_t first = i;
    std::size_t word = i;
    if (t[word].token.kind == TokenKind::SheetPrefix) ++word;
    if (word >= t.size()) continue;
    const PartKind kind = part_kind(word);
    if (kind == PartKind::None) continue;
    std::size_t last = word;
    // A second corner after ":" (a sheet prefix may repeat on it).
    if (word + 2 < t.size() && t[word + 1].token.kind == TokenKind::Colon) {
      std::size_t other = word + 2;
      if (t[other].token.kind == TokenKind::SheetPrefix && other + 1 < t.size()) ++other;
      // Both corners must be of one kind. In "A1:B" the second part is a column, so the span ends
      // at A1.
      if (part_kind(other) == kind) last = other;
    }
    // A bare column or row is a name, not a reference, unless it is one end of a range.
    if (kind != PartKind::Cell && last == word) continue;
    // A cell directly followed by "(" would be a function; the lexer says so already.
    const std::size_t start = t[first].start + 1;
    // Token offsets count from behind the "=", so one is added to both ends. In "=A1+B2" the token
    // B2 covers 3 to 5 of the body and 4 to 6 of the text.
    const std::size_t end = t[last].end + 1;
    // The same reference whatever its letter case or anchors: b2, B2 and $B$2 share a colour.
    std::string ref;
    for (const char c : text.substr(start, end - start))
      if (c != '$') ref.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    auto found = std::find(seen.begin(), seen.end(), ref);
    // The position in the list of distinct references picks the colour: "=A1+B2+A1" gives 0, 1, 0.
    // The key includes any sheet prefix, so A1 and Data!A1 count as different.
    const std::size_t index = static_cast<std::size_t>(found - seen.begin());
    if (found == seen.end()) seen.push_back(ref);
    spans.push_back(ReferenceSpan{start, end, static_cast<std::uint8_t>(index % 8)});
    // Skips the tokens already used, so the second corner of a range does not get a span of its
    // own.
    i = last;
  }
  return spans;
}

std::vector<TextSection> formula_text_layout(std::string_view text, const std::vector<ReferenceSpan>& spans,
                                             std::uint32_t text_colour,
                                             std::optional<std::pair<std::size_t, std::size_t>> composition) {
  // Every place where colour or underline may change becomes a cut, and neighbouring cuts enclose
  // one section. For "=A1+B2" the cuts 0, 1, 3, 4, 6 give four sections. Empty text leaves a
  // single cut and so no section.
  std::vector<std::size_t> cuts = {0, text.size()};
  for (const ReferenceSpan& s : spans) {
    if (!valid_range(text, s.start, s.end)) continue;
    cuts.push_back(s.start);
    cuts.push_back(s.end);
  }
  // An empty, reversed or out-of-range composition, or one that would split a character, is
  // ignored instead of being cut into the text.
  if (composition && (composition->first >= composition->second || !valid_range(text, composition->first,
                                                                                  composition->second))) {
    composition.reset();
  }
  if (composition) {
    cuts.push_back(composition->first);
    cuts.push_back(composition->second);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<TextSection> sections;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::size_t a = cuts[k], b = cuts[k + 1];
    TextSection section{a, b, text_colour, false};
    // Valid span ends are cuts themselves, so a section lies either wholly inside a span or wholly
    // outside it. If spans overlap, the first in the list gives the colour.
    for (const ReferenceSpan& s : spans) {
      if (valid_range(text, s.start, s.end) && s.start <= a && b <= s.end) {
        section.colour = reference_colour(s.colour);
        break;
      }
    }
    section.underline = composition && composition->first <= a && b <= composition->second;
    sections.push_back(section);
  }
  return sections;
}

// Advances one corner by one step: B2, $B$2, B$2, $B2, then B2 again. Anything up to the last "!"
// is kept as it is.
std::string cycle_reference_part(std::string_view part) {
  const std::size_t bang = part.rfind('!');
  const std::string_view prefix = bang == std::string_view::npos ? std::string_view() : part.substr(0, bang + 1);
  const std::string_view cell = bang == std::string_view::npos ? part : part.substr(bang + 1);
  std::string bare;
  for (char c : cell) {
    if (c != '$') bare += c;
  }
  std::size_t letters_end = 0;
  while (letters_end < bare.size() && ascii_letter(bare[letters_end])) ++letters_end;
  const std::string letters = bare.substr(0, letters_end);
  const std::string digits = bare.substr(letters_end);
  const bool col_anchored = !cell.empty() && cell.front() == '$';
  std::size_t after_leading = 0;
  while (after_leading < cell.size() && cell[after_leading] == '$') ++after_leading;
  std::size_t cell_letters_end = after_leading;
  while (cell_letters_end < cell.size() && ascii_letter(cell[cell_letters_end])) ++cell_letters_end;
  const bool row_anchored = (cell_letters_end < cell.size() && cell[cell_letters_end] == '$') ||
                            cell.find('$', after_leading) != std::string_view::npos;
  std::string next(prefix);
  // With letters or digits missing there is just one thing to anchor: "5" becomes "$5" and then
  // "5" again. Its "$" leads the text and is therefore found by the column test above.
  if (letters.empty() || digits.empty()) {
    // A whole row or column has one anchor, which toggles.
    if (!(col_anchored || row_anchored)) next += '$';
    next += bare;
    return next;
  }
  if (col_anchored && row_anchored) {
    next += letters + "$" + digits;
  } else if (col_anchored) {
    next += letters + digits;
  } else if (row_anchored) {
    next += "$" + letters + digits;
  } else {
    next += "$" + letters + "$" + digits;
  }
  return next;
}

std::optional<std::pair<std::string, std::size_t>> toggle_reference_anchors(std::string_view text,
                                                                            std::size_t cursor,
                                                                            formula::FormulaLanguage lang) {
  // The cursor counts characters while spans count bytes, so it is converted before comparing. The
  // caret returned is counted in characters again.
  const std::size_t at = byte_at_char(text, cursor);
  for (const ReferenceSpan& s : formula_reference_spans(text, lang)) {
    // Both edges count as inside, so a cursor just behind a reference still changes it. Where two
    // spans touch the cursor, the first one is taken.
    if (!(s.start <= at && at <= s.end)) continue;
    if (!valid_range(text, s.start, s.end)) return std::nullopt;
    const std::string_view ref = text.substr(s.start, s.end - s.start);
    std::string replaced;
    std::size_t from = 0;
    for (;;) {
      const std::size_t colon = ref.find(':', from);
      // Each corner moves on from its own state: "A1:$B$2" becomes "$A$1:B$2".
      replaced += cycle_reference_part(ref.substr(from, colon == std::string_view::npos ? colon : colon - from));
      if (colon == std::string_view::npos) break;
      replaced += ':';
      from = colon + 1;
    }
    std::string out(text.substr(0, s.start));
    out += replaced;
    // Counted before the rest of the text is appended, which puts the caret directly behind the
    // rewritten reference whatever its new length.
    const std::size_t caret = char_count(out);
    out += text.substr(s.end);
    return std::make_pair(std::move(out), caret);
  }
  return std::nullopt;
}

}  // namespace tabloom::gui
