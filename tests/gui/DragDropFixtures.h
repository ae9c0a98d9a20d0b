/*
 * These classes stand in for the parties of a drag: the event gives position and modifiers, the
 * clipboard holds bytes by type name, and receivers and providers reach it through the IClipboard
 * interface. The logging target and source turn each drag step into a line of text in a log owned
 * by the test. When they share one log, its order shows how the calls to source and targets
 * interleave. That log is held by reference and must outlive them.
 */
#pragma once

// Small real pieces for drag-and-drop tests: a mouse event with chosen modifiers,
// an in-memory clipboard, a receiver of one type that records its loads, and a
// target and a source that record the calls they get.

#include "core/base/StdIterators.h"
#include "gui/core/events/DragDrop.h"
#include "gui/win32/messages/NativeEvents.h"

#include <map>
#include <string>
#include <vector>

namespace Orvel::Tests::DragDropTests
{

class CTestMouseEvent : public virtual Orvel::GUI::IMouseEvent
{
public:
    explicit CTestMouseEvent(Orvel::Core::C2DPoint position = {0, 0}, bool control = false, bool alt = false)
        : position(position), control(control), alt(alt)
    {
    }
    Orvel::GUI::INativeEvent* GetNativeEvent() override { return nullptr; }
    Orvel::Core::C2DPoint GetPosition() override { return position; }
    bool IsModifierDown(int modifier) override
    {
        // Compares for equality, not by bit mask: the query must name exactly one of the two
        // constants, and a different value gives false.
        return (modifier == Orvel::GUI::kModifierControl && control) ||
               (modifier == Orvel::GUI::kModifierAlt && alt);
    }
    // Button 0 is the only one that can be down. leftDown is no constructor argument, so a test
    // sets it on the finished event.
    bool IsButtonDown(int button) override { return button == 0 && leftDown; }
    bool IsAnyButtonDown() override { return leftDown; }

