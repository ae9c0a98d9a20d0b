#pragma once

// Tidewell's face, read by its pixels as a user reads it: the link display's state
// beside its light, the sender's name drawn in the link display's name colour, the
// buffer bar lit, the dropout count beside its Reset button, each read by comparing
// its ink with the candidates drawn in the skin's font. The places are found by the
// colours the default skin paints them in.

#include "tests/programs/WindowPixels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvel::Tests::TidewellFace
{

constexpr std::uint32_t kPanel = 0x061420;       // the panels' field
constexpr std::uint32_t kAccent = 0x3080D0;      // the accent bar under the top strip
constexpr std::uint32_t kValueText = 0xDBF0FA;   // the values' text
constexpr std::uint32_t kNameText = 0x80D8FF;    // the sender's name
constexpr std::uint32_t kDimText = 0x7FA4B8;     // labels, and "Receiving From" while nothing is received
constexpr std::uint32_t kResetButton = 0x17354A; // the Reset button's face
constexpr std::uint32_t kBarFrame = 0x2A4A60;    // the buffer bar's frame
constexpr std::uint32_t kBarUnlit = 0x061018;    // the buffer bar's empty track
constexpr double kMinimumLikeness = 0.9;

// The texts the link's state line shows.
inline const std::vector<std::string>& LinkStates()
{
    static const std::vector<std::string> states{"No sender", "Receiving"};
    return states;
}

// The buffer bar's frame: the longest line of its colour (empty when too short to be it).
inline SBox BufferBarFrame(const SPixels& shot)
{
    const SBox frame = LongestRun(shot, kBarFrame);
    return frame.width < 100 ? SBox{} : frame;
}

// The link display's panel: the field below the accent bar, up to the buffer bar's
// right end and the panel's margin (empty when the face is not found).
inline SBox LinkPanel(const SPixels& shot)
{
    const SBox accent = LongestRun(shot, kAccent);
    const SBox frame = BufferBarFrame(shot);
    if (accent.width < 100 || frame.IsEmpty())
        return {};
    const int top = accent.y + 4;
    const SBox field = FindColour(shot, kPanel, {0, top, frame.x + frame.width + 12, shot.height - top});
    return field.IsEmpty() ? SBox{} : SBox{field.x, field.y, frame.x + frame.width + 12 - field.x, field.height};
}

// The link's state, the first line of the link display after its title: the text
// right of the light, left of where the buffer bar starts.
inline SReading ReadLinkState(const SPixels& shot)
{
    const SBox panel = LinkPanel(shot);
    const SBox frame = BufferBarFrame(shot);
    if (panel.IsEmpty())
        return {};
    const SBox line{panel.x + 32, panel.y + 34, frame.x - panel.x - 36, 26};
    return ReadText(shot, line, kValueText, kPanel, LinkStates(), true);
}

// The sender's name, the line above the buffer bar while a sender is there.
inline SReading ReadSenderName(const SPixels& shot, const std::vector<std::string>& candidates)
{
    const SBox frame = BufferBarFrame(shot);
    if (frame.IsEmpty())
        return {};
    return ReadText(shot, {0, frame.y - 44, frame.x + frame.width, 40}, kNameText, kPanel, candidates, true);
}

// "Receiving From" while no stream comes in, small and dim where the sender's name goes:
// "[NOT CONNECTED]", or the port another receiver holds ("[PORT n IN USE]").
inline SReading ReadIdleState(const SPixels& shot, const std::vector<std::string>& candidates)
{
    const SBox frame = BufferBarFrame(shot);
    if (frame.IsEmpty())
        return {};
    return ReadText(shot, {0, frame.y - 40, frame.x + frame.width, 32}, kDimText, kPanel, candidates, true);
}

// Whether the link display shows no name at all: none of its pixels has the name's colour.
inline bool ShowsNoSenderName(const SPixels& shot)
{
    const SBox panel = LinkPanel(shot);
    return !panel.IsEmpty() && FindColour(shot, kNameText, panel).IsEmpty();
}

// The dropout count, as the text left of the Reset button shows it ("" when unread).
inline SReading ReadDropouts(const SPixels& shot)
{
    const SBox button = FindColour(shot, kResetButton);
    if (button.IsEmpty())
        return {};
    std::vector<std::string> counts;
    for (int i = 0; i <= 100; ++i)
        counts.push_back(std::to_string(i));
    counts.emplace_back("100+");
    const SBox value{button.x - 64, button.y - 4, 60, button.height + 8};
    return ReadText(shot, value, kValueText, kPanel, counts, true);
}

// The lit length of the buffer bar in pixels (-1 when the bar is not found): the fill
// starts at the frame's left end.
inline int BufferBarLit(const SPixels& shot)
{
    const SBox frame = BufferBarFrame(shot);
    if (frame.IsEmpty())
        return -1;
    return CountOtherThan(shot, {frame.x + 1, frame.y + 4, frame.width - 2, 1}, kBarUnlit, 8);
}

// Whether a reading is `text`, read with the likeness a drawn text has.
inline bool Reads(const SReading& reading, const std::string& text)
{
    return reading.text == text && reading.likeness >= kMinimumLikeness;
}

} // namespace Orvel::Tests::TidewellFace
