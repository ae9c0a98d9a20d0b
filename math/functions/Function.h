#pragma once

// The three kinds of mathematical value of the library: curves y = f(x)
// (IFunction), surfaces z = f(x, y) (IBinaryFunction) and constants computed
// when asked (IConstant).
//
// Every concrete class answers one class identifier (GetTypeId) and is
// registered under it and the category identifier of its interface, so that a
// stored value is re-created through the run-time registry. Serialize writes
// only the object's own parameters (no class identifier, no null flag: the
// holder writes those); DeSerialize reads them back into the same object and
// never changes its class.
//
// Ownership: objects live on the heap and belong to whoever created, cloned or
// received them; they are deleted through any of their interfaces. The shared
// instances of the library belong to the process: never delete them, clone them.
//
// Evaluation is const; classes without mutable state (the whole library,
// constants) may be evaluated from any number of threads at once.

#include "core/objects/TypeInfo.h"
#include "serialization/DataStream.h"

namespace Orvel::Math
{

// The bare value at x; also implemented alone by evaluation objects that are
// never stored.
class IBaseFunction
{
public:
    virtual double Evaluate(double x) const = 0;

    virtual ~IBaseFunction() = default;
};

class IFunction : public virtual Serialization::ITypeSerializable, public virtual IBaseFunction
{
public:
    // Declared again here so that a call through IFunction takes the slot of
    // IFunction's own table: through IBaseFunction, every call of a curve in a
    // tree would first look up where that virtual base lies in the object.
    double Evaluate(double x) const override = 0;
    // A new, independent object of the same class with the same parameters; the caller owns it.
    virtual IFunction* Clone() const = 0;

    ~IFunction() override = default;
};

class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
    virtual double Evaluate(double x, double y) const = 0;
    // A new, independent object of the same class with the same parameters; the caller owns it.
    virtual IBinaryFunction* Clone() const = 0;

    ~IBinaryFunction() override = default;
};

class IConstant : public virtual Serialization::ITypeSerializable
{
public:
    virtual double GetValue() const = 0;
    // A new, independent object of the same class with the same value; the caller owns it.
    virtual IConstant* Clone() const = 0;

    ~IConstant() override = default;
};

} // namespace Orvel::Math

ORVEL_DECLARE_TYPE_INFO(Orvel::Math::IFunction, "IFunction", Orvel::Runtime::kFunctionCategoryId);
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::IBinaryFunction, "IBinaryFunction",
                        Orvel::Runtime::kBinaryFunctionCategoryId);
ORVEL_DECLARE_TYPE_INFO(Orvel::Math::IConstant, "IConstant", Orvel::Runtime::kConstantCategoryId);
