#pragma once

/// Gives the router the page of every route name whose screen exists, and the shell its tab
/// pages.
void registerPages();
