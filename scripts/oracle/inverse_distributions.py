#!/usr/bin/python3
"""Reference values of the inverse distribution functions, for the formula cases.

    inverse_distributions.py --write   rewrite tests/calc/cases/stat_dist_inverse.txt
    inverse_distributions.py --check   recompute and fail when the committed file differs

Each case is an inverse (T.INV, T.INV.2T, F.INV, F.INV.RT, CHISQ.INV, CHISQ.INV.RT,
BETA.INV, GAMMA.INV, NORM.S.INV, NORM.INV, LOGNORM.INV, BINOM.INV) at arguments that
are exact doubles, tails included. The reference is the exact quantile of the exact
distribution at those doubles, found with mpmath at 40 digits (a root of the
distribution function, or of its upper tail for the upper quantiles) and written with
20 digits; the cases compare within 1e-14 relative. SciPy's value is computed too and
written beside a case as a comment where it is further than 1e-14 from the exact one:
there SciPy is the one that is off (scipy.stats.t.ppf(0.975, 5) is 4e-10 away).
BINOM.INV is the smallest k whose cumulative probability reaches alpha, compared
exactly. Test-only: nothing here is shipped.
"""
import argparse
import math
import os
import sys

import mpmath as mp
import scipy.stats as st

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "..", "..", "tests", "calc", "cases", "stat_dist_inverse.txt")

mp.mp.dps = 40


def t_sf(x, v):
    x = mp.mpf(x)
    tail = mp.betainc(v / mp.mpf(2), mp.mpf(1) / 2, 0, v / (v + x * x), regularized=True) / 2
    return tail if x >= 0 else 1 - tail


def chi2_cdf(x, k):
    return mp.gammainc(mp.mpf(k) / 2, 0, mp.mpf(x) / 2, regularized=True)


def chi2_sf(x, k):
    return mp.gammainc(mp.mpf(k) / 2, mp.mpf(x) / 2, mp.inf, regularized=True)


def f_cdf(x, d1, d2):
    x = mp.mpf(x)
    return mp.betainc(mp.mpf(d1) / 2, mp.mpf(d2) / 2, 0, d1 * x / (d1 * x + d2), regularized=True)


def f_sf(x, d1, d2):
    x = mp.mpf(x)
    return mp.betainc(mp.mpf(d2) / 2, mp.mpf(d1) / 2, 0, d2 / (d1 * x + d2), regularized=True)


def beta_cdf(x, a, b):
    return mp.betainc(mp.mpf(a), mp.mpf(b), 0, mp.mpf(x), regularized=True)


def gamma_cdf(x, a, scale):
    return mp.gammainc(mp.mpf(a), 0, mp.mpf(x) / scale, regularized=True)


def norm_cdf(x):
    return mp.ncdf(mp.mpf(x))


def solve(f, target, start, increasing, bracket=None, positive=True):
    """The x with f(x) = target for a monotone f, by bisection on a bracket grown
    around SciPy's value `start` until it encloses the root. A root above 0 is
    halved geometrically, so that roots of 1e-300 and of 1e300 alike are found
    to 36 digits; where SciPy gives no positive start for a positive root, 1 is
    the start."""
    target = mp.mpf(target)
    if positive and not (start > 0 and math.isfinite(start)):
        start = 1.0
    sign = 1 if increasing else -1
    g = lambda x: sign * (f(x) - target)
    if bracket is not None:
        lo, hi = mp.mpf(bracket[0]), mp.mpf(bracket[1])
    elif start > 0 and math.isfinite(start):
        lo, hi = mp.mpf(start) / 2, mp.mpf(start) * 2
    else:
        lo, hi = mp.mpf(start) - 1, mp.mpf(start) + 1
    for _ in range(4000):
        if g(lo) <= 0:
            break
        lo = lo / 2 if lo > 0 else lo * 2 - 1
    for _ in range(4000):
        if g(hi) >= 0:
            break
        hi = hi * 2 if hi > 0 else hi / 2 + 1
    positive = lo >= 0
    if positive and lo == 0:
        lo = hi
        while g(lo) > 0:
            lo = lo / mp.mpf(2) ** 64
    for _ in range(2000):
        mid = mp.sqrt(lo * hi) if positive else (lo + hi) / 2
        if g(mid) < 0:
            lo = mid
        else:
            hi = mid
        if hi - lo <= abs(mid) * mp.mpf(10) ** -36:
            break
    return (lo + hi) / 2


