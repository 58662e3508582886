#!/usr/bin/python3
"""Expected values of the Data Analysis tools, computed with the reference
statistics libraries (numpy, scipy, statsmodels) on small fixtures.

    analysis_oracle.py --write   rewrite tests/fixtures/analysis/oracle_expected.json
    analysis_oracle.py --check   recompute and fail when the committed file differs

Each case lists the cells to fill (on the first sheet of a new workbook), the
command's parameters and the expected report cells, relative to the report's
top-left cell, each with the tolerance it is compared with:
|got - want| <= tol * max(1, |want|), or tol * |want| for the probabilities
marked relative. Test-only: nothing here is shipped.
"""
import argparse
import json
import math
import os
import sys

import numpy as np
import pandas as pd
import scipy.stats as st
import statsmodels.api as sm
from statsmodels.formula.api import ols

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "..", "..", "tests", "fixtures", "analysis", "oracle_expected.json")

# Tolerances per kind of statistic: sums and means are exact up to rounding,
# moments and fits lose a few digits, distribution tails more.
TIGHT = 1e-13
MOMENT = 1e-11
FIT = 1e-9
TAIL = 1e-8

MASK = (1 << 64) - 1


# ---- the tools' generator, copied so that the sequences can be checked ----
class Rng:
    def __init__(self, seed):
        x = seed
        self.s = []
        for _ in range(4):
            x = (x + 0x9E3779B97F4A7C15) & MASK
            z = x
            z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
            z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
            self.s.append(z ^ (z >> 31))

    @staticmethod
    def rotl(x, k):
        return ((x << k) | (x >> (64 - k))) & MASK

    def next_u64(self):
        s = self.s
        result = (self.rotl((s[1] * 5) & MASK, 7) * 9) & MASK
        t = (s[1] << 17) & MASK
        s[2] ^= s[0]
        s[3] ^= s[1]
        s[1] ^= s[2]
        s[0] ^= s[3]
        s[2] ^= t
        s[3] = self.rotl(s[3], 45)
        return result

    def next_f64(self):
        return (self.next_u64() >> 11) * 2.0 ** -53

    def below(self, n):
        if n <= 1:
            return 0
        zone = MASK - (MASK % n)
        x = self.next_u64()
        while x >= zone:
            x = self.next_u64()
        return x % n

    def standard_normal(self):
        u1 = 1.0 - self.next_f64()
        u2 = self.next_f64()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * 3.141592653589793 * u2)


def table_sample(cdf, offset, rng):
    u = rng.next_f64() * (cdf[-1] if cdf else 1.0)
    index = int(np.searchsorted(cdf, u, side="right"))
    return offset + min(index, len(cdf) - 1)


def tabulate(maximum, mode, pmf0, ratio):
    left = []
    k, q = mode, pmf0
    while k > 0:
        q = q / ratio(k - 1)
        if math.isnan(q) or q < 2.2250738585072014e-308:
            break
        left.append(q)
        k -= 1
    offset = k
    entries = list(reversed(left)) + [pmf0]
    total = sum(left) + pmf0
    k, q = mode, pmf0
    while maximum > k and total < 0.999999999999999:
        q = q * ratio(k)
        if math.isnan(q) or q < 2.2250738585072014e-308:
            break
        entries.append(q)
        total += q
        k += 1
    cdf, running = [], 0.0
    for e in entries:
        running += e
        cdf.append(running)
    return cdf, offset


# ---- fixtures ----
def fixture(seed, n, scale=10.0, shift=0.0):
    g = np.random.default_rng(seed)
    return [round(float(v), 2) for v in g.normal(shift, scale, n)]


def column_block(*columns):
    return [[c[i] for c in columns] for i in range(len(columns[0]))]


def cell(row, col, value, tol=TIGHT):
    if isinstance(value, (np.floating, np.integer)):
        value = float(value)
    out = {"row": row, "col": col, "value": value, "tol": tol}
    if tol == TAIL:
        # Probabilities are compared relative to their own size, so that a
        # tail of 1e-11 is checked as closely as one of 0.3.
        out["relative"] = True
    return out


def case(name, params, data, expect):
    return {"name": name, "params": params, "data": data, "expect": expect}


