// Regular-expression functions: REGEXTEST, REGEXEXTRACT and REGEXREPLACE.
// Patterns come from workbooks and are untrusted: they are compiled by RE2,
// which matches in time linear in the text, under a pattern-size limit, a
// nesting limit and a memory budget, and compiled anew for every call.
#include <re2/re2.h>

#include <map>
#include <memory>
#include <vector>

#include "core/ascii.h"
#include "core/unicode.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Reads worksheet arguments, compiles the pattern and then tests, extracts or replaces, with one
// body for each of the three functions. Arguments are read in a fixed order and the first error
// met is returned. Testing asks RE2 for a yes or no, while the other two step a MatchWalker over
// the text. The walker holds the position and the current groups, so next() must return true
// before groups or offsets are read. Replacement text passes through normalize_replacement and
// parse_replacement once, then through expand_replacement for each replaced match.
constexpr std::size_t kMaxPatternBytes = 32'767;
// Exactly 100 levels still pass; 101 are refused before RE2 parses the pattern.
constexpr int kMaxNesting = 100;
// RE2 gives two thirds of its budget to the forward program, which makes
// this a 4 MiB limit on the compiled program; the caches of the matcher
// share what is left and are flushed (never grown) when full.
constexpr std::int64_t kRegexMemory = 6 * 1024 * 1024;
// Return mode 1 of REGEXEXTRACT stops walking once it holds this many matches and goes on with
// those it has.
constexpr std::size_t kMaxExtracted = 1'000'000;

