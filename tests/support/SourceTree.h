#pragma once

#include <filesystem>
#include <string>

// The project's source folder, for tests that read checked-in fixtures and
// golden files. Taken from the build rather than __FILE__, whose spelling
// depends on how the compiler was invoked (a compiler cache may make it
// relative to the build folder).
std::filesystem::path brisqoSourceDir();

// The sections of the product's own knowledge base (what lies inside its
// <base> element), for fixtures that scan with it; empty when unreadable.
std::string productKnowledgeBaseSections();
