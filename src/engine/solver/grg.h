// The GRG Nonlinear engine: an augmented-Lagrangian search for a local
// optimum of a smooth model. The outer loop keeps one multiplier per
// constraint row and a penalty weight; the inner loop minimises the merit
// function over the box of bounds with projected gradient steps
// (Barzilai–Borwein lengths, Armijo backtracking) and central differences.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/solver/simplex.h"

namespace tabloom::engine::solver {

double augmented_merit(const ScoredPoint& point, std::span<const RowSense> senses, std::span<const double> lambda,
                       double mu);

std::optional<std::vector<double>> merit_gradient(Evaluator& evaluator, std::span<const double> x,
                                                  std::span<const double> lower, std::span<const double> upper,
                                                  const SolverGoal& goal, std::span<const double> lambda, double mu);

SolveOutcome grg_solve(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
                       std::span<const double> upper, const SolverGoal& goal);

}  // namespace tabloom::engine::solver
