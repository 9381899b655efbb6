#pragma once
// The data directories of the package, as the prefixes with which the
// programs open their files (the platform's file system turns "zetodata\"
// into the directory zetodata/ below the current directory).
#include <string_view>

namespace crystal {

inline constexpr std::string_view kCrystalDirectory = "zetodata\\";      // CrystalFile
inline constexpr std::string_view kAtomListingDirectory = "zetoprnt\\";  // zeto95's ListingFile
inline constexpr std::string_view kVoidDirectory = "zetovoid\\";         // VoidFile
inline constexpr std::string_view kVoidListingDirectory = "kavoprnt\\";  // kavo95's ListingFile
inline constexpr std::string_view kPathDirectory = "ruvadata\\";         // PathFile
inline constexpr std::string_view kGeneratorDirectory = "rggen\\";       // GeneratorFile

}  // namespace crystal
