// Flash fill: learning a program from the first example, checking it on the
// others, and writing its output into the empty rows of the block.
#include "engine/fill/internal/fill_flash.h"

#include <unordered_set>
#include <utility>

#include "core/unicode.h"
#include "core/value.h"
#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// The order is the preference: for a token already in lower case, AsIs is added first and the
// equal Lower text is dropped.
constexpr CaseChange kAllCases[] = {CaseChange::AsIs, CaseChange::Upper, CaseChange::Lower,
                                    CaseChange::Title};
// Title is missing because change_case gives the same text for Title and Upper when there is just
// one character.
constexpr CaseChange kInitialCases[] = {CaseChange::AsIs, CaseChange::Upper, CaseChange::Lower};

// The apostrophe keeps a word such as "don't" in one token.
bool is_token_char(char32_t cp) { return cp == U'\'' || core::is_alphabetic(cp) || core::is_numeric(cp); }

// The bytes of the first character (one byte of a malformed sequence).
std::string_view first_char_text(std::string_view text) {
  std::size_t pos = 0;
  core::decode_utf8(text, pos);
  return text.substr(0, pos);
}

// Case-changed texts in their order of preference, each distinct text only
// at its first place (a later equal text can never be preferred), grouped
// by first byte.
struct Variant {
  std::string text;
  // Position of the word in flash_tokens order, counted from the start.
  std::size_t token = 0;
  CaseChange change = CaseChange::AsIs;
};

class VariantIndex {
 public:
  void add(std::string text, std::size_t token, CaseChange change) {
    // An empty text has no first byte to group by and would match without consuming anything. For
    // the token "ABC" the texts kept are "ABC", "abc" and "Abc"; the Upper form repeats the first
    // and is dropped.
    if (text.empty() || !seen_.insert(text).second) return;
    // Taken before the text is moved into the Variant below.
    const auto bucket = static_cast<unsigned char>(text.front());
    buckets_[bucket].push_back(Variant{std::move(text), token, change});
  }
  // The cast matters for bytes above 127, which would give a negative index where char is signed.
  const std::vector<Variant>& starting_with(char c) const { return buckets_[static_cast<unsigned char>(c)]; }

 private:
  std::unordered_set<std::string> seen_;
  std::array<std::vector<Variant>, 256> buckets_;
};

struct RawStep {
  FlashStep::Kind kind = FlashStep::Kind::Literal;
  std::string text;
  std::size_t token = 0;
  CaseChange change = CaseChange::AsIs;
};

// Rebuilds the wanted text from left to right, at each place trying a whole word, then an initial,
// then a literal character. From "john smith", "J. Smith" becomes the initial of token 0 in Upper,
// the literal ". " and token 1 in Title.
std::vector<RawStep> build_steps(const std::vector<std::string>& tokens, std::string_view wanted) {
  VariantIndex whole;
  VariantIndex initials;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    for (CaseChange c : kAllCases) whole.add(change_case(tokens[t], c), t, c);
  }
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    for (CaseChange c : kInitialCases) initials.add(change_case(first_char_text(tokens[t]), c), t, c);
  }

  std::vector<RawStep> steps;
  std::string_view rest = wanted;
  // Each pass either removes at least one byte or leaves the loop, so it ends.
  while (!rest.empty()) {
    const Variant* best = nullptr;
    for (const Variant& v : whole.starting_with(rest.front())) {
      // The longest match wins, so with the words "art" and "artist" the text "artist" is taken as
      // one word.
      if ((best == nullptr || v.text.size() > best->text.size()) && rest.starts_with(v.text)) best = &v;
    }
    FlashStep::Kind kind = FlashStep::Kind::Token;
    if (best == nullptr) {
      kind = FlashStep::Kind::Initial;
      for (const Variant& v : initials.starting_with(rest.front())) {
        if (rest.starts_with(v.text)) {
          best = &v;
          break;
        }
      }
    }
    if (best != nullptr) {
      // Stopping here leaves steps for only the start of the wanted text. learn_flash_program then
      // rejects the program, because its output for the first example is too short.
      if (steps.size() == kMaxFlashSteps) break;
      steps.push_back(RawStep{kind, {}, best->token, best->change});
      rest.remove_prefix(best->text.size());
      continue;
    }
    const std::string_view ch = first_char_text(rest);
    // Neighbouring unmatched characters join one literal, so a run of them counts as a single step
    // towards the limit.
    if (steps.empty() || steps.back().kind != FlashStep::Kind::Literal) {
      if (steps.size() == kMaxFlashSteps) break;
      steps.push_back(RawStep{});
    }
    steps.back().text += ch;
    rest.remove_prefix(ch.size());
  }
  return steps;
}

FlashProgram with_indexes(const std::vector<RawStep>& raw, std::size_t token_count, bool from_end) {
  FlashProgram out;
  out.reserve(raw.size());
  for (const RawStep& r : raw) {
    FlashStep step;
    step.kind = r.kind;
    step.text = r.text;
    step.change = r.change;
    const auto i = static_cast<std::int64_t>(r.token);
    // From the end, token 1 of 3 becomes -2 and the last token -1. Word indexes are then always
    // negative, which is how apply_flash_program tells the two kinds apart. Literal steps carry an
    // index too, but it is not read.
    step.index = static_cast<std::int32_t>(from_end ? i - static_cast<std::int64_t>(token_count) : i);
    out.push_back(std::move(step));
  }
  return out;
}

}  // namespace

std::vector<std::string> flash_tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    // Decoding moves pos past the character, so `at` marks where the separator begins and pos
    // where the next piece may start. "Ann-Lee, 42" gives "Ann", "Lee" and "42"; the empty piece
    // between comma and space is dropped.
    if (!is_token_char(core::decode_utf8(text, pos))) {
      if (at > start) out.emplace_back(text.substr(start, at - start));
      start = pos;
    }
  }
  // The last piece has no separator after it to close it.
  if (text.size() > start) out.emplace_back(text.substr(start));
  return out;
}

