/*
 * One object implements the widget interface together with its graphics, mouse and keyboard parts,
 * and hands itself out as each part while the matching flag is set. Calls arriving through these
 * parts are written through a pointer into the test's SDelegateRecord, while the answers come from
 * public fields that may change between calls. The record must be destroyed after the delegate,
 * because the destructor still writes to it.
 */
#pragma once

// A custom widget delegate for the tests: every part can be left out, its answers are
// set by the test, and what reaches it is written into a record that outlives it.

#include "gui/widgets/CustomWidget.h"

#include <functional>
#include <string>
#include <vector>

namespace Orvel::Tests::CustomWidgetTests
{

struct SDelegateRecord
{
    // Mouse and keyboard entries share this list, so it also shows their relative order: a left
    // press, a key query and a key press give "left down", "is handled", "key down".
    std::vector<std::string> calls;   // input operations, in order
    std::vector<int> widths, heights; // every SetWidth / SetHeight
    int draws = 0;
    double scaleX = 0, scaleY = 0;
    int connects = 0, disconnects = 0, deletions = 0;
    Orvel::Core::IMessageLog* logDuringConnect = nullptr;
};

class CTestDelegate : public Orvel::GUI::ICustomWidget,
                      public Orvel::GUI::ICustomWidgetGraphics,
                      public Orvel::GUI::ICustomWidgetMouseHandler,
                      public Orvel::GUI::ICustomWidgetKeyboardHandler
{
public:
    explicit CTestDelegate(SDelegateRecord* record) : m_record(record) {}
    ~CTestDelegate() override { ++m_record->deletions; }

    // What the test sets.
    bool hasGraphics = true, hasMouse = true, hasKeyboard = true;
    // GetWidth and GetHeight return these as they are; SetWidth and SetHeight only add to the
    // record and leave them unchanged.
    int preferredWidth = -1, preferredHeight = -1;
    bool skipDraw = false;
    bool consumeMouse = false, consumeKeys = false, keyHandled = false;
    bool hitAnswer = true;
    std::function<bool(Orvel::AppEngine::IAppGuiConnect&)> onConnect;
    std::function<void(Orvel::WinGdi::HDC)> onDraw;

    // ICustomWidget
    Orvel::Core::IMessageLog* SetMessageLog(Orvel::Core::IMessageLog* log) override
    {
        // The old pointer goes back to the caller, null the first time; the delegate never deletes
        // a log.
        Orvel::Core::IMessageLog* previous = m_log;
        m_log = log;
        return previous;
    }
    bool Connect(Orvel::AppEngine::IAppGuiConnect& connection) override
    {
        // Counted before the callback runs, so a refused connection counts too. Without a callback
        // the answer is true.
        ++m_record->connects;
        m_record->logDuringConnect = m_log;
        return onConnect ? onConnect(connection) : true;
    }
    void Disconnect() override { ++m_record->disconnects; }
    // The flag is read at each call. The pointer is the delegate itself, so it dies with the
    // delegate and must not be deleted separately.
    ICustomWidgetGraphics* GetGraphics() override { return hasGraphics ? this : nullptr; }
    ICustomWidgetKeyboardHandler* GetKeyboardHandler() override { return hasKeyboard ? this : nullptr; }
    ICustomWidgetMouseHandler* GetMouseHandler() override { return hasMouse ? this : nullptr; }

    // ICustomWidgetGraphics
    int GetWidth() override { return preferredWidth; }
    int GetHeight() override { return preferredHeight; }
    void SetWidth(int width) override { m_record->widths.push_back(width); }
    void SetHeight(int height) override { m_record->heights.push_back(height); }
    void Draw(Orvel::WinGdi::HDC dc, double scaleX, double scaleY) override
    {
        // The record is updated before onDraw, so the callback already sees this draw in it.
        ++m_record->draws;
        m_record->scaleX = scaleX;
        m_record->scaleY = scaleY;
        if (onDraw)
            onDraw(dc);
    }
    // Only an answer: Draw does not look at skipDraw and counts each call that reaches it.
    bool SkipDraw() override { return skipDraw; }
    bool HitTest(int, int) override { return hitAnswer; }

    // ICustomWidgetMouseHandler
    bool OnLeftButtonDown(const Orvel::GUI::IMouseEvent&) override { return Mouse("left down"); }
    bool OnLeftButtonUp(const Orvel::GUI::IMouseEvent&) override { return Mouse("left up"); }
    bool OnLeftClick(const Orvel::GUI::IMouseEvent&) override { return Mouse("left click"); }
    bool OnLeftDoubleClick(const Orvel::GUI::IMouseEvent&) override { return Mouse("left double"); }
    bool OnRightButtonDown(const Orvel::GUI::IMouseEvent&) override { return Mouse("right down"); }
    bool OnRightButtonUp(const Orvel::GUI::IMouseEvent&) override { return Mouse("right up"); }
    bool OnRightClick(const Orvel::GUI::IMouseEvent&) override { return Mouse("right click"); }
    bool OnRightDoubleClick(const Orvel::GUI::IMouseEvent&) override { return Mouse("right double"); }
    bool OnMouseEnter(const Orvel::GUI::IMouseEvent&) override { return Mouse("enter"); }
    bool OnMouseMove(const Orvel::GUI::IMouseEvent&) override { return Mouse("move"); }
    bool OnMouseHover(const Orvel::GUI::IMouseEvent&) override { return Mouse("hover"); }
    bool OnMouseLeave(const Orvel::GUI::IEvent&) override { return Mouse("leave"); }
    bool OnMouseDrag(const Orvel::GUI::IMouseEvent&) override { return Mouse("drag"); }
    bool OnMouseWheel(const Orvel::GUI::IMouseWheelEvent&) override { return Mouse("wheel"); }

    // ICustomWidgetKeyboardHandler
    bool IsKeyHandled(const Orvel::GUI::IKeyEvent&) override
    {
        m_record->calls.push_back("is handled");
        return keyHandled;
    }
    bool OnKeyDown(const Orvel::GUI::IKeyEvent&) override
    {
        m_record->calls.push_back("key down");
        return consumeKeys;
    }
    bool OnKeyUp(const Orvel::GUI::IKeyEvent&) override
    {
        m_record->calls.push_back("key up");
        return consumeKeys;
    }
    void OnFocusGained(const Orvel::GUI::IEvent&) override { m_record->calls.push_back("focus gained"); }
    void OnFocusLost() override { m_record->calls.push_back("focus lost"); }

private:
    // The mouse handlers all end here and share one answer; a test that needs different answers
    // must change consumeMouse between events.
    bool Mouse(const char* name)
    {
        m_record->calls.push_back(name);
        return consumeMouse;
    }

    SDelegateRecord* m_record;
    Orvel::Core::IMessageLog* m_log = nullptr;
};

} // namespace Orvel::Tests::CustomWidgetTests
