// Depth-first branch and bound for the Solver's integer constraints.
#include "engine/solver/branch_bound.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tabloom::engine::solver {

// Looks for the lowest score at which the marked variables are whole, by solving relaxations over
// ever smaller boxes of bounds. A stack holds the open boxes. Each one is solved, dropped if it
// cannot beat the best point so far, split at a fractional variable, or split again where an
// all-different group repeats a value. A point that passes all of this becomes the incumbent, and
// two flags record whether the search was complete and why not.
double round_half_away(double x) { return std::round(x); }

SolveOutcome branch_and_bound_solve(std::span<const double> lower, std::span<const double> upper,
                                    const std::vector<bool>& integer,
                                    std::span<const std::vector<std::size_t>> all_different,
                                    std::uint64_t node_limit, double tol, const Relaxation& relaxation,
                                    BranchAndBoundStats* stats) {
  struct Node {
    std::vector<double> lower;
    std::vector<double> upper;
  };
  struct Incumbent {
    std::vector<double> x;
    double score;
  };
  std::vector<Node> stack;
  stack.push_back(Node{{lower.begin(), lower.end()}, {upper.begin(), upper.end()}});
  std::optional<Incumbent> incumbent;
  std::uint64_t solved = 0;
  bool incomplete = false;
  // Set when a limit cut the search short, rather than relaxations that
  // stopped without proving their point optimal.
  bool limited = false;
  bool first = true;
  // The list may be shorter than the variables; those beyond its end count as continuous.
  auto is_int = [&](std::size_t i) { return i < integer.size() && integer[i]; };
  while (!stack.empty()) {
    Node node = std::move(stack.back());
    stack.pop_back();
    // Tested before solving, so a limit of 0 solves nothing and ends as exhausted.
    if (solved >= node_limit) {
      incomplete = limited = true;
      break;
    }
    ++solved;
    SolveOutcome out = relaxation(node.lower, node.upper);
    const bool was_first = first;
    first = false;
    if (out.kind == SolveOutcome::Kind::Infeasible) continue;
    if (out.kind == SolveOutcome::Kind::Unbounded) {
      // Only the first, unsplit box can make the whole problem unbounded; a later box with this
      // result is skipped.
      if (was_first) {
        if (stats != nullptr) stats->nodes = solved;
        return SolveOutcome::unbounded();
      }
      continue;
    }
    if (out.kind == SolveOutcome::Kind::Exhausted) {
      incomplete = limited = true;
      break;
    }
    if (!out.complete) {
      incomplete = true;
      if (out.stop_reason != kStopNoImprovement) limited = true;
    }
    if (incumbent) {
      const double z = incumbent->score;
      // A box must win by a margin. With a best score of 100 and a tolerance of 0.01 the bar is
      // just under 99, so 99.5 is dropped and 98.9 goes on.
      if (out.score >= z - tol * std::max(std::fabs(z), 1e-12) - 1e-9 * (1 + std::fabs(z))) continue;
    }
    std::optional<std::size_t> branch;
    double best_frac = 0.0;
    for (std::size_t i = 0; i < out.x.size(); ++i) {
      if (!is_int(i)) continue;
      const double frac = std::fabs(out.x[i] - round_half_away(out.x[i]));
      // Picks the variable farthest from a whole number, the later one on a tie; distances up to
      // 1e-6 count as whole.
      if (frac > 1e-6 && (!branch || frac >= best_frac)) {
        branch = i;
        best_frac = frac;
      }
    }
    if (branch) {
      const std::size_t k = *branch;
      const double v = out.x[k];
      Node down = node;
      down.upper[k] = std::min(down.upper[k], std::floor(v));
      Node up = node;
      up.lower[k] = std::max(up.lower[k], std::ceil(v));
      // The box pushed last is solved first, so the nearer side leads: 2.3 tries the upper bound 2
      // before the lower bound 3.
      if (v - std::floor(v) < 0.5) {
        stack.push_back(std::move(up));
        stack.push_back(std::move(down));
      } else {
        stack.push_back(std::move(down));
        stack.push_back(std::move(up));
      }
      continue;
    }
    // Rounding removes the tiny remainders, which lets the all-different check compare with plain
    // equality.
    std::vector<double> rounded = out.x;
    for (std::size_t i = 0; i < rounded.size(); ++i) {
      if (is_int(i)) rounded[i] = round_half_away(rounded[i]);
    }
    // All-different groups, checked on whole values exactly.
    std::optional<std::pair<std::size_t, std::size_t>> clash;
    for (const std::vector<std::size_t>& g : all_different) {
      for (std::size_t a = 0; a < g.size() && !clash; ++a) {
        for (std::size_t b = a + 1; b < g.size(); ++b) {
          if (g[a] < rounded.size() && g[b] < rounded.size() && rounded[g[a]] == rounded[g[b]]) {
            clash = {g[a], g[b]};
            break;
          }
        }
      }
      if (clash) break;
    }
    if (clash) {
      const double w = rounded[clash->first];
      // Two variables that differ cannot both equal w, so moving either one off w loses no valid
      // point. For w = 3 and bounds 1 to 5, a variable gives the boxes 1 to 2 and 4 to 5; empty
      // boxes are not pushed.
      for (std::size_t var : {clash->first, clash->second}) {
        if (node.lower[var] <= std::min(node.upper[var], w - 1)) {
          Node child = node;
          child.upper[var] = std::min(child.upper[var], w - 1);
          stack.push_back(std::move(child));
        }
        if (std::max(node.lower[var], w + 1) <= node.upper[var]) {
          Node child = node;
          child.lower[var] = std::max(child.lower[var], w + 1);
          stack.push_back(std::move(child));
        }
      }
      continue;
    }
    // No comparison is needed, because the margin test above has already dropped scores that do
    // not improve.
    incumbent = Incumbent{std::move(rounded), out.score};
  }
  if (stats != nullptr) stats->nodes = solved;
  if (incumbent) {
    const std::optional<std::uint8_t> reason =
        incomplete && !limited ? std::optional<std::uint8_t>(kStopNoImprovement) : std::nullopt;
    return SolveOutcome::solved(std::move(incumbent->x), incumbent->score, !incomplete, reason);
  }
  // An unfinished search without a point reports exhausted, since open boxes might still hold a
  // solution.
  return incomplete ? SolveOutcome::exhausted() : SolveOutcome::infeasible();
}

}  // namespace tabloom::engine::solver
