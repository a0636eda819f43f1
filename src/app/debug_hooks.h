#pragma once

class QApplication;

/// Hooks for demos and measurements, each behind its own environment variable and off
/// otherwise:
/// - ORVANE_DEMO_OVERLAYS=1 shows a toast and a dialog once the window is up (screenshots);
/// - ORVANE_DEBUG_FIRST_FRAME=1 writes "first-frame <ms since the epoch>" on standard error once
///   the window has painted its first frame (the start-up benchmark).
void installDebugHooks(QApplication& app);