// Deepest nesting of groups, outside bracket classes, escapes and quoted text.
int group_nesting(std::string_view pattern) {
  // depth counts the groups open at this point and deepest keeps its peak. For "((a)(b))" depth
  // runs 1, 2, 1, 2, 1, 0 and the result is 2.
  int depth = 0;
  int deepest = 0;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Tested ahead of the plain escape branch, which would skip only the Q and then count
    // parentheses inside the quoted text. "\Q((\E(a)" gives 1.
    if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == 'Q') {
      // \Q...\E quotes its text literally.
      const std::size_t end = pattern.find("\\E", i + 2);
      // An unclosed \Q quotes everything to the end, so no further group can open.
      if (end == std::string_view::npos) break;
      // Lands on the E; the loop's own ++i then moves past it.
      i = end + 1;
    } else if (c == '\\') {
      // Skips the escaped character, so "\(" opens no group and "\]" does not close a class.
      ++i;
    } else if (in_class) {
      if (c == ']') in_class = false;
      if (c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
        // A named class such as [:alpha:] inside brackets.
        const std::size_t close = pattern.find(":]", i + 2);
        // Lands on the "]" of ":]", which must not be taken for the end of the class. In
        // "[[:alpha:](]" the parenthesis is therefore still a member and adds no depth.
        if (close != std::string_view::npos) i = close + 1;
      }
    } else if (c == '[') {
      in_class = true;
      // A "]" right after "[" or "[^" is a literal member.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
    } else if (c == '(') {
      // Every kind of group counts, including "(?:" and "(?i)", because the limit is on nesting
      // and not on captures.
      deepest = std::max(deepest, ++depth);
    } else if (c == ')') {
      // A stray ")" must not take depth below zero, or it would hide the nesting that follows. RE2
      // itself rejects such a pattern later.
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

// \C matches one byte, which can split a character and give text that is not
// UTF-8; such patterns are refused. \Q...\E quotes its text literally.
bool has_byte_escape(std::string_view pattern) {
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '\\') continue;
    const char next = pattern[i + 1];
    if (next == 'C') return true;
    if (next == 'Q') {
      const std::size_t end = pattern.find("\\E", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else {
      // Escapes are consumed in pairs. In "\\C", a literal backslash followed by C, the second
      // backslash is skipped here and the C is not mistaken for an escape.
      ++i;
    }
  }
  return false;
}

// The size and content checks run before RE2 sees the pattern, and every refusal gives the same
// Value error. The caller owns the returned object and must keep it while a walker or a reference
// into it is in use.
ArgResult<std::unique_ptr<RE2>> compile_text_regex(std::string_view pattern, bool ignore_case) {
  if (pattern.size() > kMaxPatternBytes) return CellError::Value;
  if (has_byte_escape(pattern)) return CellError::Value;
  if (group_nesting(pattern) > kMaxNesting) return CellError::Value;
  RE2::Options options;
  // RE2 logs patterns it cannot parse by default. Here a bad pattern is an ordinary result,
  // reported through ok().
  options.set_log_errors(false);
  options.set_case_sensitive(!ignore_case);
  options.set_max_mem(kRegexMemory);
  auto re = std::make_unique<RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  // Fails for syntax RE2 does not support, such as lookahead and backreferences, and also for a
  // program that outgrows the memory budget.
  if (!re->ok()) return CellError::Value;
  return re;
}

// The result is true when case is to be ignored, so callers pass it straight to
// compile_text_regex. 0, also the fallback, respects case; 1 ignores it; other numbers are an
// error.
ArgResult<bool> case_sensitivity_arg(ArgList args, std::size_t i) {
  ArgResult<std::int64_t> mode = integer_arg_or(args, i, 0);
  if (!mode.ok()) return mode.error();
  if (mode.value() != 0 && mode.value() != 1) return CellError::Value;
  return mode.value() == 1;
}

// Walks the non-overlapping matches of an expression from left to right. An
// empty match that ends where the previous match ended is skipped, so the
// walk always advances.
class MatchWalker {
 public:
  // groups includes group 0, the whole match, so it must be at least 1. The walker keeps a
  // reference to re and a pointer into text; both must outlive it.
  MatchWalker(const RE2& re, std::string_view text, int groups)
      : re_(re), text_(text.data(), text.size()), groups_(static_cast<std::size_t>(groups)) {}

  // The next match; its groups are in groups() until the next call.
  bool next() {
    // A position equal to the text size is still tried, since an empty match can sit at the very
    // end. Size + 1 marks the walk as finished, so later calls return false at once.
    while (pos_ <= text_.size()) {
      // The whole text is passed with a start offset instead of a shortened text, so that ^ and \b
      // still take account of what stands before pos_.
      if (!re_.Match(text_, pos_, text_.size(), RE2::UNANCHORED, groups_.data(), static_cast<int>(groups_.size()))) {
        pos_ = text_.size() + 1;
        return false;
      }
      const std::size_t start = start_of(0);
      const std::size_t end = start + groups_[0].size();
      // With "a*" on "baac" the walk yields an empty match at 0, "aa" at 1 and an empty match at
      // 4. The empty match at 3 is dropped here because "aa" ended there.
      if (start == end && has_last_ && end == last_end_) {
        if (end >= text_.size()) {
          pos_ = text_.size() + 1;
          return false;
        }
        // Moves on by a whole character, not a byte, so the next search does not begin inside a
        // UTF-8 sequence.
        std::size_t p = end;
        core::decode_utf8(std::string_view(text_.data(), text_.size()), p);
        pos_ = p;
        continue;
      }
      has_last_ = true;
      last_end_ = end;
      // After an empty match this leaves pos_ where it was; the next call finds the same match
      // again and the test above steps past it.
      pos_ = end;
      return true;
    }
    return false;
  }

  // Works by pointer difference, as the groups point into text_. Only valid for a group that took
  // part in the match, since an absent one has a null pointer.
  std::size_t start_of(std::size_t group) const {
    return static_cast<std::size_t>(groups_[group].data() - text_.data());
  }
  std::size_t end_of(std::size_t group) const { return start_of(group) + groups_[group].size(); }
  // The text of a group; none when it took no part in the match.
  std::optional<std::string_view> group(std::size_t i) const {
    // A null pointer differs from an empty match: "(a*)(b)?" on "c" gives empty text for group 1
    // and none for group 2. The range check also absorbs references to groups that do not exist.
    if (i >= groups_.size() || groups_[i].data() == nullptr) return std::nullopt;
    return std::string_view(groups_[i].data(), groups_[i].size());
  }

 private:
  const RE2& re_;
  re2::StringPiece text_;
  std::vector<re2::StringPiece> groups_;
  std::size_t pos_ = 0;
  // Needed because last_end_ starts at 0: without it a first empty match at offset 0 would be
  // skipped as a repeat.
  bool has_last_ = false;
  std::size_t last_end_ = 0;
};

// ---- replacement templates ----

struct ReplacementPart {
  // Names are kept as text and resolved only on expansion, so a template can be parsed before the
  // pattern is compiled.
  enum class Kind : std::uint8_t { Literal, Group, Named };
  Kind kind;
  std::string text;         // Literal text or group name
  std::size_t number = 0;   // Group number (saturated: a huge number names no group)
};

bool is_group_name_char(char c) {
  return core::is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// "$" before digits becomes "${digits}", so "$1x" is group 1 and an "x".
std::string normalize_replacement(std::string_view replacement) {
  std::string out;
  out.reserve(replacement.size());
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    // Without the braces parse_replacement would take the longest run of name characters and read
    // "$1x" as a group named "1x".
    if (c == '$' && i + 1 < replacement.size() && core::is_ascii_digit(replacement[i + 1])) {
      std::size_t end = i + 1;
      while (end < replacement.size() && core::is_ascii_digit(replacement[end])) ++end;
      out.append("${");
      out.append(replacement.substr(i + 1, end - i - 1));
      out.push_back('}');
      i = end - 1;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void push_reference(std::vector<ReplacementPart>& parts, std::string& literal, std::string_view name) {
  if (!literal.empty()) parts.push_back({ReplacementPart::Kind::Literal, std::move(literal), 0});
  // A moved-from string has an unspecified value, so it is cleared before the caller appends to it
  // again.
  literal.clear();
  // The name in "${}" is empty and counts as not numeric; it becomes a Named part that expands to
  // nothing.
  const bool numeric =
      !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return core::is_ascii_digit(c); });
  if (!numeric) {
    parts.push_back({ReplacementPart::Kind::Named, std::string(name), 0});
    return;
  }
  std::size_t number = 0;
  for (char c : name) {
    // Another digit could overflow above this bound, so the number sticks at SIZE_MAX, which is
    // itself above the bound and stays there for the remaining digits.
    number = number > (SIZE_MAX - 9) / 10 ? SIZE_MAX : number * 10 + static_cast<std::size_t>(c - '0');
  }
  parts.push_back({ReplacementPart::Kind::Group, std::string(), number});
}

// Collects plain bytes in literal until a reference ends the run. "a${1}b" becomes Literal "a",
// Group 1, Literal "b".
std::vector<ReplacementPart> parse_replacement(std::string_view text) {
  std::vector<ReplacementPart> parts;
  std::string literal;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '$') {
      literal.push_back(text[i++]);
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '$') {
      literal.push_back('$');
      i += 2;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      const std::size_t close = text.find('}', i + 2);
      if (close != std::string_view::npos) {
        push_reference(parts, literal, text.substr(i + 2, close - i - 2));
        i = close + 1;
        continue;
      }
    } else {
      std::size_t end = i + 1;
      while (end < text.size() && is_group_name_char(text[end])) ++end;
      if (end > i + 1) {
        push_reference(parts, literal, text.substr(i + 1, end - i - 1));
        i = end;
        continue;
      }
    }
    // Reached when "$" starts no reference: at the end of the text, before a character no name can
    // hold, or before an unclosed "{". The sign is kept as text.
    literal.push_back('$');
    ++i;
  }
  if (!literal.empty()) parts.push_back({ReplacementPart::Kind::Literal, std::move(literal), 0});
  return parts;
}

