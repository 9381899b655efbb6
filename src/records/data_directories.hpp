#pragma once
// The data directories of the package, as the prefixes with which the
// programs open their files (the platform's file system turns "zetodata\"
// into the directory zetodata/ below the current directory).
#include <array>
#include <string_view>

namespace crystal {

inline constexpr std::string_view kCrystalDirectory = "zetodata\\";      // CrystalFile
inline constexpr std::string_view kAtomListingDirectory = "zetoprnt\\";  // zeto95's ListingFile
inline constexpr std::string_view kVoidDirectory = "zetovoid\\";         // VoidFile
inline constexpr std::string_view kVoidListingDirectory = "kavoprnt\\";  // kavo95's ListingFile
inline constexpr std::string_view kPathDirectory = "ruvadata\\";         // PathFile
inline constexpr std::string_view kGeneratorDirectory = "rggen\\";       // GeneratorFile

inline constexpr std::array<std::string_view, 6> kDataDirectories = {
    kCrystalDirectory, kAtomListingDirectory, kVoidDirectory,
    kVoidListingDirectory, kPathDirectory, kGeneratorDirectory};

// The name of the directory a prefix stands for: the prefix without its
// backslash ("zetodata\\" -> "zetodata").
constexpr std::string_view DirectoryName(std::string_view prefix) {
  return prefix.substr(0, prefix.size() - 1);
}

}  // namespace crystal
