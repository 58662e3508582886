// Building a compiled section from its tokens: the section kind, the minute
// rule and fractional seconds of date/time sections, and the placement rules
// of numeric sections (thousands and scaling commas, exponent, fraction bar).
#include <algorithm>
#include <cstddef>

#include "numfmt/internal/format_code_internal.h"

namespace tabloom::numfmt::detail {

namespace {

bool is_kind(const FormatToken& t, TokenKind kind) { return t.kind == kind; }

// Converts a token to its shown text and merges it into a trailing literal through push_literal,
// so a run of demoted tokens ends up as one Literal.
void push_as_literal(std::vector<FormatToken>& out, const FormatToken& t) {
  std::string text;
  t.append_literal_text(text);
  push_literal(out, text);
}

// Adjacent literals merged, empty ones dropped.
std::vector<FormatToken> merge_literals(std::vector<FormatToken> in) {
  std::vector<FormatToken> out;
  out.reserve(in.size());
  for (FormatToken& t : in) {
    if (t.kind == TokenKind::Literal) {
      // The builders push some Literal tokens straight into their output, so neighbours can still
      // be separate here. Later code can rely on a built section never holding two adjacent
      // literals or an empty one.
      push_literal(out, t.text);
    } else {
      out.push_back(std::move(t));
    }
  }
  return out;
}

// Date/time sections keep only date parts and fills. Placeholders, commas, percent signs and the
// rest turn into literal text, except that a point followed by zeros becomes one SubSecond part.
std::vector<FormatToken> build_date_time(std::vector<FormatToken> in) {
  const std::size_t n = in.size();
  // Minute rule, decided on the tokenized list as a whole.
  std::vector<bool> to_minute(n, false);
  // Kind of the nearest earlier date part; literals in between are skipped. In "h:mm" the
  // two-letter Month after Hour becomes Minute, while "h:mmm" stays a month because its count is
  // 3. An AM/PM part also counts as a date part, so a Month after one is not seen as following the
  // hour.
  std::optional<DatePartKind> before;
  for (std::size_t i = 0; i < n; ++i) {
    if (in[i].kind != TokenKind::DatePart) continue;
    if (in[i].date.kind == DatePartKind::Month && in[i].date.count <= 2 && before &&
        (*before == DatePartKind::Hour || *before == DatePartKind::ElapsedHours)) {
      to_minute[i] = true;
    }
    before = in[i].date.kind;
  }
  // The same test from the right: in "mm:ss" nothing precedes the Month, but the next date part is
  // Second, so it becomes Minute. Either pass alone is enough to set the mark.
  std::optional<DatePartKind> after;
  for (std::size_t i = n; i-- > 0;) {
    if (in[i].kind != TokenKind::DatePart) continue;
    if (in[i].date.kind == DatePartKind::Month && in[i].date.count <= 2 && after &&
        (*after == DatePartKind::Second || *after == DatePartKind::ElapsedSeconds)) {
      to_minute[i] = true;
    }
    after = in[i].date.kind;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (to_minute[i]) in[i].date.kind = DatePartKind::Minute;
  }

  std::vector<FormatToken> out;
  for (std::size_t i = 0; i < n; ++i) {
    const FormatToken& t = in[i];
    const auto is_zero = [&](std::size_t k) {
      return k < n && in[k].kind == TokenKind::Digit && in[k].ch == U'0';
    };
    if (t.kind == TokenKind::DecimalPoint && is_zero(i + 1)) {
      std::size_t j = i + 1;
      while (is_zero(j)) ++j;
      // For ".000", j ends four places after the point, giving a count of 3. The count has to fit
      // a uint8_t, so longer runs are capped at 255 while all their zeros are still consumed.
      const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(j - i - 1, 255));
      out.push_back(FormatToken::date_part(DatePartKind::SubSecond, count));
      // The loop's own increment then resumes at the first token after the zeros.
      i = j - 1;
    } else if (t.kind == TokenKind::Fill || t.kind == TokenKind::DatePart) {
      out.push_back(t);
    } else {
      push_as_literal(out, t);
    }
  }
  return out;
}

// Keeps the tokens of kind `a` or `b`; every other token becomes its literal text.
std::vector<FormatToken> keep_only(const std::vector<FormatToken>& in, TokenKind a, TokenKind b) {
  std::vector<FormatToken> out;
  for (const FormatToken& t : in) {
    if (t.kind == a || t.kind == b) {
      out.push_back(t);
    } else {
      push_as_literal(out, t);
    }
  }
  return out;
}

// Resolves each token by what came before it (the seen_ flags) and by what follows it (facts
// gathered up front). Commas never survive as tokens: they become the thousands flag, a scaling
// count, literal text, or nothing. The other layout facts are written to `sec` along the way.
std::vector<FormatToken> build_numeric(const std::vector<FormatToken>& in, FormatSection& sec) {
  const std::size_t n = in.size();
  // Whether the nearest following token that is not a comma is a digit.
  std::vector<bool> digit_follows(n, false);
  bool next_is_digit = false;
  for (std::size_t i = n; i-- > 0;) {
    // Stored before the current token is taken into account, so the entry describes only what
    // follows. Commas are looked through: in "0,,0" both commas have a digit following, in "0,,"
    // neither has.
    digit_follows[i] = next_is_digit;
    if (in[i].kind != TokenKind::Comma) next_is_digit = in[i].kind == TokenKind::Digit;
  }
  const auto first_digit =
      std::find_if(in.begin(), in.end(), [](const FormatToken& t) { return is_kind(t, TokenKind::Digit); });
  const bool exponent_after_first_digit =
      first_digit != in.end() && std::any_of(first_digit, in.end(), [](const FormatToken& t) {
        return is_kind(t, TokenKind::Exponent);
      });
  std::optional<std::size_t> last_exponent;
  for (std::size_t i = 0; i < n; ++i) {
    if (in[i].kind == TokenKind::Exponent) last_exponent = i;
  }

  std::vector<FormatToken> out;
  out.reserve(n);
  bool seen_digit = false, seen_point = false, seen_exponent = false, seen_bar = false;
  bool previous_was_bar = false;
  for (std::size_t i = 0; i < n; ++i) {
    const FormatToken& t = in[i];
    bool kept_bar = false;
    switch (t.kind) {
      case TokenKind::Digit:
        seen_digit = true;
        out.push_back(t);
        break;
      case TokenKind::DecimalPoint:
        if (seen_point || seen_exponent) {
          push_literal(out, ".");
        } else {
          seen_point = true;
          out.push_back(t);
        }
        break;
      case TokenKind::Comma:
        // Order matters here. "#,##0" sets thousands and "0,," gives scale_commas 2, so "#,##0,"
        // does both. With an exponent anywhere after the first digit, remaining commas vanish, as
        // in "0,E+0". A comma before any digit, or between decimals as in "0.0,0", is shown as
        // text.
        if (seen_digit && digit_follows[i] && !seen_point && !seen_exponent) {
          sec.thousands = true;
        } else if (seen_digit && exponent_after_first_digit) {
          // dropped
        } else if (seen_digit && !digit_follows[i]) {
          ++sec.scale_commas;
        } else {
          push_literal(out, ",");
        }
        break;
      case TokenKind::Percent:
        ++sec.percent_count;
        out.push_back(t);
        break;
      case TokenKind::Exponent:
        // Only the first exponent with a digit before it counts; others are shown as typed.
        if (!seen_exponent && seen_digit) {
          seen_exponent = true;
          sec.has_exponent = true;
          out.push_back(t);
        } else {
          push_as_literal(out, t);
        }
        break;
      case TokenKind::Slash: {
        bool denominator_ok = i + 1 < n && in[i + 1].kind == TokenKind::Denominator;
        if (!denominator_ok) {
          // Literals between the bar and its denominator are allowed, but any other token before
          // the digit disqualifies the bar.
          std::size_t j = i + 1;
          while (j < n && in[j].kind == TokenKind::Literal) ++j;
          denominator_ok = j < n && in[j].kind == TokenKind::Digit;
        }
        // A later exponent rules out a fraction, and so does an earlier accepted one, so
        // has_exponent and is_fraction are never both set.
        const bool exponent_later = last_exponent && *last_exponent > i;
        if (!seen_bar && seen_digit && !seen_point && !seen_exponent && !exponent_later && denominator_ok) {
          seen_bar = true;
          sec.is_fraction = true;
          kept_bar = true;
          out.push_back(t);
        } else {
          push_literal(out, "/");
        }
        break;
      }
      case TokenKind::Denominator:
        // Fixed denominator digits have meaning only directly after an accepted bar; after a
        // rejected one they fall back to text.
        if (previous_was_bar) {
          out.push_back(t);
        } else {
          push_literal(out, t.text);
        }
        break;
      case TokenKind::Literal:
      case TokenKind::Fill:
      case TokenKind::TextPlaceholder:
        out.push_back(t);
        break;
      // build_format_section picks another kind when either of these is present, so a Numeric
      // section does not get here.
      case TokenKind::General:
      case TokenKind::DatePart:
        push_as_literal(out, t);
        break;
    }
    previous_was_bar = kept_bar;
  }
  // A point before the bar would have prevented the fraction, so any point still kept stands after
  // it and is plain text. The new literal may touch another one; merge_literals joins them later.
  if (sec.is_fraction) {
    for (FormatToken& t : out) {
      if (t.kind == TokenKind::DecimalPoint) t = FormatToken::literal(".");
    }
  }
  return out;
}

}  // namespace