std::string change_case(std::string_view text, CaseChange change) {
  switch (change) {
    case CaseChange::AsIs:
      return std::string(text);
    case CaseChange::Upper:
      return core::to_upper_full(text);
    case CaseChange::Lower:
      return core::to_lower_full(text);
    case CaseChange::Title: {
      const std::string_view head = first_char_text(text);
      // "mcDONALD" becomes "Mcdonald": capitals inside the word are lost.
      return core::to_upper_full(head) + core::to_lower_full(text.substr(head.size()));
    }
  }
  return std::string(text);
}

// Both programs describe the same steps and differ only for sources with another number of words.
// Learned from "Ann Lee" giving "Lee", index 1 picks "Mary" from "Ann Mary Lee", while index -1
// picks "Lee".
std::array<FlashProgram, 2> flash_candidates(std::string_view source, std::string_view wanted) {
  const std::vector<std::string> tokens = flash_tokens(source);
  const std::vector<RawStep> raw = build_steps(tokens, wanted);
  return {with_indexes(raw, tokens.size(), false), with_indexes(raw, tokens.size(), true)};
}

std::optional<FlashProgram> learn_flash_program(std::span<const FlashExample> examples) {
  if (examples.empty()) return std::nullopt;
  // Indexes from the start are tried first and win when both programs fit every example.
  for (FlashProgram& candidate : flash_candidates(examples.front().source, examples.front().wanted)) {
    bool all = true;
    // The first example is checked as well, which catches a program cut off at the step limit.
    for (const FlashExample& e : examples) {
      const std::optional<std::string> out = apply_flash_program(candidate, e.source);
      if (!out || *out != e.wanted) {
        all = false;
        break;
      }
    }
    if (all) return std::move(candidate);
  }
  return std::nullopt;
}

std::optional<std::string> apply_flash_program(const FlashProgram& program, std::string_view source) {
  const std::vector<std::string> tokens = flash_tokens(source);
  const auto count = static_cast<std::int64_t>(tokens.size());
  std::string out;
  for (const FlashStep& step : program) {
    if (step.kind == FlashStep::Kind::Literal) {
      out += step.text;
      continue;
    }
    // With three tokens, index -1 becomes 2. The result can still be negative when the source has
    // fewer words than the step needs.
    const std::int64_t i = step.index < 0 ? count + step.index : step.index;
    // Gives up the whole text, so flash_fill skips the row and does not write a partial result.
    if (i < 0 || i >= count) return std::nullopt;
    const std::string& token = tokens[static_cast<std::size_t>(i)];
    out += change_case(step.kind == FlashStep::Kind::Token ? std::string_view(token) : first_char_text(token),
                       step.change);
  }
  return out;
}

CommandResult<std::uint64_t> flash_fill(EditContext& ctx, std::uint64_t sheet_index, std::uint32_t row,
                                        std::uint32_t col) {
  const model::Sheet* sheet = ctx.workbook.sheet(sheet_index);
  // Column 0 has no column on its left to learn from.
  if (sheet == nullptr || col == 0) return std::uint64_t{0};
  const std::uint32_t source_col = col - 1;
  auto has_source = [&](std::uint32_t r) { return !sheet->value_at(r, source_col).is_empty(); };
  // The block grows from the given row in both directions until the left column has an empty cell.
  // The given row itself belongs to the block without being tested.
  std::uint32_t top = row;
  while (top > 0 && has_source(top - 1)) --top;
  std::uint32_t bottom = row;
  // The kLastRow test comes first, so bottom + 1 stays on the sheet. The span test lets bottom
  // reach at most top + kMaxFlashBlockSpan.
  while (bottom < core::kLastRow && bottom - top <= kMaxFlashBlockSpan - 1 && has_source(bottom + 1))
    ++bottom;

  std::vector<FlashExample> examples;
  std::vector<std::pair<std::uint32_t, std::string>> to_fill;
  for (std::uint32_t r = top;; ++r) {
    std::string source = sheet->value_at(r, source_col).to_text();
    const core::Value target = sheet->value_at(r, col);
    // Rows are visited from the top, so the topmost filled row becomes the first example, the one
    // the program is built from.
    if (target.is_empty()) {
      to_fill.emplace_back(r, std::move(source));
    } else {
      examples.push_back(FlashExample{std::move(source), target.to_text()});
    }
    if (r == bottom) break;
  }
  if (examples.empty()) return std::uint64_t{0};
  const std::optional<FlashProgram> program = learn_flash_program(examples);
  if (!program) return std::uint64_t{0};

  // Every written cell takes the style of the block's first row in the target column, whether or
  // not that row holds an example.
  const model::StyleId style = sheet->style_at(top, col);
  std::vector<std::pair<std::uint32_t, model::Cell>> written;
  // All results are worked out before the sheet is requested for writing, so a run that produces
  // nothing returns 0 without touching it.
  for (const auto& [r, source] : to_fill) {
    std::optional<std::string> out = apply_flash_program(*program, source);
    // A row with too few words stays empty and is not counted.
    if (!out) continue;
    written.emplace_back(
        r, model::Cell{core::Value::text_from_string(std::move(*out)).clamp_text_length(), nullptr, style});
  }
  if (written.empty()) return std::uint64_t{0};
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet_index));
  for (auto& [r, cell] : written) {
    target->set_cell(r, col, std::move(cell));
    ctx.note_changed_cell(sheet_index, r, col);
  }
  return static_cast<std::uint64_t>(written.size());
}

}  // namespace tabloom::engine
