#pragma once
// Runs one measurement in a child process of its own, so that its peak memory is its own.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Runs work in a child; prints its wall time, what it returned and the child's peak resident
// memory, and returns that peak in MiB.
inline long MeasureInChild(const char* what, const std::function<std::string()>& work) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const auto start = std::chrono::steady_clock::now();
        const std::string result = work();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-52s %9.1f ms  %s\n", what, ms, result.c_str());
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    std::printf("%-52s peak %ld MiB\n", "", usage.ru_maxrss / 1024);
    std::fflush(stdout);
    return usage.ru_maxrss / 1024;
}

}  // namespace bench
