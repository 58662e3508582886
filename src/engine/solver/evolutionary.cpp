// The Evolutionary engine of the Solver.
#include "engine/solver/evolutionary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/solver/branch_bound.h"

namespace tabloom::engine::solver {

// Evolves a population of candidate points, then refines the best one coordinate by coordinate.
// Candidates pass through repair_individual and then evaluate_individual, and individual_better
// ranks them in the tournaments, in the tracking of the best and in the polish. When the evaluator
// returns no point, the current phase ends and the best point so far goes on to the next. Random
// numbers come from one SolverRandom, so adding, dropping or reordering a draw changes the result
// for a given seed.
std::uint64_t SolverRandom::next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 gives a value from 0
// up to but not including 1.
double SolverRandom::unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

double SolverRandom::uniform(double a, double b) { return a + (b - a) * unit(); }

// Box–Muller transform: two uniform draws give one normal value. The floor of 2^-1022 keeps the
// logarithm finite when u1 is 0.
double SolverRandom::normal() {
  const double u1 = unit();
  const double u2 = unit();
  return std::sqrt(-2.0 * std::log(std::max(u1, std::ldexp(1.0, -1022)))) * std::cos(2.0 * std::numbers::pi * u2);
}

std::uint64_t SolverRandom::index(std::uint64_t k) { return k == 0 ? 0 : next() % k; }

namespace {

// The distinct flag is tested apart from the violation because a tolerance of 1 or more would
// admit the 1.0 that evaluate_individual charges for duplicates.
bool feasible(const Individual& a, double tol) { return a.distinct && a.violation <= tol; }

}  // namespace

// Feasible points compare by score, infeasible ones by violation, and a feasible point beats an
// infeasible one whatever their scores. Ties return false, so callers keep the point they hold.
bool individual_better(const Individual& a, const Individual& b, double tol) {
  const bool fa = feasible(a, tol);
  const bool fb = feasible(b, tol);
  if (fa && fb) return a.score < b.score;
  if (fa != fb) return fa;
  return a.violation < b.violation;
}

void repair_individual(std::vector<double>& x, const SearchBox& box, const std::vector<bool>& integer) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    double v = std::isfinite(x[i]) ? std::clamp(x[i], box.lo[i], box.hi[i]) : box.lo[i];
    if (i < integer.size() && integer[i]) {
      // Rounding can leave the box: with bounds 0.6 and 2.5, the value 2.5 rounds to 3 and is
      // brought back to 2. The box must contain an integer, which evolutionary_solve checks
      // beforehand.
      v = std::clamp(round_half_away(v), std::ceil(box.lo[i]), std::floor(box.hi[i]));
    }
    x[i] = v;
  }
}

namespace {

std::optional<Individual> evaluate_individual(Evaluator& evaluator, std::vector<double> x, const SolverGoal& goal,
                                              std::span<const std::vector<std::size_t>> groups) {
  std::optional<PointEvaluation> p = evaluator.evaluate_point(x);
  if (!p) return std::nullopt;
  const ScoredPoint s = score_point(*p, evaluator.senses(), goal);
  Individual ind;
  // A NaN would compare false both ways and so tie with any score; infinity ranks last instead.
  ind.score = std::isfinite(s.score) ? s.score : kInf;
  bool finite = true;
  for (double r : p->residuals) finite = finite && std::isfinite(r);
  ind.distinct = all_different_satisfied(x, groups);
  const double v = std::max(max_violation(s.violations, evaluator.senses()), ind.distinct ? 0.0 : 1.0);
  ind.violation = finite && std::isfinite(v) ? v : kInf;
  ind.x = std::move(x);
  return ind;
}

}  // namespace

