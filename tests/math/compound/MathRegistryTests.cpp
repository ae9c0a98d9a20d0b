// Creation of math objects by identifier, their clones and stored form, and the
// shared instances of the library.
#include "math/functions/BinaryFunctions.h"
#include "math/functions/Constant.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsCombination.h"
#include "math/compound/IfFunction.h"
#include "math/functions/ScalarFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/ObjectsFactory.h"
#include "core/objects/RegistrationCheck.h"
#include "serialization/MemDataObject.h"

namespace
{
namespace FL = Orvel::Math::FunctionsLibrary;
using namespace Orvel::Math;
using Orvel::Runtime::CreateRuntimeObject;
using Orvel::Runtime::kBinaryFunctionCategoryId;
using Orvel::Runtime::kConstantCategoryId;
using Orvel::Runtime::kFunctionCategoryId;
using Orvel::Runtime::TypeIdOf;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::ITypeSerializable;

// EachIdentifierCreatesOnlyUnderItsOwnCategoryAndAnswersItself tries each class under these
// entries. A category used in kClasses but absent here would leave its classes without a
// successful creation in that test, and nothing would report it.
const char* const kCategories[] = {kFunctionCategoryId, kBinaryFunctionCategoryId, kConstantCategoryId};

// A created object as the serialisable view of its category's interface.
ITypeSerializable* AsTypeSerializable(void* object, const char* categoryId)
{
    // The factory hands back a bare void pointer, so the cast has to name the category's interface
    // first. The return then converts that to ITypeSerializable, which lets the compiler adjust
    // the address. A direct cast from void to ITypeSerializable would skip that adjustment.
    if (std::strcmp(categoryId, kFunctionCategoryId) == 0)
        return static_cast<IFunction*>(object);
    if (std::strcmp(categoryId, kBinaryFunctionCategoryId) == 0)
        return static_cast<IBinaryFunction*>(object);
    // Whatever is not one of the two function categories is taken for a constant, so a further
    // category needs its own branch above this line.
    return static_cast<IConstant*>(object);
}

// One expectation: an identifier and the single category under which it must create an object.
// Under the other entries of kCategories the same identifier must give null.
struct SClass
{
    const char* classId;
    const char* categoryId;
};

// Expands to two initialisers separated by a comma, which fill both fields of an SClass row.
// {CURVE(Sin)} becomes {TypeIdOf<TFunction<&FL::Sin>>(), kFunctionCategoryId}.
#define CURVE(Name) TypeIdOf<TFunction<&FL::Name>>(), kFunctionCategoryId
#define SURFACE(Name) TypeIdOf<TBinaryFunction<&FL::Name>>(), kBinaryFunctionCategoryId

// clang-format off
const SClass kClasses[] = {
    {CURVE(Abs)}, {CURVE(Ceil)}, {CURVE(Cos)}, {CURVE(Cosh)}, {CURVE(Exp)}, {CURVE(Floor)}, {CURVE(FromdB)},
    {CURVE(Identity)}, {CURVE(Log)}, {CURVE(Negate)}, {CURVE(NormExp1)}, {CURVE(NormExp2)},
    {CURVE(NormExp3)}, {CURVE(NormExp)}, {CURVE(NormLog1)}, {CURVE(NormLog2)}, {CURVE(NormLog3)},
    {CURVE(NormLog)}, {CURVE(NormSymSquare)}, {CURVE(NormSymSquareRoot)}, {CURVE(Not)}, {CURVE(Round)},
    {CURVE(SignedSquare)}, {CURVE(SignedSquareRoot)}, {CURVE(Sin)}, {CURVE(Sinh)}, {CURVE(Square)},
    {CURVE(SquareRoot)}, {CURVE(Tan)}, {CURVE(Tanh)}, {CURVE(TodB)},
    {SURFACE(And)}, {SURFACE(Average)}, {SURFACE(BitValue)}, {SURFACE(Difference)}, {SURFACE(Distance)},
    {SURFACE(Division)}, {SURFACE(Equality)}, {SURFACE(GreaterThan)}, {SURFACE(GreaterThanEqual)},
    {SURFACE(LowerThan)}, {SURFACE(LowerThanEqual)}, {SURFACE(Max)}, {SURFACE(Min)}, {SURFACE(Module)},
    {SURFACE(Modulo)}, {SURFACE(NotEqual)}, {SURFACE(Or)}, {SURFACE(Power)}, {SURFACE(Product)},
    {SURFACE(Sum)}, {SURFACE(X)}, {SURFACE(Y)},
    {TypeIdOf<CConstant>(), kConstantCategoryId},
    {TypeIdOf<CConstantFunction>(), kFunctionCategoryId},
    {TypeIdOf<CConstantBinaryFunction>(), kBinaryFunctionCategoryId},
    {TypeIdOf<CConstantsIf>(), kConstantCategoryId},
    {TypeIdOf<CFunctionsIf>(), kFunctionCategoryId},
    {TypeIdOf<CBinaryFunctionsIf>(), kBinaryFunctionCategoryId},
    {TypeIdOf<CConstantsCombination>(), kConstantCategoryId},
    {TypeIdOf<CFunctionsCombination>(), kFunctionCategoryId},
    {TypeIdOf<CBinaryFunctionsCombination>(), kBinaryFunctionCategoryId},
};
// clang-format on

#undef CURVE
#undef SURFACE

// Must stay above SharedGettersAnswerInstancesOfTheirOwnClass, which calls both getters. Once that
// test has run, the instances exist and the threads here would no longer race to create them.
TEST(MathRegistryTest, RacingFirstCallsOfAGetterShareOneInstance)
{
    // Nothing else in this program asks for these two instances, so the threads race
    // for their creation (tests of one file run in order).
    constexpr int kThreads = 8;
    // Each thread waits here until the last one has arrived, so the getters are called as close
    // together as possible. The count has to equal the number of threads started, or the waiting
    // threads would hang.
    std::latch start(kThreads);
    // Sized before the threads start, so each thread writes its own element. Nothing reallocates
    // and no lock is needed.
    std::vector<IFunction*> curves(kThreads);
    std::vector<IBinaryFunction*> surfaces(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                start.arrive_and_wait();
                curves[i] = GetCoshFunction();
                surfaces[i] = GetLowerThanEqualBinaryFunction();
            });
    }
    // Joining first makes the threads' writes visible to the comparisons below and keeps the
    // captured locals alive while they are in use.
    for (std::thread& t : threads)
        t.join();
    // Comparing with element 0 is enough: if all the others equal it, they equal each other.
    for (int i = 1; i < kThreads; ++i)
    {
        EXPECT_EQ(curves[i], curves[0]);
        EXPECT_EQ(surfaces[i], surfaces[0]);
    }
    // A call made after the race, from the main thread, must still find the instance that the
    // threads received.
    EXPECT_EQ(curves[0], GetCoshFunction());
}

