// The messages the window composes with changing parts (a file's name, a
// typed value, a box's label), written as templates: each is filled here in
// English (i18n::fill_placeholders), and the catalogue holds it as the notice template
// "Notice|<template>", through which the message box shows it in the
// interface language with the same parts filled in.
#pragma once

#include <array>
#include <string_view>

namespace tabloom::gui::i18n {

// An open asked for while another file is still being read.
inline constexpr std::string_view kStillOpeningMessage =
    "{opening} is still being opened. Wait until it is open, or cancel it, and then open {file} again.";
// Goal Seek's OK with a To value that is not a number, and a seek that did
// not converge.
inline constexpr std::string_view kGoalSeekNotANumberMessage = "To value: \u201c{value}\u201d is not a number.";
inline constexpr std::string_view kGoalSeekNoSolutionMessage =
    "Goal Seek may not have found a solution. The closest value it reached was {value}.";
// Solver's Save and Load of a model.
inline constexpr std::string_view kSolverModelSavedMessage = "Model saved beginning at {cell}.";
inline constexpr std::string_view kSolverNoModelReadMessage = "No Solver model was read from {range}.";
// A dialog's check of one box when OK is pressed; {field} is the box's label.
inline constexpr std::string_view kFieldEmptyMessage = "Enter a value for {field}.";
inline constexpr std::string_view kFieldNotANumberMessage = "{field} must be a number.";
inline constexpr std::string_view kFieldNotWholeMessage = "{field} must be a whole number.";
inline constexpr std::string_view kFieldBetweenMessage = "{field} must be between {min} and {max}.";
inline constexpr std::string_view kFieldAtLeastMessage = "{field} must be at least {min}.";
inline constexpr std::string_view kFieldAtMostMessage = "{field} must be at most {max}.";
inline constexpr std::string_view kFieldOnOrOffMessage = "{field} must be on or off.";
inline constexpr std::string_view kFieldChoiceMessage = "Choose one of the options for {field}.";
inline constexpr std::string_view kFieldNotAReferenceMessage = "{field} must be a cell reference.";
inline constexpr std::string_view kFieldNotTextMessage = "{field} must be text.";

// Every template above, for the check that the catalogue holds each.
inline constexpr std::array<std::string_view, 15> kComposedMessages = {
    kStillOpeningMessage,      kGoalSeekNotANumberMessage, kGoalSeekNoSolutionMessage, kSolverModelSavedMessage,
    kSolverNoModelReadMessage, kFieldEmptyMessage,         kFieldNotANumberMessage,    kFieldNotWholeMessage,
    kFieldBetweenMessage,      kFieldAtLeastMessage,       kFieldAtMostMessage,        kFieldOnOrOffMessage,
    kFieldChoiceMessage,       kFieldNotAReferenceMessage, kFieldNotTextMessage};

}  // namespace tabloom::gui::i18n
