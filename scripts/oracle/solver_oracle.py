#!/usr/bin/python3
"""Expected outcomes of the GRG Nonlinear method on small models, computed
with SciPy (linprog with HiGHS for the linear models, SLSQP for the others).

    solver_oracle.py --write   rewrite tests/fixtures/solver/grg_oracle.json
    solver_oracle.py --check   recompute and fail when the committed file differs

Each model is written once, in formulas over the variables x1..xn that read
the same in a worksheet (x_k standing for cell B<k>) and in Python (with ^ as
**). Its start point, bounds, goal and rows go into the fixture with the
status data.solver must report and the optimal objective. An infeasible or
unbounded model is only listed when its rows are linear, so that linprog
proves the status. Test-only: nothing here is shipped.
"""
import argparse
import json
import math
import os
import re
import sys

import numpy as np
from scipy.optimize import linprog, minimize

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "..", "..", "tests", "fixtures", "solver", "grg_oracle.json")
INF = math.inf


def quadratic_form(cov):
    terms = []
    for i in range(len(cov)):
        for j in range(len(cov)):
            if cov[i][j] != 0:
                terms.append(f"{cov[i][j]:.12g}*x{i + 1}*x{j + 1}")
    return "+".join(terms)


def linear(coefs):
    return "+".join(f"{c:.12g}*x{i + 1}" for i, c in enumerate(coefs) if c != 0)


COV = [
    [0.04, 0.006, 0.0024, 0.003, 0.001],
    [0.006, 0.09, 0.012, 0.009, 0.004],
    [0.0024, 0.012, 0.0225, 0.0045, 0.002],
    [0.003, 0.009, 0.0045, 0.0625, 0.005],
    [0.001, 0.004, 0.002, 0.005, 0.01],
]
RETURNS = [0.08, 0.12, 0.07, 0.10, 0.04]

