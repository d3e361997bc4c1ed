// A drop's tree read (ReadDrop over DiskTreeReader: each folder opened once for its identity
// and entries, hidden, system and link folders passed over, waves sorted and joined to their
// paths) against a bare recursive FindFirstFileExW walk that only counts what it finds.
// Rounds alternate between the two so that both meet the same load; medians and the median
// of the per-round ratios are printed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files/DiskTreeReader.h"
#include "files/DropWalk.h"
#include "forms/CodePages.h"

namespace {

double now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

void bareWalk(const std::wstring& dir, long& files) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> subs;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
        else if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0)
            subs.push_back(dir + L"\\" + fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    for (const std::wstring& s : subs) bareWalk(s, files);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: droptree_bench FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string root = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    std::vector<double> bare, walk, ratio;
    long files = 0;
    std::size_t waves = 0;
    for (int r = 0; r < rounds; ++r) {
        files = 0;
        double t = now();
        bareWalk(forms::Widen(root), files);
        bare.push_back(now() - t);
        t = now();
        files::DiskTreeReader disk;
        waves = files::ReadDrop({root}, disk).entries.size();
        walk.push_back(now() - t);
        ratio.push_back(walk.back() / bare.back());
        std::printf("round %d: bare %.3f s, drop read %.3f s (%.2fx)\n", r + 1, bare.back(), walk.back(), ratio.back());
    }
    std::printf("%ld files found by the bare walk, %zu waves by the drop read\n", files, waves);
    std::printf("median: bare %.3f s, drop read %.3f s; median ratio %.2fx\n", median(bare), median(walk),
                median(ratio));
    return 0;
}
