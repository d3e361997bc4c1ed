// Stands in for what the shell opens: writes its command line to shell-opened.txt
// beside itself, so a test sees that the real shell call ran it.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = std::strrchr(path, '\\');
    if (!slash) return 1;
    std::strcpy(slash + 1, "shell-opened.txt");
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    std::fprintf(f, "%s\n%d\n", GetCommandLineA(), show);
    std::fclose(f);
    return 0;
}
