/* A stand-in for both encoders in tests. It appends one record to the file named
 * by VEXA_FAKE_LOG (tab-separated: module path, the exact command line, the
 * STARTUPINFO flags and show command it was given, its priority class, its
 * current directory) and then writes its output:
 *   two quoted paths (the quick codec's form): at the second one;
 *   one quoted path (the High form): beside it, its last three characters -> "mp3".
 * VEXA_FAKE_SKIP: write nothing when the source contains this text ("*": never write).
 * VEXA_FAKE_EXIT: the exit code (default 0). */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int nextQuoted(const char** p, char* out, size_t size) {
    const char* open = strchr(*p, '"');
    const char* close;
    size_t n;
    if (!open) return 0;
    close = strchr(open + 1, '"');
    if (!close) return 0;
    n = (size_t)(close - open - 1);
    if (n >= size) n = size - 1;
    memcpy(out, open + 1, n);
    out[n] = 0;
    *p = close + 1;
    return 1;
}

int main(void) {
    const char* line = GetCommandLineA();
    const char* log = getenv("VEXA_FAKE_LOG");
    const char* skip = getenv("VEXA_FAKE_SKIP");
    const char* code = getenv("VEXA_FAKE_EXIT");
    char module[MAX_PATH] = "", cwd[MAX_PATH] = "", source[1024] = "", output[1024] = "";
    const char* p = line;
    STARTUPINFOA si;

    GetModuleFileNameA(NULL, module, sizeof module);
    GetCurrentDirectoryA(sizeof cwd, cwd);
    GetStartupInfoA(&si);
    if (log && *log) {
        FILE* f = fopen(log, "ab");
        if (f) {
            fprintf(f, "%s\t%s\t%lu\t%u\t%lu\t%s\n", module, line, (unsigned long)si.dwFlags,
                    (unsigned)si.wShowWindow, (unsigned long)GetPriorityClass(GetCurrentProcess()), cwd);
            fclose(f);
        }
    }
    if (nextQuoted(&p, source, sizeof source)) {
        if (!nextQuoted(&p, output, sizeof output)) {
            size_t n = strlen(source);
            strcpy(output, source);
            if (n >= 3) strcpy(output + n - 3, "mp3");
        }
        if (!(skip && (strcmp(skip, "*") == 0 || (*skip && strstr(source, skip))))) {
            FILE* f = fopen(output, "wb");
            if (f) {
                fprintf(f, "encoded %s\n", source);
                fclose(f);
            }
        }
    }
    return code ? atoi(code) : 0;
}
