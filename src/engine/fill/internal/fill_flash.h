// Flash fill: a column completed by example. A small program of literal
// texts, source words and their initials, with case changes, is learned from
// the first filled row, checked against every filled row, and applied to the
// rows still empty.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command_error.h"

namespace tabloom::engine {

struct EditContext;

enum class CaseChange : std::uint8_t { AsIs, Upper, Lower, Title };

struct FlashStep {
  enum class Kind : std::uint8_t { Literal, Token, Initial };
  Kind kind = Kind::Literal;
  std::string text;        // Literal
  std::int32_t index = 0;  // Token, Initial: from the first token, or from the last when negative
  CaseChange change = CaseChange::AsIs;

  bool operator==(const FlashStep&) const = default;
};

using FlashProgram = std::vector<FlashStep>;

struct FlashExample {
  std::string source;
  std::string wanted;
};

// A learned program has at most this many steps.
inline constexpr std::size_t kMaxFlashSteps = 64;
// A block spans at most this many rows below its first row.
inline constexpr std::uint32_t kMaxFlashBlockSpan = 1'000'000;

// The text split at every character that is not a letter, a digit or an
// apostrophe; empty pieces dropped.
std::vector<std::string> flash_tokens(std::string_view text);
// Title: the first character upper case, every later one lower case.
std::string change_case(std::string_view text, CaseChange change);
// The program built from one example with token indexes from the start,
// then the same with indexes from the end.
std::array<FlashProgram, 2> flash_candidates(std::string_view source, std::string_view wanted);
// The first candidate of the first example that reproduces every example.
std::optional<FlashProgram> learn_flash_program(std::span<const FlashExample> examples);
// None when a step names a token the source does not have.
std::optional<std::string> apply_flash_program(const FlashProgram& program, std::string_view source);

// Fills the column of (row, col) from the column on its left by example;
// returns the number of cells written (0 when there is nothing to learn).
CommandResult<std::uint64_t> flash_fill(EditContext& ctx, std::uint64_t sheet, std::uint32_t row,
                                        std::uint32_t col);

}  // namespace tabloom::engine
