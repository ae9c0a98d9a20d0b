/* The test VST 3 module's audio processor face, included by TestVst3Plugin.c:
 * bus arrangements, setup, activation and the process call with its parameter
 * changes and events. */

/* --- audio processor ------------------------------------------------------------------------- */

static int tv3_accepts(const uint64_t* arrangements, int32_t count)
{
#if TV3_ARRANGEMENT == 2
    (void)arrangements;
    (void)count;
    /* This variant takes whatever the host proposes. Bus counts and null pointers are still
       checked by processor_setBusArrangements before it gets here. */
    return 1;
#else
    /* Each bus must equal this one mask exactly; a superset or another layout of the same width is
       refused. With a count of 0 the loop is not entered and the answer is 1, so a direction
       without buses may come with a null pointer. */
    const uint64_t wanted = TV3_ARRANGEMENT == 1 ? (1u << 19) : 3u;
    for (int32_t i = 0; i < count; ++i)
        if (arrangements[i] != wanted)
            return 0;
    return 1;
#endif
}

/* Checks the shape of the request, then the layouts of both directions, and stores only after both
   pass. A refused proposal therefore leaves the earlier arrangements in place for
   processor_getBusArrangement. The first counter moves on every call, acceptedArrangements on
   success alone, so a test can tell a refusal from a call that was not made. */
static tv3_result processor_setBusArrangements(void* self, uint64_t* inputs, int32_t numIns, uint64_t* outputs,
                                               int32_t numOuts)
{
    TV3Instance* instance = TV3_SELF(self, processorFace);
    ++g_journal.setBusArrangementsCalls;
    /* A wrong bus count or a missing array is a caller's error, while a well-formed request for an
       unsupported layout gets TV3_FALSE below. Hosts treat the two answers differently, so keep
       them apart. */
    if (numIns != TV3_AUDIO_INPUTS || numOuts != TV3_AUDIO_OUTPUTS || (numIns > 0 && inputs == NULL) ||
        (numOuts > 0 && outputs == NULL))
        return TV3_INVALID_ARGUMENT;
    if (!tv3_accepts(inputs, numIns) || !tv3_accepts(outputs, numOuts))
        return TV3_FALSE;
    for (int32_t i = 0; i < numIns && i < TV3_MAX_BUSES; ++i)
        instance->inputArrangements[i] = inputs[i];
    for (int32_t i = 0; i < numOuts && i < TV3_MAX_BUSES; ++i)
        instance->outputArrangements[i] = outputs[i];
    ++g_journal.acceptedArrangements;
    return TV3_OK;
}

/* Direction 0 reads the inputs and any other value the outputs. The index is checked against
   tv3_bus_count for that direction before either array is touched. */
static tv3_result processor_getBusArrangement(void* self, int32_t dir, int32_t index, uint64_t* arrangement)
{
    TV3Instance* instance = TV3_SELF(self, processorFace);
    if (arrangement == NULL || index < 0 || index >= tv3_bus_count(0, dir))
        return TV3_INVALID_ARGUMENT;
    *arrangement = dir == 0 ? instance->inputArrangements[index] : instance->outputArrangements[index];
    return TV3_OK;
}

/* Only size 0 is accepted, in line with processor_process, which reads and writes float samples
   and has no double path. */
static tv3_result processor_canProcessSampleSize(void* self, int32_t size)
{
    (void)self;
    return size == 0 ? TV3_OK : TV3_FALSE;
}

/* Read from the journal at each call, so a test can change the latency while the module is loaded
   and have the host see it at its next query. */
static uint32_t processor_getLatencySamples(void* self)
{
    (void)self;
    return (uint32_t)g_journal.latency;
}

/* The setup goes to the journal rather than the instance, because the audio code needs neither the
   rate nor the block limit. A later call overwrites the values of the earlier one; setupCalls
   tells how many there were. */
static tv3_result processor_setupProcessing(void* self, TV3ProcessSetup* setup)
{
    (void)self;
    ++g_journal.setupCalls;
    g_journal.setupMaxSamples = setup->maxSamplesPerBlock;
    g_journal.setupSampleRate = setup->sampleRate;
    g_journal.setupProcessMode = setup->processMode;
    return TV3_OK;
}

