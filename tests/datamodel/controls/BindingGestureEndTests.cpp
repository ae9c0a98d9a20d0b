// Every binding that edits a model object ends a gesture in progress before it lets go
// of the object: disconnecting, binding another object or destroying the binding
// mid-gesture releases the object first (a skin rebuilt mid-drag would otherwise leave
// its undo step open for good), and the binding's release event still fires once.

#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ActionControl.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/controls/StringControl.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Controls;
using Orvel::Tests::CCountingCommand;

enum class EEnd
{
    Disconnect,
    BindAnother,
    Destroy
};

// One binding kind: makes a binding on the first object, and ends it one way.
struct SKind
{
    const char* name;
    // The bound object's gesture state (the action binding has only its own).
    std::function<bool()> objectCaptured;
    std::function<Orvel::Core::ICapture&()> binding;
    std::function<void(EEnd)> end;
};

TEST(BindingGestureEndTest, EndingABindingMidGestureReleasesTheObjectFirst)
{
    for (EEnd way : {EEnd::Disconnect, EEnd::BindAnother, EEnd::Destroy})
    {
        Objects::CCaptureParam param, otherParam;
        param.GetWritableInfo().CopyFrom(Objects::CParamInfo(2, 0.0, 1.0, 0.0, "Gain"));
        otherParam.GetWritableInfo().CopyFrom(Objects::CParamInfo(2, 0.0, 1.0, 0.0, "Pan"));
        Objects::CCaptureString string("a"), otherString("b");
        Objects::CAction action, otherAction;
        auto paramControl = std::make_unique<CParamControl>(&param);
        auto textControl = std::make_unique<CParamTextControl>(&param, nullptr);
        auto stringControl = std::make_unique<CStringControl>(&string);
        auto actionControl = std::make_unique<CActionControl>(&action);

        const SKind kinds[] = {
            {"parameter", [&] { return param.IsCaptured(); }, [&]() -> Orvel::Core::ICapture& { return *paramControl; },
             [&](EEnd e)
             {
                 if (e == EEnd::Disconnect)
                     paramControl->Disconnect();
                 else if (e == EEnd::BindAnother)
                     paramControl->Connect(otherParam);
                 else
                     paramControl.reset();
             }},
            {"text", [&] { return param.IsCaptured(); }, [&]() -> Orvel::Core::ICapture& { return *textControl; },
             [&](EEnd e)
             {
                 if (e == EEnd::Disconnect)
                     textControl->Disconnect();
                 else if (e == EEnd::BindAnother)
                     textControl->Connect(otherParam);
                 else
                     textControl.reset();
             }},
            {"string", [&] { return string.IsCaptured(); }, [&]() -> Orvel::Core::ICapture& { return *stringControl; },
             [&](EEnd e)
             {
                 if (e == EEnd::Disconnect)
                     stringControl->Disconnect();
                 else if (e == EEnd::BindAnother)
                     stringControl->Connect(otherString);
                 else
                     stringControl.reset();
             }},
            {"action", [&] { return actionControl && actionControl->IsCaptured(); },
             [&]() -> Orvel::Core::ICapture& { return *actionControl; },
             [&](EEnd e)
             {
                 if (e == EEnd::Disconnect)
                     actionControl->Disconnect();
                 else if (e == EEnd::BindAnother)
                     actionControl->Connect(otherAction);
                 else
                     actionControl.reset();
             }},
        };
        for (const SKind& kind : kinds)
        {
            const std::string label = std::string(kind.name) + " end " + std::to_string(int(way));
            Orvel::Core::ICapture& binding = kind.binding();
            // The release event tells whether the object was already let go when it fired.
            std::string seen;
            CCountingCommand onRelease([&] { seen = kind.objectCaptured() ? "object captured" : "object idle"; });
            binding.GetReleaseEvent().Connect(&onRelease);
            binding.Capture();
            ASSERT_TRUE(kind.objectCaptured()) << label;
            if (way != EEnd::Destroy)
            {
                kind.end(way);
                EXPECT_FALSE(binding.IsCaptured()) << label;
                binding.GetReleaseEvent().Disconnect(&onRelease);
            }
            else
            {
                kind.end(way); // the listener goes with the binding
            }
            EXPECT_FALSE(kind.objectCaptured()) << label;
            EXPECT_EQ(onRelease.GetCount(), 1) << label;
            EXPECT_EQ(seen, "object idle") << label;
        }
        EXPECT_FALSE(otherParam.IsCaptured());
        EXPECT_FALSE(otherString.IsCaptured());
    }
}

TEST(BindingGestureEndTest, WithoutAGestureEndingABindingFiresNoRelease)
{
    Objects::CCaptureParam param;
    param.GetWritableInfo().CopyFrom(Objects::CParamInfo(2, 0.0, 1.0, 0.0, "Gain"));
    CCountingCommand releases;
    {
        CParamControl control(&param);
        control.GetReleaseEvent().Connect(&releases);
        control.Disconnect();
        control.Connect(param);
        control.Connect(param); // the same parameter again keeps a gesture
        control.Capture();
        control.Connect(param);
        EXPECT_TRUE(param.IsCaptured());
        control.Release();
        control.GetReleaseEvent().Disconnect(&releases);
    }
    EXPECT_EQ(releases.GetCount(), 1);
    EXPECT_FALSE(param.IsCaptured());
}

} // namespace
