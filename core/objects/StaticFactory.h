#pragma once

// Registration of run-time creatable classes before main. A class registers
// itself under a category (one of its interfaces, or the class itself) with one
// line in a source file of its subsystem, at global scope:
//
//     ORVEL_DECLARE_TYPE_INFO(Orvel::Math::CConstantFunction, "CConstantFunction",
//                             "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");   // in its header
//     ORVEL_REGISTER_CLASS(Orvel::Math::CConstantFunction, Orvel::Math::IFunction);  // in a .cpp
//
// Both types need declared identifiers (core/objects/TypeInfo.h). The line is an explicit
// instantiation of TStaticFactory, whose flag is initialised by registering the
// pair's TObjectFactory; every subsystem folder is linked as object files, so no
// registration is dropped. Registrations run on the process's first thread,
// before any other thread exists, in any order: the registry and each factory
// are created on first use.

#include "core/objects/ObjectsFactory.h"

namespace Orvel::Runtime
{

template <class Class, class Category = Class>
class TStaticFactory
{
public:
    // True once the pair is registered; false when it was already taken by
    // another factory, which then keeps answering.
    static bool registered;
};

template <class Class, class Category>
bool TStaticFactory<Class, Category>::registered =
    RegisterObjectFactory(TypeIdOf<Class>(), TypeIdOf<Category>(), &TObjectFactory<Class, Category>::GetInstance());

} // namespace Orvel::Runtime

// Use once per pair, at global scope, in a .cpp file. Template arguments may
// contain commas.
#define ORVEL_REGISTER_CLASS(...) template class Orvel::Runtime::TStaticFactory<__VA_ARGS__>