def descriptive_case():
    xs = fixture(1, 20)
    a = np.array(xs)
    n = len(a)
    s = a.std(ddof=1)
    t = st.t.ppf(0.975, n - 1)
    e = [
        cell(2, 1, a.mean()),
        cell(3, 1, s / math.sqrt(n), MOMENT),
        cell(4, 1, np.median(a)),
        cell(6, 1, s, MOMENT),
        cell(7, 1, a.var(ddof=1), MOMENT),
        cell(8, 1, st.kurtosis(a, bias=False), MOMENT),
        cell(9, 1, st.skew(a, bias=False), MOMENT),
        cell(10, 1, a.max() - a.min()),
        cell(11, 1, a.min()),
        cell(12, 1, a.max()),
        cell(13, 1, a.sum()),
        cell(14, 1, float(n)),
        cell(15, 1, t * s / math.sqrt(n), FIT),
    ]
    return case("descriptive", {"tool": "descriptive", "range": "A1:A20", "confidence": 95},
                [{"at": "A1", "rows": column_block(xs)}], e)


def regression_cases():
    out = []
    n, k = 15, 3
    xcols = [fixture(10 + j, n, 5.0, 3.0 * j) for j in range(k)]
    noise = fixture(20, n, 1.0)
    y = [round(2.0 + 1.5 * xcols[0][i] - 0.7 * xcols[1][i] + 0.2 * xcols[2][i] + noise[i], 2) for i in range(n)]
    X = np.column_stack(xcols)
    for constant in (True, False):
        model = sm.OLS(np.array(y), sm.add_constant(X) if constant else X).fit()
        e = []
        e.append(cell(3, 1, math.sqrt(model.rsquared), FIT))
        e.append(cell(4, 1, model.rsquared, FIT))
        e.append(cell(5, 1, model.rsquared_adj, FIT))
        e.append(cell(6, 1, math.sqrt(model.mse_resid), FIT))
        e.append(cell(7, 1, float(n)))
        e.append(cell(11, 1, float(k)))
        e.append(cell(11, 2, model.ess, FIT))
        e.append(cell(11, 3, model.mse_model, FIT))
        e.append(cell(11, 4, model.fvalue, FIT))
        e.append(cell(11, 5, model.f_pvalue, TAIL))
        e.append(cell(12, 1, model.df_resid))
        e.append(cell(12, 2, model.ssr, FIT))
        e.append(cell(12, 3, model.mse_resid, FIT))
        e.append(cell(13, 1, float(n - 1 if constant else n)))
        e.append(cell(13, 2, model.ess + model.ssr, FIT))
        ci95 = model.conf_int(0.05)
        ci90 = model.conf_int(0.10)
        offset = 0 if constant else 1
        for i in range(len(model.params)):
            row = 16 + i + offset
            e.append(cell(row, 1, model.params[i], FIT))
            e.append(cell(row, 2, model.bse[i], FIT))
            e.append(cell(row, 3, model.tvalues[i], FIT))
            e.append(cell(row, 4, model.pvalues[i], TAIL))
            e.append(cell(row, 5, ci95[i][0], FIT))
            e.append(cell(row, 6, ci95[i][1], FIT))
            e.append(cell(row, 7, ci90[i][0], FIT))
            e.append(cell(row, 8, ci90[i][1], FIT))
        top = k + 20
        for i in range(n):
            e.append(cell(top + 3 + i, 1, model.fittedvalues[i], FIT))
            e.append(cell(top + 3 + i, 2, model.resid[i], FIT))
        params = {"tool": "regression", "inputY": "A1:A15", "inputX": "B1:D15", "confidence": 90,
                  "residuals": True, "constantZero": not constant}
        out.append(case("regression" + ("" if constant else " through the origin"), params,
                        [{"at": "A1", "rows": column_block(y, *xcols)}], e))
    return out


def t_rows(first, h, t, df, alpha, p_two):
    return [
        cell(first, 1, h),
        cell(first + 1, 1, float(df)),
        cell(first + 2, 1, t, FIT),
        cell(first + 3, 1, p_two / 2, TAIL),
        cell(first + 4, 1, st.t.ppf(1 - alpha, df), FIT),
        cell(first + 5, 1, p_two, TAIL),
        cell(first + 6, 1, st.t.ppf(1 - alpha / 2, df), FIT),
    ]