SolveOutcome evolutionary_solve(Evaluator& evaluator, std::span<const double> start_in,
                                std::span<const double> lower, std::span<const double> upper,
                                const std::vector<bool>& integer,
                                std::span<const std::vector<std::size_t>> all_different, const SolverGoal& goal,
                                const SolverOptions& options) {
  const std::size_t n = start_in.size();
  std::vector<double> start(start_in.begin(), start_in.end());
  clamp_to_bounds(start, lower, upper);
  SearchBox box{std::vector<double>(n), std::vector<double>(n)};
  std::vector<double> width(n);
  auto is_int = [&](std::size_t i) { return i < integer.size() && integer[i]; };
  for (std::size_t i = 0; i < n; ++i) {
    // An open side ends 100 away from the clamped start: a start of 5 without bounds searches -95
    // to 105. The polish is held to the same box.
    box.lo[i] = std::isfinite(lower[i]) ? lower[i] : start[i] - 100;
    box.hi[i] = std::isfinite(upper[i]) ? upper[i] : start[i] + 100;
    width[i] = std::max(box.hi[i] - box.lo[i], 1e-9);
    if (box.lo[i] > box.hi[i]) return SolveOutcome::infeasible();
    if (is_int(i) && std::ceil(box.lo[i]) > std::floor(box.hi[i])) return SolveOutcome::infeasible();
  }
  const double tol = 1e-6 * evaluator.constant_scale();
  const std::size_t P = static_cast<std::size_t>(std::clamp<std::uint64_t>(options.population_size, 10, 1000));
  SolverRandom rng(options.random_seed);
  // This reason stands unless the generation loop stops by itself and overwrites it.
  std::uint8_t reason = kStopEvaluationLimit;
  std::optional<Individual> best;

  std::vector<Individual> population;
  while (population.size() < P) {
    std::vector<double> x(n);
    if (population.empty()) {
      x = start;
    } else {
      for (std::size_t i = 0; i < n; ++i) x[i] = rng.uniform(box.lo[i], box.hi[i]);
    }
    repair_individual(x, box, integer);
    std::optional<Individual> ind = evaluate_individual(evaluator, std::move(x), goal, all_different);
    // A population left short skips the generation loop, but its members still compete for best.
    if (!ind) break;
    population.push_back(std::move(*ind));
  }
  for (const Individual& ind : population) {
    if (!best || individual_better(ind, *best, tol)) best = ind;
  }
  std::uint64_t generation = 0;
  std::uint64_t last_improvement = 0;
  // Indexing by P relies on the loop condition that the population is full. The returned
  // references stay valid while children are bred, since those are collected in next.
  auto tournament = [&]() -> const Individual& {
    const Individual& a = population[rng.index(P)];
    const Individual& b = population[rng.index(P)];
    return individual_better(b, a, tol) ? b : a;
  };
  while (population.size() == P) {
    const Individual elite = *best;
    std::size_t count = 0;
    for (const Individual& ind : population) {
      if (feasible(ind, tol) &&
          std::fabs(ind.score - elite.score) <= options.convergence * std::max(std::fabs(elite.score), 1.0)) {
        ++count;
      }
    }
    // With P = 100 this needs 99 members close to the elite's score; with P = 10 it needs all 10.
    if (feasible(elite, tol) && generation >= 5 && count * 100 >= P * 99) {
      reason = kStopConverged;
      break;
    }
    if (generation - last_improvement >= options.generations_without_improvement) {
      reason = kStopNoImprovement;
      break;
    }
    std::vector<Individual> next;
    next.push_back(elite);
    bool ended = false;
    while (next.size() < P) {
      const Individual& p1 = tournament();
      const Individual& p2 = tournament();
      std::vector<double> child(n);
      for (std::size_t i = 0; i < n; ++i) {
        // The range reaches a quarter beyond either parent: genes 2 and 6 can give anything from 1
        // to 7. Where the parents agree, only mutation brings a new value.
        const double a = rng.uniform(-0.25, 1.25);
        double gene = p1.x[i] + a * (p2.x[i] - p1.x[i]);
        if (rng.unit() < options.mutation_rate) gene += 0.1 * width[i] * rng.normal();
        child[i] = gene;
      }
      repair_individual(child, box, integer);
      std::optional<Individual> ind = evaluate_individual(evaluator, std::move(child), goal, all_different);
      if (!ind) {
        ended = true;
        break;
      }
      next.push_back(std::move(*ind));
    }
    if (ended) break;
    ++generation;
    for (const Individual& member : next) {
      if (!individual_better(member, *best, tol)) continue;
      // Any better member replaces best, but between feasible points only a relative gain above
      // 1e-9 restarts the stall count: from a score of 200, a drop of more than 2e-7.
      const bool improvement = !feasible(*best, tol) ||
                               best->score - member.score > 1e-9 * std::max(std::fabs(best->score), 1.0);
      best = member;
      if (improvement) last_improvement = generation;
    }
    population = std::move(next);
  }
  if (best) {
    std::vector<double> step(n);
    // For a width of 200 the step starts at 2 and is halved 24 times before it falls below the
    // limit of 2e-7.
    for (std::size_t i = 0; i < n; ++i) step[i] = 0.01 * width[i];
    bool polishing = true;
    for (int sweep = 0; sweep < 10000 && polishing; ++sweep) {
      bool done = true;
      for (std::size_t i = 0; i < n; ++i) {
        // Integer variables are neither polished nor waited for, so a model with integers alone
        // leaves the loop at once.
        if (!is_int(i) && step[i] > 1e-9 * std::max(width[i], 1.0)) done = false;
      }
      if (done) break;
      bool improved = false;
      for (std::size_t i = 0; i < n && polishing; ++i) {
        if (is_int(i)) continue;
        for (double direction : {1.0, -1.0}) {
          std::vector<double> trial = best->x;
          trial[i] += direction * step[i];
          repair_individual(trial, box, integer);
          // A move cut off entirely by a bound would spend an evaluation on the same point.
          if (trial == best->x) continue;
          std::optional<Individual> ind = evaluate_individual(evaluator, std::move(trial), goal, all_different);
          if (!ind) {
            polishing = false;
            break;
          }
          if (individual_better(*ind, *best, tol)) {
            best = std::move(*ind);
            improved = true;
            break;
          }
        }
      }
      if (!improved) {
        // Steps shrink together, and only after a sweep in which no variable improved in either
        // direction.
        for (double& s : step) s *= 0.5;
      }
    }
  }
  if (best && feasible(*best, tol)) {
    return SolveOutcome::solved(best->x, best->score, reason != kStopEvaluationLimit, reason);
  }
  // Infeasible here means that a search which ended by itself found no feasible point, not that
  // none exists.
  return reason == kStopEvaluationLimit ? SolveOutcome::exhausted() : SolveOutcome::infeasible();
}

}  // namespace tabloom::engine::solver