MODELS = [
    {
        "name": "diet",
        "goal": "min",
        "objective": "0.6*x1+0.35*x2+0.8*x3+0.25*x4",
        "rows": [
            ("8*x1+2*x2+6*x3+1*x4", ">=", 20),
            ("1*x1+5*x2+2*x3+1*x4", ">=", 12),
            ("2*x1+1*x2+1*x3+6*x4", ">=", 15),
            ("x1+x2+x3+x4", "<=", 10),
        ],
        "lower": [0, 0, 0, 0],
        "upper": [INF, INF, INF, INF],
        "start": [0, 0, 0, 0],
    },
    {
        "name": "product mix",
        "goal": "max",
        "objective": "75*x1+90*x2+120*x3",
        "rows": [
            ("2*x1+3*x2+4*x3", "<=", 1200),
            ("3*x1+2*x2+3*x3", "<=", 1000),
            ("1*x1+2*x2+5*x3", "<=", 900),
        ],
        "lower": [0, 0, 0],
        "upper": [INF, INF, INF],
        "start": [0, 0, 0],
    },
    {
        "name": "unbounded linear",
        "goal": "max",
        "objective": "3*x1+2*x2",
        "rows": [("x1-x2", "<=", 4), ("x2-2*x1", "<=", 3)],
        "lower": [0, 0],
        "upper": [INF, INF],
        "start": [1, 1],
    },
    {
        "name": "infeasible rows",
        "goal": "min",
        "objective": "(x1-1)^2+(x2-2)^2",
        "rows": [("x1+x2", "<=", 2), ("x1+2*x2", ">=", 6)],
        "lower": [0, 0],
        "upper": [1, 1],
        "start": [0.5, 0.5],
    },
    {
        "name": "rosenbrock",
        "goal": "min",
        "objective": "100*(x2-x1^2)^2+(1-x1)^2",
        "rows": [],
        "lower": [-INF, -INF],
        "upper": [INF, INF],
        "start": [-1.2, 1],
    },
    {
        "name": "rosenbrock in a disc",
        "goal": "min",
        "objective": "100*(x2-x1^2)^2+(1-x1)^2",
        "rows": [("x1^2+x2^2", "<=", 1)],
        "lower": [-INF, -INF],
        "upper": [INF, INF],
        "start": [0, 0],
    },
    {
        "name": "portfolio variance",
        "goal": "min",
        "objective": quadratic_form(COV),
        "rows": [("x1+x2+x3+x4+x5", "=", 1), (linear(RETURNS), ">=", 0.085)],
        "lower": [0, 0, 0, 0, 0],
        "upper": [INF, INF, INF, INF, INF],
        "start": [0.2, 0.2, 0.2, 0.2, 0.2],
    },
    {
        # Daily figures: the variance is of the order of 1e-4.
        "name": "portfolio of daily returns",
        "goal": "min",
        "objective": quadratic_form([[c * 1e-4 for c in row] for row in COV]),
        "rows": [("x1+x2+x3+x4+x5", "=", 1), (linear([r / 250 for r in RETURNS]), ">=", 0.085 / 250)],
        "lower": [0, 0, 0, 0, 0],
        "upper": [INF, INF, INF, INF, INF],
        "start": [1, 0, 0, 0, 0],
    },
    {
        "name": "quadratic under a budget",
        "goal": "min",
        "objective": "(x1-3)^2+2*(x2-2)^2+(x3-4)^2+x1*x2",
        "rows": [("x1+x2+x3", "<=", 5), ("x1-x2", ">=", 0.5)],
        "lower": [0, 0, 0],
        "upper": [INF, INF, 3],
        "start": [0, 0, 0],
    },
    {
        "name": "quadratic on a plane",
        "goal": "min",
        "objective": "x1^2+2*x2^2+3*x3^2-x1*x2+x2*x3-4*x1",
        "rows": [("x1+x2+x3", "=", 10)],
        "lower": [-INF, -INF, -INF],
        "upper": [INF, INF, INF],
        "start": [0, 0, 0],
    },
    {
        "name": "largest box",
        "goal": "max",
        "objective": "x1*x2*x3",
        "rows": [("x1+2*x2+2*x3", "<=", 72)],
        "lower": [0, 0, 0],
        "upper": [INF, INF, INF],
        "start": [1, 1, 1],
    },
    {
        "name": "linear objective on a circle",
        "goal": "max",
        "objective": "x1+2*x2",
        "rows": [("x1^2+x2^2", "<=", 5)],
        "lower": [-INF, -INF],
        "upper": [INF, INF],
        "start": [0, 0],
    },
    {
        "name": "twenty variables",
        "goal": "min",
        "objective": "+".join(f"(x{i}-{i / 4})^2" for i in range(1, 21))
        + "+"
        + "+".join(f"0.3*x{i}*x{i + 1}" for i in range(1, 20)),
        "rows": [("+".join(f"x{i}" for i in range(1, 21)), "<=", 30), ("x1+x20", ">=", 4)],
        "lower": [0] * 20,
        "upper": [3] * 20,
        "start": [0] * 20,
    },
    {
        "name": "cost on a curve",
        "goal": "min",
        "objective": "2*x1+3*x2+x1*x2/10",
        "rows": [("x1*x2", ">=", 12), ("x1", "<=", 8)],
        "lower": [0.5, 0.5],
        "upper": [INF, INF],
        "start": [4, 4],
    },
]


def python_expr(text):
    return text.replace("^", "**")


def evaluator(text):
    code = compile(python_expr(text), "<model>", "eval")

    def f(x):
        env = {f"x{i + 1}": float(v) for i, v in enumerate(x)}
        return eval(code, {"__builtins__": {}}, env)

    return f


def central(f):
    """The gradient of f by central differences, more exact than SLSQP's own."""

    def g(x):
        out = np.zeros(len(x))
        for i in range(len(x)):
            h = 1e-6 * max(1.0, abs(x[i]))
            up = np.array(x, dtype=float)
            down = np.array(x, dtype=float)
            up[i] += h
            down[i] -= h
            out[i] = (f(up) - f(down)) / (up[i] - down[i])
        return out

    return g


def linear_coefficients(f, n):
    base = f(np.zeros(n))
    return np.array([f(np.eye(n)[j]) - base for j in range(n)]), base


def is_linear(f, n):
    c, base = linear_coefficients(f, n)
    rng = np.random.default_rng(7)
    for _ in range(3):
        x = rng.uniform(-5, 5, n)
        if abs(f(x) - (base + c @ x)) > 1e-9 * (1 + abs(f(x))):
            return False
    return True


