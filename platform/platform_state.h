// Shared between the platform's own files; not for system code.
#pragma once

#include <cstdarg>
#include <string>

namespace sv {

void ResetGraphicsState();
void ResetKeyboardState();
// vsnprintf into a string of any length.
std::string FormatV(const char* format, va_list ap);

}  // namespace sv
