#pragma once

/// Puts the API's calls into the hooks of the layers below it: the user request of the
/// token-invalid confirm and the report of line selection's failed lines. The program wires them
/// before its first request.
void wireApiHooks();
