// The GRG Nonlinear engine: a search for a local optimum of a smooth model
// by sequential quadratic programming. A model without rows whose objective
// the evaluator shows to be a sum of squared terms is first fitted by damped
// Gauss–Newton steps on those terms (least_squares.h), and the search below
// goes on from where they end, with their curvature 2 JᵀJ as its first.
// At each point the objective and every constraint row are linearised
// with central differences over steps relative to each variable's size
// (second-order one-sided differences at a bound), a quadratic model of
// the Lagrangian (a damped BFGS approximation of its Hessian) is minimised
// over the linearised rows and the box of bounds, with elastic slacks so that the
// subproblem always has a solution, and the step is cut back until an exact
// penalty merit decreases enough. The curvature matrix is measured at the
// start and afresh every few steps, so that the steps follow each
// variable's own scale, and no step changes a variable by more than its
// own size. Without rows, the sum of the last steps is also tried as a
// longer move (a pattern move along a narrow valley). Where the steps end,
// the point is probed
// along each variable (and each pair of a few variables): a lower point
// nearby, as beside a maximum or a saddle, is moved to, and the curvatures
// found restart the search scaled to each variable. Before a point is
// reported as converged its slopes are measured again more accurately, a
// Newton step with the measured curvature and a quasi-Newton step with the
// fitted one are tried, and, without rows, the directions of little
// curvature are probed and a weakly determined optimum is searched again
// from both sides of its weakest direction (unless Gauss–Newton steps on
// seen terms reached it): a gain beyond a tolerance moves the search on. A point is reported as
// converged only when it satisfies the rows and the first-order optimality
// conditions hold there in the model's scale at that point (never its
// start): the projected gradient of the Lagrangian vanishes, every
// multiplier has its sign, and inactive rows carry none. A stop anywhere
// else is Solved but not complete, with kStopNoImprovement unless the
// evaluation limit ended it: so is a stop where the objective does not
// change at all (no slope and no curvature) and one on the floor of a
// level valley, where the optimum is not a point.
#pragma once

#include <cstdint>
#include <span>

#include "engine/solver/simplex.h"

namespace tabloom::engine::solver {

SolveOutcome grg_solve(Evaluator& evaluator, std::span<const double> start, std::span<const double> lower,
                       std::span<const double> upper, const SolverGoal& goal);

}  // namespace tabloom::engine::solver