def solve(model):
    n = len(model["start"])
    sign = -1.0 if model["goal"] == "max" else 1.0
    obj = evaluator(model["objective"])
    rows = [(evaluator(lhs), op, rhs) for lhs, op, rhs in model["rows"]]
    bounds = [(None if lo == -INF else lo, None if hi == INF else hi) for lo, hi in zip(model["lower"], model["upper"])]
    everything_linear = is_linear(obj, n) and all(is_linear(f, n) for f, _, _ in rows)
    rows_linear = all(is_linear(f, n) for f, _, _ in rows)
    if rows_linear:
        a_ub, b_ub, a_eq, b_eq = [], [], [], []
        for f, op, rhs in rows:
            c, base = linear_coefficients(f, n)
            if op == "<=":
                a_ub.append(c)
                b_ub.append(rhs - base)
            elif op == ">=":
                a_ub.append(-c)
                b_ub.append(base - rhs)
            else:
                a_eq.append(c)
                b_eq.append(rhs - base)
        costs = linear_coefficients(obj, n)[0] * sign if everything_linear else np.zeros(n)
        lp = linprog(costs, A_ub=a_ub or None, b_ub=b_ub or None, A_eq=a_eq or None, b_eq=b_eq or None,
                     bounds=bounds, method="highs")
        if lp.status == 2:
            return {"status": "infeasible"}
        if lp.status == 3:
            return {"status": "unbounded"}
        assert lp.status == 0, lp.message
        if everything_linear:
            return {"status": "converged", "objective": sign * lp.fun + obj(np.zeros(n))}
    constraints = []
    for f, op, rhs in rows:
        if op == "<=":
            g = (lambda x, f=f, r=rhs: r - f(x))
            constraints.append({"type": "ineq", "fun": g, "jac": central(g)})
        elif op == ">=":
            g = (lambda x, f=f, r=rhs: f(x) - r)
            constraints.append({"type": "ineq", "fun": g, "jac": central(g)})
        else:
            g = (lambda x, f=f, r=rhs: f(x) - r)
            constraints.append({"type": "eq", "fun": g, "jac": central(g)})
    goal = (lambda x: sign * obj(x))
    # The tightest tolerance SLSQP finishes with: below its precision it
    # stops with "Positive directional derivative" at the same point.
    for ftol in (1e-14, 1e-12, 1e-10, 1e-8):
        result = minimize(goal, np.array(model["start"], dtype=float), jac=central(goal), method="SLSQP",
                          bounds=bounds, constraints=constraints, options={"ftol": ftol, "maxiter": 2000})
        if result.success:
            break
    assert result.success, (model["name"], result.message)
    for c in constraints:
        value = c["fun"](result.x)
        assert (abs(value) if c["type"] == "eq" else -value) <= 1e-7, (model["name"], "violated", value)
    return {"status": "converged", "objective": sign * result.fun, "slsqpIterations": int(result.nit)}


def number(x):
    return None if x in (INF, -INF) else x


def fixture():
    out = []
    for model in MODELS:
        out.append({
            "name": model["name"],
            "goal": model["goal"],
            "objective": model["objective"],
            "rows": [{"lhs": lhs, "op": op, "rhs": rhs} for lhs, op, rhs in model["rows"]],
            "lower": [number(v) for v in model["lower"]],
            "upper": [number(v) for v in model["upper"]],
            "start": model["start"],
            "expected": solve(model),
        })
    return {"tolerance": 1e-6, "models": out}


def main():
    parser = argparse.ArgumentParser()
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--write", action="store_true")
    group.add_argument("--check", action="store_true")
    args = parser.parse_args()
    data = fixture()
    if args.write:
        with open(EXPECTED, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
        return 0
    with open(EXPECTED) as f:
        committed = json.load(f)
    bad = []
    for got, want in zip(data["models"], committed["models"]):
        g = got["expected"]
        w = want["expected"]
        if g["status"] != w["status"] or got["objective"] != want["objective"] or got["rows"] != want["rows"]:
            bad.append(got["name"])
        elif "objective" in g and abs(g["objective"] - w["objective"]) > 1e-9 * max(1.0, abs(w["objective"])):
            bad.append(got["name"])
    if len(data["models"]) != len(committed["models"]):
        bad.append("model count")
    if bad:
        print("drift: " + ", ".join(bad), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
