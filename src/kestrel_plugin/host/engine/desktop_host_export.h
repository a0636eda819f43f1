/*
 * Marks the engine's C functions as exported when the engine is built and imported elsewhere on
 * Windows.
 */
#ifndef DESKTOP_HOST_EXPORT_H
#define DESKTOP_HOST_EXPORT_H

#if defined(_WIN32)
#if defined(DESKTOP_HOST_ENGINE_IMPLEMENTATION)
#define DESKTOP_HOST_EXPORT __declspec(dllexport)
#else
#define DESKTOP_HOST_EXPORT __declspec(dllimport)
#endif
#else
#define DESKTOP_HOST_EXPORT __attribute__((visibility("default")))
#endif

#endif
