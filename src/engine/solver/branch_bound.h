// Integer, binary and all-different constraints: a depth-first branch and
// bound over continuous relaxations, generic over the relaxation solver.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/solver/simplex.h"

namespace tabloom::engine::solver {

using Relaxation = std::function<SolveOutcome(std::span<const double> lower, std::span<const double> upper)>;

struct BranchAndBoundStats {
  std::uint64_t nodes = 0;
};

SolveOutcome branch_and_bound_solve(std::span<const double> lower, std::span<const double> upper,
                                    const std::vector<bool>& integer,
                                    std::span<const std::vector<std::size_t>> all_different,
                                    std::uint64_t node_limit, double tol, const Relaxation& relaxation,
                                    BranchAndBoundStats* stats = nullptr);

// Halves away from zero.
double round_half_away(double x);

}  // namespace tabloom::engine::solver
