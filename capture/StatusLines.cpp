#include "StatusLines.h"

#include <iostream>
#include <mutex>

namespace kestrik::status {

namespace {

// Host threads may write at once: each line is written whole, never
// interleaved with another.
std::mutex linesLock;

} // namespace

void Write(const char* line)
{
    std::lock_guard<std::mutex> lock(linesLock);
    std::cout << line << std::endl;
}

void Write(const char* prefix, int number)
{
    std::lock_guard<std::mutex> lock(linesLock);
    std::cout << prefix << number << std::endl;
}

void Write(const char* prefix, const char* name)
{
    std::lock_guard<std::mutex> lock(linesLock);
    std::cout << prefix << name << std::endl;
}

} // namespace kestrik::status