def two_sample_cases():
    a = fixture(30, 12, 4.0, 10.0)
    b = fixture(31, 12, 6.0, 9.0)
    c = fixture(32, 9, 2.0, 8.0)
    h, alpha = 0.5, 0.1
    data = [{"at": "A1", "rows": column_block(a, b)}, {"at": "C1", "rows": column_block(c)}]
    A, B, C = np.array(a), np.array(b), np.array(c)
    out = []
    # Paired: the hypothesized difference is applied by shifting the first sample.
    r = st.ttest_rel(A - h, B)
    e = [cell(3, 1, A.mean()), cell(4, 1, A.var(ddof=1), MOMENT), cell(4, 2, B.var(ddof=1), MOMENT),
         cell(6, 1, np.corrcoef(A, B)[0, 1], MOMENT)]
    e += t_rows(7, h, r.statistic, len(a) - 1, alpha, r.pvalue)
    out.append(case("t-test paired", {"tool": "tTestPaired", "range1": "A1:A12", "range2": "B1:B12",
                                      "hypothesizedDifference": h, "alpha": alpha}, data, e))
    r = st.ttest_ind(A - h, C, equal_var=True)
    pooled = ((len(a) - 1) * A.var(ddof=1) + (len(c) - 1) * C.var(ddof=1)) / (len(a) + len(c) - 2)
    e = [cell(6, 1, pooled, MOMENT)] + t_rows(7, h, r.statistic, len(a) + len(c) - 2, alpha, r.pvalue)
    out.append(case("t-test equal variances", {"tool": "tTestEqual", "range1": "A1:A12", "range2": "C1:C9",
                                               "hypothesizedDifference": h, "alpha": alpha}, data, e))
    # Welch: the statistic is the library's; the tool reports and uses the
    # degrees of freedom rounded to a whole number, so the probabilities are
    # those of the t distribution at the rounded df.
    r = st.ttest_ind(A - h, C, equal_var=False)
    va, vc = A.var(ddof=1) / len(a), C.var(ddof=1) / len(c)
    df = (va + vc) ** 2 / (va ** 2 / (len(a) - 1) + vc ** 2 / (len(c) - 1))
    df_whole = math.floor(df + 0.5)
    e = t_rows(6, h, r.statistic, df_whole, alpha, 2 * st.t.sf(abs(r.statistic), df_whole))
    out.append(case("t-test unequal variances", {"tool": "tTestUnequal", "range1": "A1:A12", "range2": "C1:C9",
                                                 "hypothesizedDifference": h, "alpha": alpha}, data, e))
    v1, v2 = 16.0, 4.0
    z = (A.mean() - C.mean() - h) / math.sqrt(v1 / len(a) + v2 / len(c))
    p = st.norm.sf(abs(z))
    e = [cell(7, 1, z, FIT), cell(8, 1, p, TAIL), cell(9, 1, st.norm.ppf(1 - alpha), FIT),
         cell(10, 1, 2 * p, TAIL), cell(11, 1, st.norm.ppf(1 - alpha / 2), FIT)]
    out.append(case("z-test", {"tool": "zTest", "range1": "A1:A12", "range2": "C1:C9", "variance1": v1,
                               "variance2": v2, "hypothesizedDifference": h, "alpha": alpha}, data, e))
    for first, second, label in ((A, C, "right"), (C, B, "left")):
        f = first.var(ddof=1) / second.var(ddof=1)
        d1, d2 = len(first) - 1, len(second) - 1
        if f < 1:
            pv, crit = st.f.cdf(f, d1, d2), st.f.ppf(alpha, d1, d2)
        else:
            pv, crit = st.f.sf(f, d1, d2), st.f.isf(alpha, d1, d2)
        r1 = "A1:A12" if first is A else "C1:C9"
        r2 = "C1:C9" if second is C else "B1:B12"
        e = [cell(6, 1, float(d1)), cell(6, 2, float(d2)), cell(7, 1, f, MOMENT), cell(8, 1, pv, TAIL),
             cell(9, 1, crit, FIT)]
        out.append(case("F-test " + label + " tail", {"tool": "fTest", "range1": r1, "range2": r2, "alpha": alpha},
                        data, e))
    return out


def matrix_cases():
    cols = [fixture(40 + j, 10, 3.0 + j, j) for j in range(4)]
    M = np.array(cols)
    corr = np.corrcoef(M)
    cov = np.cov(M, bias=True)
    e_corr, e_cov = [], []
    for i in range(4):
        for j in range(i + 1):
            e_corr.append(cell(i + 1, j + 1, corr[i, j], MOMENT))
            e_cov.append(cell(i + 1, j + 1, cov[i, j], MOMENT))
    data = [{"at": "A1", "rows": column_block(*cols)}]
    return [case("correlation", {"tool": "correlation", "range": "A1:D10"}, data, e_corr),
            case("covariance", {"tool": "covariance", "range": "A1:D10"}, data, e_cov)]


