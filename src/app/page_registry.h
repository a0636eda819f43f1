#pragma once

/// Gives the router the page of every route name whose screen exists.
void registerPages();
