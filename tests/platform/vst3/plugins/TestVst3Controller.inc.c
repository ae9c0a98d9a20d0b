/* The test VST 3 module's edit controller faces, included by TestVst3Plugin.c:
 * the controller and its second face, the units and the program list, and the
 * maker's extensions. */

/* --- edit controller ----------------------------------------------------------------------------- */

static tv3_result controller_initialize(void* self, void* context)
{
    (void)self;
    /* The counters in g_journal are how a test sees which calls reached the module, so most
       methods here record the call before they do or refuse anything. */
    ++g_journal.controllerInitializes;
    tv3_look_at_context(context);
    return TV3_OK;
}

static tv3_result controller_terminate(void* self)
{
    (void)self;
    ++g_journal.controllerTerminates;
    return TV3_OK;
}

/* Takes the gain out of the component's 16-byte state: the tag "TV3S" in bytes 0 to 3 and a double
   in bytes 4 to 11. Bytes 12 to 15 must be present but are not looked at here. The call is counted
   even when the state is refused. */
static tv3_result controller_setComponentState(void* self, void* stream)
{
    TV3Instance* instance = TV3_SELF(self, controllerFace);
    unsigned char bytes[16];
    int32_t done = 0;
    ++g_journal.controllerComponentStates;
    /* The null test has to come first, since the read goes through the stream's own table. A short
       read, say 12 of 16 bytes, is refused like a wrong tag, and the stored gain stays as it was. */
    if (stream == NULL || TV3_CALL(stream, TV3StreamVtbl, read, bytes, 16, &done) != TV3_OK || done != 16 ||
        memcmp(bytes, "TV3S", 4) != 0)
        return TV3_FALSE;
    double gain;
    /* Copied bytewise because offset 4 is not a suitable alignment for a double. The bytes are
       taken in the machine's own order. */
    memcpy(&gain, bytes + 4, 8);
    instance->values[tv3_param_index(TV3_GAIN_ID)] = gain;
    return TV3_OK;
}

/* The controller's own state: "TV3C" and one double. */
static tv3_result controller_setState(void* self, void* stream)
{
    (void)self;
    /* Four bytes of tag and eight of double; the double is read but not kept, as only the size and
       the tag decide the answer. */
    unsigned char bytes[12];
    int32_t done = 0;
    ++g_journal.controllerStateSets;
    if (g_journal.controllerStateless)
        return TV3_NOT_IMPLEMENTED;
    if (stream == NULL || TV3_CALL(stream, TV3StreamVtbl, read, bytes, 12, &done) != TV3_OK)
        return TV3_FALSE;
    /* Recorded before the check, so a state of the wrong length still shows the test how many
       bytes arrived. */
    g_journal.controllerStateSize = done;
    return done == 12 && memcmp(bytes, "TV3C", 4) == 0 ? TV3_OK : TV3_FALSE;
}

/* Writes the same 12 bytes that controller_setState accepts, always with the value 0.25. The
   journal can turn this into a controller without state (not implemented) or into one whose saving
   fails (false), which are different answers to the host. */
static tv3_result controller_getState(void* self, void* stream)
{
    (void)self;
    if (g_journal.controllerStateless)
        return TV3_NOT_IMPLEMENTED;
    if (g_journal.failControllerGetState || stream == NULL)
        return TV3_FALSE;
    unsigned char bytes[12];
    memcpy(bytes, "TV3C", 4);
    const double extra = 0.25;
    memcpy(bytes + 4, &extra, 8);
    int32_t done = 0;
    /* A write that reports success but took fewer than 12 bytes counts as a failure too. */
    return TV3_CALL(stream, TV3StreamVtbl, write, bytes, 12, &done) == TV3_OK && done == 12 ? TV3_OK : TV3_FALSE;
}

static int32_t controller_getParameterCount(void* self)
{
    (void)self;
    /* Indices from 0 to one below this number are the ones controller_getParameterInfo answers. */
    return TV3_TOTAL_PARAMS;
}

/* Describes one parameter by its position, while the value methods below go by id; tv3_param_id
   and tv3_param_index translate between the two. */