FormatSection build_format_section(TokenizedSection ts) {
  FormatSection sec;
  const auto any = [&](TokenKind kind) {
    return std::any_of(ts.tokens.begin(), ts.tokens.end(),
                       [kind](const FormatToken& t) { return t.kind == kind; });
  };
  // These facts are read from the raw tokens and must be taken before the switch, which moves the
  // list away for date sections.
  const bool any_date = any(TokenKind::DatePart);
  const bool any_general = any(TokenKind::General);
  const bool any_text = any(TokenKind::TextPlaceholder);
  const bool any_digit = any(TokenKind::Digit);
  // Precedence when kinds are mixed: one date part outweighs everything, then General. "@" makes a
  // Text section only without digits, so "0 @" is Numeric with has_text_placeholder set.
  sec.kind = any_date                 ? SectionKind::DateTime
             : any_general            ? SectionKind::General
             : any_text && !any_digit ? SectionKind::Text
                                      : SectionKind::Numeric;
  sec.has_text_placeholder = any_text;
  sec.has_fill = any(TokenKind::Fill);
  sec.colour = ts.colour;
  sec.condition = ts.condition;
  sec.has_currency = ts.has_currency;
  sec.hijri = ts.hijri;
  // A calendar code makes the section unsupported unless it also has a date part, General or a
  // text placeholder.
  sec.unsupported = ts.unsupported_hint || (ts.has_calendar_code && !any_date && !any_general && !any_text);

  std::vector<FormatToken> tokens;
  switch (sec.kind) {
    case SectionKind::DateTime:
      tokens = build_date_time(std::move(ts.tokens));
      break;
    case SectionKind::General:
      tokens = keep_only(ts.tokens, TokenKind::Fill, TokenKind::General);
      break;
    case SectionKind::Text:
      tokens = keep_only(ts.tokens, TokenKind::Fill, TokenKind::TextPlaceholder);
      break;
    case SectionKind::Numeric:
      // Digits in date/time and General sections were only literal text, so the flag is set for
      // Numeric alone.
      sec.has_digit_placeholder = any_digit;
      tokens = build_numeric(ts.tokens, sec);
      break;
  }
  sec.tokens = merge_literals(std::move(tokens));
  return sec;
}

}  // namespace tabloom::numfmt::detail
