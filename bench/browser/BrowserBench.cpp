// Side-by-side timings of the source browser on large folders, in one run:
//  - listing a folder of wave files in the file list `Files` (make it current, read,
//    match, sort, fill the list box) against a bare FindFirstFile/FindNextFile loop over
//    the same folder;
//  - "Add to list" then "Remove from list" with every entry selected, at two sizes, to
//    show that the cost grows linearly; with, as a reference, deleting the same entries
//    one by one from a list box.
// Usage: browser_bench <folder with N wave files> <folder with N/10 wave files>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/Main.h"
#include "files/dirchoose.h"

namespace {

double nowMs() {
    static LARGE_INTEGER freq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()>& f) {
    const double t0 = nowMs();
    f();
    return nowMs() - t0;
}

int bareLoop(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        ++n;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}

void selectAll(forms::ListBox& l) { SendMessageA(l.Handle(), LB_SETSEL, TRUE, -1); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: browser_bench <big folder> <small folder>\n");
        return 2;
    }
    const std::string big = argv[1], small = argv[2];
    forms::app().Initialize(GetModuleHandleA(nullptr));
    forms::SetMessageResponder([](const forms::MessageRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.text.c_str());
        return static_cast<int>(forms::mrOk);
    });
    choosedir = new Tchoosedir();
    SetCurrentDirectoryA(big.c_str());
    TInstalize form;
    form.Show();

    // Listing, interleaved so both see the same cache state.
    const int rounds = 7;
    std::vector<double> bare, files;
    int entries = 0;
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(timeIt([&] { entries = bareLoop(big); }));
        files.push_back(timeIt([&] { form.Files.Update(); }));
    }
    const double b = median(bare), f = median(files);
    std::printf("listing %d entries (%d in Files), median of %d:\n", entries, form.Files.Count(), rounds);
    std::printf("  bare FindFirstFile/FindNextFile loop   %8.2f ms\n", b);
    std::printf("  Files: read, match, sort, fill list    %8.2f ms   (%.2fx the bare loop)\n", f, f / b);

    // Add then Remove with everything selected, at both sizes.
    struct Row { int n; double add, remove, oneByOne; };
    std::vector<Row> rows;
    for (const std::string& dir : {small, big}) {
        form.Dir.SetDirectory(dir);   // the file list follows through DirChange
        Row row{form.Files.Count(), 0, 0, 0};
        std::vector<double> adds, removes, oneByOnes;
        for (int r = 0; r < 5; ++r) {
            selectAll(form.Files);
            adds.push_back(timeIt([&] { form.Add.Click(); }));
            if (form.files2.Count() != row.n) std::fprintf(stderr, "add gave %d entries\n", form.files2.Count());
            selectAll(form.files2);
            removes.push_back(timeIt([&] { form.remove.Click(); }));
            if (form.files2.Count() != 0) std::fprintf(stderr, "remove left %d entries\n", form.files2.Count());
            // Reference: the same entries deleted one at a time from the front.
            const forms::ListDirect l(form.files2.Handle());
            l.append(forms::ListDirect(form.Files.Handle()).texts());
            oneByOnes.push_back(timeIt([&] {
                l.send(WM_SETREDRAW, FALSE);
                while (l.count() > 0) l.send(LB_DELETESTRING, 0);
                l.send(WM_SETREDRAW, TRUE);
            }));
        }
        row.add = median(adds);
        row.remove = median(removes);
        row.oneByOne = median(oneByOnes);
        rows.push_back(row);
    }
    std::printf("add then remove, every entry selected (median of 5; add includes reading Files again):\n");
    for (const Row& r : rows)
        std::printf("  %6d entries: add %8.2f ms, remove %8.2f ms   (one-by-one deletion: %8.2f ms)\n",
                    r.n, r.add, r.remove, r.oneByOne);
    if (rows.size() == 2 && rows[0].n > 0) {
        const double size = static_cast<double>(rows[1].n) / rows[0].n;
        std::printf("  growth for %.0fx the entries: add %.1fx, remove %.1fx, one-by-one %.1fx\n", size,
                    rows[1].add / rows[0].add, rows[1].remove / rows[0].remove,
                    rows[1].oneByOne / rows[0].oneByOne);
    }
    return 0;
}
