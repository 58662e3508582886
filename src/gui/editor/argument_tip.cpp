// The bold argument of the formula pop-up's signature.
#include "gui/editor/internal/argument_tip.h"

#include <vector>

namespace tabloom::gui {

namespace {

// Finds the part of a function signature to show bold for a given argument index, by splitting the
// text between the first "(" and the last ")" at its top-level separators and returning start and
// end offsets into the signature.
bool is_space(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> argument_tip_span(std::string_view signature, std::size_t index) {
  const std::size_t open = signature.find('(');
  const std::size_t close = signature.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) return std::nullopt;
  // The arguments, trimmed of spaces.
  std::vector<std::pair<std::size_t, std::size_t>> args;
  int depth = 0;
  std::size_t start = open + 1;
  // The loop runs onto the closing bracket itself so that the last argument is stored too.
  // Separators inside inner brackets are skipped, so "[a, b]" stays one argument.
  for (std::size_t i = open + 1; i <= close; ++i) {
    const char c = signature[i];
    if (c == '[' || c == '(' || c == '{') ++depth;
    if ((c == ']' || c == ')' || c == '}') && i != close) --depth;
    if ((depth == 0 && (c == ',' || c == ';')) || i == close) {
      std::size_t a = start, b = i;
      while (a < b && is_space(signature[a])) ++a;
      while (b > a && is_space(signature[b - 1])) --b;
      if (b > a) args.emplace_back(a, b);
      start = i + 1;
    }
  }
  if (args.empty()) return std::nullopt;
  auto text = [&](const std::pair<std::size_t, std::size_t>& a) { return signature.substr(a.first, a.second - a.first); };
  const bool repeats = text(args.back()) == "..." || text(args.back()) == "\u2026";
  if (repeats) {
    // Past the repeated argument the one before "..." stays bold.
    if (args.size() < 2) return std::nullopt;
    // For "SUM(number1, [number2], ...)" there are three entries: index 0 gives "number1", and
    // index 1, 2 or higher gives "[number2]".
    if (index + 1 >= args.size()) return args[args.size() - 2];
    return args[index];
  }
  if (index >= args.size()) return std::nullopt;
  return args[index];
}

}  // namespace tabloom::gui
