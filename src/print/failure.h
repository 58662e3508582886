// The error of the printing layer: a fixed display text per variant that
// never shows what the variant holds, and the chain of causes below it,
// which messages join with ": ".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tabloom::print {

struct PrintFailure {
  std::string variant;              // the variant's name, e.g. "MergeFailed"
  std::string display;              // its fixed English text
  std::vector<std::string> causes;  // the display texts of its causes, outermost first
  std::string detail;               // what the variant holds that is not shown (a driver's message)

  static PrintFailure make(std::string variant, std::string display, std::vector<std::string> causes = {},
                           std::string detail = {}) {
    return {std::move(variant), std::move(display), std::move(causes), std::move(detail)};
  }
  // This failure as the cause of an outer one.
  PrintFailure wrapped(std::string variant, std::string display) const {
    std::vector<std::string> chain{this->display};
    chain.insert(chain.end(), causes.begin(), causes.end());
    return {std::move(variant), std::move(display), std::move(chain), {}};
  }
  std::string joined() const {
    std::string out = display;
    for (const std::string& c : causes) out += ": " + c;
    return out;
  }
};

}  // namespace tabloom::print
