// The three roundings of money, each in the precision the files rely on.
#pragma once

namespace till {

// INT(x * 100 + 0.5) / 100 with float at every step (0.285 gives 0.29).
float round_cents(float x);
// INT(x * 100 + 0.4999999888241291) / 100 in double precision (2.005 gives 2.00).
double round_cents_double(double x);
// INT(x * 100 + 0.5005) / 100 with float at every step: the order's tax.
float round_tax(float x);

// INT: towards minus infinity.
double basic_int(double x);
// CINT-style rounding to the nearest integer, halves to the even neighbour.
double round_half_even(double x);

}  // namespace till