# (formula arguments, exact quantile, SciPy's quantile)
def t_inv(p, v):
    # Below 1/2 by symmetry, so that a tiny p is never taken as 1 - p.
    if p < 0.5:
        exact = -solve(lambda x: t_sf(x, v), p, -st.t.ppf(p, v), False)
    else:
        exact = solve(lambda x: t_sf(x, v), 1 - mp.mpf(p), st.t.ppf(p, v), False)
    return exact, st.t.ppf(p, v)


def t_inv_2t(p, v):
    exact = solve(lambda x: t_sf(x, v), mp.mpf(p) / 2, st.t.isf(p / 2, v), False)
    return exact, st.t.isf(p / 2, v)


def f_inv(p, d1, d2):
    return solve(lambda x: f_cdf(x, d1, d2), p, st.f.ppf(p, d1, d2), True), st.f.ppf(p, d1, d2)


def f_inv_rt(p, d1, d2):
    return solve(lambda x: f_sf(x, d1, d2), p, st.f.isf(p, d1, d2), False), st.f.isf(p, d1, d2)


def chisq_inv(p, k):
    if p > 0.5:
        return solve(lambda x: chi2_sf(x, k), 1 - mp.mpf(p), st.chi2.ppf(p, k), False), st.chi2.ppf(p, k)
    return solve(lambda x: chi2_cdf(x, k), p, st.chi2.ppf(p, k), True), st.chi2.ppf(p, k)


def chisq_inv_rt(p, k):
    return solve(lambda x: chi2_sf(x, k), p, st.chi2.isf(p, k), False), st.chi2.isf(p, k)


def beta_sf(x, a, b):
    return mp.betainc(mp.mpf(b), mp.mpf(a), 0, 1 - mp.mpf(x), regularized=True)


def beta_inv(p, a, b):
    if p > 0.5:
        exact = solve(lambda x: beta_sf(x, a, b), 1 - mp.mpf(p), 0.5, False, (0, 1))
    else:
        exact = solve(lambda x: beta_cdf(x, a, b), p, 0.5, True, (0, 1))
    return exact, st.beta.ppf(p, a, b)


def gamma_inv(p, a, scale):
    return (solve(lambda x: gamma_cdf(x, a, scale), p, st.gamma.ppf(p, a, scale=scale), True),
            st.gamma.ppf(p, a, scale=scale))


def norm_s_inv(p):
    if p > 0.5:
        exact = -solve(lambda x: norm_cdf(x), 1 - mp.mpf(p), st.norm.ppf(1 - p), True, positive=False)
    else:
        exact = solve(lambda x: norm_cdf(x), p, st.norm.ppf(p), True, positive=False)
    return exact, st.norm.ppf(p)


def norm_inv(p, mu, sigma):
    z, _ = norm_s_inv(p)
    return mp.mpf(mu) + mp.mpf(sigma) * z, st.norm.ppf(p, mu, sigma)


def lognorm_inv(p, mu, sigma):
    z, _ = norm_s_inv(p)
    return mp.exp(mp.mpf(mu) + mp.mpf(sigma) * z), st.lognorm.ppf(p, sigma, scale=math.exp(mu))


def binom_inv(n, p, alpha):
    total = mp.mpf(0)
    for k in range(n + 1):
        total += mp.binomial(n, k) * mp.mpf(p) ** k * (1 - mp.mpf(p)) ** (n - k)
        if total >= alpha:
            return mp.mpf(k), st.binom.ppf(alpha, n, p)
    return mp.mpf(n), st.binom.ppf(alpha, n, p)


