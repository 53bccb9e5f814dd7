#pragma once

namespace F2::renderer::canvas::path {

// One-time set-up of the error bounds of the adaptive tests; safe to call from any thread,
// any number of times (the work runs once per process).
void exactinit();

// Twice the signed area of the triangle (a, b, c): positive when a, b, c turn
// counter-clockwise with y up, negative clockwise, zero when collinear. The sign is exact for
// every finite input; the magnitude is exact when the fast estimate is trusted and otherwise
// a close approximation of the exact value. A non-finite input gives a non-finite or
// meaningless result, so callers reject such points first.
double orient2d(const double* a, const double* b, const double* c);
double orient2d(double ax, double ay, double bx, double by, double cx, double cy);

} // namespace F2::renderer::canvas::path