    Orvel::Core::C2DPoint position;
    bool control;
    bool alt;
    bool leftDown = false;
};

class CMemoryClipboard : public Orvel::GUI::IClipboard
{
public:
    bool Clear() override
    {
        data.clear();
        return true;
    }
    bool SetData(const void* bytes, int size, const char* type) override
    {
        // The explicit size keeps zero bytes inside the data, and a second call for the same type
        // replaces the first. The size must not be negative, since the cast would turn it into a
        // huge length.
        data[type] = std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
        return true;
    }
    bool HasData(const char* type) override { return data.count(type) != 0; }
    // Stays 0 after Clear and SetData, so a change of content does not show here.
    int GetSequenceNumber() override { return 0; }
    // Stored bytes are not handed out through the interface; a test reads them from the public
    // map.
    Orvel::GUI::IConstBuffer* GetData(const char*) override { return nullptr; }
    Orvel::Core::IConstValueIterator<const char*>* CreateTypesIterator() override
    {
        // A std::map keeps its keys sorted, so types come in key order, not in the order they were
        // set: "text" set before "html" is still listed after it. No pointer to the iterator is
        // kept here, so the caller has to release it.
        return new Orvel::Core::TStdConstValueIterator<const char*, std::map<std::string, std::string>,
                                                       Orvel::Core::CKeyConverter>(data);
    }
    std::map<std::string, std::string> data;
};

// Reads one type; LoadData answers `succeeds`.
class CTypeReceiver : public Orvel::GUI::IClipboardDataReceiver
{
public:
    explicit CTypeReceiver(std::string type, bool succeeds = true) : type(std::move(type)), succeeds(succeeds)
    {
    }
    Orvel::Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override
    {
        // Passes the single string as an array of length 1, which saves a container for one type.
        return new Orvel::Core::TConstValueIteratorCArrayAdapter<const char*, std::string>(&type, 1);
    }
    bool CanLoadData(Orvel::GUI::IClipboard& clipboard) const override
    {
        // Depends only on the type being present; `succeeds` plays no part, so a receiver can
        // accept the clipboard here and still fail in LoadData.
        return clipboard.HasData(type.c_str());
    }
    bool LoadData(Orvel::GUI::IClipboard&) override
    {
        // Counts failed loads as well. The clipboard is not read, so a load can succeed without
        // any data.
        ++loads;
        return succeeds;
    }
    std::string type;
    bool succeeds;
    int loads = 0;
};

// Writes the types it was given.
class CTypeProvider : public Orvel::GUI::IClipboardDataProvider
{
public:
    explicit CTypeProvider(std::vector<std::string> types) : types(std::move(types)) {}
    Orvel::Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override
    {
        return new Orvel::Core::TConstValueIteratorCArrayAdapter<const char*, std::string>(
            types.data(), static_cast<int>(types.size()));
    }
    bool SaveDataForType(Orvel::GUI::IClipboard& clipboard, const char* type) const override
    {
        // The bytes written are the provider's name, whatever the type, so the clipboard content
        // shows which provider wrote it. The type is not checked against `types`.
        return clipboard.SetData(name.data(), static_cast<int>(name.size()), type);
    }
    std::vector<std::string> types;
    std::string name = "provider";
};

// A target that answers `answer` and writes each call to a shared log as
// "<name> <call> x,y" (the event's position).
class CLoggingTarget : public Orvel::GUI::IDragDropTarget
{
public:
    CLoggingTarget(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    bool HitTest(const Orvel::Core::C2DPoint& point) const override
    {
        ++hitTests;
        // The right edge is exclusive and there is no lower edge: with width 50, x = 49 hits and x
        // = 50 misses, at any y from 0 up.
        return point.x >= 0 && point.y >= 0 && point.x < width;
    }
    Orvel::Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override
    {
        return new Orvel::Core::TConstValueIteratorCArrayAdapter<const char*, std::string>(
            types.data(), static_cast<int>(types.size()));
    }
    Orvel::GUI::DragDropOperation DragEnter(Orvel::GUI::IClipboard&, const Orvel::GUI::IMouseEvent& event,
                                            int) override
    {
        return Record("enter", event);
    }
    Orvel::GUI::DragDropOperation DragOver(Orvel::GUI::IClipboard&, const Orvel::GUI::IMouseEvent& event,
                                           int) override
    {
        return Record("over", event);
    }
    // No position is passed in, so this entry has none: a target "a" writes just "a leave".
    void DragLeave() override { log.push_back(name + " leave"); }
    Orvel::GUI::DragDropOperation QueryDrop(Orvel::GUI::IClipboard&, const Orvel::GUI::IMouseEvent& event,
                                            int) override
    {
        return Record("query", event);
    }
    Orvel::GUI::DragDropOperation Drop(Orvel::GUI::IClipboard&, const Orvel::GUI::IMouseEvent& event,
                                       int) override
    {
        return Record("drop", event);
    }

    std::string name;
    std::vector<std::string>& log;
    std::vector<std::string> types{"text"};
    // Returned alike by enter, over, query and drop; change it between calls to let a target
    // accept the drag but refuse the drop.
    Orvel::GUI::DragDropOperation answer = Orvel::GUI::kDragDropCopy;
    int width = 1 << 20;
    // Mutable because HitTest is const. Hit tests are counted here and kept out of the log, so the
    // log does not depend on how often the target is probed.
    mutable int hitTests = 0;

private:
    Orvel::GUI::DragDropOperation Record(const char* call, const Orvel::GUI::IMouseEvent& event)
    {
        // The event arrives const but GetPosition is not a const method, hence the cast.
        auto position = const_cast<Orvel::GUI::IMouseEvent&>(event).GetPosition();
        log.push_back(name + " " + call + " " + std::to_string(position.x) + "," +
                      std::to_string(position.y));
        return answer;
    }
};

// A source anywhere with an image origin of (2, 3) that writes its begin (press point
// and event position) and end (operation) to a shared log.
class CLoggingSource : public Orvel::GUI::IDragDropSource
{
public:
    CLoggingSource(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    bool HitTest(const Orvel::Core::C2DPoint&) const override { return true; }
    Orvel::Graphics::I2DGraphics* GetDragImage() const override { return nullptr; }
    Orvel::Core::C2DPoint& GetDragImageOrigin(Orvel::Core::C2DPoint& out) const override
    {
        // Fills the caller's object and returns that same object, so no reference to a temporary
        // escapes.
        out = {2, 3};
        return out;
    }
    bool HasDataForType(const char*) const override { return false; }
    int BeginDrag(const Orvel::Core::C2DPoint& press, const Orvel::GUI::IMouseEvent& event) override
    {
        auto position = const_cast<Orvel::GUI::IMouseEvent&>(event).GetPosition();
        // A press at 10,10 with the event at 14,10 gives "s begin 10,10 event 14,10" for a source
        // "s", so a test can tell the two points apart.
        log.push_back(name + " begin " + std::to_string(press.x) + "," + std::to_string(press.y) + " event " +
                      std::to_string(position.x) + "," + std::to_string(position.y));
        // Both operations are allowed as a combined mask.
        return Orvel::GUI::kDragDropCopy | Orvel::GUI::kDragDropMove;
    }
    bool GiveFeedback(Orvel::GUI::DragDropOperation) override { return false; }
    void EndDrag(Orvel::GUI::DragDropOperation performed) override
    {
        // The operation is logged as its integer value, so expected texts must be built from the
        // number, not from a name.
        log.push_back(name + " end " + std::to_string(int(performed)));
    }
    Orvel::Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override
    {
        // Null instead of an empty iterator; it agrees with HasDataForType and SaveDataForType,
        // which refuse every type.
        return nullptr;
    }
    bool SaveDataForType(Orvel::GUI::IClipboard&, const char*) const override { return false; }

    std::string name;
    std::vector<std::string>& log;
};

} // namespace Orvel::Tests::DragDropTests