def anova_cases():
    out = []
    groups = [fixture(50, 8, 2.0, 5.0), fixture(51, 6, 2.0, 6.0), fixture(52, 7, 2.0, 4.5)]
    rows = []
    for i in range(8):
        rows.append([g[i] if i < len(g) else None for g in groups])
    f, p = st.f_oneway(*[np.array(g) for g in groups])
    allv = np.concatenate([np.array(g) for g in groups])
    grand = allv.mean()
    ssb = sum(len(g) * (np.mean(g) - grand) ** 2 for g in groups)
    ssw = sum(((np.array(g) - np.mean(g)) ** 2).sum() for g in groups)
    dfb, dfw = len(groups) - 1, len(allv) - len(groups)
    k = len(groups)
    e = [cell(k + 8, 1, ssb, MOMENT), cell(k + 8, 2, float(dfb)), cell(k + 8, 4, f, FIT), cell(k + 8, 5, p, TAIL),
         cell(k + 8, 6, st.f.isf(0.05, dfb, dfw), FIT), cell(k + 9, 1, ssw, MOMENT), cell(k + 9, 2, float(dfw))]
    out.append(case("anova single factor", {"tool": "anovaSingle", "range": "A1:C8"}, [{"at": "A1", "rows": rows}],
                    e))

    # Without replication: r rows by c columns, one number each.
    r, c = 5, 4
    table = [fixture(60 + i, c, 3.0, float(i)) for i in range(r)]
    frame = pd.DataFrame([{"y": table[i][j], "r": i, "c": j} for i in range(r) for j in range(c)])
    a = sm.stats.anova_lm(ols("y ~ C(r) + C(c)", data=frame).fit())
    base = r + c
    e = []
    for row, term in ((base + 8, "C(r)"), (base + 9, "C(c)")):
        e += [cell(row, 1, a.loc[term, "sum_sq"], MOMENT), cell(row, 2, a.loc[term, "df"]),
              cell(row, 3, a.loc[term, "mean_sq"], MOMENT), cell(row, 4, a.loc[term, "F"], FIT),
              cell(row, 5, a.loc[term, "PR(>F)"], TAIL),
              cell(row, 6, st.f.isf(0.05, a.loc[term, "df"], a.loc["Residual", "df"]), FIT)]
    e += [cell(base + 10, 1, a.loc["Residual", "sum_sq"], MOMENT), cell(base + 10, 2, a.loc["Residual", "df"])]
    e.append(cell(base + 12, 1, a["sum_sq"].sum(), MOMENT))
    out.append(case("anova two-factor without replication", {"tool": "anovaTwoFactorWithout", "range": "A1:D5"},
                    [{"at": "A1", "rows": table}], e))

    # With replication: s samples of n rows, c columns; a label row and column.
    s, n, c = 3, 4, 3
    rows = [[""] + ["C%d" % (j + 1) for j in range(c)]]
    records = []
    for a_ in range(s):
        for i in range(n):
            values = fixture(70 + a_ * n + i, c, 2.0, float(a_))
            rows.append(["S%d" % (a_ + 1) if i == 0 else ""] + values)
            records += [{"y": values[j], "s": a_, "c": j} for j in range(c)]
    a = sm.stats.anova_lm(ols("y ~ C(s) * C(c)", data=pd.DataFrame(records)).fit())
    R = 6 * s + 10
    e = []
    for row, term in ((R + 2, "C(s)"), (R + 3, "C(c)"), (R + 4, "C(s):C(c)")):
        e += [cell(row, 1, a.loc[term, "sum_sq"], MOMENT), cell(row, 2, a.loc[term, "df"]),
              cell(row, 4, a.loc[term, "F"], FIT), cell(row, 5, a.loc[term, "PR(>F)"], TAIL)]
    e += [cell(R + 5, 1, a.loc["Residual", "sum_sq"], MOMENT), cell(R + 5, 2, a.loc["Residual", "df"]),
          cell(R + 7, 1, a["sum_sq"].sum(), MOMENT)]
    out.append(case("anova two-factor with replication",
                    {"tool": "anovaTwoFactorWith", "range": "A1:D13", "rowsPerSample": n},
                    [{"at": "A1", "rows": rows}], e))
    return out