static tv3_result controller_getParameterInfo(void* self, int32_t index, TV3ParameterInfo* info)
{
    (void)self;
    if (info == NULL || index < 0 || index >= TV3_TOTAL_PARAMS)
        return TV3_INVALID_ARGUMENT;
    /* Zeroing first gives each field not set below a defined value: a stepCount of 0 for the gain
       and the numbered parameters, and empty units for bypass and program. */
    memset(info, 0, sizeof(*info));
    const uint32_t id = tv3_param_id(index);
    info->id = id;
    info->unitId = 0;
    info->defaultNormalizedValue = tv3_default_value(id);
    char title[32];
    if (id == TV3_BYPASS_ID)
    {
        strcpy(title, "Bypass");
        info->stepCount = 1;
        info->flags = TV3_PARAM_CAN_AUTOMATE | TV3_PARAM_BYPASS;
    }
    else if (id == TV3_PROGRAM_ID)
    {
        strcpy(title, "Program");
        /* Steps are the gaps between values, so four programs give a stepCount of 3. */
        info->stepCount = TV3_PROGRAM_COUNT - 1;
        info->flags = TV3_PARAM_PROGRAM_CHANGE;
    }
    else
    {
        /* The number is the distance from the gain's id, so the parameter three above it is called
           "Param 3". The "Gain" format has no placeholder and ignores the argument. */
        snprintf(title, sizeof(title), id == TV3_GAIN_ID ? "Gain" : "Param %u", (unsigned)(id - TV3_GAIN_ID));
        info->flags = TV3_PARAM_CAN_AUTOMATE;
        tv3_utf16(info->units, 128, "dB");
    }
    tv3_utf16(info->title, 128, title);
    tv3_utf16(info->shortTitle, 128, title);
#ifdef TV3_HOST_SIDE
    /* Comes last because it changes fields already filled in above: flags, steps, units and title. */
    tv3_host_side_param_info(index, info);
#endif
    return TV3_OK;
}

/* Prints the normalised value itself with three decimals, not the plain one: 0.5 becomes "0.500"
   for each known id. */
static tv3_result controller_getParamStringByValue(void* self, uint32_t id, double value, uint16_t* text)
{
    (void)self;
    if (text == NULL || tv3_param_index(id) < 0)
        return TV3_INVALID_ARGUMENT;
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "%.3f", value);
    tv3_utf16(text, 128, buffer);
    return TV3_OK;
}

/* Reads back what controller_getParamStringByValue prints, again as a normalised value and without
   limiting it to 0..1. */
static tv3_result controller_getParamValueByString(void* self, uint32_t id, uint16_t* text, double* value)
{
    (void)self;
    if (text == NULL || value == NULL || tv3_param_index(id) < 0)
        return TV3_INVALID_ARGUMENT;
    char buffer[32];
    int i = 0;
    /* Stops at 31 characters to leave room for the terminator; longer text is cut. Each UTF-16
       unit is narrowed to one char, which is enough for digits. */
    for (; i < 31 && text[i] != 0; ++i)
        buffer[i] = (char)text[i];
    buffer[i] = '\0';
    char* end = NULL;
    const double parsed = strtod(buffer, &end);
    /* strtod leaves end at the start when it finds no number, as for an empty text; the caller's
       value is then untouched. Text after a number is ignored, so "0.5 dB" gives 0.5. */
    if (end == buffer)
        return TV3_FALSE;
    *value = parsed;
    return TV3_OK;
}

/* Plain values: ten times the normalised one; programs count their steps. */
#define TV3_PROGRAM_STEPS (TV3_PROGRAM_COUNT > 1 ? TV3_PROGRAM_COUNT - 1 : 1)

/* With three programs there are two steps, so 0.5 becomes program 1, while 0.5 of the gain becomes
   5.0. A host-side range, where one is defined, goes before both rules. */
static double controller_normalizedParamToPlain(void* self, uint32_t id, double value)
{
    (void)self;
#ifdef TV3_HOST_SIDE
    if (tv3_host_side_plain_range(id) > 0)
        return value * tv3_host_side_plain_range(id);
#endif
    return id == TV3_PROGRAM_ID ? value * TV3_PROGRAM_STEPS : value * 10.0;
}

