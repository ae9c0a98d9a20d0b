// The input and OpenGL bindings. The suites named X11* need an X server (the
// test script runs them under Xvfb, labelled "x11", with Mesa's software
// OpenGL) and skip without one; the others run on the windowing layer's
// memory backend.

#include "scripting/ScriptInput.h"
#include "scripting/ScriptOpenGL.h"

#include "platform/winui/api/winui.h"
#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its templates.
#include "tests/common/X11PeerFixture.h"
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace
{

namespace WinUi = Orvel::WinUi;
using Orvel::Tests::CScriptEngineFixture;

// Loading Ov::GUI gives the scripts both Ov::Mouse and Ov::Keyboard.
class ScriptInputTest : public CScriptEngineFixture
{
protected:
    void SetUp() override
    {
        CScriptEngineFixture::SetUp();
        ASSERT_TRUE(engine.LoadNamespace("Ov::GUI"));
    }
};

// Names are case sensitive: "system::Ibeam" loads while "system::ibeam" gives a null handle. A
// bare prefix, an unknown name and a file that does not exist also give null rather than an
// exception, since the script has to return 0 for them.
TEST_F(ScriptInputTest, CursorsLoadByExactNameAndSetTheLayersPointer)
{
    struct SCase
    {
        const char* name;
        int standardId; // 0: no cursor
    } cases[] = {
        {"system::Ibeam", 32513},       {"system::ibeam", 0}, {"system::normal", 32512},
        {"system::size_h", 32644},      {"system::", 0},      {"system::unknown", 0},
        {"/nonexistent/cursor.cur", 0},
    };
    for (const SCase& c : cases)
    {
        // Each row starts with no pointer, so the id read back below was set by this row's script.
        WinUi::SetCursor(nullptr);
        const std::string code = std::string("Ov::Mouse::Cursor@ c = Ov::Mouse::LoadCursor(\"") + c.name +
                                 "\"); if (c is null) return 0; Ov::Mouse::SetCursor(c); return 1;";
        EXPECT_EQ(RunInt(code), c.standardId != 0 ? 1 : 0) << c.name;
        if (c.standardId != 0)
        {
            EXPECT_EQ(WinUi::GetStandardCursorId(WinUi::GetCursor()), c.standardId) << c.name;
        }
    }
    // Null is a valid argument that clears the layer's pointer.
    EXPECT_EQ(RunInt("Ov::Mouse::SetCursor(null); return 0;"), 0);
    EXPECT_EQ(WinUi::GetCursor(), nullptr);
}

// Index 5 is the first one past the valid range 0 to 4, and 4294967295 is the largest 32-bit
// unsigned value, which would pass an upper bound check if it were taken as -1. The weights 1, 2
// and 4 keep the answers apart: a sum of 5 would mean index 5 and the Cmd key both read as down.
TEST_F(ScriptInputTest, ButtonIndicesBeyondTheFifthAreNeverDown)
{
    EXPECT_EQ(
        RunInt(
            "return (Ov::Mouse::IsButtonDown(5) ? 1 : 0) + (Ov::Mouse::IsButtonDown(4294967295) ? 2 : 0) + "
            "(Ov::Keyboard::IsCmdKeyDown() ? 4 : 0);"),
        0);
}

// Needs no GL context: the snippets are only compiled, and the one that is executed just reads
// constants.
TEST(ScriptOpenGLTest, NamesAndDeclarationsFollowTheBinding)
{
    // Declared before the engine, which receives its address, so that it is destroyed after the
    // engine.
    Orvel::CoreUtilities::CMemMessageLog log;
    Orvel::AngelScriptEngine::CASEngine engine;
    ASSERT_TRUE(engine.Init(&log, true, false));
    ASSERT_TRUE(engine.LoadNamespace("OpenGL"));
    struct SCase
    {
        const char* code;
        // The false rows pin what scripts must not be able to use: two functions, a write to a
        // constant and one constant name.
        bool compiles;
    } cases[] = {
        {"int a = GL_LOGIC_OP; int b = GL_TEXTURE_COMPONENTS; int c = GL_INDEX_LOGIC_OP;", true},
        {"GLbitfield b = GL_COLOR_BUFFER_BIT | GL_CLIENT_VERTEX_ARRAY_BIT; GLenum e = GL_BGRA_EXT;", true},
        {"glBegin(GL_TRIANGLES); glVertex3f(0, 0, 0); glEnd();", true},
        {"glAlphaFunc(GL_LESS, 0.5f); glRects(0, 0, 1, 1); GLuint l = glGenLists(1); GLboolean b = "
         "glIsList(l);",
         true},
        {"glViewport(0, 0, 1, 1); glLineStipple(1, 0xFF); glFrustum(-1, 1, -1, 1, 1, 2);", true},
        {"array<GLfloat> p = {0, 0, 1, 0}; glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, p);", true},
        {"glGetString(GL_VENDOR);", false},
        {"array<GLfloat> v = {0, 0, 0}; glVertex3fv(v);", false},
        {"GL_TRUE = 0;", false},
        {"int x = GL_RESCALE_NORMAL;", false},
    };
    for (const SCase& c : cases)
    {
        Orvel::AngelScriptEngine::IASScript* script = engine.CompileScript(c.code, nullptr, nullptr, 0);
        EXPECT_EQ(script != nullptr, c.compiles) << c.code;
        // The caller owns the compiled script; for a failed compile this deletes null, which does
        // nothing.
        delete script;
    }
    // Every function of the binding was registered (183 taken over, 4 over arrays).
    int glFunctions = 0;
    // rfind with position 0 can match only at the start of the name, so this counts names
    // beginning with lowercase "gl".
    for (AngelScript::asUINT i = 0; i < engine.GetEngine()->GetGlobalFunctionCount(); ++i)
        glFunctions +=
            std::string(engine.GetEngine()->GetGlobalFunctionByIndex(i)->GetName()).rfind("gl", 0) == 0;
    EXPECT_EQ(glFunctions, 187);
    int values = 0;
    // Packs two constants into one int: 0x0BF1 in the upper half and 0x1003 in the lower give
    // 0x0BF11003, which still fits a signed 32-bit value.
    ASSERT_EQ(engine.ExecuteString("return int(GL_LOGIC_OP) * 65536 + int(GL_TEXTURE_COMPONENTS);", &values,
                                   AngelScript::asTYPEID_INT32, nullptr, nullptr),
              0);
    EXPECT_EQ(values, 0x0BF1 * 65536 + 0x1003);
    // LightArraysMustHoldWhatTheParameterReads depends on the same sizes: it passes four values
    // for GL_POSITION and expects three to be refused.
    EXPECT_EQ(Orvel::AngelScriptEngine::GetGLParameterValueCount(GL_POSITION), 4);
    EXPECT_EQ(Orvel::AngelScriptEngine::GetGLParameterValueCount(GL_SPOT_DIRECTION), 3);
    EXPECT_EQ(Orvel::AngelScriptEngine::GetGLParameterValueCount(GL_COLOR_INDEXES), 3);
    EXPECT_EQ(Orvel::AngelScriptEngine::GetGLParameterValueCount(GL_SHININESS), 1);
}

// A GLX context on a pbuffer of the X server, current on this thread.
class X11ScriptOpenGL : public CScriptEngineFixture
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // The skip returns before anything is created. GoogleTest still calls TearDown, which
        // stops at the null m_display.
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        CScriptEngineFixture::SetUp();
        // One connection for the process: closing it unloads Mesa's driver,
        // whose process-wide blocks would then show as leaks of no module.
        static Display* const connection = XOpenDisplay(nullptr);
        // A failed open is remembered too: the static stays null and each later test of this
        // fixture stops at the assertion below.
        m_display = connection;
        ASSERT_NE(m_display, nullptr);
        // Name and value pairs closed by 0. Eight bits per colour channel let a full red read back
        // as exactly 255.
        const int attributes[] = {GLX_DRAWABLE_TYPE,
                                  GLX_PBUFFER_BIT,
                                  GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_RED_SIZE,
                                  8,
                                  GLX_GREEN_SIZE,
                                  8,
                                  GLX_BLUE_SIZE,
                                  8,
                                  0};
        int count = 0;
        // The array returned by GLX is sorted by preference, so the first entry is taken; it has
        // to be released with XFree.
        GLXFBConfig* configs = glXChooseFBConfig(m_display, DefaultScreen(m_display), attributes, &count);
        ASSERT_TRUE(configs != nullptr && count > 0);
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, 0};
        m_pbuffer = glXCreatePbuffer(m_display, configs[0], pbufferAttributes);
        m_context = glXCreateNewContext(m_display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        // Freed only after the pbuffer and the context have been created from its first entry.
        XFree(configs);
        ASSERT_NE(m_context, nullptr);
        // From here on the script's gl calls and the test's own glReadPixels and glGetLightfv work
        // on the same context, which is how the tests can inspect what a script did.
        ASSERT_TRUE(glXMakeContextCurrent(m_display, m_pbuffer, m_pbuffer, m_context));
        ASSERT_TRUE(engine.LoadNamespace("OpenGL"));
    }

    // Copes with a SetUp that stopped halfway by destroying just what exists. The context is
    // released from the thread first, because GLX puts off destroying a context that is still
    // current. The display stays open, as it is shared by the whole process.
    void TearDown() override
    {
        if (m_display == nullptr)
            return;
        glXMakeContextCurrent(m_display, 0, 0, nullptr);
        if (m_context != nullptr)
            glXDestroyContext(m_display, m_context);
        if (m_pbuffer != 0)
            glXDestroyPbuffer(m_display, m_pbuffer);
    }

    // The triangle script repeats this size as a literal in glViewport and the test reads pixel
    // (16, 16), so they must change together.
    static constexpr int kSize = 32;
    Display* m_display = nullptr;
    GLXPbuffer m_pbuffer = 0;
    GLXContext m_context = nullptr;
};

