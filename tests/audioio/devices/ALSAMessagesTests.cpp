// ALSA's complaints while devices are probed: held, handed to the log only when
// the probe fails, and one log line each outside a probe. The complaint is ALSA's
// own, raised by opening a PCM that no configuration names.

#include "audioio/devices/ALSAMessages.h"
#include "core/objects/MessageLog.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Orvel;

void OpenUnknownPCM()
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "orvel_no_such_pcm", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0)
        snd_pcm_close(pcm);
}

TEST(ALSAMessages, ProbesHoldTheLinesAndAFailedProbeHandsThemOn)
{
    struct SCase
    {
        const char* what;
        bool probe;
        bool fail;
        int lines;
    };
    const SCase cases[] = {
        {"outside a probe", false, false, 1},
        {"a probe that succeeds", true, false, 0},
        {"a probe that fails", true, true, 1},
    };
    Audio::IO::InstallALSAMessageHandler();
    for (const SCase& c : cases)
    {
        CoreUtilities::CMemMessageLog log;
        Audio::IO::SetALSAMessageLog(&log);
        if (c.probe)
        {
            Audio::IO::CALSAProbeScope outer;
            {
                Audio::IO::CALSAProbeScope inner; // scopes nest: the outer one decides
                OpenUnknownPCM();
            }
            EXPECT_EQ(log.GetCount(), 0) << c.what;
            if (c.fail)
                outer.Fail();
        }
        else
            OpenUnknownPCM();
        Audio::IO::SetALSAMessageLog(nullptr);
        ASSERT_EQ(log.GetCount(), c.lines) << c.what;
        if (c.lines > 0)
        {
            EXPECT_EQ(log.GetLevel(0), 1) << c.what;
            EXPECT_NE(std::string(log.GetText(0)).find("orvel_no_such_pcm"), std::string::npos) << log.GetText(0);
            EXPECT_EQ(std::string(log.GetText(0)).rfind("ALSA: ", 0), 0u) << log.GetText(0);
        }
    }
}

} // namespace
