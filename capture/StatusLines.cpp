#include "StatusLines.h"

#include <iostream>

namespace kestrik::status {

void Write(const char* line) { std::cout << line << std::endl; }

void Write(const char* prefix, int number) { std::cout << prefix << number << std::endl; }

void Write(const char* prefix, const char* name) { std::cout << prefix << name << std::endl; }

} // namespace kestrik::status
