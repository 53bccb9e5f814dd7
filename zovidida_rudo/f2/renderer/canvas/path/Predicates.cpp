#include "f2/renderer/canvas/path/Predicates.h"

#include <cmath>
#include <mutex>

namespace F2::renderer::canvas::path {
namespace {

struct Bounds {
    double epsilon = 0;
    double orientA = 0; // the fast estimate is trusted beyond this relative error
    double orientB = 0; // the first refinement is trusted beyond this
    double orientC = 0;
    double resultErr = 0;
};

Bounds g_bounds;
std::once_flag g_once;

void computeBounds()
{
    // Half an ulp of 1.0: the largest relative rounding error of one operation.
    double epsilon = 1.0;
    double check = 1.0;
    double lastcheck;
    bool everyOther = true;
    do {
        lastcheck = check;
        epsilon *= 0.5;
        everyOther = !everyOther;
        check = 1.0 + epsilon;
    } while (check != 1.0 && check != lastcheck);
    (void)everyOther;
    g_bounds.epsilon = epsilon;
    g_bounds.resultErr = (3.0 + 8.0 * epsilon) * epsilon;
    g_bounds.orientA = (3.0 + 16.0 * epsilon) * epsilon;
    g_bounds.orientB = (2.0 + 12.0 * epsilon) * epsilon;
    g_bounds.orientC = (9.0 + 64.0 * epsilon) * epsilon * epsilon;
}

// Error-free transformations: the rounded result and its exact rounding error.
inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

inline void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// Sum of two non-overlapping expansions (components in increasing magnitude), zero
// components dropped. Returns the length of h.
int expansionSum(int elen, const double* e, int flen, const double* f, double* h)
{
    double q;
    double qnew;
    double hh;
    int ei = 0;
    int fi = 0;
    int hi = 0;
    double enow = e[0];
    double fnow = f[0];
    if ((fnow > enow) == (fnow > -enow)) {
        q = enow;
        enow = ++ei < elen ? e[ei] : 0;
    } else {
        q = fnow;
        fnow = ++fi < flen ? f[fi] : 0;
    }
    if (ei < elen && fi < flen) {
        // Fast two-sum is valid while the smaller operand is added to the larger.
        if ((fnow > enow) == (fnow > -enow)) {
            qnew = enow + q;
            hh = q - (qnew - enow);
            enow = ++ei < elen ? e[ei] : 0;
        } else {
            qnew = fnow + q;
            hh = q - (qnew - fnow);
            fnow = ++fi < flen ? f[fi] : 0;
        }
        q = qnew;
        if (hh != 0.0)
            h[hi++] = hh;
        while (ei < elen && fi < flen) {
            if ((fnow > enow) == (fnow > -enow)) {
                twoSum(q, enow, qnew, hh);
                enow = ++ei < elen ? e[ei] : 0;
            } else {
                twoSum(q, fnow, qnew, hh);
                fnow = ++fi < flen ? f[fi] : 0;
            }
            q = qnew;
            if (hh != 0.0)
                h[hi++] = hh;
        }
    }
    while (ei < elen) {
        twoSum(q, enow, qnew, hh);
        enow = ++ei < elen ? e[ei] : 0;
        q = qnew;
        if (hh != 0.0)
            h[hi++] = hh;
    }
    while (fi < flen) {
        twoSum(q, fnow, qnew, hh);
        fnow = ++fi < flen ? f[fi] : 0;
        q = qnew;
        if (hh != 0.0)
            h[hi++] = hh;
    }
    if (q != 0.0 || hi == 0)
        h[hi++] = q;
    return hi;
}

double estimate(int len, const double* e)
{
    double sum = e[0];
    for (int i = 1; i < len; ++i)
        sum += e[i];
    return sum;
}

// The determinant from the differences and their rounding errors, exactly.
double orient2dExact(double ax, double ay, double bx, double by, double cx, double cy, double detsum)
{
    double acx;
    double acxTail;
    double bcx;
    double bcxTail;
    double acy;
    double acyTail;
    double bcy;
    double bcyTail;
    twoDiff(ax, cx, acx, acxTail);
    twoDiff(bx, cx, bcx, bcxTail);
    twoDiff(ay, cy, acy, acyTail);
    twoDiff(by, cy, bcy, bcyTail);

    // B = acx*bcy - acy*bcx with the rounded differences, as a four-term expansion.
    double p1;
    double p1Tail;
    double p2;
    double p2Tail;
    twoProduct(acx, bcy, p1, p1Tail);
    twoProduct(acy, bcx, p2, p2Tail);
    const double left[2] = {p1Tail, p1};
    const double right[2] = {-p2Tail, -p2};
    double b[4];
    const int blen = expansionSum(2, left, 2, right, b);

    double det = estimate(blen, b);
    double errbound = g_bounds.orientB * detsum;
    if (det >= errbound || -det >= errbound)
        return det;
    if (acxTail == 0.0 && acyTail == 0.0 && bcxTail == 0.0 && bcyTail == 0.0)
        return det;

    // Full product of (acx + acxTail)(bcy + bcyTail) - (acy + acyTail)(bcx + bcxTail).
    double terms[8][2];
    twoProduct(acxTail, bcy, terms[0][1], terms[0][0]);
    twoProduct(acx, bcyTail, terms[1][1], terms[1][0]);
    twoProduct(acxTail, bcyTail, terms[2][1], terms[2][0]);
    twoProduct(-acyTail, bcx, terms[3][1], terms[3][0]);
    twoProduct(-acy, bcxTail, terms[4][1], terms[4][0]);
    twoProduct(-acyTail, bcxTail, terms[5][1], terms[5][0]);

    double accA[32];
    double accB[32];
    double* cur = accA;
    double* next = accB;
    int curLen = blen;
    for (int i = 0; i < blen; ++i)
        cur[i] = b[i];
    for (int t = 0; t < 6; ++t) {
        curLen = expansionSum(curLen, cur, 2, terms[t], next);
        double* swap = cur;
        cur = next;
        next = swap;
    }
    return cur[curLen - 1];
}

} // namespace

void exactinit()
{
    std::call_once(g_once, computeBounds);
}

double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    exactinit();
    const double detleft = (ax - cx) * (by - cy);
    const double detright = (ay - cy) * (bx - cx);
    const double det = detleft - detright;
    double detsum;
    if (detleft > 0.0) {
        if (detright <= 0.0)
            return det;
        detsum = detleft + detright;
    } else if (detleft < 0.0) {
        if (detright >= 0.0)
            return det;
        detsum = -detleft - detright;
    } else {
        return det;
    }
    const double errbound = g_bounds.orientA * detsum;
    if (det >= errbound || -det >= errbound)
        return det;
    return orient2dExact(ax, ay, bx, by, cx, cy, detsum);
}

double orient2d(const double* a, const double* b, const double* c)
{
    return orient2d(a[0], a[1], b[0], b[1], c[0], c[1]);
}

} // namespace F2::renderer::canvas::path
