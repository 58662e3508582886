// Joining, slicing and substitution: CONCATENATE, CONCAT, TEXTJOIN, LEN,
// LEFT, RIGHT, MID, REPLACE, REPT and SUBSTITUTE. Joined texts stop at the
// 32,767-unit limit as they grow; REPT and SUBSTITUTE size their results
// before building them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "functions/internal/held_cells.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// The display text of one element; an error value (or an array whose first
// element is one) gives its error.
ArgResult<std::string> element_text(const Value& v) {
  if (v.is_error()) return v.error_value();
  return v.display_text();
}

// ---- joining ----

FunctionResult concatenate_body(ArgList args) {
  std::string out;
  std::size_t units = 0;
  bool cut = false;
  for (const FunctionArg& arg : args) {
    ArgResult<std::string> text = element_text(arg.value);
    if (!text.ok()) return text.error();
    // Once cut is set nothing more is appended, but the loop goes on reading texts, because an
    // error in a later argument takes precedence over the #CALC! for length.
    if (!cut && !append_within_limit(out, units, text.value())) cut = true;
  }
  if (cut) return CellError::Calc;
  return Value::text_from_string(std::move(out));
}

FunctionResult concat_body(ArgList args) {
  std::string out;
  std::size_t units = 0;
  bool cut = false;
  for (const FunctionArg& arg : args) {
    const ArrayArg array = value_as_array(arg);
    for (const Value& element : array->values()) {
      if (cut) {
        // Past the limit only an error can still change the result.
        if (element.is_error()) return element.error_value();
        // An array element can carry an error in its first element that is_error() on the outer
        // value need not show, so it is still converted; other elements are skipped without
        // building a text.
        if (element.is_array()) {
          ArgResult<std::string> text = element_text(element);
          if (!text.ok()) return text.error();
        }
        continue;
      }
      ArgResult<std::string> text = element_text(element);
      if (!text.ok()) return text.error();
      if (!append_within_limit(out, units, text.value())) cut = true;
    }
  }
  if (cut) return CellError::Calc;
  return Value::text_from_string(std::move(out));
}

// TEXTJOIN's delimiters, used in turn: the display texts of an array's
// cells; of a lazy array, the held cells' texts by position and one text
// for the rest.
class JoinDelimiters {
 public:
  // Works in two passes: the first only looks for errors and stops at the first one, the second
  // stores the texts. That is why the second pass takes value() of the held texts without a check.
  static ArgResult<JoinDelimiters> read(const core::Array& array) {
    JoinDelimiters d;
    d.count_ = array.cell_count();
    d.lazy_ = array.is_lazy();
    std::optional<CellError> failed;
    for_each_cell(array, [&](const Value& v, std::uint64_t) {
      ArgResult<std::string> text = element_text(v);
      if (!text.ok()) failed = text.error();
      return !failed;
    });
    if (failed) return *failed;
    if (d.lazy_) d.fill_ = element_text(array.fill()).value();
    array.for_each_held([&](std::uint64_t at, const Value& v) {
      d.texts_.push_back(element_text(v).value());
      // positions_ runs parallel to texts_ and must stay ascending, since at() searches it by
      // bisection. An array that is not lazy needs no positions: its texts are indexed by cell
      // directly.
      if (d.lazy_) d.positions_.push_back(at);
      if (!d.texts_.back().empty()) d.with_text_.push_back(at);
    });
    return d;
  }

  // Needs k below count(). With held positions 1 and 3 of a lazy array, at(3) finds index 1 and
  // gives texts_[1], while at(2) lands on position 3, which differs, and gives fill_.
  const std::string& at(std::uint64_t k) const {
    if (!lazy_) return texts_[static_cast<std::size_t>(k)];
    const auto it = std::lower_bound(positions_.begin(), positions_.end(), k);
    if (it == positions_.end() || *it != k) return fill_;
    return texts_[static_cast<std::size_t>(it - positions_.begin())];
  }
  std::uint64_t count() const { return count_; }
  // fill_ stays empty for an array that is not lazy, so the one test serves both kinds.
  bool all_empty() const { return with_text_.empty() && fill_.empty(); }

