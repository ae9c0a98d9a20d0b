/* The child program of the plug-in scan tests: its main dispatches the scan
 * switch to the real entry, as the programs do, unless the test asks through
 * the environment for a child that only reports and ends:
 *   ORVEL_SCAN_CHILD_JOURNAL  file that gets "run <pid>" and then one line per
 *                             argument ("  <argument>") for every start
 *   ORVEL_SCAN_CHILD_CODES    exit codes by run ("3,3,0"; the last repeats)
 *   ORVEL_SCAN_CHILD_HANG     1: ignore SIGTERM (noting it in the journal)
 *                             and wait until killed */

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int PluginsScanExec(int argumentCount, const char** arguments);

static const char* g_journal = NULL;

static void NoteLine(const char* text)
{
    FILE* file = g_journal != NULL ? fopen(g_journal, "a") : NULL;
    if (file == NULL)
        return;
    fputs(text, file);
    fputc('\n', file);
    fclose(file);
}

/* Runs inside the signal: only async-signal-safe calls (no stdio, which may
 * allocate and lock). */
static void NoteTerm(int signalNumber)
{
    (void)signalNumber;
    static const char kLine[] = "SIGTERM\n";
    const int file = open(g_journal, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (file < 0)
        return;
    ssize_t written = write(file, kLine, sizeof kLine - 1);
    (void)written;
    close(file);
}

static int CountRuns(void)
{
    FILE* file = g_journal != NULL ? fopen(g_journal, "r") : NULL;
    if (file == NULL)
        return 0;
    int runs = 0;
    char line[4096];
    while (fgets(line, sizeof line, file) != NULL)
        if (strncmp(line, "run ", 4) == 0)
            ++runs;
    fclose(file);
    return runs;
}

static int CodeOfRun(const char* codes, int run)
{
    int code = 0;
    const char* at = codes;
    for (int i = 0; i <= run && *at != '\0'; ++i)
    {
        code = atoi(at);
        const char* comma = strchr(at, ',');
        if (comma == NULL)
            break;
        at = comma + 1;
    }
    return code;
}

int main(int argc, char** argv)
{
    g_journal = getenv("ORVEL_SCAN_CHILD_JOURNAL");
    const char* codes = getenv("ORVEL_SCAN_CHILD_CODES");
    const char* hang = getenv("ORVEL_SCAN_CHILD_HANG");
    if (g_journal != NULL)
    {
        const int hangs = hang != NULL && strcmp(hang, "1") == 0;
        /* Before the start is noted: a test stops the child as soon as it sees the note. */
        if (hangs)
            signal(SIGTERM, NoteTerm);
        const int run = CountRuns();
        char line[64];
        snprintf(line, sizeof line, "run %d", (int)getpid());
        NoteLine(line);
        for (int i = 1; i < argc; ++i)
        {
            char* text = malloc(strlen(argv[i]) + 3);
            sprintf(text, "  %s", argv[i]);
            NoteLine(text);
            free(text);
        }
        if (hangs)
            for (;;)
                pause();
        if (codes != NULL)
            return CodeOfRun(codes, run);
    }
    if (argc > 2 && strcmp(argv[1], "--Quillet") == 0 && strcmp(argv[2], "PluginsScanExec") == 0)
    {
        /* The switch goes; the entry's name stays at index 1. */
        argv[1] = argv[0];
        return PluginsScanExec(argc - 1, (const char**)(argv + 1));
    }
    return 64;
}
