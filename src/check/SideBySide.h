// Jobs run at once on threads of their own, the first on the caller's. Win32-free.
#pragma once
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace check {

// Runs job(0) .. job(n - 1) at once, job(0) on the calling thread, and returns when all have
// ended; then rethrows the exception of the first (by index) that threw. Where a thread
// cannot be had, those started are waited for and the system's exception comes out.
template <class Job>
void sideBySide(size_t n, Job job) {
    std::vector<std::exception_ptr> errors(n);
    auto run = [&](size_t i) {
        try {
            job(i);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    {
        std::vector<std::thread> others;
        struct Join {
            std::vector<std::thread>& t;
            ~Join() {
                for (std::thread& x : t)
                    if (x.joinable()) x.join();
            }
        } join{others};
        for (size_t i = 1; i < n; ++i) others.emplace_back(run, i);
        if (n > 0) run(0);
    }
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

} // namespace check
