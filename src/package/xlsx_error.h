// The error value of the workbook-file readers and writers: which of four
// kinds of failure, with a text that the user reads after the kind's prefix.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/result.h"

namespace tabloom::package {

enum class XlsxErrorKind : std::uint8_t { Zip, Xml, Invalid, TooLarge };

struct XlsxError {
  XlsxErrorKind kind = XlsxErrorKind::Invalid;
  std::string text;

  static XlsxError zip(std::string text) { return {XlsxErrorKind::Zip, std::move(text)}; }
  static XlsxError xml(std::string text) { return {XlsxErrorKind::Xml, std::move(text)}; }
  static XlsxError invalid(std::string text) { return {XlsxErrorKind::Invalid, std::move(text)}; }
  static XlsxError too_large(std::string text) { return {XlsxErrorKind::TooLarge, std::move(text)}; }

  // The same kind with `prefix` put in front of the text ("xl/workbook.xml: ").
  XlsxError prefixed(std::string_view prefix) const {
    return {kind, std::string(prefix) + text};
  }
  // The text as the user reads it: "the file is not a valid zip package: ..." and so on.
  std::string message() const;
  core::Error to_core() const { return core::Error{message()}; }
  bool operator==(const XlsxError&) const = default;
};

// A value or the XlsxError that stopped it.
template <class T>
class [[nodiscard]] XlsxResult : public core::Outcome<T, XlsxError> {
 public:
  using core::Outcome<T, XlsxError>::Outcome;
  // For callers across module boundaries that speak core::Result.
  core::Result<T> to_core() && {
    if (this->ok()) return std::move(*this).value();
    return this->error().to_core();
  }
};

template <>
class [[nodiscard]] XlsxResult<void> {
 public:
  XlsxResult() = default;
  XlsxResult(XlsxError error) : error_(std::move(error)), failed_(true) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const XlsxError& error() const { assert(failed_); return error_; }
  XlsxError take_error() && { assert(failed_); return std::move(error_); }

 private:
  XlsxError error_;
  bool failed_ = false;
};

}  // namespace tabloom::package

// Returns the XlsxError of an XlsxResult expression from the enclosing function.
#define YXO_XLSX_TRY(expr)                                          \
  do {                                                              \
    auto&& yxo_xlsx_try_ = (expr);                                  \
    if (!yxo_xlsx_try_.ok()) return std::move(yxo_xlsx_try_).take_error(); \
  } while (false)

// Declares `decl` from the value of an XlsxResult expression, or returns its
// error from the enclosing function.
#define YXO_XLSX_ASSIGN(decl, expr) YXO_XLSX_ASSIGN_IMPL(YXO_XLSX_ASSIGN_NAME(yxo_xlsx_assign_, __LINE__), decl, expr)
#define YXO_XLSX_ASSIGN_NAME(a, b) YXO_XLSX_ASSIGN_NAME_INNER(a, b)
#define YXO_XLSX_ASSIGN_NAME_INNER(a, b) a##b
#define YXO_XLSX_ASSIGN_IMPL(tmp, decl, expr)        \
  auto tmp = (expr);                                 \
  if (!tmp.ok()) return std::move(tmp).take_error(); \
  decl = std::move(tmp).value()
