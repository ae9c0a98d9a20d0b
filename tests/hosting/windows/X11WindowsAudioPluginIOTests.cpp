// The audio I/O window of a hosted plug-in on a real X server (the test script
// runs these suites under Xvfb): the cases the memory backend runs, with the
// platform's own control sizes, ended by its buttons. The file is named to sort
// after the other X11 test files: Xlib's macros must reach no later file of a
// unity batch.

#include "tests/hosting/windows/AudioPluginIOWindowCases.h"

// After GoogleTest and the layer's headers: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{
using namespace Orvel::Tests::IOWindow;

class X11AudioPluginIOWindow : public Orvel::Tests::X11PeerFixture
{
protected:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner.SetSize({400, 300});
        owner.SetPosition({50, 50});
        ASSERT_TRUE(owner.Create(HWND(nullptr)));
        // Shown before the dialog, as a skin's window is.
        owner.SetVisible(true);
        WaitMapped(owner.GetHandle());
    }
    void TearDown() override
    {
        owner.DestroyNative();
        X11PeerFixture::TearDown();
    }

    Orvel::Tests::WidgetTests::CHostWindow owner;
};

TEST_F(X11AudioPluginIOWindow, AutomaticMapShowsTheCountsHidesTheRowsAndFillsWithoutWriting)
{
    SIOWindowCases::AutomaticMapThenTwoInputs(owner);
}

TEST_F(X11AudioPluginIOWindow, OkConfirmsAndCancelDoesNot)
{
    SIOWindowCases::EndingsAnswerOnlyOkAsConfirmed(owner, false);
}

TEST_F(X11AudioPluginIOWindow, RowsPast420PixelsContinueInASecondColumn)
{
    SIOWindowCases::RowsPast420PixelsContinueInASecondColumn(owner);
}

} // namespace
