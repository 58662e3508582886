// Fuzz target: REGEXTEST, REGEXEXTRACT and REGEXREPLACE with fuzzed
// patterns, texts and replacement templates. The three must agree: a
// pattern refused by one is refused by all; a text the test finds no match
// in extracts #N/A and is left unchanged by a replacement; replacing each
// match by itself ("$0") gives the text back; a match ignoring case exists
// wherever a case-sensitive one does; every text returned is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "functions/args.h"
#include "functions/text_common.h"
#include "fuzz_check.h"
#include "fuzz_util.h"

namespace tabloom::fuzz {
namespace {

using core::CellError;
using core::Value;
using functions::FunctionArg;

std::vector<FunctionArg> texts(std::initializer_list<std::string_view> items) {
  std::vector<FunctionArg> args;
  for (std::string_view s : items) args.push_back(FunctionArg::from_value(Value::text(s)));
  return args;
}

Value regex_test(std::string_view text, std::string_view pattern, int case_mode) {
  std::vector<FunctionArg> args = texts({text, pattern});
  args.push_back(FunctionArg::from_number(case_mode));
  functions::BasicEvalContext context;
  return functions::regextest_fn(args, context);
}

Value regex_extract(std::string_view text, std::string_view pattern, int mode, int case_mode) {
  std::vector<FunctionArg> args = texts({text, pattern});
  args.push_back(FunctionArg::from_number(mode));
  args.push_back(FunctionArg::from_number(case_mode));
  functions::BasicEvalContext context;
  return functions::regexextract_fn(args, context);
}

Value regex_replace(std::string_view text, std::string_view pattern, std::string_view replacement,
                    int occurrence, int case_mode) {
  std::vector<FunctionArg> args = texts({text, pattern, replacement});
  args.push_back(FunctionArg::from_number(occurrence));
  args.push_back(FunctionArg::from_number(case_mode));
  functions::BasicEvalContext context;
  return functions::regexreplace_fn(args, context);
}

void check(std::string_view text, std::string_view pattern, std::string_view replacement, int occurrence,
           int case_mode) {
  const std::string where = "text " + quote_bytes(text) + " pattern " + quote_bytes(pattern) +
                            " replacement " + quote_bytes(replacement) + " occurrence " +
                            std::to_string(occurrence) + " case " + std::to_string(case_mode);
  const Value found = regex_test(text, pattern, case_mode);
  FUZZ_CHECK(found.is_bool() || found == Value::error(CellError::Value),
             where << ": test gave " << show(found));

  const Value first = regex_extract(text, pattern, 0, case_mode);
  const Value all = regex_extract(text, pattern, 1, case_mode);
  const Value groups = regex_extract(text, pattern, 2, case_mode);
  const Value replaced = regex_replace(text, pattern, replacement, occurrence, case_mode);
  const Value same = regex_replace(text, pattern, "$0", occurrence, case_mode);
  for (const Value* v : {&first, &all, &groups, &replaced, &same}) {
    const std::string problem = cell_value_problem(*v);
    FUZZ_CHECK(problem.empty(), where << ": gave " << show(*v) << ": " << problem);
  }

  if (found.is_error()) {
    for (const Value* v : {&first, &all, &groups, &replaced, &same}) {
      FUZZ_CHECK(v->is_error(), where << ": a refused pattern gave " << show(*v));
    }
    return;
  }
  const Value not_found = Value::error(CellError::NA);
  FUZZ_CHECK((first == not_found) == !found.bool_value(),
             where << ": test " << show(found) << ", extract " << show(first));
  FUZZ_CHECK((all == not_found) == !found.bool_value(), where << ": extract all " << show(all));
  if (found.bool_value()) {
    FUZZ_CHECK(first.is_text(), where << ": extract " << show(first));
    FUZZ_CHECK(all.is_text() || all.is_array(), where << ": extract all " << show(all));
    if (all.is_array())
      FUZZ_CHECK(all.array_value().rows() <= text.size() + 1, where << ": too many matches");
  } else {
    FUZZ_CHECK(replaced == Value::text(text),
               where << ": nothing matched but the text became " << show(replaced));
  }
  FUZZ_CHECK(same == Value::text(text), where << ": \"$0\" changed the text to " << show(same));

  if (case_mode == 0 && found.bool_value()) {
    const Value loose = regex_test(text, pattern, 1);
    FUZZ_CHECK(loose == Value::boolean(true),
               where << ": found with case but not ignoring it: " << show(loose));
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  // The first byte picks the case mode and the occurrence; the rest is the
  // text, the pattern and the replacement, separated by 0x1F.
  static constexpr int kOccurrences[] = {0, 1, 2, -1, -2, 0, 3, -3};
  const int case_mode = data[0] & 1;
  const int occurrence = kOccurrences[(data[0] >> 1) & 7];
  const std::string_view rest = fuzz::as_text(data + 1, size - 1);
  if (!fuzz::valid_utf8(rest)) return 0;  // cell texts are UTF-8
  const std::vector<std::string_view> parts = fuzz::split_parts(rest, '\x1f', 3);
  const std::string_view text = parts[0];
  const std::string_view pattern = parts.size() > 1 ? parts[1] : std::string_view();
  const std::string_view replacement = parts.size() > 2 ? parts[2] : std::string_view();
  fuzz::check(text, pattern, replacement, occurrence, case_mode);
  return 0;
}
