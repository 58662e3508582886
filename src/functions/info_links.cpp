// The link, real-time and cube rows: HYPERLINK, ENCODEURL, and the RTD,
// WEBSERVICE and CUBE rows that answer direct registry calls (formulas reach
// the evaluator's external-provider answers for WEBSERVICE and the CUBE
// functions instead). Nothing here contacts a network.
#include "functions/internal/info_parts.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

Value hyperlink_row(ArgList args, EvalContext&) {
  if (const FunctionArg* friendly = provided_arg(args, 1)) return empty_as_zero(friendly->value.to_scalar());
  ArgResult<std::string> link = text_arg(args, 0);
  if (!link.ok()) return Value::error(link.error());
  return Value::text_from_string(std::move(link.value()));
}

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

Value encodeurl_row(ArgList args, EvalContext&) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return Value::error(text.error());
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.value().size());
  for (char ch : text.value()) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return finish_function_result(text_result(std::move(out)));
}

Value not_available_row(ArgList, EvalContext&) { return Value::error(CellError::NA); }
Value webservice_row(ArgList, EvalContext&) { return Value::error(CellError::Value); }

constexpr NamedImpl kInfoLinksImpls[] = {
    {"HYPERLINK", hyperlink_row},
    {"RTD", not_available_row},
    {"ENCODEURL", encodeurl_row},
    {"WEBSERVICE", webservice_row},
    {"CUBEKPIMEMBER", not_available_row},
    {"CUBEMEMBER", not_available_row},
    {"CUBEMEMBERPROPERTY", not_available_row},
    {"CUBERANKEDMEMBER", not_available_row},
    {"CUBESET", not_available_row},
    {"CUBESETCOUNT", not_available_row},
    {"CUBEVALUE", not_available_row},
};

}  // namespace

std::span<const NamedImpl> info_link_impls() { return kInfoLinksImpls; }

}  // namespace tabloom::functions
