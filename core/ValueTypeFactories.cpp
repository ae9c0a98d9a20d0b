/*
 * Passes char, float and double to ORVEL_REGISTER_CLASS, each as both arguments.
 */
#include "core/ValueTypeFactories.h"

#include "core/StaticFactory.h"

ORVEL_REGISTER_CLASS(char, char);
ORVEL_REGISTER_CLASS(float, float);
ORVEL_REGISTER_CLASS(double, double);