/* Must test the cases in the same order as controller_normalizedParamToPlain, or values would not
   survive the way there and back. TV3_PROGRAM_STEPS is at least 1, which keeps this division
   defined with a single program. */
static double controller_plainParamToNormalized(void* self, uint32_t id, double plain)
{
    (void)self;
#ifdef TV3_HOST_SIDE
    if (tv3_host_side_plain_range(id) > 0)
        return plain / tv3_host_side_plain_range(id);
#endif
    return id == TV3_PROGRAM_ID ? plain / TV3_PROGRAM_STEPS : plain / 10.0;
}

/* An unknown id reads as 0.0, since the return value has no room for an error. */
static double controller_getParamNormalized(void* self, uint32_t id)
{
    const int index = tv3_param_index(id);
    double value = 0.0;
    /* Hosts read values from threads of their own while another sets them. */
    if (index >= 0)
        __atomic_load(&TV3_SELF(self, controllerFace)->values[index], &value, __ATOMIC_SEQ_CST);
    return value;
}

/* Stores one value and then plays out the side effects the test asked for. The journal notes id
   and value before any check, so refused calls can be seen as well. */
static tv3_result controller_setParamNormalized(void* self, uint32_t id, double value)
{
    const int index = tv3_param_index(id);
    ++g_journal.paramSets;
    g_journal.lastSetId = id;
    g_journal.lastSetValue = value;
    if (index < 0)
        return TV3_INVALID_ARGUMENT;
#ifdef TV3_HOST_SIDE
    /* Leaves before the store, so a read-only parameter keeps its value and sends no echo. */
    if (tv3_host_side_read_only(id))
    {
        ++g_journal.refusedSets;
        return TV3_FALSE;
    }
#endif
    TV3Instance* instance = TV3_SELF(self, controllerFace);
    /* Pairs with the atomic load in controller_getParamNormalized, so a reader on another thread
       gets the old or the new double and no mixture. It precedes the echo so that a host reading
       back from inside performEdit finds the new value. */
    __atomic_store(&instance->values[index], &value, __ATOMIC_SEQ_CST);
#ifdef TV3_HOST_SIDE
    tv3_host_side_echo(instance->handler, id, value);
#endif
#if TV3_HAS_PROGRAM
    /* A program of the controller's own: it sets the gain without reporting it, then asks the host to
     * read the values again (restartComponent with kParamValuesChanged). */
    if (id == TV3_PROGRAM_ID && (g_journal.programsRestart || g_journal.programsQuiet))
    {
        /* Adding 0.5 rounds to the nearest program instead of cutting off: with four programs,
           0.66 * 3 + 0.5 is 2.48, which gives program 2. */
        const int program = (int)(value * TV3_PROGRAM_STEPS + 0.5);
        /* Program 0 sets the gain to 0.1 and program 2 to 0.5. This happens before the restart
           call, because the host may read the values again from within it. */
        instance->values[tv3_param_index(TV3_GAIN_ID)] = 0.1 + 0.2 * program;
        /* With programsQuiet alone the gain changes and the host is told nothing. */
        if (instance->handler != NULL && g_journal.programsRestart)
        {
            ++g_journal.restartsSent;
            TV3_CALL(instance->handler, TV3HandlerVtbl, restartComponent, 4);
        }
    }
#endif
    return TV3_OK;
}

static tv3_result controller_setComponentHandler(void* self, void* handler)
{
    TV3Instance* instance = TV3_SELF(self, controllerFace);
    /* The new handler is retained before the old one is released, so setting the same handler
       again cannot drop its last reference in between. NULL just lets go of the old one. */
    if (handler != NULL)
        TV3_CALL0(handler, TV3UnknownVtbl, addRef);
    if (instance->handler != NULL)
        TV3_CALL0(instance->handler, TV3UnknownVtbl, release);
    instance->handler = handler;
    /* A second pointer to the same handler without a reference of its own; the host-side calls go
       through it. */
    g_journal.componentHandler = handler;
    return TV3_OK;
}

