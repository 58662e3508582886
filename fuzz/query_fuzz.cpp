// Fuzz target: QUERY texts over a small fixed table. Every query gives an
// error or a well-formed array of scalars (finite numbers, UTF-8 texts) no
// wider than the output budget and no taller than the data and one label
// row, and the same query gives the same result twice.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "functions/args.h"
#include "functions/web_query.h"
#include "fuzz_check.h"
#include "fuzz_util.h"

namespace tabloom::fuzz {
namespace {

using core::Value;

// A calculation context whose data range starts at a chosen column.
class QueryContext final : public functions::EvalContext {
 public:
  QueryContext(std::uint32_t hint, bool date_1904) : hint_(hint), date_1904_(date_1904) {}
  std::uint32_t hint_column() const override { return hint_; }
  bool date_1904() const override { return date_1904_; }
  double now_serial() override { return 45500.25; }
  double next_random() override { return 0.5; }
  std::optional<bool> evaluate_formula_criterion(std::uint64_t, std::uint64_t, const core::Array&,
                                                 std::uint64_t) override {
    return std::nullopt;
  }
  bool has_lambda() const override { return false; }
  std::optional<Value> call_lambda(const Value&) override { return std::nullopt; }

 private:
  std::uint32_t hint_;
  bool date_1904_;
};

constexpr std::size_t kRows = 7;
constexpr std::size_t kCols = 5;

// Region, Rep, Units, Amount, Date, with a blank, a boolean, an error and a
// numeric text mixed in.
Value table() {
  const auto t = [](std::string_view s) { return Value::text(s); };
  const auto n = [](double x) { return Value::number(x); };
  std::vector<Value> cells = {
      t("Region"),
      t("Rep"),
      t("Units"),
      n(2024),
      t("Date"),
      t("East"),
      t("Ann"),
      n(3),
      n(30.5),
      n(45322),
      t("West"),
      t("Bob"),
      n(5),
      n(-50),
      n(45323.75),
      t("East"),
      Value(),
      n(2),
      n(20),
      t("2024-03-01"),
      t("north"),
      t("Ann"),
      Value::boolean(true),
      n(70.25),
      n(45400),
      t("West"),
      t("Dee"),
      Value::error(core::CellError::NA),
      t("10"),
      n(0.5),
      Value(),
      t("ann"),
      n(1e300),
      n(-0.001),
      n(2958465),
  };
  return Value::from_array(*core::Array::create(kRows, kCols, std::move(cells)));
}

// The headers argument: -1, 0, 1, 2, 7, 3.5, or none (kNoHeaders).
constexpr double kHeaderChoices[] = {-1, 0, 1, 2, 7, 3.5};
constexpr std::size_t kNoHeaders = std::size(kHeaderChoices);

Value run(std::string_view query, std::size_t headers, std::uint32_t hint, bool date_1904) {
  static const Value data = table();
  std::vector<functions::FunctionArg> args{functions::FunctionArg{data, true},
                                           functions::FunctionArg::from_value(Value::text(query))};
  if (headers < kNoHeaders) args.push_back(functions::FunctionArg::from_number(kHeaderChoices[headers]));
  QueryContext context(hint, date_1904);
  return functions::query_function(args, context);
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  // The first byte picks the headers argument, the data's first column and
  // the date system; the rest is the query.
  const std::uint8_t pick = data[0];
  const std::size_t headers = pick % (fuzz::kNoHeaders + 1);
  const std::uint32_t hint = (pick >> 3) % 3 == 2 ? 1000 : (pick >> 3) % 3;
  const bool date_1904 = (pick & 0x80) != 0;
  const std::string_view query = fuzz::as_text(data + 1, size - 1);
  if (!fuzz::valid_utf8(query)) return 0;  // a query is a cell text

  const core::Value result = fuzz::run(query, headers, hint, date_1904);
  const std::string where = "query " + fuzz::quote_bytes(query) + " gave " + fuzz::show(result);
  const std::string problem = fuzz::cell_value_problem(result);
  FUZZ_CHECK(problem.empty(), where << ": " << problem);
  if (result.is_array()) {
    const core::Array& a = result.array_value();
    FUZZ_CHECK(a.rows() <= fuzz::kRows + 1, where << ": " << a.rows() << " rows");
    FUZZ_CHECK(a.cols() <= 1024, where << ": " << a.cols() << " columns");
  } else {
    FUZZ_CHECK(result.is_error(), where);
  }
  FUZZ_CHECK(fuzz::run(query, headers, hint, date_1904) == result, "two runs differ: " << where);
  return 0;
}