  // How many delimiters after the k-th come before one with text, counting
  // round the list; the list holds one (not all_empty).
  std::uint64_t steps_to_text(std::uint64_t k) const {
    // With an empty fill only the positions in with_text_ can stop the search, so it can jump. For
    // 5 delimiters with text only at position 1, k = 3 gives 5 - 3 + 1 = 3 steps: 4, 0, 1. The
    // result is 0 when k itself has text.
    if (fill_.empty()) {
      const auto it = std::lower_bound(with_text_.begin(), with_text_.end(), k);
      return it != with_text_.end() ? *it - k : count_ - k + with_text_.front();
    }
    // Here the fill has text, so each step passes a held cell whose text is empty; the implicit
    // cells are never walked.
    std::uint64_t steps = 0;
    while (at(k).empty()) {
      k = k + 1 == count_ ? 0 : k + 1;
      ++steps;
    }
    return steps;
  }

 private:
  std::uint64_t count_ = 0;
  bool lazy_ = false;
  std::vector<std::uint64_t> positions_;  // of a lazy array
  std::vector<std::string> texts_;
  std::vector<std::uint64_t> with_text_;  // held positions whose text is not empty
  std::string fill_;
};

FunctionResult textjoin_body(ArgList args) {
  ArgResult<JoinDelimiters> read = JoinDelimiters::read(*value_as_array(args[0]));
  if (!read.ok()) return read.error();
  const JoinDelimiters& delimiters = read.value();
  ArgResult<bool> ignore_empty = bool_arg(args, 1);
  if (!ignore_empty.ok()) return ignore_empty.error();

  // Every item is checked for errors before anything is joined.
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::optional<CellError> failed;
    for_each_cell(*value_as_array(args[i]), [&](const Value& element, std::uint64_t) {
      if (element.is_error()) failed = element.error_value();
      // Returning false ends the walk at the first error. As this runs before the joining, the
      // loop below can stop at the length limit, where CONCAT has to keep looking for errors.
      return !failed;
    });
    if (failed) return *failed;
  }

  std::string out;
  std::size_t units = 0;
  // Counts the items joined so far, empty ones included, and so also picks the next delimiter:
  // with "," and ";" the items a, b, c, d use indexes 0, 1, 0 and give "a,b;c,d".
  std::uint64_t joined = 0;
  bool cut = false;
  const auto delimit = [&]() {
    if (joined == 0) return true;
    cut = !append_within_limit(out, units, delimiters.at((joined - 1) % delimiters.count()));
    return !cut;
  };
  // Joins `count` copies of an item; an empty one adds only the delimiters
  // with text, found without walking the others.
  const auto join = [&](const Value& element, std::uint64_t count) {
    const std::string text = element_text(element).value();
    // Ignored items leave joined alone, so they neither add a delimiter nor advance the turn of
    // the delimiters.
    if (ignore_empty.value() && text.empty()) return true;
    // Walking a long run copy by copy is affordable when the text is not empty: each copy adds to
    // the length, so the limit ends the loop early.
    if (!text.empty() || count == 1) {
      for (std::uint64_t k = 0; k < count; ++k) {
        if (!delimit() || !append_within_limit(out, units, text)) {
          cut = true;
          return false;
        }
        ++joined;
      }
      return true;
    }
    // Nothing would be appended, so only the count moves on. This also keeps steps_to_text from
    // being called on a list without any text.
    if (delimiters.all_empty()) {
      joined += count;
      return true;
    }
    std::uint64_t left = count;
    // The first item of the whole result has no delimiter before it, so it is counted apart.
    if (joined == 0) {
      joined = 1;
      --left;
    }
    // Jumps from one delimiter with text to the next. With delimiters "", "", "-", joined = 1 and
    // left = 7, two steps are skipped and "-" is added (joined 4, left 4), then the same again
    // (joined 7, left 1), and the last item ends the run at joined = 8.
    while (left > 0) {
      const std::uint64_t steps = delimiters.steps_to_text((joined - 1) % delimiters.count());
      // The next delimiter with text belongs to an item after this run, so the rest of the run
      // adds no characters.
      if (steps >= left) {
        joined += left;
        break;
      }
      joined += steps;
      left -= steps;
      if (!delimit()) return false;
      ++joined;
      --left;
    }
    return true;
  };
  for (std::size_t i = 2; i < args.size() && !cut; ++i) {
    for_each_cell(*value_as_array(args[i]), join);
  }
  if (cut) return CellError::Calc;
  return Value::text_from_string(std::move(out));
}

// ---- slicing ----

FunctionResult len_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  return Value::number(static_cast<double>(char_length(text.value())));
}

FunctionResult left_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<std::size_t> n = char_count_arg(args, 1, 1.0);
  if (!n.ok()) return n.error();
  std::string& s = text.value();
  // char_offset turns the character count into a byte offset, so the cut never splits a UTF-8
  // sequence. The offset must not pass the end of s, because resize would then pad it with zero
  // bytes.
  s.resize(char_offset(s, n.value()));
  return Value::text_from_string(std::move(s));
}

FunctionResult right_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<std::size_t> n = char_count_arg(args, 1, 1.0);
  if (!n.ok()) return n.error();
  const std::string_view s = text.value();
  const std::size_t length = char_length(s);
  // Clamped because length - keep is unsigned and would wrap. For 5 characters, a count of 2 skips
  // 3, and a count of 9 keeps all 5.
  const std::size_t keep = std::min(n.value(), length);
  return Value::text(s.substr(char_offset(s, length - keep)));
}

// A 1-based start position: NaN or below 1 #VALUE!; capped, then truncated.
ArgResult<std::size_t> start_arg(ArgList args, std::size_t i) {
  ArgResult<double> x = number_arg(args, i);
  if (!x.ok()) return x.error();
  // NaN compares false with 1.0 and needs its own test. The range is tested before truncation, so
  // 0.5 is refused while 1.9 becomes 1.
  if (std::isnan(x.value()) || x.value() < 1.0) return CellError::Value;
  // The cap comes before the cast, since converting a double too large for size_t is undefined.
  return static_cast<std::size_t>(std::trunc(std::min(x.value(), kMaxCharCount)));
}

FunctionResult mid_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<std::size_t> start = start_arg(args, 1);
  if (!start.ok()) return start.error();
  ArgResult<std::size_t> count = char_count_arg(args, 2, 0.0);
  if (!count.ok()) return count.error();
  const std::string_view s = text.value();
  // start is at least 1, so the subtraction cannot wrap. The count is then measured within rest:
  // "abcdef" from 3 for 2 leaves "cdef" and gives "cd".
  const std::string_view rest = s.substr(char_offset(s, start.value() - 1));
  return Value::text(rest.substr(0, char_offset(rest, count.value())));
}

FunctionResult replace_body(ArgList args) {
  ArgResult<std::string> old_text = text_arg(args, 0);
  if (!old_text.ok()) return old_text.error();
  ArgResult<std::size_t> start = start_arg(args, 1);
  if (!start.ok()) return start.error();
  ArgResult<std::size_t> count = char_count_arg(args, 2, 0.0);
  if (!count.ok()) return count.error();
  ArgResult<std::string> new_text = text_arg(args, 3);
  if (!new_text.ok()) return new_text.error();

  const std::string_view s = old_text.value();
  const std::size_t first = char_offset(s, start.value() - 1);
  // Measured from first, so a count of 0 makes last equal first and the new text is purely
  // inserted. "abcdef" with start 2, count 3 and "X" gives first 1, last 4 and "aXef".
  const std::size_t last = first + char_offset(s.substr(first), count.value());
  std::string out;
  out.reserve(s.size() + new_text.value().size());
  out.append(s.substr(0, first));
  out.append(new_text.value());
  out.append(s.substr(last));
  return checked_text_result(std::move(out));
}