static void* controller_createView(void* self, const char* name)
{
    (void)self;
#ifdef TV3_HOST_SIDE
    /* The host-side variant decides by name whether there is an editor; without it the module has
       none. */
    return tv3_host_side_create_view(name);
#endif
    (void)name;
    return NULL;
}

/* The entries are matched to the table's slots by position alone, so their order must follow
   TV3ControllerVtbl. The first three are the face's own query, addRef and release. */
static const TV3ControllerVtbl kControllerVtbl = {
    controllerFace_query, controllerFace_addRef, controllerFace_release, controller_initialize,
    controller_terminate, controller_setComponentState, controller_setState, controller_getState,
    controller_getParameterCount, controller_getParameterInfo, controller_getParamStringByValue,
    controller_getParamValueByString, controller_normalizedParamToPlain, controller_plainParamToNormalized,
    controller_getParamNormalized, controller_setParamNormalized, controller_setComponentHandler,
    controller_createView};

static tv3_result controller2_setKnobMode(void* self, int32_t mode)
{
    (void)self;
    g_journal.knobMode = mode;
    return TV3_OK;
}

/* Fills the last two slots of the table below and declines both requests, also when the host only
   checks. */
static tv3_result controller2_open(void* self, uint8_t onlyCheck)
{
    (void)self;
    (void)onlyCheck;
    return TV3_FALSE;
}

static const TV3Controller2Vtbl kController2Vtbl = {controller2Face_query, controller2Face_addRef,
                                                    controller2Face_release, controller2_setKnobMode,
                                                    controller2_open, controller2_open};

/* --- units and the program list -------------------------------------------------------------- */

static int32_t unit_getUnitCount(void* self)
{
    (void)self;
    return 1;
}

/* The root is the sole unit, so index 0 is the only valid one. A parent or a program list of -1
   means there is none. */
static tv3_result unit_getUnitInfo(void* self, int32_t index, TV3UnitInfo* info)
{
    (void)self;
    if (info == NULL || index != 0)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    info->id = 0;
    info->parentUnitId = -1;
    tv3_utf16(info->name, 128, "Root");
    info->programListId = TV3_HAS_PROGRAM ? TV3_PROGRAM_LIST_ID : -1;
    return TV3_OK;
}

static int32_t unit_getProgramListCount(void* self)
{
    (void)self;
    /* The build flag itself serves as the count; unit_getProgramListInfo answers index 0 only when
       it is set. */
    return TV3_HAS_PROGRAM;
}

static tv3_result unit_getProgramListInfo(void* self, int32_t index, TV3ProgramListInfo* info)
{
    (void)self;
    if (info == NULL || index != 0 || !TV3_HAS_PROGRAM)
        return TV3_INVALID_ARGUMENT;
    memset(info, 0, sizeof(*info));
    info->id = TV3_PROGRAM_LIST_ID;
    tv3_utf16(info->name, 128, "Factory");
    info->programCount = TV3_PROGRAM_COUNT;
    return TV3_OK;
}

/* Names run from "Program A" at index 0, so index 2 is "Program C". The journal can pick one index
   whose name fails, which leaves the caller's buffer untouched. */
static tv3_result unit_getProgramName(void* self, int32_t listId, int32_t index, uint16_t* name)
{
    (void)self;
    if (name == NULL || listId != TV3_PROGRAM_LIST_ID || index < 0 || index >= TV3_PROGRAM_COUNT ||
        index == g_journal.failProgramName)
        return TV3_FALSE;
    char text[32];
    snprintf(text, sizeof(text), "Program %c", 'A' + index);
    tv3_utf16(name, 128, text);
    return TV3_OK;
}

static tv3_result unit_getProgramInfo(void* self, int32_t listId, int32_t index, const char* attribute, uint16_t* value)
{
    (void)self;
    (void)listId;
    (void)index;
    (void)attribute;
    (void)value;
    return TV3_FALSE;
}

static tv3_result unit_hasProgramPitchNames(void* self, int32_t listId, int32_t index)
{
    (void)self;
    (void)listId;
    (void)index;
    return TV3_FALSE;
}