static tv3_result processor_setProcessing(void* self, uint8_t state)
{
    (void)self;
    /* Any non-zero byte becomes exactly 1, so tests can compare the flag directly. */
    g_journal.processing = state != 0;
    return TV3_OK;
}

/* Flattens the event's union into one record layout that tests can read whatever the type. Once
   TV3_MAX_RECORDS records are held, further events are dropped and the earlier ones stay. The call
   number ties a record to the block that delivered it. */
static void tv3_record_event(const TV3Event* e, int call)
{
    if (g_journal.eventCount >= TV3_MAX_RECORDS)
        return;
    CTestVst3EventRecord* record = &g_journal.events[g_journal.eventCount++];
    /* Clears the fields that a type does not fill, so an unknown type leaves a record with just
       its type, offset and call. */
    memset(record, 0, sizeof(*record));
    record->type = e->type;
    record->sampleOffset = e->sampleOffset;
    record->call = call;
    switch (e->type)
    {
    case 0:
        record->channel = e->u.noteOn.channel;
        record->pitch = e->u.noteOn.pitch;
        record->value = e->u.noteOn.velocity;
        record->noteId = e->u.noteOn.noteId;
        break;
    case 1:
        record->channel = e->u.noteOff.channel;
        record->pitch = e->u.noteOff.pitch;
        record->value = e->u.noteOff.velocity;
        record->noteId = e->u.noteOff.noteId;
        break;
    case 2:
        /* The full size is recorded although at most 16 bytes are kept: a message of 20 bytes
           gives dataSize 20 with its first 16 bytes in data. */
        record->dataSize = (int)e->u.data.size;
        memcpy(record->data, e->u.data.bytes, e->u.data.size < 16 ? e->u.data.size : 16);
        break;
    case 3:
        record->channel = e->u.polyPressure.channel;
        record->pitch = e->u.polyPressure.pitch;
        record->value = e->u.polyPressure.pressure;
        record->noteId = e->u.polyPressure.noteId;
        break;
    case 65535:
        record->channel = e->u.midiCC.channel;
        /* Controller events have no pitch or note id, so those two fields carry the controller
           number and the second value instead. */
        record->pitch = e->u.midiCC.controlNumber;
        record->value = e->u.midiCC.value;
        record->noteId = e->u.midiCC.value2;
        break;
    default:
        break;
    }
}

/* Sends the events queued in the journal and then empties the queue, so one batch goes out once.
   Entries past TV3_MAX_EMIT are discarded with the rest. */
static void tv3_emit_events(void* outputEvents)
{
    /* The event carries a pointer to its bytes, not the bytes themselves. Static storage keeps
       them readable after this function returns, and a row per event keeps two messages of one
       batch from overwriting each other. */
    static unsigned char sysex[TV3_MAX_EMIT][32];
    for (int i = 0; i < g_journal.emitCount && i < TV3_MAX_EMIT; ++i)
    {
        const CTestVst3Emit* emit = &g_journal.emit[i];
        TV3Event e;
        memset(&e, 0, sizeof(e));
        e.type = (uint16_t)emit->type;
        e.sampleOffset = emit->sampleOffset;
        if (emit->type == 0)
        {
            e.u.noteOn.channel = (int16_t)emit->channel;
            e.u.noteOn.pitch = (int16_t)emit->pitch;
            e.u.noteOn.velocity = emit->velocity;
            /* In VST 3, -1 marks a note without an id of its own. */
            e.u.noteOn.noteId = -1;
        }
        else if (emit->type == 1)
        {
            e.u.noteOff.channel = (int16_t)emit->channel;
            e.u.noteOff.pitch = (int16_t)emit->pitch;
            e.u.noteOff.velocity = emit->velocity;
            e.u.noteOff.noteId = -1;
        }
        else if (emit->type == 2)
        {
            /* The whole 32-byte row is copied whatever dataSize says; the size given to the host
               is then capped at 32 to match. */
            memcpy(sysex[i], emit->data, sizeof(sysex[i]));
            e.u.data.size = (uint32_t)(emit->dataSize < 32 ? emit->dataSize : 32);
            e.u.data.type = 0;
            e.u.data.bytes = sysex[i];
        }
        else
        {
            /* Every type other than 0, 1 and 2 is filled as a controller event, while e.type keeps
               the number the test asked for. */
            e.u.midiCC.controlNumber = (uint8_t)emit->controller;
            e.u.midiCC.channel = (int8_t)emit->channel;
            e.u.midiCC.value = (int8_t)emit->value;
            e.u.midiCC.value2 = (int8_t)emit->value2;
        }
        TV3_CALL(outputEvents, TV3EventListVtbl, addEvent, &e);
    }
    g_journal.emitCount = 0;
}

