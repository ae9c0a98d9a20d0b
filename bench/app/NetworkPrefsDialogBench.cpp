// The network device's settings dialog from its construction to its first frame
// drawn by the X server: window, skin load, copy of the device's settings, content
// creation, showing, and the layer's queue run dry. Aim: under 200 ms. Needs an X
// display (Xvfb); skips without one.

#include "app/NetworkAudioDevicePrefsDialog.h"
#include "bench/common/BenchDisplay.h"

namespace
{

using Orvel::Audio::IO::CNetworkAudioDevice;
using Orvel::Audio::IO::CNetworkAudioDevicePrefsDialog;

void BM_NetworkPrefsDialogToFirstPaint(benchmark::State& state)
{
    if (!Orvel::Bench::UseX11Display(state))
        return;
    CNetworkAudioDevice device;
    device.SetOffersPreferredBufferSize(true);
    device.SetOffersDriftCompensation(true);
    Orvel::Bench::CServerDrawn drawn;
    for (auto _ : state)
    {
        {
            CNetworkAudioDevicePrefsDialog dialog(&device);
            dialog.SetVisible(false);
            if (!dialog.Create(Orvel::WinUi::HWND(nullptr)))
            {
                state.SkipWithError("the dialog was not created");
                break;
            }
            dialog.SetVisible(true);
            Orvel::Bench::PumpLayer();
            drawn.Wait();
            state.PauseTiming();
            dialog.DestroyNative();
        }
        Orvel::Bench::PumpLayer();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NetworkPrefsDialogToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