// With three categories, each class is asked for three times and must give one object and two
// nulls.
TEST(MathRegistryTest, EachIdentifierCreatesOnlyUnderItsOwnCategoryAndAnswersItself)
{
    for (const SClass& c : kClasses)
    {
        SCOPED_TRACE(c.classId);
        for (const char* categoryId : kCategories)
        {
            void* object = CreateRuntimeObject(c.classId, categoryId);
            if (std::strcmp(categoryId, c.categoryId) != 0)
            {
                // A null result leaves nothing to free, so the loop can go straight on to the next
                // category.
                EXPECT_EQ(object, nullptr) << "under " << categoryId;
                continue;
            }
            // Ends the test before a null pointer is cast and its identifier read.
            ASSERT_NE(object, nullptr);
            // The created object belongs to the caller. It is deleted through ITypeSerializable,
            // so that interface needs a virtual destructor.
            const std::unique_ptr<ITypeSerializable> created(AsTypeSerializable(object, categoryId));
            EXPECT_STREQ(created->GetTypeId(), c.classId);
        }
    }
}

// Identifiers are compared by exact text, although their hexadecimal digits would mean the same in
// either case.
TEST(MathRegistryTest, IdentifiersDifferingOnlyInLetterCaseCreateNothing)
{
    for (const SClass& c : kClasses)
    {
        std::string lower = c.classId;
        std::string upper = c.classId;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values
        // other than EOF, which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char ch) { return std::toupper(ch); });
        for (const std::string& variant : {lower, upper})
        {
            // A variant may be equal to the registered text, and creating from it would rightly
            // succeed. An identifier written wholly in capitals is therefore tried in lower case
            // alone, while one with mixed letters, such as the "4ab8" group further down, is tried
            // both ways.
            if (variant != c.classId)
            {
                EXPECT_EQ(CreateRuntimeObject(variant.c_str(), c.categoryId), nullptr) << variant;
            }
        }
    }
    // A category written in another case is another category.
    EXPECT_EQ(CreateRuntimeObject("{7D162F87-5903-4052-9DE6-1A40211A5812}",
                                  "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}"),
              nullptr);
}

