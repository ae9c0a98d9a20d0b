/*
 * Evaluates, copies, stores and restores functions fed into functions: a curve over a constant, a
 * curve over a surface, and a chain of curves. The first two keep each operand in an ownership
 * holder and share the file-local helpers, which put a default wherever a null pointer or a
 * restore would leave a holder empty, so evaluation can dereference without a test. The chain gets
 * its list, ownership and stored form from its base class and adds only the pass through the
 * elements.
 */
#include "math/compound/FunctionsComposition.h"

#include "core/objects/StaticFactory.h"
#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/OwnershipTypeDeSerializer.h"

namespace Orvel::Math
{

namespace
{
// Record names belong to the stored form: after a rename, data already written no longer has the
// member under the expected name, and a complete stream would give it the default.
constexpr char kFunctionName[] = "function";
constexpr char kConstFunctionName[] = "constFunction";
constexpr char kBinaryFunctionName[] = "binaryFunction";

// The default operand of each kind: the shared instances are borrowed, the
// constant is a new one.
void SetDefault(Core::TOwnershipWithClone<const IFunction>& holder)
{
    holder.Set(GetIdentityFunction(), false);
}

void SetDefault(Core::TOwnershipWithClone<const IConstant>& holder)
{
    // The holder must own this one, as nothing else keeps the pointer.
    holder.Set(new CConstant(0.0), true);
}

void SetDefault(Core::TOwnershipWithClone<const IBinaryFunction>& holder)
{
    holder.Set(GetAverageBinaryFunction(), false);
}

// The default brings its own ownership and overrides the caller's flag for this holder only. With
// owned == 1 and a null function, the composition borrows Identity while still owning the other
// operand.
template <class T> void DefaultIfNull(Core::TOwnershipWithClone<const T>& holder)
{
    if (holder.GetObject() == nullptr)
        SetDefault(holder);
}

// Reads the member `name` into `holder`. True when it was read, as the holder
// reader answers (a partial stream also answers true for an unreadable record).
// A failure on a complete stream puts the default in place. A stored null
// leaves the holder empty, which evaluation cannot use: it also takes the
// default and counts as not read.
template <class T>
bool ReadMember(const Serialization::IReadDataStream& in, const char* name,
                Core::TOwnershipWithClone<const T>& holder)
{
    Serialization::TOwnershipWithCloneTypeDeSerializer<T> reader(holder);
    bool read = in.ReadObject(name, reader);
    if (!read && !in.IsPartial())
        SetDefault(holder);
    // Tested apart from the failure above, because a null record can pass as read and can come
    // from a partial stream too.
    if (holder.GetObject() == nullptr)
    {
        SetDefault(holder);
        read = false;
    }
    return read;
}

bool WriteMember(Serialization::IWriteDataStream& out, const char* name,
                 const Serialization::ITypeSerializable* member)
{
    return out.WriteObject(name, Serialization::CTypeSerializer(member));
}
} // namespace

// CConstantComposition ------------------------------------------------------------

CConstantComposition::CConstantComposition()
    : m_function(GetIdentityFunction()->Clone(), true), m_constFunction(new CConstant(0.0), true)
{
}

// The flag is compared with 1 exactly: any other value, 2 or -1 included, makes both holders
// borrow.
CConstantComposition::CConstantComposition(const IFunction* function, const IConstant* constFunction,
                                           int owned)
    : m_function(function, owned == 1), m_constFunction(constFunction, owned == 1)
{
    DefaultIfNull(m_function);
    DefaultIfNull(m_constFunction);
}

double CConstantComposition::GetValue() const
{
    // With a squaring curve over the constant 3, inner is 3 and the result is 9.
    const double inner = m_constFunction.GetObject()->GetValue();
    return m_function.GetObject()->Evaluate(inner);
}

// The clone can outlive operands that this object only borrows, since it holds its own copies.
IConstant* CConstantComposition::Clone() const
{
    return new CConstantComposition(*this);
}

const char* CConstantComposition::GetTypeId() const
{
    return Runtime::TypeIdOf<CConstantComposition>();
}

bool CConstantComposition::Serialize(Serialization::IWriteDataStream& out) const
{
    bool written = WriteMember(out, kFunctionName, m_function.GetObject());
    // The write stands left of && so that it runs even when the first one failed.
    written = WriteMember(out, kConstFunctionName, m_constFunction.GetObject()) && written;
    return written;
}

bool CConstantComposition::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool allRead = ReadMember(in, kFunctionName, m_function);
    // Read before the && for the same reason: after a failed function record this member must
    // still get its stored value or its default.
    allRead = ReadMember(in, kConstFunctionName, m_constFunction) && allRead;
    return allRead;
}

