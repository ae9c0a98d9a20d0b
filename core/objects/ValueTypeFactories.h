#pragma once

// Plain values creatable by identifier: each is its own category, and a created
// value holds 0. Their pairs are registered before main (ValueTypeFactories.cpp).

#include "core/objects/TypeInfo.h"

ORVEL_DECLARE_TYPE_INFO(char, "char", "{48317915-FFB3-43b3-BE98-21A9441D79C3}");
ORVEL_DECLARE_TYPE_INFO(float, "float", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}");
ORVEL_DECLARE_TYPE_INFO(double, "double", "{78341601-E4A6-4c98-88F4-79B2619C9AE1}");
