#pragma once

// The one way in to the Windows headers. Include it before any other of them.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN

// Windows Sockets must come first.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

// Macros that would rename our own members. Call the Windows functions by their full names, with A or W.
#undef FindText
#undef GetFreeSpace
#undef ReplaceText
#undef SetPort
#undef ZeroMemory