static tv3_result processor_process(void* self, TV3ProcessData* data)
{
    TV3Instance* instance = TV3_SELF(self, processorFace);
#ifdef TV3_NULL_PROCESS
    (void)instance;
    (void)data;
    /* This build only counts calls and leaves the output buffers as the host passed them. */
    __atomic_fetch_add(&g_journal.processCalls, 1, __ATOMIC_RELEASE);
    return TV3_OK;
#else
    /* Only the processing thread writes the count; a test on another thread
     * polls it, so it goes out last, after the records of this call. */
    const int call = __atomic_load_n(&g_journal.processCalls, __ATOMIC_RELAXED);
    /* Blocks beyond the table are still processed and counted; just their size goes unrecorded. */
    if (call < TV3_MAX_RECORDS)
        g_journal.blockSizes[call] = data->numSamples;
    g_journal.lastProcessMode = data->processMode;
    /* The context is optional. Without one the journal keeps the values of the last block that had
       it. */
    if (data->context != NULL)
    {
        g_journal.lastContextState = data->context->state;
        g_journal.lastContextTempo = data->context->tempo;
        g_journal.lastSystemTime = data->context->systemTime;
    }
    if (data->inputParameterChanges != NULL)
    {
        const int32_t queues = TV3_CALL0(data->inputParameterChanges, TV3ChangesVtbl, getParameterCount);
        for (int32_t q = 0; q < queues; ++q)
        {
            void* queue = TV3_CALL(data->inputParameterChanges, TV3ChangesVtbl, getParameterData, q);
            if (queue == NULL)
                continue;
            const uint32_t id = TV3_CALL0(queue, TV3QueueVtbl, getParameterId);
            const int32_t points = TV3_CALL0(queue, TV3QueueVtbl, getPointCount);
            for (int32_t p = 0; p < points; ++p)
            {
                int32_t offset = 0;
                double value = 0;
                if (TV3_CALL(queue, TV3QueueVtbl, getPoint, p, &offset, &value) != TV3_OK)
                    continue;
                const int index = tv3_param_index(id);
                /* Each point overwrites the one before it, and the gain is read after all queues
                   are done, so the last point rules the whole block. Points of 0.2 at offset 0 and
                   0.8 at offset 64 render every sample with 0.8. Unknown ids change nothing but
                   are still recorded below. */
                if (index >= 0)
                    instance->processorValues[index] = value;
                if (g_journal.pointCount < TV3_MAX_RECORDS)
                {
                    CTestVst3PointRecord* record = &g_journal.points[g_journal.pointCount++];
                    record->id = id;
                    record->sampleOffset = offset;
                    record->value = value;
                    record->call = call;
                }
            }
        }
    }
    if (data->inputEvents != NULL)
    {
        const int32_t count = TV3_CALL0(data->inputEvents, TV3EventListVtbl, getEventCount);
        for (int32_t i = 0; i < count; ++i)
        {
            TV3Event e;
            if (TV3_CALL(data->inputEvents, TV3EventListVtbl, getEvent, i, &e) == TV3_OK)
                tv3_record_event(&e, call);
        }
    }
    /* A negative emitAtCall means the next call that offers an output list. Otherwise the number
       must equal the calls completed before this one: 3 emits in the block that follows three
       finished ones. */
    if (data->outputEvents != NULL && (g_journal.emitAtCall < 0 || g_journal.emitAtCall == call))
        tv3_emit_events(data->outputEvents);
    /* A negative value means there is nothing to send. It is reset after one attempt, even when
       the host hands back no queue. */
    if (data->outputParameterChanges != NULL && g_journal.emitParamValue >= 0)
    {
        int32_t index = 0;
        const uint32_t id = TV3_GAIN_ID;
        void* queue = TV3_CALL(data->outputParameterChanges, TV3ChangesVtbl, addParameterData, &id, &index);
        if (queue != NULL)
            TV3_CALL(queue, TV3QueueVtbl, addPoint, 0, g_journal.emitParamValue, &index);
        g_journal.emitParamValue = -1;
    }
    /* The flag is not cleared here, so the edit repeats in each block until the test turns it off. */
    if (__atomic_load_n(&g_journal.performInProcess, __ATOMIC_SEQ_CST) && g_journal.componentHandler != NULL)
    {
        double value = 0;
        /* The value is a double, which the _n form of the builtin does not take, hence the generic
           load through a pointer. */
        __atomic_load(&g_journal.performValue, &value, __ATOMIC_SEQ_CST);
        /* Read once for both uses, so beginEdit and endEdit stay paired even if a test flips the
           flag in between. */
        const int gestures = __atomic_load_n(&g_journal.gesturesInProcess, __ATOMIC_SEQ_CST);
        if (gestures)
            TV3_CALL(g_journal.componentHandler, TV3HandlerVtbl, beginEdit, TV3_GAIN_ID);
        TV3_CALL(g_journal.componentHandler, TV3HandlerVtbl, performEdit, TV3_GAIN_ID, value);
        if (gestures)
            TV3_CALL(g_journal.componentHandler, TV3HandlerVtbl, endEdit, TV3_GAIN_ID);
        const int restart = __atomic_load_n(&g_journal.restartInProcess, __ATOMIC_SEQ_CST);
        if (restart != 0)
            TV3_CALL(g_journal.componentHandler, TV3HandlerVtbl, restartComponent, (int32_t)restart);
    }
    /* Audio: every output channel is the same input channel times twice the gain,
     * silence when there is none; the bypass parameter passes the input through. */
    const double gain = 2.0 * instance->processorValues[tv3_param_index(TV3_GAIN_ID)];
#if TV3_HAS_BYPASS
    const int bypassed = instance->processorValues[tv3_param_index(TV3_BYPASS_ID)] > 0.5;
#else
    const int bypassed = 0;
#endif
    for (int32_t bus = 0; bus < data->numOutputs; ++bus)
    {
        const TV3AudioBuffers* out = &data->outputs[bus];
        /* Output buses beyond the last input bus get a null source, as do channels the input bus
           lacks, and are filled with silence. */
        const TV3AudioBuffers* in = bus < data->numInputs ? &data->inputs[bus] : NULL;
        for (int32_t c = 0; c < out->numChannels; ++c)
        {
            float* target = out->channels[c];
            const float* source = in != NULL && c < in->numChannels ? in->channels[c] : NULL;
            /* Each sample depends on the input at the same index alone, so a host may pass one
               buffer as both input and output. A gain parameter of 0.5 gives a factor of 1.0 and
               leaves the signal unchanged. */
            for (int32_t s = 0; s < data->numSamples; ++s)
                target[s] = source == NULL ? 0.0f : (float)(bypassed ? source[s] : source[s] * gain);
        }
    }
    __atomic_store_n(&g_journal.processCalls, call + 1, __ATOMIC_RELEASE);
    return TV3_OK;
#endif
}

static uint32_t processor_getTailSamples(void* self)
{
    (void)self;
    return (uint32_t)g_journal.tail;
}

/* The initialiser is positional and the host calls through the slots, so the order must match
   TV3ProcessorVtbl: the three interface functions first, then the processor's own. */
static const TV3ProcessorVtbl kProcessorVtbl = {
    processorFace_query, processorFace_addRef, processorFace_release, processor_setBusArrangements,
    processor_getBusArrangement, processor_canProcessSampleSize, processor_getLatencySamples,
    processor_setupProcessing, processor_setProcessing, processor_process, processor_getTailSamples};
