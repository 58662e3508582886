#!/usr/bin/python3
# Checks each dataset of this folder against its certified values: a
# Gauss-Newton fit at 50 digits (mpmath), started at the certified
# parameters, must give back every certified digit of the parameters, their
# standard deviations and the residual sum of squares. Exit status 1 on any
# difference. Usage: verify.py [NAME.json ...]
import glob, json, os, sys
import mpmath as mp

mp.mp.dps = 50


def digits_agree(a, b, places=10):
    return abs(a - b) <= abs(b) * mp.mpf(10) ** (-places)


def check(path):
    spec = json.load(open(path))
    rows = open(path[:-5] + '.csv').read().split('\n')[1:]
    ys, xs = [], []
    for row in rows:
        if row:
            y, x = row.split(',')
            ys.append(mp.mpf(y))
            xs.append(mp.mpf(x))
    expr = spec['model'].split('=', 1)[1].replace('^', '**').replace('EXP', 'exp')
    names = [p['name'] for p in spec['parameters']]

    def f(b, x):
        return eval(expr, {'exp': mp.exp, 'x': x, **dict(zip(names, b))})

    b = [mp.mpf(repr(p['certified'])) for p in spec['parameters']]
    n, k = len(xs), len(b)
    for _ in range(60):
        r = mp.matrix([f(b, x) - y for x, y in zip(xs, ys)])
        J = mp.matrix(n, k)
        for j in range(k):
            for i, x in enumerate(xs):
                J[i, j] = mp.diff(lambda t: f(b[:j] + [t] + b[j + 1:], x), b[j])
        step = mp.lu_solve(J.T * J, -(J.T * r))
        b = [b[j] + step[j] for j in range(k)]
        if max(abs(step[j] / b[j]) for j in range(k)) < mp.mpf('1e-35'):
            break
    rss = sum((f(b, x) - y) ** 2 for x, y in zip(xs, ys))
    cov = mp.inverse(J.T * J) * rss / (n - k)
    ok = n == spec['observations'] and digits_agree(rss, mp.mpf(repr(spec['certified_residual_sum_of_squares'])))
    for j, p in enumerate(spec['parameters']):
        ok = ok and digits_agree(b[j], mp.mpf(repr(p['certified'])))
        ok = ok and digits_agree(mp.sqrt(cov[j, j]), mp.mpf(repr(p['sd'])))
    print('%-10s %s (residual sum of squares %s)' % (spec['dataset'], 'agrees' if ok else 'DIFFERS', mp.nstr(rss, 11)))
    return ok


here = os.path.dirname(os.path.abspath(__file__))
paths = sys.argv[1:] or sorted(glob.glob(os.path.join(here, '*.json')))
sys.exit(0 if all([check(p) for p in paths]) else 1)