// The identifiers are spelled out here, whereas the table takes them from TypeIdOf. A changed
// identifier would still pass the table-driven tests, but fails here.
TEST(MathRegistryTest, KnownIdentifiersGiveTheDocumentedObjects)
{
    const std::unique_ptr<IFunction> toDb(
        Orvel::Runtime::CreateRuntimeObjectAs<IFunction>("{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}"));
    ASSERT_NE(toDb, nullptr);
    // The expected value is 20 * log10(10) = 20, which tells this class from its inverse and from
    // a plain logarithm.
    EXPECT_EQ(toDb->Evaluate(10.0), 20.0);

    const std::unique_ptr<IBinaryFunction> sum(
        Orvel::Runtime::CreateRuntimeObjectAs<IBinaryFunction>("{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}"));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->Evaluate(2.0, 3.0), 5.0);
    // The text that has just created a sum must give null when asked for as a function of one
    // variable.
    EXPECT_EQ(CreateRuntimeObject("{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", kFunctionCategoryId), nullptr);

    const std::unique_ptr<IConstant> constant(
        Orvel::Runtime::CreateRuntimeObjectAs<IConstant>("{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}"));
    ASSERT_NE(constant, nullptr);
    // An object made by identifier has had no value set or read yet, so this checks the starting
    // value.
    EXPECT_EQ(constant->GetValue(), 0.0);
}

// Goes through what is registered in the process, not through kClasses, so it also covers classes
// that the table does not list. The result is compared with an empty list so that a failure prints
// the offending entries.
TEST(MathRegistryTest, EveryRegisteredPairOfTheProcessCanBeCreated)
{
    int checked = 0;
    EXPECT_EQ(Orvel::Runtime::FindUncreatableRegistrations(&checked), std::vector<std::string>{});
    // An empty list would also come back if nothing had been checked, so the count must reach at
    // least the size of the table. It may be larger, as other registrations can be present.
    EXPECT_GE(checked, static_cast<int>(std::size(kClasses)));
}

TEST(MathRegistryTest, EveryClassClonesToAnotherObjectOfItsOwnClass)
{
    for (const SClass& c : kClasses)
    {
        SCOPED_TRACE(c.classId);
        void* object = CreateRuntimeObject(c.classId, c.categoryId);
        ASSERT_NE(object, nullptr);
        // Both objects get an owner at once, so they are freed even when an expectation fails.
        std::unique_ptr<ITypeSerializable> created;
        std::unique_ptr<ITypeSerializable> clone;
        // Clone is called through the category's own interface, so AsTypeSerializable, which
        // returns the common view, would not do here.
        if (std::strcmp(c.categoryId, kFunctionCategoryId) == 0)
        {
            created.reset(static_cast<IFunction*>(object));
            clone.reset(static_cast<IFunction*>(object)->Clone());
        }
        else if (std::strcmp(c.categoryId, kBinaryFunctionCategoryId) == 0)
        {
            created.reset(static_cast<IBinaryFunction*>(object));
            clone.reset(static_cast<IBinaryFunction*>(object)->Clone());
        }
        else
        {
            created.reset(static_cast<IConstant*>(object));
            clone.reset(static_cast<IConstant*>(object)->Clone());
        }
        // Both objects are alive at this point, so different addresses prove that Clone did not
        // return the object itself.
        EXPECT_NE(clone.get(), created.get());
        EXPECT_STREQ(clone->GetTypeId(), c.classId);
    }
}

TEST(MathRegistryTest, LibraryObjectsStoreNothingAndReadFromAnEmptyChild)
{
    // The parameterless library classes write nothing and read from an empty child.
    TFunction<&FL::Abs> abs;
    // Shared by both halves of the test. That works because the first class must leave it empty,
    // and its size is compared with that of a new object after each write.
    CMemDataObject written;
    EXPECT_TRUE(abs.Serialize(written));
    EXPECT_EQ(written.GetFlatSize(), CMemDataObject().GetFlatSize());
    EXPECT_TRUE(abs.DeSerialize(written));
    TBinaryFunction<&FL::Sum> sum;
    // Writes into the same object as before, so the size check that follows would also reveal
    // anything added on top.
    EXPECT_TRUE(sum.Serialize(written));
    EXPECT_EQ(written.GetFlatSize(), CMemDataObject().GetFlatSize());
    EXPECT_TRUE(sum.DeSerialize(written));
}

