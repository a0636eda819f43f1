#pragma once

/// Gives the service client's hooks their call functions: the user request after the
/// token-invalid confirm and the report of the lines that failed their probe.
void connectCoreCalls();
