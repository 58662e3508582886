// Fuzz target: FILTERXML on untrusted XML, with fixed XPath expressions and
// with a fuzzed one. Every result is #VALUE! or the typed texts of at most
// the node budget of nodes: a scalar or one column, numbers finite, texts
// UTF-8 without surrounding white space.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "core/value.h"
#include "functions/args.h"
#include "functions/web_query.h"
#include "fuzz_check.h"
#include "fuzz_util.h"

namespace tabloom::fuzz {
namespace {

using core::Value;

constexpr std::size_t kMaxNodes = 256;

Value run(std::string_view xml, std::string_view xpath, bool date_1904) {
  const std::vector<functions::FunctionArg> args{functions::FunctionArg::from_value(Value::text(xml)),
                                                 functions::FunctionArg::from_value(Value::text(xpath))};
  functions::BasicEvalContext context(45500.0, date_1904);
  return functions::filterxml_function(args, context);
}

void check_element(const Value& v, const std::string& where) {
  if (v.is_error()) {
    FUZZ_CHECK(v.error_value() == core::CellError::Value, where);
  } else if (v.is_text()) {
    FUZZ_CHECK(core::trim_white_space(v.text_value()).size() == v.text_value().size(), where);
  } else {
    FUZZ_CHECK(v.is_number() || v.is_bool(), where);
  }
}

void check_result(std::string_view xml, std::string_view xpath, bool date_1904) {
  const Value result = run(xml, xpath, date_1904);
  const std::string where =
      "xml " + quote_bytes(xml) + " xpath " + quote_bytes(xpath) + " gave " + show(result);
  const std::string problem = cell_value_problem(result);
  FUZZ_CHECK(problem.empty(), where << ": " << problem);
  if (result.is_array()) {
    const core::Array& a = result.array_value();
    FUZZ_CHECK(a.cols() == 1 && a.rows() >= 2 && a.rows() <= kMaxNodes, where);
    for (const Value& v : a.values()) check_element(v, where);
  } else {
    check_element(result, where);
  }
  FUZZ_CHECK(run(xml, xpath, date_1904) == result, "two runs differ: " << where);
}

constexpr std::string_view kFixedPaths[] = {"//*", "/*", "//@*", "//*[1]/text()", "//*[last()]"};

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  // The first byte is the length of the XPath that follows (0: the fixed
  // expressions only) and its top bit the date system; the rest is the XML.
  const bool date_1904 = (data[0] & 0x80) != 0;
  const std::size_t path_len = std::min<std::size_t>(data[0] & 0x7F, size - 1);
  const std::string_view xpath = fuzz::as_text(data + 1, path_len);
  const std::string_view xml = fuzz::as_text(data + 1 + path_len, size - 1 - path_len);
  if (!fuzz::valid_utf8(xml) || !fuzz::valid_utf8(xpath)) return 0;  // cell texts are UTF-8

  if (!xpath.empty()) fuzz::check_result(xml, xpath, date_1904);
  for (std::string_view fixed : fuzz::kFixedPaths) fuzz::check_result(xml, fixed, date_1904);
  return 0;
}
