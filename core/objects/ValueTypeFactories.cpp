/*
 * Registers three plain value types, each serving as its own category.
 */
#include "core/objects/ValueTypeFactories.h"

#include "core/objects/StaticFactory.h"

ORVEL_REGISTER_CLASS(char, char);
ORVEL_REGISTER_CLASS(float, float);
ORVEL_REGISTER_CLASS(double, double);
