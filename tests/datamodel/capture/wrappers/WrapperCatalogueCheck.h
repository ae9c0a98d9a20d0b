#pragma once

// One published value wrapper checked against its catalogue entry: the kind
// (parameter or string) and nothing of the other kind, read-only or writable,
// whose event notifies a change (the owner's, or the wrapper's own that only
// its writes fire), whose gesture state it reports (a capture object handed
// in, mirrored both ways, or its own) and the value a reader sees after the
// owner changed directly. Shared by every folder that publishes wrappers, so
// that each checks its entries the same way.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::DataModel::Testing
{

enum class EWrapperKind
{
    Param,
    String
};

enum class EWrapperProvider
{
    Owners, // the owner fires it when the value changes
    Own,    // the wrapper's own: an owner change notifies nobody
};

struct SCatalogueEntry
{
    const char* id;
    EWrapperKind kind;
    bool writable;
    EWrapperProvider provider;
    // Changes the owner's value directly (not through the wrapper).
    std::function<void()> change;
    // What the owner holds afterwards, as the model reads it (a string's length).
    std::function<double()> ownerValue;
    // The capture object the publisher handed in, whose gesture state the
    // wrapper reports; null: the wrapper's own.
    Core::ICapture* ownerCapture = nullptr;
};

struct CCatalogueListener : Core::ICommand
{
    int runs = 0;
    void Execute() override { ++runs; }
};

// Checks one entry on the published object; the owner's change runs once.
inline void CheckCatalogueEntry(Runtime::IDynamicObject* object, const SCatalogueEntry& entry)
{
    namespace Obj = DataModel::Objects;
    SCOPED_TRACE(entry.id);
    ASSERT_NE(object, nullptr);
    Core::IValueChangedEventProvider* events = nullptr;
    const Core::IConstCapture* capture = nullptr;
    std::function<double()> read;
    if (entry.kind == EWrapperKind::Param)
    {
        auto* param = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(object);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureString>(object), nullptr);
        EXPECT_EQ(Runtime::GetInterfaceAs<Obj::ICaptureParam>(object) != nullptr, entry.writable);
        events = param;
        capture = param;
        read = [param] { return param->GetValue(); };
    }
    else
    {
        auto* text = Runtime::GetInterfaceAs<Obj::IConstCaptureString>(object);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(object), nullptr);
        EXPECT_EQ(Runtime::GetInterfaceAs<Obj::ICaptureString>(object) != nullptr, entry.writable);
        events = text;
        capture = text;
        read = [text] { return static_cast<double>(std::string(text->GetValue()).size()); };
    }

    CCatalogueListener changes;
    events->GetValueChangedEvent().AddListener(&changes);
    entry.change();
    EXPECT_EQ(changes.runs > 0, entry.provider == EWrapperProvider::Owners) << changes.runs;
    EXPECT_EQ(read(), entry.ownerValue());
    events->GetValueChangedEvent().Disconnect(&changes);

    if (entry.ownerCapture != nullptr)
    {
        // Mirrored both ways, and the owner's state is left as it was.
        Core::ICapture& owner = *entry.ownerCapture;
        EXPECT_EQ(capture->IsCaptured(), owner.IsCaptured());
        const bool was = owner.IsCaptured();
        was ? owner.Release() : owner.Capture();
        EXPECT_EQ(capture->IsCaptured(), !was);
        was ? owner.Capture() : owner.Release();
        EXPECT_EQ(capture->IsCaptured(), was);
        return;
    }
    // No capture object was handed in: the wrapper's own state, which only
    // a gesture begun through a writable wrapper moves.
    EXPECT_FALSE(capture->IsCaptured());
    if (auto* gestures = Runtime::GetInterfaceAs<Core::ICapture>(object); entry.writable && gestures != nullptr)
    {
        gestures->Capture();
        EXPECT_TRUE(capture->IsCaptured());
        gestures->Release();
    }
}

} // namespace Orvel::DataModel::Testing
