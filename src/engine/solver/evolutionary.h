// The Evolutionary engine: a seeded genetic search inside a box of variable
// bounds (elitism, binary tournaments, blend crossover, Gaussian mutation,
// feasibility rules), followed by a coordinate polish of the best point.
// The same seed on the same model and document gives the same result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/solver/simplex.h"

namespace tabloom::engine::solver {

class SolverRandom {
 public:
  explicit SolverRandom(std::uint64_t seed) : state_(seed ^ 0x2545F4914F6CDD1DULL) {}
  std::uint64_t next();
  double unit();
  double uniform(double a, double b);
  double normal();
  std::uint64_t index(std::uint64_t k);

 private:
  std::uint64_t state_;
};

struct Individual {
  std::vector<double> x;
  double score = 0.0;
  double violation = 0.0;
  // Whether every all-different group holds pairwise different values;
  // checked exactly, never against the tolerance.
  bool distinct = true;
};

bool individual_better(const Individual& a, const Individual& b, double tol);

struct SearchBox {
  std::vector<double> lo;
  std::vector<double> hi;
};
void repair_individual(std::vector<double>& x, const SearchBox& box, const std::vector<bool>& integer);

SolveOutcome evolutionary_solve(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
                                std::span<const double> upper, const std::vector<bool>& integer,
                                std::span<const std::vector<std::size_t>> all_different, const SolverGoal& goal,
                                const SolverOptions& options);

}  // namespace tabloom::engine::solver
