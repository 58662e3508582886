// The function context of one registered-function call: what a worksheet
// function may ask of the running calculation (date system, clock, random
// numbers, computed database criteria, the lambda of GROUPBY and PIVOTBY).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "calc/eval.h"
#include "functions/args.h"
#include "functions/registry.h"

namespace tabloom::calc {

class FunctionContext final : public functions::EvalContext {
 public:
  // `hint`: the single area of a database function's criteria argument or
  // QUERY's data argument; `lambda`: GROUPBY's or PIVOTBY's function.
  FunctionContext(Evaluator& evaluator, std::optional<SheetRange> hint = std::nullopt, LambdaRef lambda = nullptr)
      : evaluator_(evaluator), hint_(hint), lambda_(std::move(lambda)) {}

  // Calls the registered function with this context. An implementation
  // that does not walk lazy arrays itself receives them with every cell
  // held (or, past the range-read limits, the error in their place), except
  // in the positions it is lifted over.
  core::Value invoke(const functions::FunctionSpec& spec, std::span<functions::FunctionArg> args);

  std::uint32_t hint_column() const override;
  bool date_1904() const override;
  double now_serial() override;
  double next_random() override;
  std::optional<bool> evaluate_formula_criterion(std::uint64_t row, std::uint64_t col, const core::Array& database,
                                                 std::uint64_t record) override;
  bool has_lambda() const override { return lambda_ != nullptr; }
  std::optional<core::Value> call_lambda(const core::Value& argument) override;
  std::optional<bool> evaluate_held_formula_criterion(std::uint64_t row, std::uint64_t col, const core::Array& table,
                                                      std::uint64_t table_row, std::uint64_t record) override;
  const functions::HeldDatabaseLayout* held_database() const override { return held_database_; }
  // The layout of the database argument read as its stored cells; it must
  // outlive the call.
  void set_held_database(const functions::HeldDatabaseLayout* layout) { held_database_ = layout; }
  bool charge_text(std::size_t bytes) override { return evaluator_.charge_text(bytes); }

 private:
  Evaluator& evaluator_;
  std::optional<SheetRange> hint_;
  LambdaRef lambda_;
  const functions::HeldDatabaseLayout* held_database_ = nullptr;
};

}  // namespace tabloom::calc