// Appends the expanded template; false when the output would pass `limit` bytes.
bool expand_replacement(const std::vector<ReplacementPart>& parts, const MatchWalker& match,
                        const std::map<std::string, int>& names, std::string& output, std::size_t limit) {
  for (const ReplacementPart& part : parts) {
    std::string_view piece;
    if (part.kind == ReplacementPart::Kind::Literal) {
      piece = part.text;
    } else {
      std::size_t index = part.number;
      if (part.kind == ReplacementPart::Kind::Named) {
        const auto it = names.find(part.text);
        // SIZE_MAX is an index that group() turns down, so an unknown name expands to nothing,
        // like a group that took no part.
        index = it == names.end() ? SIZE_MAX : static_cast<std::size_t>(it->second);
      }
      piece = match.group(index).value_or(std::string_view());
    }
    // limit covers all of output, including what earlier matches added. On false, output may hold
    // part of the template, and the callers discard it.
    if (output.size() + piece.size() > limit) return false;
    output.append(piece);
  }
  return true;
}

// ---- the functions ----

FunctionResult regextest_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<std::string> pattern = text_arg(args, 1);
  if (!pattern.ok()) return pattern.error();
  ArgResult<bool> ignore_case = case_sensitivity_arg(args, 2);
  if (!ignore_case.ok()) return ignore_case.error();
  ArgResult<std::unique_ptr<RE2>> re = compile_text_regex(pattern.value(), ignore_case.value());
  if (!re.ok()) return re.error();
  const std::string& s = text.value();
  return Value::boolean(RE2::PartialMatch(re2::StringPiece(s.data(), s.size()), *re.value()));
}

