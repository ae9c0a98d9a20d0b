/*
 * Declares interfaces and plain records that cross the boundary between host and plug-in, with no
 * logic of its own. Parameter values travel both ways in normalized form: the host reads and sets
 * them through IEditController, while the controller reports user edits through the
 * IComponentHandler it was given. Both sides are compiled separately, so the order of the virtual
 * methods, the identifier words and the record layouts are fixed; the assertions at the end guard
 * the layouts.
 */
#pragma once

// The edit-controller side of the VST 3 binary interface: parameters, the
// component handler, units and program lists, MIDI controller mapping. See
// VST3Base.h for the Linux forms.

#include "platform/vst3/VST3Processing.h"

namespace Orvel::Platform::VST3
{

// A declaration is enough because createView only returns a pointer; code that uses the view
// itself needs its full header.
class IPlugView;

struct ParameterInfo
{
    // Bits to be combined in `flags`: an automatable list parameter has 1 + 8 = 9. Test single
    // bits, not the whole value.
    enum ParameterFlags : int32
    {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // n steps make n + 1 states: 3 stands for the normalized values 0, 1/3, 2/3 and 1, and 1 makes
    // an on/off switch.
    int32 stepCount; // 0: continuous
    ParamValue defaultNormalizedValue;
    UnitID unitId; // 0: the root unit
    int32 flags;
};

// The int32 base lets a value pass straight into setKnobMode, whose KnobMode parameter is a plain
// int32.
enum KnobModes : int32
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2
};
using KnobMode = int32;

// Flags of IComponentHandler::restartComponent.
enum RestartFlags : int32
{
    // One call can carry several reasons: changed values together with a changed latency arrive as
    // 4 + 8 = 12, so a handler has to check each bit in turn.
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10
};

// The host's side of a controller: edits and restarts, from any thread.
class IComponentHandler : public FUnknown
{
public:
    ORVEL_VST3_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    // An edit is a bracket for one parameter: beginEdit, any number of performEdit calls with
    // values from 0 to 1, then endEdit. The host relies on the bracket to record a gesture, such
    // as a knob drag, as one unit.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
};

// Not derived from IComponentHandler: it has its own identifier and is reached through
// queryInterface, so a plug-in must cope with a host that answers no to it.
class IComponentHandler2 : public FUnknown
{
public:
    ORVEL_VST3_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;
};

// The host's side of units and program lists: told when the plug-in selects a
// unit or changes a program list.
class IUnitHandler : public FUnknown
{
public:
    ORVEL_VST3_IID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
};

// Parameters are listed by index, 0 to getParameterCount() - 1, but every other parameter call
// takes the ID found in ParameterInfo. Index and ID need not be equal.
class IEditController : public IPluginBase
{
public:
    ORVEL_VST3_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // Takes the state saved by the processing component, so that the controller can show the same
    // values; setState and getState carry the controller's own data instead.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Plain values are in the parameter's own unit. For a linear range of 0 to 200, normalized
    // 0.25 is plain 50, and plainParamToNormalized leads back.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // name: "editor"; the view comes with one reference, or null.
    virtual IPlugView* createView(FIDString name) = 0;
};

class IEditController2 : public FUnknown
{
public:
    ORVEL_VST3_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
    virtual tresult setKnobMode(KnobMode mode) = 0;
    // With onlyCheck set, the call just asks whether help exists and opens nothing; openAboutBox
    // works the same way.
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;
};

// --- units and program lists ----------------------------------------------------

inline constexpr UnitID kRootUnitId = 0;
// The parent of the root unit. It has to be negative because 0 is already the root unit's own ID.
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo
{
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

// Units and program lists are enumerated by index, while the calls that name or select one take
// the ID from UnitInfo or ProgramListInfo.
class IUnitInfo : public FUnknown
{
public:
    ORVEL_VST3_IID(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                 UnitID& unitId) = 0;
    // The first argument is a program list ID when programIndex is 0 or more, and a unit ID when
    // programIndex is negative.
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

// The parameter that a MIDI controller of an event bus moves.
class IMidiMapping : public FUnknown
{
public:
    ORVEL_VST3_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    // midiControllerNumber: 0..127, or kAfterTouch, kPitchBend.
    virtual tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;
};

// Each text takes 128 * 2 = 256 bytes, so title at 4 puts shortTitle at 260, units at 516 and
// stepCount at 772. The double then falls on 776, a multiple of 8, without padding. A member added
// or moved breaks the build here instead of corrupting data exchanged with plug-ins.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, title) == 4 &&
              offsetof(ParameterInfo, shortTitle) == 260 && offsetof(ParameterInfo, units) == 516 &&
              offsetof(ParameterInfo, stepCount) == 772 && offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
// 4 + 4 + 256 puts programListId at 264, and its 4 bytes end the record at 268.
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

} // namespace Orvel::Platform::VST3