// The long edge of the triangle lies on x + y = 2 and passes through the corner (1, 1), so the
// triangle covers the whole -1 to 1 view. The clear colour is black, so red at the centre can only
// come from the script's vertices. The script returns glGetError, where 0 means no error.
TEST_F(X11ScriptOpenGL, AScriptTriangleReachesThePixels)
{
    ASSERT_EQ(RunInt(R"(
        glViewport(0, 0, 32, 32);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glBegin(GL_TRIANGLES);
        glVertex3f(-1, -1, 0);
        glVertex3f(3, -1, 0);
        glVertex3f(-1, 3, 0);
        glEnd();
        glFinish();
        return int(glGetError());)"),
              0)
        << Messages();
    unsigned char pixel[4] = {};
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
}

// GL transforms a light's position and spot direction by the modelview matrix when they are set,
// so the script loads the identity first; otherwise the values read back could differ from those
// passed.
TEST_F(X11ScriptOpenGL, LightArraysMustHoldWhatTheParameterReads)
{
    EXPECT_EQ(RunInt(R"(
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        array<GLfloat> position = {1, 2, 3, 4};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        array<GLint> direction = {0, 1, 0};
        glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
        return 0;)"),
              0);
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(std::vector<GLfloat>(position, position + 4), (std::vector<GLfloat>{1, 2, 3, 4}));
    GLfloat direction[3] = {};
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
    EXPECT_EQ(std::vector<GLfloat>(direction, direction + 3), (std::vector<GLfloat>{0, 1, 0}));

    // Each array is too short for its parameter: 3 of 4 values, 0 of 4, 2 of 3, 1 of 4 and 0 of 1.
    struct SCase
    {
        const char* call;
    } cases[] = {
        {"array<GLfloat> a = {9, 9, 9}; glLightfv(GL_LIGHT0, GL_POSITION, a);"},
        {"array<GLfloat> a; glLightfv(GL_LIGHT0, GL_POSITION, a);"},
        {"array<GLint> a = {9, 9}; glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, a);"},
        {"array<GLfloat> a = {9}; glMaterialfv(GL_FRONT, GL_DIFFUSE, a);"},
        {"array<GLint> a; glMaterialiv(GL_FRONT, GL_SHININESS, a);"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RunText(std::string("try { ") + c.call +
                          R"( } catch { return getExceptionInfo(); } return "called";)"),
                  "Index out of bounds")
            << c.call;
    // The first row tried to store nines; finding 1, 2, 3, 4 shows that the call was stopped
    // before GL saw the array.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(std::vector<GLfloat>(position, position + 4), (std::vector<GLfloat>{1, 2, 3, 4}))
        << "unchanged";
}

// The pointer on the X server: buttons 8 and 9 and the hidden pointer.
class X11ScriptInput : public Orvel::Tests::X11PeerFixture
{
protected:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(engine.Init(nullptr, true, false));
        ASSERT_TRUE(engine.LoadNamespace("Ov::GUI"));
        WinUi::WNDCLASSEXA description{};
        description.cbSize = sizeof(description);
        description.lpfnWndProc = WinUi::DefWindowProcA;
        // This class cursor is the pointer that has to come back when the mouse moves after a
        // script has hidden it.
        description.hCursor = WinUi::LoadCursorA(nullptr, WinUi::IDC_ARROW);
        description.lpszClassName = "ScriptInputTestWindow";
        WinUi::RegisterClassExA(&description);
        m_window = WinUi::CreateWindowExA(0, "ScriptInputTestWindow", "script input",
                                          WinUi::WS_POPUP | WinUi::WS_VISIBLE, 100, 100, 200, 200, nullptr,
                                          nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_xwindow = WaitMapped(m_window);
        ASSERT_NE(m_xwindow, 0u);
        // Puts the pointer inside the 200 x 200 window, so that the simulated buttons are pressed
        // over it.
        MovePointer(60, 60);
    }

    // The window goes before the base class cleans up; it is null when SetUp was skipped or failed
    // early.
    void TearDown() override
    {
        if (m_window != nullptr)
            WinUi::DestroyWindow(m_window);
        X11PeerFixture::TearDown();
    }

    // Takes window coordinates and converts them, because XTest moves the pointer in root window
    // coordinates. Screen -1 means the screen the pointer is on.
    void MovePointer(int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, m_xwindow, DefaultRootWindow(m_peer), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_peer, -1, rootX, rootY, 0);
        Settle();
    }

    int ButtonDown(int index)
    {
        // Stays -1 if the script delivers no result, which matches neither the 1 nor the 0 the
        // test expects.
        int down = -1;
        engine.ExecuteString(
            ("return Ov::Mouse::IsButtonDown(" + std::to_string(index) + ") ? 1 : 0;").c_str(), &down,
            AngelScript::asTYPEID_INT32, nullptr, nullptr);
        return down;
    }

    // Hidden means that every pixel of the server's current cursor image is fully transparent. If
    // the image cannot be fetched, the answer is false.
    bool PointerHidden()
    {
        XSync(m_peer, False);
        XFixesCursorImage* image = XFixesGetCursorImage(m_peer);
        if (image == nullptr)
            return false;
        // XFixes stores one 32-bit ARGB pixel in each unsigned long, so the shift and mask pick
        // out alpha: 0xFF000000, opaque black, gives 0xFF and counts as visible.
        const bool hidden = std::all_of(image->pixels, image->pixels + image->width * image->height,
                                        [](unsigned long p) { return (p >> 24 & 0xFF) == 0; });
        XFree(image);
        return hidden;
    }

    Orvel::AngelScriptEngine::CASEngine engine;
    WinUi::HWND m_window = nullptr;
    ::Window m_xwindow = 0;
};