// CBinaryFunctionComposition ------------------------------------------------------

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : m_function(GetIdentityFunction(), false), m_binaryFunction(GetAverageBinaryFunction(), false)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition(const IFunction* function,
                                                       const IBinaryFunction* binaryFunction, int owned)
    : m_function(function, owned == 1), m_binaryFunction(binaryFunction, owned == 1)
{
    DefaultIfNull(m_function);
    DefaultIfNull(m_binaryFunction);
}

double CBinaryFunctionComposition::Evaluate(double x, double y) const
{
    // With the default operands, x = 2 and y = 4 give inner 3, which Identity passes on as 3.
    const double inner = m_binaryFunction.GetObject()->Evaluate(x, y);
    return m_function.GetObject()->Evaluate(inner);
}

IBinaryFunction* CBinaryFunctionComposition::Clone() const
{
    return new CBinaryFunctionComposition(*this);
}

const char* CBinaryFunctionComposition::GetTypeId() const
{
    return Runtime::TypeIdOf<CBinaryFunctionComposition>();
}

bool CBinaryFunctionComposition::Serialize(Serialization::IWriteDataStream& out) const
{
    bool written = WriteMember(out, kFunctionName, m_function.GetObject());
    written = WriteMember(out, kBinaryFunctionName, m_binaryFunction.GetObject()) && written;
    return written;
}

bool CBinaryFunctionComposition::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool allRead = ReadMember(in, kFunctionName, m_function);
    allRead = ReadMember(in, kBinaryFunctionName, m_binaryFunction) && allRead;
    return allRead || in.IsPartial();
}

// CFunctionsComposition -----------------------------------------------------------

CFunctionsComposition::CFunctionsComposition(int count, int owned) : TNFunctionsAggregate(count, owned) {}

// The copy must have this exact class, because the list alone does not say how its elements are
// joined.
TNFunctionsAggregate<IFunction>* CFunctionsComposition::Duplicate() const
{
    return new CFunctionsComposition(*this);
}

const char* CFunctionsComposition::GetTypeId() const
{
    return Runtime::TypeIdOf<CFunctionsComposition>();
}

// For the elements x + 1, empty, 2x and x = 3, value goes 3, 4, 4, 8. Order matters: with the two
// curves swapped the result would be 7.
double CFunctionsComposition::Evaluate(double x) const
{
    double value = x;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        // A plain function is called directly and spares the virtual call, so it has to give the
        // same values as its object. The second test serves elements without one, and an empty
        // element passes both tests by, leaving value unchanged.
        if (const PlainFunction plain = GetPlainFunction(i))
            value = plain(value);
        else if (const IFunction* function = GetFunction(i))
            value = function->Evaluate(value);
    }
    return value;
}

} // namespace Orvel::Math

// Each class is registered under the kind of value it yields, not the kind of its operands.
ORVEL_REGISTER_CLASS(Orvel::Math::CConstantComposition, Orvel::Math::IConstant);
ORVEL_REGISTER_CLASS(Orvel::Math::CBinaryFunctionComposition, Orvel::Math::IBinaryFunction);
ORVEL_REGISTER_CLASS(Orvel::Math::CFunctionsComposition, Orvel::Math::IFunction);