SECTIONS = [
    ("StudentTLowerTail", "T.INV", t_inv, [
        (0.975, 5), (0.025, 5), (0.95, 1), (0.6, 2), (0.999, 10), (0.5000001, 30), (1e-10, 3),
        (0.99999, 4), (0.75, 120), (1e-5, 1000), (0.9, 1e6), (1e-300, 1), (1e-300, 2),
        (1 - 2.0 ** -53, 1)]),
    ("StudentTTwoTails", "T.INV.2T", t_inv_2t, [
        (0.05, 5), (0.01, 1), (0.5, 2), (1e-12, 7), (0.999, 25), (0.1, 60), (1e-300, 5), (1e-300, 1)]),
    ("FLowerTail", "F.INV", f_inv, [
        (0.95, 3, 10), (0.05, 3, 10), (0.5, 1, 1), (0.99, 12, 4), (1e-8, 5, 5), (0.999999, 2, 30), (1e-100, 2, 5),
        (1e-300, 4, 3)]),
    ("FUpperTail", "F.INV.RT", f_inv_rt, [
        (0.05, 3, 10), (0.01, 1, 1), (0.5, 7, 9), (1e-10, 4, 20), (0.999, 6, 2), (1e-300, 2, 3)]),
    ("ChiSquaredLowerTail", "CHISQ.INV", chisq_inv, [
        (0.95, 1), (0.05, 3), (0.5, 10), (1e-10, 2), (0.999999, 7), (0.3, 250), (1e-100, 2), (1e-300, 3)]),
    ("ChiSquaredUpperTail", "CHISQ.INV.RT", chisq_inv_rt, [
        (0.05, 1), (0.95, 3), (0.5, 10), (1e-12, 4), (0.999999, 7), (0.001, 250), (1e-300, 3)]),
    ("Beta", "BETA.INV", beta_inv, [
        (0.5, 2, 3), (0.05, 0.5, 0.5), (0.95, 8, 2), (1e-8, 2, 5), (0.999999, 3, 3), (0.3, 40, 60),
        (1 - 1e-6, 2.5, 7.5), (1 - 1e-9, 2.5, 7.5), (1 - 1e-12, 2.5, 7.5), (1 - 1e-12, 30, 40),
        (1 - 2.0 ** -53, 0.5, 3), (0.9, 0.1, 5), (0.75, 200, 0.5), (1e-12, 0.1, 5), (1e-300, 2, 0.5)]),
    ("Gamma", "GAMMA.INV", gamma_inv, [
        (0.5, 2, 3), (0.05, 0.5, 1), (0.95, 9, 0.5), (1e-10, 3, 2), (0.999999, 1.5, 4), (0.7, 200, 0.01),
        (1e-100, 0.5, 2), (0.001, 0.01, 1), (1e-300, 3, 1e-5), (1 - 1e-15, 0.5, 2)]),
    ("StandardNormal", "NORM.S.INV", norm_s_inv, [
        (0.975,), (0.025,), (0.5000001,), (1e-10,), (1e-300,), (0.999999999,), (0.84,)]),
    ("Normal", "NORM.INV", norm_inv, [(0.975, 10, 2), (1e-8, -3, 0.5), (0.3, 100, 15)]),
    ("LogNormal", "LOGNORM.INV", lognorm_inv, [(0.975, 0, 1), (1e-8, 1, 0.25), (0.3, 2, 1.5)]),
    ("Binomial", "BINOM.INV", binom_inv, [
        (10, 0.5, 0.5), (20, 0.3, 0.95), (100, 0.01, 0.999), (1000, 0.5, 1e-6), (6, 0.5, 0.75)]),
]


def number_text(x):
    return repr(float(x)) if float(x) != int(float(x)) or abs(float(x)) >= 1e15 else str(int(float(x)))


def render():
    lines = [
        "# The inverse distribution functions against exact quantiles, tails included. Generated by",
        "# scripts/oracle/inverse_distributions.py (mpmath at 40 digits; SciPy's value, where it is",
        "# further than 1e-14 from the exact one, in a comment): do not edit by hand.",
        "#",
        "# The format of the case lines and their settings is in README.",
    ]
    for section, name, fn, cases in SECTIONS:
        lines.append("")
        lines.append("[" + section + "]")
        for args in cases:
            exact, scipy_value = fn(*args)
            formula = "=" + name + "(" + ",".join(number_text(a) for a in args) + ")"
            if name == "BINOM.INV":
                lines.append(formula + " => " + str(int(exact)))
                if float(scipy_value) != float(exact):
                    lines.append("# SciPy: " + repr(float(scipy_value)))
                continue
            far = abs(mp.mpf(float(scipy_value)) - exact) > abs(exact) * mp.mpf("1e-14")
            if far:
                rel = abs(mp.mpf(float(scipy_value)) - exact) / abs(exact)
                lines.append("# SciPy: %r (%s relative)" % (float(scipy_value), mp.nstr(rel, 2)))
            lines.append(formula + " => " + mp.nstr(exact, 20) + " ~r1e-14")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--write", action="store_true")
    group.add_argument("--check", action="store_true")
    args = parser.parse_args()
    text = render()
    if args.write:
        with open(CASES, "w") as out:
            out.write(text)
        return 0
    with open(CASES) as committed:
        if committed.read() != text:
            print("stat_dist_inverse.txt differs from the recomputed references", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