TEST(MathRegistryTest, SharedGettersAnswerInstancesOfTheirOwnClass)
{
    // Pairs an identifier with a borrowed instance. The instances are shared by the whole process,
    // so nothing here may delete them.
    struct SGetter
    {
        const char* classId;
        // Held as the common base so that functions of one and of two variables fit into one
        // table.
        ITypeSerializable* instance;
    };
    // Catches a getter wired to the wrong class, for example one for Min that answers a Max
    // object. Some classes of kClasses have no row here, among them Distance and Module.
    const SGetter getters[] = {
        {TypeIdOf<TFunction<&FL::Abs>>(), GetAbsFunction()},
        {TypeIdOf<TFunction<&FL::Ceil>>(), GetCeilFunction()},
        {TypeIdOf<TFunction<&FL::Cos>>(), GetCosFunction()},
        {TypeIdOf<TFunction<&FL::Cosh>>(), GetCoshFunction()},
        {TypeIdOf<TFunction<&FL::Exp>>(), GetExpFunction()},
        {TypeIdOf<TFunction<&FL::Floor>>(), GetFloorFunction()},
        {TypeIdOf<TFunction<&FL::Identity>>(), GetIdentityFunction()},
        {TypeIdOf<TFunction<&FL::Log>>(), GetLogFunction()},
        {TypeIdOf<TFunction<&FL::Negate>>(), GetNegateFunction()},
        {TypeIdOf<TFunction<&FL::NormExp1>>(), GetNormExp1Function()},
        {TypeIdOf<TFunction<&FL::NormExp2>>(), GetNormExp2Function()},
        {TypeIdOf<TFunction<&FL::NormExp3>>(), GetNormExp3Function()},
        {TypeIdOf<TFunction<&FL::NormExp>>(), GetNormExpFunction()},
        {TypeIdOf<TFunction<&FL::NormLog1>>(), GetNormLog1Function()},
        {TypeIdOf<TFunction<&FL::NormLog2>>(), GetNormLog2Function()},
        {TypeIdOf<TFunction<&FL::NormLog3>>(), GetNormLog3Function()},
        {TypeIdOf<TFunction<&FL::NormLog>>(), GetNormLogFunction()},
        {TypeIdOf<TFunction<&FL::Not>>(), GetNotFunction()},
        {TypeIdOf<TFunction<&FL::Round>>(), GetRoundFunction()},
        {TypeIdOf<TFunction<&FL::Sin>>(), GetSinFunction()},
        {TypeIdOf<TFunction<&FL::Sinh>>(), GetSinhFunction()},
        {TypeIdOf<TFunction<&FL::Square>>(), GetSquareFunction()},
        {TypeIdOf<TFunction<&FL::SquareRoot>>(), GetSquareRootFunction()},
        {TypeIdOf<TFunction<&FL::Tan>>(), GetTanFunction()},
        {TypeIdOf<TFunction<&FL::Tanh>>(), GetTanhFunction()},
        {TypeIdOf<TFunction<&FL::TodB>>(), GetToDBFunction()},
        {TypeIdOf<TBinaryFunction<&FL::And>>(), GetAndBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Average>>(), GetAverageBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::BitValue>>(), GetBitValueBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Difference>>(), GetDifferenceBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Division>>(), GetDivisionBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Equality>>(), GetEqualityBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::GreaterThan>>(), GetGreaterThanBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::GreaterThanEqual>>(), GetGreaterThanEqualBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::LowerThan>>(), GetLowerThanBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::LowerThanEqual>>(), GetLowerThanEqualBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Max>>(), GetMaxBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Min>>(), GetMinBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Modulo>>(), GetModuloBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::NotEqual>>(), GetNotEqualBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Or>>(), GetOrBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Power>>(), GetPowerBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Product>>(), GetProductBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Sum>>(), GetSumBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::X>>(), GetXBinaryFunction()},
        {TypeIdOf<TBinaryFunction<&FL::Y>>(), GetYBinaryFunction()},
    };
    // The text of the identifiers is compared, not the pointers.
    for (const SGetter& g : getters)
        EXPECT_STREQ(g.instance->GetTypeId(), g.classId);
}

TEST(MathRegistryTest, DeletingACloneOfASharedInstanceLeavesTheInstanceUsable)
{
    IFunction* shared = GetSquareFunction();
    // The clone belongs to the caller. If Clone answered the shared instance itself, this delete
    // would destroy it and the evaluation below would use a dead object.
    delete shared->Clone();
    EXPECT_EQ(shared->Evaluate(3.0), 9.0);
    // The same check for a function of two variables: 3 * 4 = 12 must still come out after the
    // clone is gone.
    IBinaryFunction* sharedSurface = GetProductBinaryFunction();
    delete sharedSurface->Clone();
    EXPECT_EQ(sharedSurface->Evaluate(3.0, 4.0), 12.0);
}

} // namespace
