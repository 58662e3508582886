// A dense convex quadratic program: minimise ½ zᵀHz + qᵀz subject to
// general rows aᵀz ≥ b or aᵀz = b and simple bounds lo ≤ z ≤ hi, with H
// symmetric positive definite. Solved by a primal active-set method from a
// feasible start; the GRG Nonlinear engine solves one per iteration.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tabloom::engine::solver {

struct QpRow {
  std::vector<double> a;
  double b = 0.0;
  bool equality = false;
};

struct QpProblem {
  std::size_t size = 0;
  std::vector<double> hessian;  // size × size, row-major
  std::vector<double> linear;
  std::vector<QpRow> rows;
  std::vector<double> lower;  // −infinity where there is none
  std::vector<double> upper;  // +infinity where there is none
};

struct QpSolution {
  std::vector<double> z;
  // One per row: ≥ 0 for an inequality row, 0 for a row that is not active.
  std::vector<double> multipliers;
  // False when the iteration cap stopped the search; z is then feasible
  // but not proven optimal.
  bool optimal = false;
};

// `start` must satisfy every row and bound (to rounding).
QpSolution solve_convex_qp(const QpProblem& problem, std::span<const double> start);

// Σ a_i × b_i over the positions both have, and the largest |v_i| (0 for none).
double dot_product(std::span<const double> a, std::span<const double> b);
double max_abs(std::span<const double> v);

// Solves the square system m·x = rhs (n × n, row-major) by Gaussian
// elimination with partial pivoting; false when m is singular.
bool solve_dense(std::vector<double> m, std::vector<double>& rhs, std::size_t n);

}  // namespace tabloom::engine::solver
