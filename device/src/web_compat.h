// What the web build's C library lacks of the Linux calls the device makes, put before the
// device's files by the web build (device/src/web_build.cmake). renameat2 answers ENOSYS, and
// the caller falls back to looking before it renames, as on a file system that cannot refuse
// to replace (web_host.cpp).
#pragma once

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#ifdef __cplusplus
extern "C"
#endif
int renameat2(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath, unsigned flags);
#endif