// X numbers the buttons left 1, middle 2, right 3, while the script indices are left 0, right 1,
// middle 2, so 3 maps to 1 and 2 to itself. X buttons 4 to 7 are by convention the scroll wheel,
// which is why the extra buttons are 8 and 9.
TEST_F(X11ScriptInput, ExtraButtonsAreIndicesThreeAndFour)
{
    struct SCase
    {
        unsigned int xButton;
        int index;
    } cases[] = {{8, 3}, {9, 4}, {1, 0}, {3, 1}, {2, 2}};
    for (const SCase& c : cases)
    {
        XTestFakeButtonEvent(m_peer, c.xButton, True, 0);
        Settle();
        EXPECT_EQ(ButtonDown(c.index), 1) << "X button " << c.xButton;
        // Releasing within the row checks the way back to 0 and leaves no button held for the next
        // row.
        XTestFakeButtonEvent(m_peer, c.xButton, False, 0);
        Settle();
        EXPECT_EQ(ButtonDown(c.index), 0) << "X button " << c.xButton;
    }
}

TEST_F(X11ScriptInput, ANullCursorHidesThePointerUntilItMoves)
{
    // Without a visible pointer to begin with, the hidden check below would prove nothing.
    ASSERT_FALSE(PointerHidden());
    // Taken before the script runs, so that the wait below can recognise the change of cursor.
    const unsigned long shown = ShownCursorSerial();
    int result = -1;
    ASSERT_EQ(engine.ExecuteString("Ov::Mouse::SetCursor(null); return 0;", &result,
                                   AngelScript::asTYPEID_INT32, nullptr, nullptr),
              0);
    WaitForCursorOtherThan(shown);
    EXPECT_TRUE(PointerHidden());
    // The target is still inside the window but differs from the (60, 60) of SetUp, so the pointer
    // really moves.
    MovePointer(80, 80);
    EXPECT_FALSE(PointerHidden()) << "the window sets its own pointer again";
}

} // namespace
