// The table of built-in number formats and its two lookups.
#include "io/xlsx/internal/num_formats.h"

#include <utility>

namespace tabloom::io::xlsx {
namespace {

constexpr std::pair<std::uint32_t, std::string_view> kBuiltinNumFmts[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, R"("$"#,##0_);\("$"#,##0\))"},
    {6, R"("$"#,##0_);[Red]\("$"#,##0\))"},
    {7, R"("$"#,##0.00_);\("$"#,##0.00\))"},
    {8, R"("$"#,##0.00_);[Red]\("$"#,##0.00\))"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, R"(# ??/??)"},
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))"},
    {42, R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))"},
    {43, R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))"},
    {44, R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

bool is_dollar_format(std::uint32_t id) { return id >= 5 && id <= 8; }

}  // namespace

std::optional<std::string_view> builtin_num_fmt_code(std::uint32_t id) {
  for (const auto& [entry_id, code] : kBuiltinNumFmts) {
    if (entry_id == id) return code;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> builtin_num_fmt_id(std::string_view code) {
  for (const auto& [entry_id, entry_code] : kBuiltinNumFmts) {
    if (entry_code == code && !is_dollar_format(entry_id)) return entry_id;
  }
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx
