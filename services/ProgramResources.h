#pragma once

namespace TARNCommon {

// Registers the brand and common resource collections (logos, check and covid images).
// They are compiled into a static library, so the program and the tests call this once.
void registerProgramResources();

} // namespace TARNCommon
