/*
 * Checks the text iterator, UTF-8 helpers, stopwatch and recursive mutex as scripts see them. The
 * text cases run from a table: the test writes raw bytes into a C++ string that is registered as a
 * script global, and a snippet returns what it found as text. The stopwatch and mutex cases fold
 * their conditions into one int. The fixture's SetUp has to register the global before any snippet
 * that names it is compiled.
 */
#include "scripting/ScriptTextBindings.h"

#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Orvel::Tests::CScriptEngineFixture;

class ScriptTextBindingsTest : public CScriptEngineFixture
{
protected:
    void SetUp() override
    {
        // The base creates the engine that the registration below needs. AngelScript reports
        // registration errors as negative numbers, hence the check for 0 or more.
        CScriptEngineFixture::SetUp();
        // Bytes of any kind reach the scripts through this global.
        ASSERT_GE(engine.GetEngine()->RegisterGlobalProperty("string bytes", &bytes), 0);
    }

    // The script global refers to this very string, so assigning it here changes what the next
    // snippet reads without registering anything again.
    std::string bytes;
};

TEST_F(ScriptTextBindingsTest, Utf8IteratorAndFunctions)
{
    // Two characters in three bytes: "a" and a two-byte letter. Stepping gives "a" at 0, the
    // letter at 1, then an empty string at -1 past the end, and previous() from there returns to
    // the letter at 1.
    const std::string accented = "a\xC3\xA9";
    struct SCase
    {
        std::string bytes;
        const char* code;
        std::string expected;
    } cases[] = {
        {accented,
         R"(utf8::iterator it(bytes); string r = it.next() + it.index(); r += "," + it.next() + it.index();
            r += "," + it.next() + it.index(); return r + "," + it.previous() + it.index();)",
         "a0,\xC3\xA9"
         "1,-1,\xC3\xA9"
         "1"},
        {accented, R"(utf8::iterator it(bytes); return it.next(2) + it.index();)",
         "\xC3\xA9"
         "1"},
        {accented,
         R"(utf8::iterator it(bytes); string r = it.previous() + it.index(); return r + "," + it.next();)",
         "-1,a"},
        {accented, R"(utf8::iterator it(bytes); return it.last() + it.index() + it.first() + it.index();)",
         "\xC3\xA9"
         "1a0"},
        {accented, R"(utf8::iterator it(bytes); it.next(); utf8::iterator copy(it); return copy.next();)",
         "\xC3\xA9"},
        // previous(0) at the end leaves the iterator before the start: a copy starts at the first.
        {accented,
         R"(utf8::iterator it(bytes); it.next(); it.next(); it.next(); it.previous(0);
            utf8::iterator copy(it); return copy.next() + "|" + it.next();)",
         "a|"},
        {"", R"(utf8::iterator it(bytes); return it.first() + "|" + it.last() + it.index();)", "|-1"},
        {"", R"(return utf8::isValid(bytes) ? "valid" : "invalid";)", "valid"},
        {"\xC3", R"(return (utf8::isValid(bytes) ? "valid " : "invalid ") + utf8::replaceInvalid(bytes);)",
         "invalid \xEF\xBF\xBD"},
        {accented, R"(return "" + utf8::length(bytes);)", "2"},
        {"\xFF", R"(try { utf8::length(bytes); return "counted"; } catch { return "raised"; })", "raised"},
    };
    for (const SCase& c : cases)
    {
        // Has to be set before the run, because the snippet reads the global while it executes.
        bytes = c.bytes;
        EXPECT_EQ(RunText(c.code), c.expected) << c.code << "\n" << Messages();
    }
}

TEST_F(ScriptTextBindingsTest, AStopWatchReadsZeroUntilStartedAndFreezesWhenStopped)
{
    EXPECT_EQ(RunInt("StopWatch w; return w.elapsed == 0 ? 1 : 0;"), 1);
    // The first loop waits for the clock to move instead of for a fixed time, so elapsed is above
    // 0 on a timer of any resolution. The second loop lets time pass after Stop(), so a watch
    // still running would likely differ from frozen.
    EXPECT_EQ(RunInt(R"(StopWatch w; w.Start(); int spin = 0; while (w.elapsed <= 0) ++spin; w.Stop();
                        double frozen = w.elapsed; for (int i = 0; i < 100000; ++i) ++spin;
                        return frozen > 0 && w.elapsed == frozen ? 1 : 0;)"),
              1);
}

TEST_F(ScriptTextBindingsTest, AMutexLockedTwiceNeedsTwoUnlocksBeforeAnotherThreadGetsIt)
{
    // The main script owns the mutex when this thread starts. The thread sends its answer only
    // after m.lock() succeeds, so the arrival of the message tells the main script when the lock
    // was obtained.
    Build(R"(
        void Taker()
        {
            any@ message = Thread::Receive(-1);
            Mutex@ m;
            message.retrieve(@m);
            // A thread that does not hold the mutex may not unlock it.
            int refused = 0;
            try { m.unlock(); } catch { refused = 1; }
            m.lock();
            Thread::Send(any(refused));
            m.unlock();
        })");
    // After two locks and one unlock the mutex is still held, so 100 ms bring no answer and add
    // 10. The second unlock lets the thread through, and its refused unlock adds 1, giving 11.
    EXPECT_EQ(RunInt(R"(
        Mutex m;
        m.lock();
        m.lock();
        m.unlock();
        Thread@ t = Thread::CreateThread(Taker);
        t.run();
        t.send(any(@m));
        bool blockedAfterOneUnlock = t.receive(100) is null;
        m.unlock();
        any@ answer = t.receive(-1);
        int64 refused = 0;
        answer.retrieve(refused);
        t.wait(-1);
        return (blockedAfterOneUnlock ? 10 : 0) + int(refused);)"),
              11)
        << Messages();
    // Here nobody holds the mutex, whereas in the thread above another thread held it.
    EXPECT_EQ(RunInt("Mutex m; try { m.unlock(); } catch { return 1; } return 0;"), 1)
        << "an unlock without a lock raises too";
}

} // namespace