FunctionResult rept_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<double> n = number_arg(args, 1);
  if (!n.ok()) return n.error();
  if (std::isnan(n.value()) || n.value() < 0.0) return CellError::Value;
  const double times = std::trunc(n.value());
  const std::size_t units = utf16_units(text.value());
  // Besides giving the empty result, this keeps units from being 0 in the division below.
  if (units == 0 || times == 0.0) return Value::text("");
  // The whole-number division gives the most copies that fit: 3,276 for a text of 10 units.
  // Comparing as doubles, before the cast, also turns away counts too large for size_t.
  if (times > static_cast<double>(core::kMaxTextUtf16 / units)) return CellError::Value;
  const auto count = static_cast<std::size_t>(times);
  std::string out;
  out.reserve(text.value().size() * count);
  for (std::size_t i = 0; i < count; ++i) out.append(text.value());
  return Value::text_from_string(std::move(out));
}

// ---- substitution ----

FunctionResult substitute_body(ArgList args) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<std::string> old_text = text_arg(args, 1);
  if (!old_text.ok()) return old_text.error();
  ArgResult<std::string> new_text = text_arg(args, 2);
  if (!new_text.ok()) return new_text.error();
  const std::string_view s = text.value();
  const std::string_view from = old_text.value();
  const std::string_view to = new_text.value();
  // An empty search text would match at the same offset again and again, so the loops below would
  // not end. An instance argument is not read in this case.
  if (from.empty()) return Value::text(s);

  // Valid UTF-8 matches only at character boundaries, so a byte search finds
  // exactly the character-wise occurrences.
  if (provided_arg(args, 3) != nullptr) {
    ArgResult<double> k = number_arg(args, 3);
    if (!k.ok()) return k.error();
    if (std::isnan(k.value()) || k.value() < 1.0) return CellError::Value;
    const double wanted = std::trunc(k.value());
    double seen = 0;
    // Each search resumes after the whole previous match, so matches do not overlap: "aaa" holds
    // "aa" once. If the wanted instance is never reached, the text comes back unchanged.
    for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, at + from.size())) {
      if (++seen == wanted) {
        std::string out;
        out.reserve(s.size() - from.size() + to.size());
        out.append(s.substr(0, at));
        out.append(to);
        out.append(s.substr(at + from.size()));
        return checked_text_result(std::move(out));
      }
    }
    return Value::text(s);
  }

  // Only a longer replacement can make the result outgrow the source, so only then is a counting
  // pass made before building. For 1,000 bytes with 100 matches growing from 1 to 5 bytes, the
  // size is 1,000 + 100 * 4 = 1,400.
  if (to.size() > from.size()) {
    std::size_t occurrences = 0;
    for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, at + from.size())) {
      ++occurrences;
    }
    // occurrences <= s.size(), so the product cannot overflow for any text that fits in memory.
    if (s.size() + occurrences * (to.size() - from.size()) > kAssemblyGuardBytes) return CellError::Value;
  }
  std::string out;
  // The end of the last match copied over; the text between it and the next match is kept as it
  // is, and the tail after the loop starts here.
  std::size_t done = 0;
  for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, at + from.size())) {
    out.append(s.substr(done, at - done));
    out.append(to);
    done = at + from.size();
  }
  out.append(s.substr(done));
  return checked_text_result(std::move(out));
}

}  // namespace

// These wrappers are the entry points named in the table of text_impls.cpp; adapt_text takes the
// body as a template argument and gives its FunctionResult back as a Value.
Value concatenate_fn(ArgList args, EvalContext& c) { return adapt_text<concatenate_body>(args, c); }
Value concat_fn(ArgList args, EvalContext& c) { return adapt_text<concat_body>(args, c); }
Value textjoin_fn(ArgList args, EvalContext& c) { return adapt_text<textjoin_body>(args, c); }
Value len_fn(ArgList args, EvalContext& c) { return adapt_text<len_body>(args, c); }
Value left_fn(ArgList args, EvalContext& c) { return adapt_text<left_body>(args, c); }
Value right_fn(ArgList args, EvalContext& c) { return adapt_text<right_body>(args, c); }
Value mid_fn(ArgList args, EvalContext& c) { return adapt_text<mid_body>(args, c); }
Value replace_fn(ArgList args, EvalContext& c) { return adapt_text<replace_body>(args, c); }
Value rept_fn(ArgList args, EvalContext& c) { return adapt_text<rept_body>(args, c); }
Value substitute_fn(ArgList args, EvalContext& c) { return adapt_text<substitute_body>(args, c); }

}  // namespace tabloom::functions
