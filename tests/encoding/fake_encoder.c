/* A stand-in for both encoders in tests. It appends one record to the file named
 * by VEXA_FAKE_LOG (tab-separated: module path, the exact command line, the
 * STARTUPINFO flags and show command it was given, its priority class, its
 * current directory) and then writes its output:
 *   two quoted paths (the quick codec's form): at the second one;
 *   one quoted path (the High form): beside it, its last three characters -> "mp3".
 * When a status dialog ("Compressing -= Please Wait =-") is up, the record goes on
 * with what it shows while the encoder runs: found (1/0), its outer rectangle
 * (left,top,width,height), its client size (width,height), whether its owner is
 * enabled (-1: no owner), whether it is visible, the texts of its child windows
 * in order joined by "|", and their widths joined by ","; last, whether its console has a
 * window (1/0).
 * VEXA_FAKE_SHOT: a .bmp path; the status dialog as the screen shows it is saved there.
 * VEXA_FAKE_SKIP: write nothing when the source contains this text ("*": never write).
 * VEXA_FAKE_FROM: a folder; the output is a copy of the file of the output's name there,
 * when there is one (an encoded file, or a fault, prepared by the test).
 * VEXA_FAKE_EXIT: the exit code (default 0).
 * VEXA_FAKE_HOLD: a path; after its record the encoder runs on until that file exists
 * (two minutes at most), so a test can act on the program while an encoder runs.
 * VEXA_FAKE_HOLD_BY: a text; the encoder of a source containing it runs on likewise until
 * a file named as the source with ".go" appended exists. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Children {
    char texts[4096];
    char widths[512];
};

static BOOL CALLBACK child(HWND h, LPARAM p) {
    struct Children* c = (struct Children*)p;
    WCHAR w[1024];
    char a[2048];
    RECT r;
    int n = GetWindowTextW(h, w, 1024); /* no message: the dialog's thread is blocked */
    w[n] = 0;
    WideCharToMultiByte(CP_ACP, 0, w, -1, a, sizeof a, NULL, NULL);
    GetWindowRect(h, &r);
    if (c->texts[0] || c->widths[0]) strncat(c->texts, "|", sizeof c->texts - strlen(c->texts) - 1);
    strncat(c->texts, a, sizeof c->texts - strlen(c->texts) - 1);
    if (c->widths[0]) strncat(c->widths, ",", sizeof c->widths - strlen(c->widths) - 1);
    snprintf(c->widths + strlen(c->widths), sizeof c->widths - strlen(c->widths), "%ld", r.right - r.left);
    return TRUE;
}

static void describeDialog(FILE* f) {
    HWND d = FindWindowA(NULL, "Compressing -= Please Wait =-");
    HWND owner;
    RECT r, cr;
    struct Children c;
    if (!d) {
        fprintf(f, "\t0\t\t\t\t\t\t");
        return;
    }
    memset(&c, 0, sizeof c);
    GetWindowRect(d, &r);
    GetClientRect(d, &cr);
    owner = GetWindow(d, GW_OWNER);
    EnumChildWindows(d, child, (LPARAM)&c);
    fprintf(f, "\t1\t%ld,%ld,%ld,%ld\t%ld,%ld\t%d\t%d\t%s\t%s", r.left, r.top, r.right - r.left, r.bottom - r.top,
            cr.right, cr.bottom, owner ? (IsWindowEnabled(owner) ? 1 : 0) : -1, IsWindowVisible(d) ? 1 : 0, c.texts,
            c.widths);
}

/* The dialog's outer rectangle copied from the screen into a 24-bit BMP file. */
static void screenshot(const char* path) {
    HWND d = FindWindowA(NULL, "Compressing -= Please Wait =-");
    RECT r;
    HDC screen, mem;
    HBITMAP bmp;
    BITMAPINFO bi;
    BITMAPFILEHEADER fh;
    int w, h, stride;
    unsigned char* bits;
    FILE* f;
    if (!d) return;
    GetWindowRect(d, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
    stride = (w * 3 + 3) & ~3;
    screen = GetDC(NULL);
    mem = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bits = (unsigned char*)malloc((size_t)stride * h);
    if (bits && GetDIBits(mem, bmp, 0, h, bits, &bi, DIB_RGB_COLORS) && (f = fopen(path, "wb"))) {
        memset(&fh, 0, sizeof fh);
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
        fh.bfSize = fh.bfOffBits + (DWORD)(stride * h);
        fwrite(&fh, sizeof fh, 1, f);
        fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
        fwrite(bits, (size_t)stride, (size_t)h, f);
        fclose(f);
    }
    free(bits);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
}

static void holdUntil(const char* path) {
    int i;
    for (i = 0; i < 120000 / 20; ++i) {
        if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(20);
    }
}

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

/* VEXA_FAKE_FROM's file named like the output, copied to the output; 0 when there is none. */
static int copyPrepared(const char* output) {
    const char* from = getenv("VEXA_FAKE_FROM");
    const char* name = strrchr(output, '\\');
    char path[2048];
    if (!from || !*from) return 0;
    snprintf(path, sizeof path, "%s\\%s", from, name ? name + 1 : output);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    return CopyFileA(path, output, FALSE) ? 1 : 0;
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
            fprintf(f, "%s\t%s\t%lu\t%u\t%lu\t%s", module, line, (unsigned long)si.dwFlags,
                    (unsigned)si.wShowWindow, (unsigned long)GetPriorityClass(GetCurrentProcess()), cwd);
            describeDialog(f);
            fprintf(f, "\t%d\n", GetConsoleWindow() ? 1 : 0);
            fclose(f);
        }
    }
    if (getenv("VEXA_FAKE_SHOT")) screenshot(getenv("VEXA_FAKE_SHOT"));
    if (getenv("VEXA_FAKE_HOLD") && *getenv("VEXA_FAKE_HOLD")) holdUntil(getenv("VEXA_FAKE_HOLD"));
    if (nextQuoted(&p, source, sizeof source)) {
        const char* holdBy = getenv("VEXA_FAKE_HOLD_BY");
        if (holdBy && *holdBy && strstr(source, holdBy)) {
            char go[1100];
            snprintf(go, sizeof go, "%s.go", source);
            holdUntil(go);
        }
        if (!nextQuoted(&p, output, sizeof output)) {
            size_t n = strlen(source);
            strcpy(output, source);
            if (n >= 3) strcpy(output + n - 3, "mp3");
        }
        if (!(skip && (strcmp(skip, "*") == 0 || (*skip && strstr(source, skip)))) && !copyPrepared(output)) {
            FILE* f = fopen(output, "wb");
            if (f) {
                fprintf(f, "encoded %s\n", source);
                fclose(f);
            }
        }
    }
    return code ? atoi(code) : 0;
}
