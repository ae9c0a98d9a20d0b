#pragma once

// Script threads: a script runs one of its functions on a system thread of its
// own, in a context of the same engine taken from the engine's context pool,
// and exchanges "any" messages with it through two queues.
//
// Script face: the garbage-collected type "Thread" ("bool run()",
// "bool isRunning()", "void send(any &in)", "any@ receiveForever()",
// "any@ receive(int64 timeout=-1)", "int wait(int64 timeout=-1)") and, in the
// namespace "Thread", "CreateThread", "Send", "Receive" and "ReceiveForever"
// for use inside a thread function. Needs the "any" add-on registered first.

#include <angelscript.h>

namespace Orvel::AngelScriptEngine
{

// The context user-data slot under which a running thread context carries its thread.
constexpr AngelScript::asPWORD kScriptThreadUserData = 550;

int RegisterScriptThread(AngelScript::asIScriptEngine& engine);

// Aborts the scripts of every thread of the engine that still runs, wakes the
// ones waiting for a message, and joins them; for the engine's owner before it
// releases the engine, whose contexts those threads use. Any thread but a
// script thread of that engine.
void StopScriptThreads(AngelScript::asIScriptEngine& engine);

} // namespace Orvel::AngelScriptEngine