def series_cases():
    out = []
    y = fixture(80, 12, 3.0, 20.0)
    Y = np.array(y)
    w = 4
    ma = np.convolve(Y, np.ones(w) / w, mode="valid")
    forecasts = [None] * (w - 1) + list(ma)
    e = []
    for i, f in enumerate(forecasts):
        if f is None:
            e.append(cell(i, 0, "#N/A"))
            continue
        e.append(cell(i, 0, f, MOMENT))
        if i >= 2 * w - 2:
            window = range(i - w + 1, i + 1)
            e.append(cell(i, 1, math.sqrt(sum((y[j] - forecasts[j]) ** 2 for j in window) / w), MOMENT))
    out.append(case("moving average", {"tool": "movingAverage", "range": "A1:A12", "interval": w,
                                       "standardErrors": True}, [{"at": "A1", "rows": column_block(y)}], e))
    d = 0.4
    F = [None, y[0]]
    for i in range(2, len(y)):
        F.append((1 - d) * y[i - 1] + d * F[i - 1])
    e = [cell(0, 0, "#N/A")]
    for i in range(1, len(y)):
        e.append(cell(i, 0, F[i], MOMENT))
        if i >= 3:
            e.append(cell(i, 1, math.sqrt(sum((y[j] - F[j]) ** 2 for j in range(i - 2, i + 1)) / 3), MOMENT))
    out.append(case("exponential smoothing", {"tool": "exponentialSmoothing", "range": "A1:A12", "damping": d,
                                              "standardErrors": True}, [{"at": "A1", "rows": column_block(y)}], e))
    x = fixture(81, 8)
    for inverse in (False, True):
        spectrum = np.fft.ifft(np.array(x)) if inverse else np.fft.fft(np.array(x))
        e = [{"row": k, "col": 0, "complex": [float(v.real), float(v.imag)], "tol": MOMENT}
             for k, v in enumerate(spectrum)]
        out.append(case("fourier" + (" inverse" if inverse else ""),
                        {"tool": "fourierAnalysis", "range": "A1:A8", "inverse": inverse},
                        [{"at": "A1", "rows": column_block(x)}], e))
    return out


def order_cases():
    out = []
    xs = fixture(90, 30)
    bins = [-10.0, -2.5, 0.0, 3.0, 7.25]
    counts = np.bincount(np.searchsorted(np.array(bins), np.array(xs), side="left"), minlength=len(bins) + 1)
    e = [cell(r + 1, 1, float(v)) for r, v in enumerate(counts)]
    e += [cell(r + 1, 2, float(np.cumsum(counts)[r]) / len(xs)) for r in range(len(counts))]
    out.append(case("histogram", {"tool": "histogram", "range": "A1:A30", "bins": "B1:B5", "cumulative": True},
                    [{"at": "A1", "rows": column_block(xs)}, {"at": "B1", "rows": column_block(bins)}], e))
    values = [3.0, 1.0, 4.0, 1.0, 5.0, 9.0, 2.0, 6.0, 5.0, 3.0, 5.0]
    V = np.array(values)
    order = sorted(range(len(values)), key=lambda i: (-values[i], i))
    rank = st.rankdata(-V, method="min")
    less = st.rankdata(V, method="min") - 1
    e = []
    for j, i in enumerate(order):
        e += [cell(j + 1, 0, float(i + 1)), cell(j + 1, 1, values[i]), cell(j + 1, 2, float(rank[i])),
              cell(j + 1, 3, math.floor(less[i] / (len(values) - 1) * 1000 + 1e-9) / 1000)]
    out.append(case("rank and percentile", {"tool": "rankPercentile", "range": "A1:A11"},
                    [{"at": "A1", "rows": column_block(values)}], e))
    return out


