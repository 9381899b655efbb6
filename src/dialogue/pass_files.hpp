#pragma once
// The opening of a pass of the atom and the void program: the name of the
// data files, the ListingFile under it and the input mode with the
// CrystalFile. The programs differ only in the directory of their listings.
#include <string>
#include <string_view>

#include "dialogue/flow.hpp"
#include "platform/text_file.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// " Name of data files ?": the 8-character name into `name`; end of input
// goes to the end section.
Flow AskFileName(textio::RecordSource& keyboard, textio::RecordSink& screen, std::string& name);

// The ListingFile `directory` + `name` ("zetoprnt\"): continued when
// `listing` is still open under the same name (letter case ignored), else the
// open one is closed and this one opened; `listingName` keeps the name it was
// opened under, as typed.
void OpenListingFile(platform::FileSystem& files, platform::TextFile& listing,
                     std::string& listingName, std::string_view directory,
                     std::string_view name);

// " Input from keyboard (0) or from file (1) ?": `keyboardInput` true for 0,
// false for any other number; then the CrystalFile "zetodata\" + `name` is
// opened.
void AskInputMode(textio::RecordSource& keyboard, textio::RecordSink& screen,
                  platform::FileSystem& files, std::string_view name, bool& keyboardInput,
                  platform::TextFile& crystalFile);

}  // namespace crystal
