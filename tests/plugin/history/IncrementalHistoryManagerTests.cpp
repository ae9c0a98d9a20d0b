#include <gtest/gtest.h>

#include "core/objects/NamedAttributes.h"
#include "plugin/history/IncrementalHistoryManager.h"

#include <map>
#include <string>
#include <vector>

using namespace Orvel::Serialization;

namespace
{

// A target of named integers; a complete read resets what is missing to 0,
// a partial one keeps it.
class CTarget : public ISerializable
{
public:
    bool Serialize(IWriteDataStream& out) const override
    {
        ++serializeCount;
        if (history != nullptr)
            restoringWhileSaving |= history->IsRestoring();
        const Orvel::Core::IConstNamedAttributes* context = out.GetContext();
        sawUndoContext = context != nullptr &&
                         std::string(context->GetValue("ApplicativeContext")) == "Undo" &&
                         std::string(context->GetValue("Incremental")) == "true";
        for (const auto& [name, value] : values)
            out.WriteInt(name.c_str(), value);
        return true;
    }
    bool DeSerialize(const IReadDataStream& in) override
    {
        if (history != nullptr)
            restoringWhileReading &= history->IsRestoring();
        lastReadPartial = in.IsPartial();
        for (auto& [name, value] : values)
        {
            int read = 0;
            if (in.ReadInt(name.c_str(), read))
                value = read;
            else if (!in.IsPartial())
                value = 0;
        }
        return true;
    }

    std::map<std::string, int> values{{"a", 0}, {"b", 0}, {"c", 0}};
    const IHistoryManager* history = nullptr;
    mutable int serializeCount = 0;
    mutable bool restoringWhileSaving = false;
    mutable bool sawUndoContext = false;
    bool restoringWhileReading = true;
    bool lastReadPartial = false;
};

class CHistoryCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

struct HistoryFixture
{
    explicit HistoryFixture(bool incremental = true)
    {
        history.SetIncrementalRestore(incremental);
        target.history = &history;
        history.GetStateSavedEvent().AddListener(&saved);
        history.GetUndoStateChangedEvent().AddListener(&undoChanged);
        history.GetRedoStateChangedEvent().AddListener(&redoChanged);
    }
    ~HistoryFixture()
    {
        history.GetStateSavedEvent().Disconnect(&saved);
        history.GetUndoStateChangedEvent().Disconnect(&undoChanged);
        history.GetRedoStateChangedEvent().Disconnect(&redoChanged);
    }
    void Save(int a)
    {
        target.values["a"] = a;
        history.SaveState();
    }

