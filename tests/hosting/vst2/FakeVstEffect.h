/*
 * Serves an effect record whose callbacks lead back to the C++ object that owns it. The
 * constructor fills the record and stores the object's address in it; the static callbacks recover
 * that address and work on the names, values and chunks kept here. Dispatcher calls choose the
 * current program, and parameter calls then read or write that program's row. Tests prepare or
 * inspect the same data through the public accessors, which bypass the counters, so the counters
 * reflect calls through the record alone.
 */
#pragma once

// An effect record served in-process, for tests and fuzz targets that need an
// effect without a module: programs with names and parameter values, opaque
// chunks on request, and counters of what the host set (so a test can tell
// that a refused file left the effect untouched).

#include "platform/vst2/VST2Interface.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Orvel::Tests
{

class CFakeVstEffect
{
public:
    CFakeVstEffect(int programs, int params, bool chunks)
        : m_names(static_cast<std::size_t>(std::max(programs, 1))),
          m_values(m_names.size(), std::vector<float>(static_cast<std::size_t>(std::max(params, 0)), 0.0f))
    {
        using namespace Orvel::Platform::VST2;
        // Fields not assigned below stay zero, so callbacks that are not provided are null.
        std::memset(&effect, 0, sizeof(effect));
        effect.magic = ORVEL_VST2_EFFECT_MAGIC;
        effect.dispatcher = &Dispatch;
        effect.setParameter = &SetParameter;
        effect.getParameter = &GetParameter;
        effect.numPrograms = programs;
        effect.numParams = params;
        effect.numInputs = 2;
        effect.numOutputs = 2;
        effect.flags = chunks ? effFlagsProgramChunks : 0;
        effect.uniqueID = 0x41424344;
        effect.version = 3;
        // Self() casts this pointer back, so the object must stay at one address for as long as
        // the record is in use.
        effect.object = this;
        for (std::size_t p = 0; p < m_names.size(); ++p)
            m_names[p] = "Program " + std::to_string(p);
    }
    // A copied record would still carry the first object's address, and its callbacks would change
    // that object instead of the copy.
    CFakeVstEffect(const CFakeVstEffect&) = delete;
    CFakeVstEffect& operator=(const CFakeVstEffect&) = delete;

    Orvel::Platform::VST2::AEffect effect;
    std::vector<unsigned char> chunk;     // what effGetChunk answers
    std::vector<unsigned char> lastChunk; // what effSetChunk received
    // -1 means that no chunk has arrived since construction or Reset().
    int lastChunkIndex = -1;
    int setParameterCalls = 0;
    // The highest index asked for, in range or not, so a test can see a host reaching past the
    // last parameter. -1 means none was seen.
    int highestParameterSet = -1;
    int highestProgramSet = -1;
    int setProgramCalls = 0;
    int setChunkCalls = 0;
    int setNameCalls = 0;

    int Program() const { return m_program; }
    const std::string& Name(int program) const { return m_names[static_cast<std::size_t>(program)]; }
    // Writes directly, without counting a host call and without the cut to 24 characters made in
    // the dispatcher. The program index must be in range, as for the other accessors here.
    void SetName(int program, const std::string& name) { m_names[static_cast<std::size_t>(program)] = name; }
    float Value(int program, int index) const
    {
        return m_values[static_cast<std::size_t>(program)][static_cast<std::size_t>(index)];
    }
    void SetValue(int program, int index, float value)
    {
        m_values[static_cast<std::size_t>(program)][static_cast<std::size_t>(index)] = value;
    }
    // Zero means that none of the four kinds of change came through the record. Reads and the
    // direct setters above do not add to it.
    int HostSets() const { return setParameterCalls + setProgramCalls + setChunkCalls + setNameCalls; }
    // Back to the state after construction (for a fuzz target that keeps one effect).
    void Reset()
    {
        chunk.clear();
        lastChunk.clear();
        lastChunkIndex = -1;
        setParameterCalls = 0;
        highestParameterSet = -1;
        highestProgramSet = -1;
        setProgramCalls = 0;
        setChunkCalls = 0;
        setNameCalls = 0;
        m_program = 0;
        // The number of programs and parameters stays as constructed, so the existing rows are
        // refilled in place.
        for (std::size_t p = 0; p < m_names.size(); ++p)
        {
            m_names[p] = "Program " + std::to_string(p);
            std::fill(m_values[p].begin(), m_values[p].end(), 0.0f);
        }
    }

private:
    static CFakeVstEffect& Self(Orvel::Platform::VST2::AEffect* effect)
    {
        return *static_cast<CFakeVstEffect*>(effect->object);
    }

    static intptr_t Dispatch(Orvel::Platform::VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* pointer, float)
    {
        using namespace Orvel::Platform::VST2;
        CFakeVstEffect& self = Self(effect);
        switch (opcode)
        {
        case effSetProgram:
            ++self.setProgramCalls;
            // Recorded before the range check: with 2 programs, a request for program 5 gives 5
            // here while the current program stays as it was.
            self.highestProgramSet = std::max(self.highestProgramSet, static_cast<int>(value));
            if (value >= 0 && value < static_cast<intptr_t>(self.m_names.size()))
                self.m_program = static_cast<int>(value);
            return 0;
        case effGetProgram:
            return self.m_program;
        case effSetProgramName:
            ++self.setNameCalls;
            // Renames the current program, so the host has to select a program first. A name of 30
            // characters keeps its first 24.
            self.m_names[static_cast<std::size_t>(self.m_program)] = std::string(static_cast<const char*>(pointer)).substr(0, 24);
            return 0;
        case effGetProgramName:
            std::strcpy(static_cast<char*>(pointer), self.m_names[static_cast<std::size_t>(self.m_program)].c_str());
            return 0;
        case effGetChunk:
            *static_cast<void**>(pointer) = self.chunk.empty() ? nullptr : self.chunk.data();
            // The host gets a pointer into the vector itself, not a copy, so changing chunk
            // invalidates what it was given. An empty chunk answers null and size 0.
            return static_cast<intptr_t>(self.chunk.size());
        case effSetChunk:
            ++self.setChunkCalls;
            self.lastChunkIndex = index;
            // Here value is the length in bytes. The data is copied because the host's buffer need
            // not outlive the call; names and parameter values are not changed by it.
            self.lastChunk.assign(static_cast<unsigned char*>(pointer), static_cast<unsigned char*>(pointer) + value);
            return 1;
        default:
            return 0;
        }
    }
    static void SetParameter(Orvel::Platform::VST2::AEffect* effect, int32_t index, float value)
    {
        CFakeVstEffect& self = Self(effect);
        ++self.setParameterCalls;
        // Counted and recorded before the range check, so an index past the end leaves a trace
        // even though no value is stored.
        self.highestParameterSet = std::max(self.highestParameterSet, index);
        auto& values = self.m_values[static_cast<std::size_t>(self.m_program)];
        if (index >= 0 && index < static_cast<int32_t>(values.size()))
            values[static_cast<std::size_t>(index)] = value;
    }
    static float GetParameter(Orvel::Platform::VST2::AEffect* effect, int32_t index)
    {
        CFakeVstEffect& self = Self(effect);
        const auto& values = self.m_values[static_cast<std::size_t>(self.m_program)];
        // An index out of range reads as 0, and reads are not counted.
        return index >= 0 && index < static_cast<int32_t>(values.size()) ? values[static_cast<std::size_t>(index)]
                                                                           : 0.0f;
    }

    // Must be declared before m_values, whose initializer takes its row count from the size of
    // this vector.
    std::vector<std::string> m_names;
    std::vector<std::vector<float>> m_values;
    int m_program = 0;
};

} // namespace Orvel::Tests