static tv3_result unit_getProgramPitchName(void* self, int32_t listId, int32_t index, int16_t pitch, uint16_t* name)
{
    (void)self;
    (void)listId;
    (void)index;
    (void)pitch;
    (void)name;
    return TV3_FALSE;
}

static int32_t unit_getSelectedUnit(void* self)
{
    (void)self;
    return 0;
}

static tv3_result unit_selectUnit(void* self, int32_t unit)
{
    (void)self;
    /* Accepts the root but stores nothing, as unit_getSelectedUnit answers 0 in any case. */
    return unit == 0 ? TV3_OK : TV3_FALSE;
}

/* Answers for a single bus, type 1 in direction 0 with index 0, whose channels 0 to 15 all belong
   to the root. Otherwise the caller's unit is not written. */
static tv3_result unit_getUnitByBus(void* self, int32_t type, int32_t dir, int32_t bus, int32_t channel, int32_t* unit)
{
    (void)self;
    if (unit == NULL || type != 1 || dir != 0 || bus != 0 || channel < 0 || channel > 15)
        return TV3_FALSE;
    *unit = 0;
    return TV3_OK;
}

static tv3_result unit_setUnitProgramData(void* self, int32_t listOrUnit, int32_t index, void* stream)
{
    (void)self;
    (void)listOrUnit;
    (void)index;
    (void)stream;
    return TV3_NOT_IMPLEMENTED;
}

static const TV3UnitInfoVtbl kUnitInfoVtbl = {
    unitInfoFace_query, unitInfoFace_addRef, unitInfoFace_release, unit_getUnitCount, unit_getUnitInfo,
    unit_getProgramListCount, unit_getProgramListInfo, unit_getProgramName, unit_getProgramInfo,
    unit_hasProgramPitchNames, unit_getProgramPitchName, unit_getSelectedUnit, unit_selectUnit,
    unit_getUnitByBus, unit_setUnitProgramData};

/* Controllers 7, 128 and 129 all lead to the gain, on bus 0 and whatever the channel. For the rest
   the id is not written. */
static tv3_result mapping_getAssignment(void* self, int32_t bus, int16_t channel, int16_t controller, uint32_t* id)
{
    (void)self;
    (void)channel;
    if (id == NULL || bus != 0)
        return TV3_FALSE;
    if (controller == 7 || controller == 128 || controller == 129)
    {
        *id = TV3_GAIN_ID;
        return TV3_OK;
    }
    return TV3_FALSE;
}

static const TV3MidiMappingVtbl kMidiMappingVtbl = {midiMappingFace_query, midiMappingFace_addRef,
                                                    midiMappingFace_release, mapping_getAssignment};

/* --- the maker's extensions --------------------------------------------------------------------- */

static int extensions_call(void* self, int code, void* data, int* size)
{
    (void)self;
    /* Only the first 16 codes are kept, while the count goes on, so a reader of extensionCodes
       must stop at 16 even when extensionCount is higher. */
    if (g_journal.extensionCount < 16)
        g_journal.extensionCodes[g_journal.extensionCount] = code;
    ++g_journal.extensionCount;
    switch (code)
    {
    case 0:
        /* Answers 0 for a refused call and 1 for a handled one. The size must match the payload
           exactly, here and in the cases below, before data is used as an int or a double. */
        if (data == NULL || size == NULL || *size != 4)
            return 0;
        *(int*)data = g_journal.extensionVersion;
        return 1;
    case 1:
        if (data == NULL || size == NULL || *size != 4)
            return 0;
        g_journal.hostAnnounced = *(int*)data;
        return 1;
    case 2:
        /* Code 2 adds one and code 3 takes one away, so the counter is back at 0 once the two have
           been called equally often. */
        ++g_journal.stateLocks;
        return 1;
    case 3:
        --g_journal.stateLocks;
        return 1;
    case 4:
        if (data == NULL || size == NULL || *size != 8)
            return 0;
        g_journal.editorScale = *(double*)data;
        return 1;
    default:
        return 0;
    }
}

static const TV3ExtensionsVtbl kExtensionsVtbl = {extensionsFace_query, extensionsFace_addRef,
                                                  extensionsFace_release, extensions_call};