    CTarget target;
    CIncrementalHistoryManager history{&target};
    CHistoryCounter saved, undoChanged, redoChanged;
};

TEST(IncrementalHistoryManager, MaximumZeroNeverSerialises)
{
    HistoryFixture f;
    f.history.SetMaxStates(0);
    f.Save(1);
    f.Save(2);
    EXPECT_EQ(f.target.serializeCount, 0);
    EXPECT_EQ(f.history.GetStepCount(), 0);
    EXPECT_EQ(f.saved.count, 0);
}

TEST(IncrementalHistoryManager, MaximumOneNeverOffersUndo)
{
    HistoryFixture f;
    f.history.SetMaxStates(1);
    for (int i = 1; i <= 4; ++i)
    {
        f.Save(i);
        EXPECT_EQ(f.history.GetStepCount(), 1);
        EXPECT_FALSE(f.history.CanUndo());
    }
    EXPECT_EQ(f.undoChanged.count, 0);
}

TEST(IncrementalHistoryManager, MaximumThreeDropsTheOldestStep)
{
    HistoryFixture f;
    f.history.SetMaxStates(3);
    for (int i = 1; i <= 4; ++i)
        f.Save(i);
    EXPECT_EQ(f.history.GetStepCount(), 3);
    while (f.history.CanUndo())
        f.history.Undo();
    EXPECT_EQ(f.target.values["a"], 2);
}

TEST(IncrementalHistoryManager, MaximumBelowMinusOneKeepsNoStep)
{
    HistoryFixture f;
    f.history.SetMaxStates(-2);
    f.Save(1);
    f.Save(2);
    EXPECT_EQ(f.history.GetStepCount(), 0);
    EXPECT_EQ(f.history.GetCurrentSnapshot(), nullptr);
    EXPECT_EQ(f.saved.count, 2);
    EXPECT_FALSE(f.history.CanUndo());
}

TEST(IncrementalHistoryManager, FirstSaveNotifiesStateSavedOnly)
{
    HistoryFixture f;
    f.history.SaveState();
    EXPECT_EQ(f.history.GetStepCount(), 1);
    EXPECT_EQ(f.saved.count, 1);
    EXPECT_EQ(f.undoChanged.count, 0);
    EXPECT_EQ(f.redoChanged.count, 0);
    EXPECT_TRUE(f.target.sawUndoContext);

    f.history.SaveState(); // unchanged: dropped
    EXPECT_EQ(f.history.GetStepCount(), 1);
    EXPECT_EQ(f.saved.count, 1);
    f.Save(5);
    EXPECT_EQ(f.undoChanged.count, 1);
    // The second step shares the values that did not change.
    EXPECT_EQ(f.history.GetCurrentSnapshot()->GetEntry("b")->GetRefCount(), 2);
}

TEST(IncrementalHistoryManager, RedoIsCutOnlyByAChangedSave)
{
    HistoryFixture f;
    f.Save(1);
    f.Save(2);
    f.Save(3);
    f.history.Undo();
    ASSERT_TRUE(f.history.CanRedo());
    ASSERT_EQ(f.target.values["a"], 2);

    const int redoEvents = f.redoChanged.count;
    f.history.SaveState(); // the restored state equals the current step
    EXPECT_TRUE(f.history.CanRedo());
    EXPECT_EQ(f.history.GetStepCount(), 3);
    EXPECT_EQ(f.redoChanged.count, redoEvents);

    f.Save(9);
    EXPECT_FALSE(f.history.CanRedo());
    EXPECT_EQ(f.history.GetStepCount(), 3);
    EXPECT_EQ(f.redoChanged.count, redoEvents + 1);
    f.history.Undo();
    EXPECT_EQ(f.target.values["a"], 2);
}

TEST(IncrementalHistoryManager, OperationsThatCannotActChangeNothing)
{
    HistoryFixture f;
    f.Save(1);
    f.Save(2);
    f.history.Redo(); // at the newest
    EXPECT_EQ(f.target.values["a"], 2);
    f.history.Undo();
    f.history.Undo(); // at the oldest
    EXPECT_EQ(f.target.values["a"], 1);
    EXPECT_TRUE(f.history.CanRedo());

    CIncrementalHistoryManager detached(nullptr);
    detached.SaveState();
    detached.UpdateState();
    detached.Undo();
    detached.Redo();
    EXPECT_EQ(detached.GetStepCount(), 0);
}

// Edits nobody noted (a flag the target keeps for itself) are written over the current
// step by an undo, so that the way back by redo brings them again.
TEST(IncrementalHistoryManager, UndoThenRedoRestoresUnnotedEditsMadeAfterTheLastSave)
{
    for (bool incremental : {true, false})
    {
        SCOPED_TRACE(incremental ? "incremental restore" : "whole restore");
        HistoryFixture f(incremental);
        f.target.values["d"] = 3; // never changes: an incremental restore leaves it out
        f.Save(1);
        f.target.values["b"] = 7;
        f.Save(2);
        f.target.values["c"] = 42; // not saved
        f.history.Undo();
        EXPECT_EQ(f.target.values, (std::map<std::string, int>{{"a", 1}, {"b", 0}, {"c", 0}, {"d", 3}}));
        EXPECT_EQ(f.target.lastReadPartial, incremental);
        f.history.Redo();
        EXPECT_EQ(f.target.values, (std::map<std::string, int>{{"a", 2}, {"b", 7}, {"c", 42}, {"d", 3}}));
        EXPECT_FALSE(f.history.IsRestoring());
        EXPECT_TRUE(f.target.restoringWhileReading);
        EXPECT_FALSE(f.target.restoringWhileSaving);
    }
}

// Edits noted but not saved yet (a wheel gesture still open when Ctrl+Z comes) are the
// first thing an undo takes back: the step saved last keeps what it recorded, and the
// undo after that reaches the step before it.
TEST(IncrementalHistoryManager, UndoTakesBackNotedUnsavedEditsFirstAndRedoBringsThemBack)
{
    HistoryFixture f;
    f.Save(1);
    f.target.values["b"] = 7;
    f.Save(2);
    f.target.values["c"] = 42;
    f.history.NoteUnsavedChange();
    f.history.Undo();
    EXPECT_EQ(f.target.values, (std::map<std::string, int>{{"a", 2}, {"b", 7}, {"c", 0}}));
    EXPECT_EQ(f.history.GetStepCount(), 3) << "the unsaved edits became a step";
    f.history.Undo();
    EXPECT_EQ(f.target.values, (std::map<std::string, int>{{"a", 1}, {"b", 0}, {"c", 0}}));
    f.history.Redo();
    f.history.Redo();
    EXPECT_EQ(f.target.values, (std::map<std::string, int>{{"a", 2}, {"b", 7}, {"c", 42}}));

    // A noted edit after an undo leaves nothing to redo.
    f.history.Undo();
    f.target.values["b"] = 8;
    f.history.NoteUnsavedChange();
    f.history.Redo();
    EXPECT_EQ(f.target.values, (std::map<std::string, int>{{"a", 2}, {"b", 8}, {"c", 0}}));
    EXPECT_FALSE(f.history.CanRedo());
    // A note whose change was saved meanwhile adds no step.
    f.target.values["a"] = 5;
    f.history.NoteUnsavedChange();
    f.history.SaveState();
    const int steps = f.history.GetStepCount();
    f.history.Undo();
    EXPECT_EQ(f.target.values["a"], 2);
    EXPECT_EQ(f.history.GetStepCount(), steps);
}

TEST(IncrementalHistoryManager, UpdateAndClear)
{
    HistoryFixture f;
    f.history.UpdateState(); // on an empty history: a save
    EXPECT_EQ(f.history.GetStepCount(), 1);
    f.Save(1);
    f.target.values["a"] = 5;
    f.history.UpdateState();
    EXPECT_EQ(f.history.GetStepCount(), 2);
    f.target.values["a"] = 0;
    f.history.Undo();
    f.history.Redo();
    EXPECT_EQ(f.target.values["a"], 0); // the redo brings back the state captured by the undo

    f.history.Undo();
    f.history.Undo(); // the oldest step
    const int undoEvents = f.undoChanged.count;
    const int redoEvents = f.redoChanged.count;
    f.history.Clear();
    EXPECT_EQ(f.history.GetStepCount(), 0);
    EXPECT_FALSE(f.history.CanRedo());
    EXPECT_EQ(f.redoChanged.count, redoEvents + 1);
    EXPECT_EQ(f.undoChanged.count, undoEvents); // could not undo at the oldest step
}

} // namespace