FunctionResult regexextract_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  // The mode is read before the pattern, but an unknown mode is refused only in the switch, so a
  // bad pattern is reported first.
  ArgResult<std::int64_t> mode = integer_arg_or(args, 2, 0);
  if (!mode.ok()) return mode.error();
  ArgResult<std::string> pattern = text_arg(args, 1);
  if (!pattern.ok()) return pattern.error();
  ArgResult<bool> ignore_case = case_sensitivity_arg(args, 3);
  if (!ignore_case.ok()) return ignore_case.error();
  ArgResult<std::unique_ptr<RE2>> compiled = compile_text_regex(pattern.value(), ignore_case.value());
  if (!compiled.ok()) return compiled.error();
  const RE2& re = *compiled.value();

  switch (mode.value()) {
    case 0: {
      MatchWalker walker(re, text.value(), 1);
      // No match at all is the NA error, while an empty match succeeds and gives empty text.
      if (!walker.next()) return CellError::NA;
      return Value::text(*walker.group(0));
    }
    case 1: {
      MatchWalker walker(re, text.value(), 1);
      std::vector<Value> found;
      while (found.size() < kMaxExtracted && walker.next()) found.push_back(Value::text(*walker.group(0)));
      if (found.empty()) return CellError::NA;
      // Taken before the move: arguments may be evaluated in any order, so found.size() inside the
      // call could see an emptied vector.
      const std::size_t rows = found.size();
      return array_result(rows, 1, std::move(found));
    }
    case 2: {
      const int groups = re.NumberOfCapturingGroups();
      MatchWalker walker(re, text.value(), groups + 1);
      if (!walker.next()) return CellError::NA;
      if (groups == 0) return Value::text(*walker.group(0));
      std::vector<Value> row;
      row.reserve(static_cast<std::size_t>(groups));
      for (int g = 1; g <= groups; ++g) {
        // A group that took no part still fills its column, so columns keep their group numbers:
        // "(a)|(b)" on "b" gives empty text and then "b".
        row.push_back(Value::text(walker.group(static_cast<std::size_t>(g)).value_or(std::string_view())));
      }
      const std::size_t cols = row.size();
      return array_result(1, cols, std::move(row));
    }
    default:
      return CellError::Value;
  }
}

FunctionResult regexreplace_body(ArgList args) {
  ArgResult<std::string> text_value = text_arg(args, 0);
  if (!text_value.ok()) return text_value.error();
  ArgResult<std::string> replacement = text_arg(args, 2);
  if (!replacement.ok()) return replacement.error();
  const std::vector<ReplacementPart> parts = parse_replacement(normalize_replacement(replacement.value()));
  ArgResult<std::int64_t> occurrence = integer_arg_or(args, 3, 0);
  if (!occurrence.ok()) return occurrence.error();
  ArgResult<std::string> pattern = text_arg(args, 1);
  if (!pattern.ok()) return pattern.error();
  ArgResult<bool> ignore_case = case_sensitivity_arg(args, 4);
  if (!ignore_case.ok()) return ignore_case.error();
  ArgResult<std::unique_ptr<RE2>> compiled = compile_text_regex(pattern.value(), ignore_case.value());
  if (!compiled.ok()) return compiled.error();
  const RE2& re = *compiled.value();
  const std::string_view text = text_value.value();
  const int groups = re.NumberOfCapturingGroups() + 1;
  const std::map<std::string, int>& names = re.NamedCapturingGroups();

  std::string out;
  const std::int64_t k = occurrence.value();
  if (k == 0) {
    MatchWalker walker(re, text, groups);
    std::size_t done = 0;
    while (walker.next()) {
      // Copies the stretch between the previous match and this one. Replacing "-" by "+" in
      // "a-b-c" copies "a" and "b" here and "c" after the loop.
      out.append(text.substr(done, walker.start_of(0) - done));
      if (!expand_replacement(parts, walker, names, out, kAssemblyGuardBytes)) return CellError::Value;
      done = walker.end_of(0);
    }
    out.append(text.substr(done));
    return checked_text_result(std::move(out));
  }

  // The wanted match counted from the left (1-based); counting from the end
  // first takes a count of all matches.
  std::uint64_t wanted = 0;
  if (k > 0) {
    wanted = static_cast<std::uint64_t>(k);
  } else {
    MatchWalker counter(re, text, 1);
    std::uint64_t total = 0;
    while (counter.next()) ++total;
    const auto from_end = static_cast<std::uint64_t>(-k);
    // Counting back past the first match leaves the text unchanged, and this test also keeps the
    // subtraction below from wrapping.
    if (from_end > total) return Value::text(text);
    // With 5 matches and an occurrence of -2, wanted is 5 - 2 + 1 = 4.
    wanted = total - from_end + 1;
  }
  MatchWalker walker(re, text, groups);
  // Leaves the walker standing on the wanted match, whose groups and offsets the lines below use.
  // With too few matches the text is returned as it was.
  for (std::uint64_t seen = 0; seen < wanted;) {
    if (!walker.next()) return Value::text(text);
    ++seen;
  }
  out.append(text.substr(0, walker.start_of(0)));
  if (!expand_replacement(parts, walker, names, out, kAssemblyGuardBytes)) return CellError::Value;
  out.append(text.substr(walker.end_of(0)));
  return checked_text_result(std::move(out));
}

}  // namespace

Value regextest_fn(ArgList args, EvalContext& c) { return adapt_text<regextest_body>(args, c); }
Value regexextract_fn(ArgList args, EvalContext& c) { return adapt_text<regexextract_body>(args, c); }
Value regexreplace_fn(ArgList args, EvalContext& c) { return adapt_text<regexreplace_body>(args, c); }

}  // namespace tabloom::functions
