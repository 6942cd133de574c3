// Shared between the platform's own files; not for system code.
#pragma once

#include <cstdarg>
#include <string>

namespace sv {

// The parts of ResetServices, each in the file that keeps the state.
void ResetGraphicsState();
void ResetKeyboardState();
void ResetFileState();
// vsnprintf into a string of any length.
std::string FormatV(const char* format, va_list ap);

}  // namespace sv
