/*
 * Checks that a group of named-object factories acts as one factory, using small fakes that hand
 * out tagged integers. Lookups go through the factories in the order they were added, and the tag
 * tells which one answered. The same checks run on the group and on its clone. Each object
 * obtained is released through ServesInterface, so it must be read before that call.
 */
#include "datamodel/description/NamedObjectsFactoryAggregate.h"

#include "core/base/StdIterators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Runtime;

// Serves one name under one interface id; the object handed out is an int holding its tag.
class CNamedFactory : public IClonableNamedObjectsFactory
{
public:
    CNamedFactory(const char* name, const char* interfaceId, int tag) : m_name(name), m_id(interfaceId), m_tag(tag) {}

    void* GetObject(const char* name, const char* interfaceId, Orvel::System::IThreadInvoker*) const override
    {
        // Both texts are compared by content and must be non-null. On a match the caller receives
        // a new int that stays allocated until ServesInterface releases it.
        return m_name == name && m_id == interfaceId ? new int(m_tag) : nullptr;
    }
    // A matching id also deletes the object, so the pointer is dead after a true result; on false
    // it is left untouched.
    bool ServesInterface(void* object, const char* interfaceId) const override
    {
        if (m_id != interfaceId)
            return false;
        delete static_cast<int*>(object);
        return true;
    }
    Orvel::Core::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return new Orvel::Core::TStdConstValueIterator<const char*, std::vector<std::string>>(m_names);
    }
    IClonableNamedObjectsFactory* Clone() const override { return new CNamedFactory(*this); }

private:
    std::string m_name;
    std::string m_id;
    int m_tag;
    // Initialised from m_name, so it must stay declared after that member.
    std::vector<std::string> m_names{m_name};
};

TEST(NamedObjectsFactoryAggregate, EarlierFactoriesAnswerFirstAndNamesFollowFactoryOrder)
{
    CNamedObjectsFactoryAggregate aggregate;
    aggregate.Add(new CNamedFactory("gain", "{A}", 1));
    // A null factory is skipped, which is why the count below is 3 after four calls.
    aggregate.Add(nullptr);
    aggregate.Add(new CNamedFactory("gain", "{A}", 2));
    aggregate.Add(new CNamedFactory("mix", "{B}", 3));
    EXPECT_EQ(aggregate.GetCount(), 3);

    std::unique_ptr<CNamedObjectsFactoryAggregate> copy(
        dynamic_cast<CNamedObjectsFactoryAggregate*>(aggregate.Clone()));
    for (const CNamedObjectsFactoryAggregate* factory : {&aggregate, copy.get()})
    {
        void* gain = factory->GetObject("gain", "{A}", nullptr);
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(*static_cast<int*>(gain), 1);
        // Two factories serve "{A}", so the group must stop at the first that accepts; asking both
        // would delete the int twice.
        EXPECT_TRUE(factory->ServesInterface(gain, "{A}"));
        void* mix = factory->GetObject("mix", "{B}", nullptr);
        ASSERT_NE(mix, nullptr);
        EXPECT_EQ(*static_cast<int*>(mix), 3);
        EXPECT_TRUE(factory->ServesInterface(mix, "{B}"));
        // Name and interface id must match within the same factory: "mix" exists only under "{B}".
        EXPECT_EQ(factory->GetObject("mix", "{A}", nullptr), nullptr);
        EXPECT_FALSE(factory->ServesInterface(nullptr, "{C}"));

        std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> names(factory->CreateNamesIterator());
        ASSERT_NE(names, nullptr);
        std::string all;
        for (names->First(); !names->IsEnd(); names->Next())
            all += std::string(names->GetCurrent()) + ";";
        // Duplicate names are kept, one entry per factory, even though only the first "gain" can
        // be reached by lookup.
        EXPECT_EQ(all, "gain;gain;mix;");
    }
    // A group without factories gives no iterator at all, so callers must test for null before
    // looping.
    EXPECT_EQ(CNamedObjectsFactoryAggregate().CreateNamesIterator(), nullptr);
}

} // namespace