def random_cases():
    out = []
    population = [float(v) for v in range(1, 38)]
    rng = Rng(42)
    e = [cell(i, 0, population[rng.below(len(population))]) for i in range(25)]
    out.append(case("sampling", {"tool": "sampling", "range": "A1:A37", "method": "random", "samples": 25,
                                 "seed": 42}, [{"at": "A1", "rows": column_block(population)}], e))
    dists = {
        "uniform": ({"from": -3, "to": 8}, lambda r: -3 + (8 - -3) * r.next_f64()),
        "normal": ({"mean": 5, "standardDeviation": 2}, lambda r: 5 + 2 * r.standard_normal()),
        "bernoulli": ({"p": 0.35}, lambda r: 1.0 if r.next_f64() < 0.35 else 0.0),
    }
    n_trials, p = 40, 0.3
    mode = min(math.floor((n_trials + 1) * p), n_trials)
    cdf_b, off_b = tabulate(n_trials, mode, st.binom.pmf(mode, n_trials, p),
                            lambda k: (n_trials - k) / (k + 1) * p / (1 - p))
    dists["binomial"] = ({"p": p, "trials": n_trials}, lambda r: table_sample(cdf_b, off_b, r))
    lam = 6.5
    cdf_p, off_p = tabulate(min(lam + 40 * math.sqrt(lam) + 100, 1e6), math.floor(lam), st.poisson.pmf(6, lam),
                            lambda k: lam / (k + 1))
    dists["poisson"] = ({"lambda": lam}, lambda r: table_sample(cdf_p, off_p, r))
    for name, (extra, draw) in dists.items():
        rng = Rng(2024)
        e = []
        for i in range(10):
            for j in range(3):
                e.append(cell(i, j, float(draw(rng)), TIGHT))
        params = {"tool": "randomNumberGeneration", "distribution": name, "count": 10, "variables": 3,
                  "seed": 2024}
        params.update(extra)
        out.append(case("random " + name, params, [], e))
    # The transforms, judged as a whole: 100,000 normal draws against the normal distribution.
    rng = Rng(7)
    draws = np.array([rng.standard_normal() for _ in range(100000)])
    ks = st.kstest(draws, "norm")
    out.append(case("random normal distribution check",
                    {"tool": "randomNumberGeneration", "distribution": "normal", "count": 100000, "seed": 7},
                    [], [{"ks_normal": float(ks.statistic), "count": 100000, "tol": 1e-9,
                          "p_value": float(ks.pvalue)}]))
    return out


def all_cases():
    cases = [descriptive_case()]
    cases += regression_cases()
    cases += two_sample_cases()
    cases += matrix_cases()
    cases += anova_cases()
    cases += series_cases()
    cases += order_cases()
    cases += random_cases()
    seed0 = Rng(0)
    state = list(seed0.s)
    first = seed0.next_u64()
    return {"generator_seed0": {"state": ["0x%016X" % w for w in state], "first": "0x%016X" % first,
                                "first_f64": Rng(0).next_f64()},
            "cases": cases}


def render(data):
    return json.dumps(data, indent=1, sort_keys=True) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--write", action="store_true")
    mode.add_argument("--check", action="store_true")
    parser.add_argument("--file", default=EXPECTED)
    args = parser.parse_args()
    data = all_cases()
    if args.write:
        with open(args.file, "w", encoding="utf-8") as f:
            f.write(render(data))
        return 0
    with open(args.file, encoding="utf-8") as f:
        committed = json.load(f)
    drift = compare(committed, data)
    for line in drift[:20]:
        print(line)
    return 1 if drift else 0


def compare(committed, fresh):
    """The places where freshly computed values leave the committed ones by
    more than their tolerance (library versions may move the last digits)."""
    out = []
    if committed.get("generator_seed0") != fresh["generator_seed0"]:
        out.append("generator: seed 0 differs")
    old = {c["name"]: c for c in committed.get("cases", [])}
    for c in fresh["cases"]:
        o = old.get(c["name"])
        if o is None or o["params"] != c["params"] or o["data"] != c["data"] or len(o["expect"]) != len(c["expect"]):
            out.append("%s: case differs" % c["name"])
            continue
        for a, b in zip(o["expect"], c["expect"]):
            for key in ("value", "complex", "ks_normal"):
                if key not in b:
                    continue
                va, vb = a.get(key), b[key]
                if isinstance(vb, str) or va is None:
                    if va != vb:
                        out.append("%s: %s != %s" % (c["name"], va, vb))
                    continue
                pairs = zip(va, vb) if isinstance(vb, list) else [(va, vb)]
                for x, y in pairs:
                    scale = abs(y) if b.get("relative") else max(1.0, abs(y))
                    if abs(x - y) > b["tol"] * scale:
                        out.append("%s: %r drifted to %r" % (c["name"], x, y))
    return out


if __name__ == "__main__":
    sys.exit(main())
